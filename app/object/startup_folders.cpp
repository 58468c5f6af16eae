// Start-up folders ("init", "extensions", "zov-startup") of the application
// and of its packages, the version number start-up fixes, and "onecopy".
#include "app/object/startup_folders.h"

#include "app/startup_formats.h"
#include "core/object/messages/dispatch.h"
#include "core/path/collectives/xpcoll.h"
#include "database/packages/startup_doload.h"
#include "patcher/record/jpatcher.h"
#include "ui/newobj/substitute.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/kernel.h"
#include "zov/legacy.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <cstdint>
#include <cstring>

namespace {

t_class *s_onecopy_class = nullptr;

void set_sticky_package(t_symbol *package)
{
    t_atom a[2];
    atom_setsym(a, package);
    atom_setsym(a + 1, gensym(""));
    substitute_setstickypackage(2, a);
}

void *onecopy_new()
{
    if (!s_onecopy_class)
        onecopy_init();
    return object_alloc(s_onecopy_class);
}

void onecopy_free(t_object *)
{
}

long run_package_folder(void *item, void *)
{
    const auto path = static_cast<short>(reinterpret_cast<intptr_t>(item));
    t_folderstate *folder = path_openfolder(path);
    if (!folder)
        return 0;
    char name[MAX_PATH_CHARS];
    uint32_t type = 0;
    while (path_foldernextfile(folder, &type, name, 0))
        startup_doload_file(name, path, type, false);
    path_closefolder(folder);
    return 0;
}

}

extern "C" {

void get_zovversion(void)
{
    if (single_check())
        zovversion_set(zovversion() | 0x4000);
}

void startup_load(const char *folder)
{
    short path = 0;
    if (!folder || path_sysnameinpath(folder, &path) || !path)
        return;
    // The formats file ran before the collectives started; twice would
    // register its kinds twice.
    startup_doload_skipping(path, std::strcmp(folder, "init") == 0 ? zov_startup_formats_filename : nullptr);
}

void startup_load_from_packages(const char *folder)
{
    if (!folder || g_zov_safemode || (zov_target_flags_get() & ZOV_TARGET_EDITOR_NODB))
        return;
    linklist *records = nullptr;
    linklist *folders = packages_createsubpathlist_ext(folder, 0, &records);
    if (!folders)
        return;
    // No package carries a name here, so the sticky package stays empty.
    linklist_funall(folders, fn_cast<method>(run_package_folder), nullptr);
    set_sticky_package(gensym(""));
    object_free(folders);
    if (records)
        object_free(records);
}

void zovupdatechecker_init(void)
{
}

void onecopy_init(void)
{
    if (s_onecopy_class)
        return;
    t_class *c = class_new("onecopy", fn_cast<method>(onecopy_new), fn_cast<method>(onecopy_free), sizeof(t_object),
                           nullptr, 0);
    class_register(_sym_box, c);
    s_onecopy_class = c;
}

}
