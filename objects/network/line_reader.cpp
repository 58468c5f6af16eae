/*
 * Gathers bytes from the callback until the line ends or the stream fails, then hands the buffer
 * over in both cases; a buffer that cannot grow is freed here.
 */
#include "objects/network/line_reader.h"

#include "zov/sysmem.h"

long line_read(const std::function<int(char &)> &next, bool zero_ends, char **text, long *length)
{
    long size = 256;
    auto *line = static_cast<char *>(sysmem_newptr(size));
    if (!line)
        return -1;
    long n = 0;
    long result = -1;
    for (;;) {
        char c = 0;
        int got = next(c);
        if (got == 0)
            continue;
        if (got < 0)
            break;
        if (c == '\r')
            continue;
        if (c == '\n' || (zero_ends && c == '\0')) {
            result = 0;
            break;
        }
        // One slot stays free for the terminator: at size 256 it grows when n is 255, before the
        // 256th byte is stored.
        if (n + 1 >= size) {
            auto *grown = static_cast<char *>(sysmem_resizeptr(line, size * 2));
            if (!grown) {
                sysmem_freeptr(line);
                return -1;
            }
            line = grown;
            size *= 2;
        }
        line[n++] = c;
    }
    line[n] = '\0';
    *text = line;
    *length = n;
    return result;
}
