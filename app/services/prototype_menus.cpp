// Object prototypes at start-up and in menus: the folders come from the
// application and its packages.
#include "app/services/prototype_menus.h"
#include "app/startup/startup_stubs.h"
#include "database/packages/packages_paths.h"
#include "ui/editing/prototypes/object_prototypes.h"
#include "zov/jmenu.h"
#include "zov/object.h"

#include <cstdio>

namespace {

// Hands the prototype folders to the prototype store at start-up and fills menus from that store
// through a callback. prototype_enumerate passes this struct from its own stack as the context,
// and prototype_build reads the class from it and answers 0 when there is no entry for an index.
struct enumeration {
    t_symbol *classname;
};

long prototype_build(long index, void *context, char *text, void **)
{
    const prototype_entry *e = prototype_getat(static_cast<enumeration *>(context)->classname, index);
    if (!e)
        return 0;
    // The text buffer must hold 512 bytes; a longer name is cut to 511 characters and the ending
    // zero.
    std::snprintf(text, 512, "%s", e->name->s_name);
    return 1;
}

}

extern "C" {

void prototype_init5(void)
{
    linklist *folders = packages_createsubpathlist_ext("object-prototypes", 1, nullptr);
    prototype_init_folders(folders);
    if (folders)
        object_free(folders);
}

long prototype_enumerate(t_symbol *classname, t_jmenu *menu, t_jcommand *item)
{
    if (prototype_count(classname) < 0)
        return -1;
    enumeration ctx{classname};
    jmenu_enumerate_data(menu, item, nullptr, prototype_build, &ctx, nullptr);
    return 0;
}

}
