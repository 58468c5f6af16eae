// Telling a patcher the file it was loaded from, and the suffix the patcher
// format registers. No file watching yet.
#include "patcher/jpatcher_internal.h"
#include "patcher/patcher_filename.h"

#include "core/object/dispatch.h"
#include "core/path/fileformat.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/external.h"
#include "zov/object.h"
#include "zov/registration.h"

#include <cstdio>

namespace {

constexpr uint32_t kJSON = 0x4a534f4e; // 'JSON'

// Adapts the message form to the exported function: the path id arrives as a pointer-sized integer
// and is narrowed to a short.
void filename_method(t_jpatcher *x, t_symbol *name, t_ptr_int path)
{
    jpatcher_filename(&x->p_ob, name, static_cast<short>(path));
}

}

extern "C" {

void jpatcher_filename(t_object *patcher, t_symbol *name, short path)
{
    t_jpatcher *x = jpatcher_cast(patcher);
    if (!x || !name)
        return;
    x->p_path = path;
    char stripped[512];
    // The suffix is cut from a copy, since the characters of a symbol are shared. Names longer
    // than 511 bytes are truncated in the copy only.
    std::snprintf(stripped, sizeof(stripped), "%s", name->s_name);
    // An old-format patcher may carry any suffix of the listed types, and its file goes to
    // p_loadedfilename, leaving p_filename as it was. Otherwise only the JSON suffix is cut:
    // "foo.json" gives the name "foo" and the file name "foo.json".
    if (x->p_oldformat) {
        uint32_t types[TYPELIST_MAXTYPES];
        short numtypes = 0;
        typelist_make(types, TYPELIST_ZOVFILES, &numtypes);
        fileformat_stripsuffixnosub(stripped, types, numtypes, 0);
        x->p_name = gensym(stripped);
        x->p_loadedfilename = name;
    } else {
        fileformat_stripsuffixnosub(stripped, &kJSON, 1, 0);
        x->p_name = gensym(stripped);
        x->p_filename = name;
    }
    object_notify(x, gensym("filepath"), nullptr);
    object_notify(x, gensym("title"), nullptr);
}

void jpatcher_registerfileformats(void)
{
    auto *app = static_cast<t_object *>(gensym("zov")->s_thing);
    // Without an application object that answers "fileformat", nothing is registered and no error
    // is raised.
    if (!object_valid(app) || !zgetfn(app, gensym("fileformat")))
        return;
    t_atom av[2];
    atom_setsym(av, gensym(".json"));
    atom_setsym(av + 1, gensym("JSON"));
    object_method_typed(app, gensym("fileformat"), 2, av, nullptr);
}

}

void jpatcher_filemethods_init(t_class *c)
{
    class_addmethod(c, fn_cast<method>(filename_method), "filename", ATOM_PRIVATE, 0);
}
