// A test program answers or watches the calls the libraries make to a
// function by defining the function itself: the program comes first when
// the libraries' references are bound, and next_definition reaches the
// library's own definition behind it.
#pragma once

#include <dlfcn.h>

namespace zov_test {

template <typename F>
F next_definition(F, const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

}
