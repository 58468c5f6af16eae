/*
 * Turns printf-style calls into console rows and log lines. The posting functions differ only in
 * object and row kind, and meet in post_va, which formats into a stack buffer and hands over
 * finished text. cpost goes to the logger instead and can be switched off by an environment
 * variable, read once and remembered.
 */
#include "core/object/post.h"

#include "core/object/logging_support.h"
#include "core/object/zovcore_interface.h"

#include <cstdlib>
#include <cstring>

std::atomic<short> g_zov_debug{0};

namespace {

// -1 until the first cpost reads the environment, then 1 (off) or 0 (on).
std::atomic<int> gDisableCpost{-1};

void post_va(void *x, long kind, const char *fmt, va_list args) __attribute__((format(printf, 3, 0)));

// A null format posts nothing. The caller keeps ownership of args and must call va_end itself.
void post_va(void *x, long kind, const char *fmt, va_list args)
{
    if (!fmt)
        return;
    char buf[kZovTextBufferSize];
    zov_vformat(buf, sizeof buf, fmt, args);
    zovcore_object_poststring(static_cast<t_object *>(x), kind, POST_ROWFLAGS_FORMATTED, buf);
}

bool cpost_disabled()
{
    int d = gDisableCpost.load(std::memory_order_relaxed);
    if (d < 0) {
        // Racing first calls read the same environment and store the same answer.
        const char *v = std::getenv("ZOV_LOGGING");
        // Only the exact text "disabled" switches cpost off; an unset variable or "Disabled"
        // stores 0, which leaves it on.
        d = (v && std::strcmp(v, "disabled") == 0) ? 1 : 0;
        gDisableCpost.store(d, std::memory_order_relaxed);
    }
    return d != 0;
}

}

extern "C" {

void post(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    post_va(nullptr, POST_KIND_POST, fmt, ap);
    va_end(ap);
}

void error(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    post_va(nullptr, POST_KIND_ERROR, fmt, ap);
    va_end(ap);
}

void warn(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    post_va(nullptr, POST_KIND_WARNING, fmt, ap);
    va_end(ap);
}

void bug(const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    post_va(nullptr, POST_KIND_BUG, fmt, ap);
    va_end(ap);
}

void object_post(void *x, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    post_va(x, POST_KIND_POST, fmt, ap);
    va_end(ap);
}

void object_error(void *x, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    post_va(x, POST_KIND_ERROR, fmt, ap);
    va_end(ap);
}

void object_warn(void *x, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    post_va(x, POST_KIND_WARNING, fmt, ap);
    va_end(ap);
}

void object_bug(void *x, const char *fmt, ...)
{
    va_list ap;
    va_start(ap, fmt);
    post_va(x, POST_KIND_BUG, fmt, ap);
    va_end(ap);
}

// For callers that already hold a va_list and choose the row kind themselves.
void object_post_va(void *x, long kind, const char *fmt, va_list args)
{
    post_va(x, kind, fmt, args);
}

void poststring(const char *s)
{
    // Passed as an argument, not as the format, so a "%" in s is printed as it stands.
    if (s)
        post("%s", s);
}

void xsetpost(long)
{
    post("\n");
}

void cpost(const char *fmt, ...)
{
    if (!fmt || cpost_disabled())
        return;
    char buf[kZovTextBufferSize];
    va_list ap;
    va_start(ap, fmt);
    zov_vformat(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // The text is already expanded, so "%s" keeps the logger from reading its percent signs again.
    zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "%s", buf);
}

}
