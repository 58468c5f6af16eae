/*
 * Opens cairo by its library name on the first call and fills one static table of functions; the
 * static initialiser runs once, so a failure is remembered as null and not tried again.
 */
#include "graphics/pdf/cairo_library.h"

#include <dlfcn.h>

namespace {

template <typename F>
bool bind(void *library, F &call, const char *name)
{
    call = reinterpret_cast<F>(dlsym(library, name));
    return call != nullptr;
}

}

const cairo_calls *cairo_library()
{
    static const cairo_calls *const found = []() -> const cairo_calls * {
        void *library = dlopen("libcairo.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return nullptr;
        static cairo_calls calls;
        bool all = true;
// Here bind comes before "&&", so the remaining names are still looked up after one has failed.
#define ZOV_CAIRO_CALL_BIND(name) all = bind(library, calls.name, "cairo_" #name) && all;
        ZOV_CAIRO_CALLS(ZOV_CAIRO_CALL_BIND)
#undef ZOV_CAIRO_CALL_BIND
        return all ? &calls : nullptr;
    }();
    return found;
}
