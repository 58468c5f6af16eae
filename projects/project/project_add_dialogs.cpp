// Adding files through dialogs: a new file (or a patcher saved) in the
// project, existing files chosen in the open dialog, and a new patcher from
// a named template.
#include "projects/project/project_record.h"

#include "app/dialogs/file_dialogs.h"
#include "app/object/templates.h"
#include "app/platform/file_panels.h"
#include "core/path/files/fileformat.h"
#include "patcher/documents/jpatcher_save.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jdialog.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/symbol.h"
#include "zov/sysfile.h"

#include <cstdio>
#include <cstring>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// No and cancel are kept apart because project_do_add_newfile asks for a name again after no but
// gives up after cancel.
enum class overwrite { yes, no, cancel };

overwrite ask_overwrite(t_symbol *category)
{
    char prompt[512];
    std::snprintf(prompt, sizeof prompt, "File exists for category '%s'.\nWould you like to overwrite?",
                  category ? category->s_name : "unknown");
    char *text = nullptr;
    // Flags 20: the buttons Yes, No and Cancel.
    const long answer = jdialog_showtext(prompt, nullptr, 20, &text);
    // Button 1 is yes and 2 is no. Any other answer counts as cancel, so an unexpected value
    // cannot lead to an overwrite.
    return answer == 1 ? overwrite::yes : answer == 2 ? overwrite::no : overwrite::cancel;
}

// The new file written: a patcher saved, or an empty file of the type.
bool write_new_file(t_object *patcher, t_symbol *kind, const char *name, short folder, uint32_t type)
{
    if (kind == S("patcher") || kind == S("helpfile")) {
        t_object *made = nullptr;
        // A patcher passed in stays the caller's. Only one made here is remembered in made and
        // freed after the save.
        if (!patcher) {
            // The default template is tried first, and a plain jpatcher stands in when there is
            // none.
            made = templates_loaddefault(S("box"));
            if (!made)
                made = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
            patcher = made;
        }
        const bool saved = patcher && jpatcher_saveto(patcher, nullptr, gensym(name), folder, 0) == 0;
        if (made)
            object_free(made);
        return saved;
    }
    t_filehandle f = nullptr;
    // Success needs both a zero result and a handle, since the calls below use the handle
    // unchecked.
    if (path_createsysfile(name, folder, type, &f) != 0 || !f) {
        object_error(nullptr, "could not create file %s", name);
        return false;
    }
    // Sets the length to zero, so a file being overwritten ends up empty whatever it held before.
    sysfile_seteof(f, 0);
    sysfile_close(f);
    return true;
}

} // namespace

extern "C" {

// The loop repeats only when the user declines to overwrite. Every other outcome returns. A null
// category leaves the choice to the kind of the file.
void project_do_add_newfile(t_project *x, t_symbol *category, t_object *patcher)
{
    const bool valid = project_name_valid(x) && project_has_folder(x);
    if (!project_name_valid(x))
        project_warn_invalidname(x, "project_has_path()");
    // With root 0 the dialog gets no start folder and the file stays in the folder chosen, but the
    // dialog still opens.
    const short root = valid ? project_getprojectpath(x) : 0;
    for (;;) {
        // Set inside the loop, so each new round proposes the default name again with folder and
        // type cleared.
        char name[MAX_PATH_CHARS] = "New File.zovpat";
        short folder = 0;
        uint32_t type = 0;
        const uint32_t types[] = {path_fourcc("JSON"), path_fourcc("TEXT")};
        if (root) {
            const short start = category ? project_getpathforcategory(x, category) : root;
            saveasdialog_pathset(start ? start : root, 1);
        }
        dialog_setkey(static_cast<long>(path_fourcc("pspj")));
        if (saveasdialog_extended(name, &folder, &type, types, 2) != 0)
            return;
        t_symbol *kind = nullptr;
        // An unrecognised file becomes kind "file", which no category lists, so it counts as
        // "other".
        if (filekind_getname_fromfilename(name, type, &kind) != 0 || !kind)
            kind = S("file");
        t_symbol *used = category ? category : project_category_name(project_category_of_kind(kind));
        // Only a file saved directly in the project folder is redirected. For example, kind "lua"
        // belongs to "code" and goes to that category's folder, whatever category was passed in. A
        // subfolder picked by the user is respected.
        if (root && folder == root) {
            const short target = project_getpathforcategory(x, project_category_name(project_category_of_kind(kind)));
            if (target)
                folder = target;
        }
        // Tested after the redirect, because the file may now land in a different folder from the
        // one the dialog showed.
        if (path_exists(folder, name)) {
            const overwrite answer = ask_overwrite(used);
            if (answer == overwrite::no)
                continue;
            if (answer == overwrite::cancel)
                return;
        }
        if (!write_new_file(patcher, kind, name, folder, type))
            return;
        // Comes after the write and before the add, so that the cache is built with the new file
        // in place.
        project_pathcache_rebuild(x);
        t_dataspec *item = nullptr;
        if (project_add_file(x, gensym(name), folder, nullptr, &item) && item) {
            project_organize_setup(x, 0);
            project_open_dataspec_vis(x, item, 1);
            // A new patcher is there to be edited, so its first view is unlocked.
            if ((kind == S("patcher") || kind == S("helpfile")) && item->openobject)
                if (t_object *view = jpatcher_get_firstview(item->openobject))
                    object_attr_setlong(view, _sym_locked, 0);
            qelem_set(x->updateqelem);
        }
        return;
    }
}

long project_add_newfile(t_project *x, t_symbol *, long, t_atom *, t_atom *)
{
    project_do_add_newfile(x, nullptr, nullptr);
    return 0;
}

long project_add_existingfile(t_project *x, t_symbol *, long, t_atom *, t_atom *)
{
    t_object *chosen = nullptr;
    if (jdialog_open_dialog_multi(&chosen, 0, nullptr, 0) != 0 || !chosen)
        return 0;
    auto *list = reinterpret_cast<linklist *>(chosen);
    const t_atom_long n = linklist_getsize(list);
    for (t_atom_long i = 0; i < n; ++i) {
        // Entries without a folder or a name are skipped, and the rest are still added.
        auto *item = static_cast<t_panel_item *>(linklist_getindex(list, i));
        if (item && item->path && item->name[0])
            project_add_file(x, gensym(item->name), item->path, nullptr, nullptr);
    }
    object_free(list); // its item blocks with it
    // One update is queued for the whole selection, not one per file.
    qelem_set(x->updateqelem);
    return 0;
}

long project_add_newpatcher_fromtemplate(t_project *x, t_symbol *, long ac, t_atom *av, t_atom *)
{
    if (ac < 1 || !av || atom_gettype(av) != ATOM_SYMBOL)
        return 0;
    char file[MAX_PATH_CHARS] = "";
    short folder = 0;
    if (templates_find(atom_getsym(av), file, &folder) != 0)
        return 0;
    t_object *patcher = templates_load_quiet(file, folder, 0);
    if (!patcher)
        return 0;
    project_do_add_newfile(x, S("patchers"), patcher);
    // write_new_file does not free a patcher it was given, so it is freed here, whether it was
    // saved or the dialog was cancelled.
    object_free(patcher);
    return 0;
}

}
