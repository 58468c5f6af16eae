// Definitions that stand in for a system library's calls until the library
// is opened: each forwards to the library's own function once it is bound,
// and answers a fixed value without it. Shared by the libraries opened when
// first used whose callers (the toolkit's glue) call them by name.
#pragma once

#include <dlfcn.h>

#include <type_traits>

namespace zov_forwarded {

// Looked up through the library's own handle, so that a library calling its
// own functions by name (which reaches the stand-ins first) still ends in
// the library.
template <typename F>
bool bind(void *library, F &call, const char *name)
{
    call = reinterpret_cast<F>(dlsym(library, name));
    return call != nullptr;
}

} // namespace zov_forwarded

// One stand-in: TABLE() answers the bound calls, whose NAME is null while
// the library is missing.
#define ZOV_FORWARD(ret, name, params, args, fallback, table) \
    ret name params \
    { \
        using result = ret; \
        if constexpr (std::is_void_v<result>) { \
            if (table().name) \
                table().name args; \
        } else { \
            return table().name ? table().name args : static_cast<result>(fallback); \
        } \
    }
