// Whether a shared library is in the process already, without loading it:
// the tests of libraries opened when first used ask before and after.
#pragma once

#include <dlfcn.h>

namespace zov_test {

inline bool library_loaded(const char *soname)
{
    void *library = dlopen(soname, RTLD_NOW | RTLD_NOLOAD);
    if (library)
        dlclose(library);
    return library != nullptr;
}

} // namespace zov_test
