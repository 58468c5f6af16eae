// Start-up folders ("init", "extensions", "zov-startup") of the application
// and of its packages, the version number start-up fixes, and "onecopy".
#include "app/object/startup_folders.h"

#include "app/startup_formats.h"
#include "core/object/messages/dispatch.h"
#include "core/path/collectives/xpcoll.h"
#include "database/packages/packages_paths.h"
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

// The folder's own files, not its subfolders.
void run_package_folder(short path)
{
    t_folderstate *folder = path_openfolder(path);
    if (!folder)
        return;
    char name[MAX_PATH_CHARS];
    uint32_t type = 0;
    while (path_foldernextfile(folder, &type, name, 0))
        startup_doload_file(name, path, type, false);
    path_closefolder(folder);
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
    // What a package's files define belongs to that package; a folder of no
    // package (the user's own) gives its definitions none.
    t_symbol *empty = gensym("");
    for (long i = 0, n = records ? linklist_getsize(records) : 0; i < n; ++i) {
        const auto *entry = static_cast<t_packages_subpath *>(linklist_getindex(records, i));
        set_sticky_package(entry->name ? entry->name : empty);
        run_package_folder(entry->path);
    }
    set_sticky_package(empty);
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
