#include "halyx_logging.h"

#include "hlx_log.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {
std::atomic<long> s_level{0};
std::atomic<bool> s_stdout{false};
std::atomic<t_object *> s_sender{nullptr};
} // namespace

long halyx_log_set_level(long level)
{
    level = std::clamp(level, 0L, 3L);
    s_level = level;
    HLXError_SetLogLevel((int)level);
    return level;
}

long halyx_log_get_level()
{
    return s_level;
}

void halyx_log_set_console(bool to_stdout)
{
    s_stdout = to_stdout;
}

void halyx_log_set_sender(t_object *server)
{
    s_sender = server;
}

void halyx_log_line(int level, const char *format, va_list args)
{
    if (level > s_level)
        return;
    char line[512];
    vsnprintf(line, sizeof line, format, args);
    if (s_stdout) {
        fputs(line, stdout);
        fflush(stdout);
        return;
    }
    // Posted as text, never read again as a format.
    post_sym(s_sender.load(), gensym(line));
    post_sym(s_sender.load(), gensym("\n"));
}
