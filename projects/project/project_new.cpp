// Making projects: at a path (a free name found when one is taken), from
// the new-project dialog, from an unpacked project archive, and the device
// projects embedded in device patchers.
#include "projects/project/project_record.h"

#include "app/dialogs/file_dialogs.h"
#include "app/services/recent_items.h"
#include "zov/attr.h"
#include "zov/attr_args.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/linklist.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Size of the name buffers passed to project_newatpath, which writes up to this many bytes back
// into its name argument.
constexpr size_t k_name_size = 2048;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The entry is the project file, named after the project with .zovproj added, and not the folder.
void recent_project(t_project *x, short folder)
{
    char file[MAX_PATH_CHARS];
    std::snprintf(file, sizeof file, "%s.zovproj", x->name->s_name);
    recent_add(file, folder, path_fourcc("zPrj"));
}

// An empty string means that the folder is 0 or has no path name; project_unpack tests for that
// before it unpacks.
std::string full_path(short folder)
{
    char full[MAX_PATH_CHARS] = "";
    return folder && path_topathname(folder, "", full) == 0 ? full : "";
}

} // namespace

void project_disable_zdevtype_in_host(t_project *x)
{
    if (project_is_in_Dova(x))
        object_attr_setdisabled(x, S("zdevtype"), 1);
}

extern "C" {

// name is also output: when it is taken and replace is 0, the free name chosen is written back, so
// the buffer must hold k_name_size bytes. Returns null for a name that is not plain, for parent 0,
// or when the folder or the project can't be made.
t_project *project_newatpath(char *name, short parent, long flags, long replace)
{
    if (!name || !project_plain_name(name) || !parent)
        return nullptr;
    if (path_exists(parent, name)) {
        // With replace set, whatever has this name is deleted, a folder or a single file.
        // path_getpath succeeding is what marks it as a folder.
        if (replace) {
            short existing = 0;
            if (path_getpath(parent, name, &existing) == 0)
                path_deletefolder(parent, name);
            else
                path_deletefile(name, parent);
        } else {
            char tried[k_name_size];
            // Counts up from 1 until a name is free: with "Demo" and "Demo-1" taken, the result is
            // "Demo-2".
            for (long n = 1;; ++n) {
                std::snprintf(tried, sizeof tried, "%s-%ld", name, n);
                if (!path_exists(parent, tried))
                    break;
            }
            // Must come before the copy below, while name still holds the name that was asked for.
            object_warn(nullptr, "The project %s already exists. Using the name %s instead", name, tried);
            std::snprintf(name, k_name_size, "%s", tried);
        }
    }
    short folder = 0;
    if (path_createfolder(parent, name, &folder) != 0 || !folder)
        return nullptr;
    t_project *x = project_new(gensym(name), folder, flags);
    if (!x)
        return nullptr;
    project_organize_setup(x, 0);
    linklist_append(project_open_list(true), x);
    recent_project(x, folder);
    return x;
}

t_object *project_newfrommenu(void)
{
    char name[k_name_size] = "New Project";
    short folder = 0;
    uint32_t type = 0;
    const uint32_t types[] = {path_fourcc("fold")};
    saveasdialog_pathset(project_get_defaultpath(nullptr), 1);
    dialog_setkey(static_cast<long>(path_fourcc("pspj")));
    // Any non-zero result, such as a cancelled dialog, ends here before anything is created.
    if (saveasdialog_extended(name, &folder, &type, types, 1) != 0)
        return nullptr;
    if (!name[0]) {
        // A folder chosen as a whole: its own name in its parent.
        short parent = 0;
        if (path_getname(folder, name, &parent) != 0)
            return nullptr;
        folder = parent;
    }
    if (!name[0])
        return nullptr;
    // Passes replace as 1, so an existing folder or file of the chosen name is deleted and no
    // numbered name is made.
    t_project *x = project_newatpath(name, folder, 0, 1);
    // Its file, so the project the user made can be opened again.
    if (x) {
        project_write(x);
        project_openwindow(x);
    }
    return x ? &x->ob : nullptr;
}

// Unpacks the archive into the default project folder and loads the project from there. Null can
// also mean that the archive was unpacked but not opened, because the openzovzip setting is off or
// no project file was reported.
t_object *project_unpack(const char *archive, short folder)
{
    t_object *zip = static_cast<t_object *>(object_new(S("nobox"), S("zovzlib")));
    if (!zip)
        return nullptr;
    char full[MAX_PATH_CHARS] = "";
    const std::string destination = full_path(project_get_defaultpath(nullptr));
    char unpacked[k_name_size] = "";
    short unpackedfolder = 0;
    // Stays -1 when the archive, its path or the destination is missing, so those cases fail like
    // a failed unpack.
    long r = -1;
    if (archive && path_topathname(folder, archive, full) == 0 && !destination.empty())
        r = reinterpret_cast<t_ptr_int>(
            object_method(zip, S("unzovzip"), full, destination.c_str(), unpacked, &unpackedfolder));
    // Freed before the result is tested, so every way out below has already released it.
    object_free(zip);
    if (r != 0)
        return nullptr;
    auto *app = static_cast<t_object *>(S("zov")->s_thing);
    if ((app && !object_attr_getlong(app, S("openzovzip"))) || !unpacked[0])
        return nullptr;
    t_project *x = project_load(unpacked, unpackedfolder);
    if (x)
        recent_project(x, unpackedfolder);
    return x ? &x->ob : nullptr;
}

// Ties the project and the patcher together from both sides: the patcher is told of its project,
// and the project gets an item for the patcher. A patcher that already has this project is not
// told again. The result is 0 in every case.
long project_embed_in_existing_patcher(t_project *x, t_object *patcher)
{
    if (!x || !patcher)
        return 0;
    if (object_attr_getobj(patcher, S("project")) != &x->ob)
        object_method(patcher, S("embedproject"), x);
    t_dataspec *item = project_create_dataspec_forjpatcher(x, patcher);
    // Adding hands the item over to the project; an item that is refused still belongs to this
    // function and is freed here.
    if (item && project_add_dataspec(x, item) != 0)
        project_free_dataspec(x, item);
    return 0;
}

// Rebuilds a device project from the dictionary saved with its patcher. The project has no folder
// of its own and takes its name from the patcher's ##devicename## entry; without that name none is
// made.
t_project *project_newfrompatcherdictionary(t_object *patcher, t_dictionary *d)
{
    if (!patcher || !d)
        return nullptr;
    t_symbol *name = nullptr;
    if (object_obex_lookupsym(patcher, S("##devicename##"), &name) != ERR_NONE || !name || !name->s_name[0]) {
        object_warn(nullptr, "device project: device patcher has no name!");
        return nullptr;
    }
    t_project *x = project_new(name, k_project_nofolder, PROJECT_FLAG_NOAUTOOPEN);
    if (!x)
        return nullptr;
    x->devicepatcher = patcher;
    project_embed_in_existing_patcher(x, patcher);
    project_disable_zdevtype_in_host(x);
    // The reading mark is set only while the dictionary is read, then put back to its former value
    // and not simply cleared.
    const char reading = x->reading;
    x->reading = 1;
    project_deserialize(x, d);
    x->reading = reading;
    // The update is queued once, after the whole dictionary has been read, and the open actions
    // are read last, when the items are in place.
    qelem_set(x->updateqelem);
    project_openactions_read(x);
    return x;
}

// Makes an empty device project with its window hidden. Unlike project_newfrompatcherdictionary it
// reads no saved content, and its flags also ask for no database and no folder.
t_project *project_newfromdevicepatcher(t_symbol *name, t_object *patcher)
{
    t_project *x = project_new(name, k_project_nofolder,
                               PROJECT_FLAG_NOAUTOOPEN | PROJECT_FLAG_NODATABASE | PROJECT_FLAG_NOCREATEFOLDER);
    if (!x)
        return nullptr;
    x->hideprojectwindow = 1;
    x->devicepatcher = patcher;
    project_embed_in_existing_patcher(x, patcher);
    project_disable_zdevtype_in_host(x);
    return x;
}

// Gives 1 only when both the file name and the folder match. The names are compared with case, so
// "demo.zovproj" does not match a project named "Demo"; a null file gives 0.
long project_load_find(t_project *x, const char *file, short folder)
{
    char own[MAX_PATH_CHARS];
    std::snprintf(own, sizeof own, "%s.zovproj", x->name->s_name);
    return file && !std::strcmp(own, file) && project_getprojectpath(x) == folder ? 1 : 0;
}

}
