// Least forms of the loader's entry points, until the loader is linked:
// weak, so the loader's definitions take their place.
#include "patcher/loader_least.h"

#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <cstdio>

extern "C" {

__attribute__((weak)) void crosshatch(t_atom *av)
{
    if (!av)
        return;
    for (int i = 0; i < 10; ++i) {
        char name[3] = {'#', static_cast<char>('0' + i), 0};
        atom_setsym(av + i, gensym(name));
    }
}

__attribute__((weak)) void *newload(t_symbol *name, long argc, t_atom *argv)
{
    return name ? object_new_typed(_sym_box, name, argc, argv) : nullptr;
}

// Loads nothing: no file loader is linked.
__attribute__((weak)) void *nameload_unique(const char *, long, t_atom *, long, long)
{
    return nullptr;
}

}
