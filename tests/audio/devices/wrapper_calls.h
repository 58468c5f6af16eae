// Direct calls of the device wrapper's messages, as the engine makes them.
#pragma once

#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zov_test {

struct object_deleter {
    void operator()(void *x) const { object_free(x); }
};
using object_ptr = std::unique_ptr<void, object_deleter>;

inline void *arg(intptr_t v)
{
    return reinterpret_cast<void *>(v);
}

inline intptr_t call(void *x, const char *selector, void *a = nullptr, void *b = nullptr, void *c = nullptr)
{
    return reinterpret_cast<intptr_t>(object_method(x, gensym(selector), a, b, c));
}

// The names of a symbol array handed out, which is freed.
inline std::vector<std::string> texts(t_symbol **names, long count)
{
    std::vector<std::string> out;
    for (long i = 0; i < count; ++i)
        out.push_back(names[i]->s_name);
    sysmem_freeptr(names);
    return out;
}

// "getdevicenames": inputs for output 0, else outputs.
inline std::vector<std::string> device_names(void *x, long output)
{
    t_symbol **names = nullptr;
    long count = -1;
    call(x, "getdevicenames", arg(output), &names, &count);
    return texts(names, count);
}

}
