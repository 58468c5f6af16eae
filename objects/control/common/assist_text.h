// What the "assist" methods of the control objects share: which side is
// asked and how much text the caller's buffer holds.
#pragma once

#include <cstdarg>
#include <cstdio>

namespace control_assist {

constexpr long kInlet = 1;
constexpr long kOutlet = 2;
constexpr size_t kSize = 512;

inline void write(char *dst, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
inline void write(char *dst, const char *fmt, ...)
{
    if (!dst)
        return;
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(dst, kSize, fmt, args);
    va_end(args);
}

}
