#include "app/stdout_rows.h"

#include "core/object/interfaces/zovcore_interface.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

std::mutex s_write;

void print_row(void *, t_object *, long, long, const char *name, const char *text)
{
    size_t n = text ? std::strlen(text) : 0;
    while (n && (text[n - 1] == '\n' || text[n - 1] == '\r'))
        --n;
    std::lock_guard<std::mutex> lock(s_write);
    // The log's terminal copy writes to the same stream from its own thread:
    // holding the stream keeps a row whole.
    flockfile(stdout);
    if (name && *name)
        std::fprintf(stdout, "%s: ", name);
    std::fwrite(text ? text : "", 1, n, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    funlockfile(stdout);
}

} // namespace

void stdout_rows_install()
{
    void *previous = nullptr;
    zovcore_default_set_posthook(print_row, nullptr, &previous);
}
