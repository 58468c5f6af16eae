// Definitions that stand in for a system library's calls until the library
// is opened: each forwards to the library's own function once it is bound,
// and answers a fixed value without it. Shared by the libraries opened when
// first used whose callers (the toolkit's glue among them) call them by name.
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

// The table of CALLS bound from the library named SONAME by BIND_ALL
// (library, table; false when a call is missing), or an empty one.
template <typename Calls, typename BindAll>
Calls open(const char *soname, BindAll bind_all)
{
    Calls calls;
    void *library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!library || !bind_all(library, calls))
        return Calls{};
    return calls;
}

} // namespace zov_forwarded

// A table's slot, and its binding inside a BIND_ALL of open (library, c, ok).
#define ZOV_FORWARDED_SLOT(ret, name, params, args, fallback) decltype(&::name) name = nullptr;
#define ZOV_FORWARDED_BIND(ret, name, params, args, fallback) ok = zov_forwarded::bind(library, c.name, #name) && ok;

// The table TABLE_calls of the calls CALLS lists, and TABLE(), which opens
// the library SONAME on first use (by whichever thread asks first) and keeps it.
#define ZOV_FORWARDED_TABLE(table, calls, soname) \
    struct table##_calls { \
        calls(ZOV_FORWARDED_SLOT) \
    }; \
    const table##_calls &table() \
    { \
        static const table##_calls found = \
            zov_forwarded::open<table##_calls>(soname, [](void *library, table##_calls &c) { \
                bool ok = true; \
                calls(ZOV_FORWARDED_BIND) \
                return ok; \
            }); \
        return found; \
    }

// One stand-in: TABLE() answers the bound calls, whose NAME is null while
// the library is missing.
#define ZOV_FORWARD(ret, name, params, args, fallback, table) \
    ret name params \
    { \
        using forwarded_result = ret; \
        if constexpr (std::is_void_v<forwarded_result>) { \
            if (table().name) \
                table().name args; \
        } else { \
            return table().name ? table().name args : static_cast<forwarded_result>(fallback); \
        } \
    }
