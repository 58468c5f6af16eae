// Package reports of file usage, and the standalone builder's entry points,
// which have nothing behind them here.
#include "database/packages/packages.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/binbuf.h"
#include "zov/fileusage.h"
#include "zov/symbol.h"

#include <string>

extern "C" {

void fileusage_addpackage(void *collector, const char *name, t_object *extras)
{
    if (!collector || !name || !*name)
        return;
    // Only a package with a folder is reported: the registry's, else the
    // current project's.
    const short folder = packages_getpackagepath(name);
    if (!folder || folder == PACKAGE_NOFOLDER)
        return;
    std::string source;
    long n = 0;
    t_atom *atoms = nullptr;
    if (extras && atomarray_getatoms(reinterpret_cast<t_atomarray *>(extras), &n, &atoms) == 0) {
        source = name;
        for (long i = 0; i < n; ++i)
            if (atoms[i].a_type == ATOM_SYMBOL)
                source += std::string("_") + atom_getsym(atoms + i)->s_name;
    }
    binbuf_vinsert(static_cast<t_binbuf *>(collector), "ssss", gensym("#CX"), gensym("addpackage"), gensym(name),
                   gensym(source.c_str()));
}

void appbuilder_register(void) {}

void appbuilder_keyword(void) {}

}
