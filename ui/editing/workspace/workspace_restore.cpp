// Patchers brought back from the workspace after a crash: reopened from
// their file, template or untitled name, their views put back and each
// recovery log replayed, so that unsaved edits come back as undo steps.
#include "ui/editing/workspace/patcher_workspace.h"

#include "app/interface/open_files.h"
#include "projects/project/project.h"
#include "app/object/templates.h"
#include "app/services/zovworkspace.h"
#include "patcher/documents/jpatcher_save.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_internal.h"
#include "patcher/record/jpatcher_traverse.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/jwind.h"
#include "zov/loader.h"
#include "zov/nametab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <cstdio>
#include <cstring>
#include <string>

// The application's and the window layer's, which a kernel-only program
// lacks: there nothing is stored and no window name is reserved.
#pragma weak zovworkspace_adddata
#pragma weak zovworkspace_getdata
#pragma weak zovworkspace_removedata
#pragma weak zovworkspace_set_inside_restore
#pragma weak project_load
#pragma weak project_open_patcher
#pragma weak templates_load
#pragma weak jwind_getuntitledprefix
#pragma weak jwind_setuntitlednum_inuse

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The entry being restored; subpatchers made meanwhile look theirs up in it.
t_dictionary *s_current = nullptr;

// A missing dictionary, key or string gives "", so callers need only test for empty.
std::string text_of(t_dictionary *d, const char *key)
{
    const char *t = nullptr;
    return d && dictionary_getstring(d, S(key), &t) == ERR_NONE && t ? t : "";
}

t_dictionary *sub(t_dictionary *d, const char *key)
{
    t_object *o = nullptr;
    return d && dictionary_getdictionary(d, S(key), &o) == ERR_NONE ? reinterpret_cast<t_dictionary *>(o) : nullptr;
}

// The first element reuses the view the patcher opened with. For three elements and a patcher with
// one view, index 0 takes that view and 1 and 2 each make a new one.
t_object *view_for(t_object *patcher, long index)
{
    if (index == 0)
        if (t_object *first = jpatcher_get_firstview(patcher))
            return first;
    return static_cast<t_object *>(object_method(patcher, S("makeview"), nullptr));
}

void restore_views(t_object *patcher, t_dictionary *e)
{
    long n = 0;
    t_atom *views = nullptr;
    if (dictionary_getatoms(e, S("views"), &n, &views) != ERR_NONE)
        return;
    for (long i = 0; i < n; ++i) {
        auto *element = atom_gettype(views + i) == ATOM_OBJECT ? static_cast<t_dictionary *>(atom_getobj(views + i))
                                                               : nullptr;
        t_object *view = element ? view_for(patcher, i) : nullptr;
        if (!view)
            continue;
        long ac = 0;
        t_atom *av = nullptr;
        if (dictionary_getatoms(element, S("rect"), &ac, &av) == ERR_NONE && ac == 4)
            object_attr_setvalueof(view, S("rect"), ac, av);
        for (const char *key : {"presentation", "locked"}) {
            t_atom_long v = 0;
            if (dictionary_getlong(element, S(key), &v) == ERR_NONE)
                object_attr_setlong(view, S(key), v);
        }
        // Stays 1 when the key is missing, so such a view is shown.
        t_atom_long visible = 1;
        dictionary_getlong(element, S("visible"), &visible);
        if (visible)
            object_method(patcher, S("vis"));
    }
}

// Serves top-level patchers and subpatchers alike; a null e, as for a subpatcher the entry does
// not mention, changes nothing. The log's name and the views are set up before the replay, which
// uses both.
void init_withdictionary(t_object *patcher, t_dictionary *e)
{
    if (!patcher || !e)
        return;
    t_object *controller = jpatcher_get_controller(patcher);
    const std::string log = text_of(e, "logfilename");
    // The controller takes only a plain name of a file in the recovery folder.
    if (controller && !log.empty())
        jpatchercontroller_setlogfilename(controller, S(log.c_str()));
    t_atom_long serial = 0;
    if (dictionary_getlong(e, S("savedserialnumber"), &serial) == ERR_NONE)
        jpatcher_setsavedserialnumber(patcher, serial);
    // The key's presence is enough; its value is not read.
    if (dictionary_hasentry(e, S("allowmod")))
        object_method(patcher, S("allowmod"));
    restore_views(patcher, e);
    if (controller) {
        // The controller is given the first view, which restore_views() may have just made, for
        // the length of the replay and is left without one afterwards.
        jpatchercontroller_setpatcherview(controller, jpatcher_get_firstview(patcher));
        undomanager_loadfromlogfile(jpatchercontroller_getundomanager(controller));
        jpatchercontroller_setpatcherview(controller, nullptr);
    }
    // Follows the replay, so that the dirty state takes in the recovered edits before listeners
    // are told.
    jpatcher_updatedirty(patcher);
    object_notify(patcher, S("restorefromworkspace"), nullptr);
}

void init_toplevel(t_object *patcher, t_dictionary *e)
{
    if (!patcher || object_classname(patcher) != S("jpatcher"))
        return;
    // open_patcher() looks for this mark to tell whether an entry has already been applied to a
    // patcher.
    object_obex_storelong(patcher, S("##wasrestored##"), 1);
    const std::string name = text_of(e, "name");
    if (!name.empty()) {
        // Reserves the number of a restored untitled window, so that a new one does not get the
        // same name. If the prefix were "Untitled", n is 8 and "Untitled 3" reserves 3, as %d
        // skips the space; a bare "Untitled" has no number to read and reserves nothing. The name
        // is set in either case.
        t_symbol *prefix = jwind_getuntitledprefix ? jwind_getuntitledprefix() : nullptr;
        const size_t n = prefix ? std::strlen(prefix->s_name) : 0;
        int number = 0;
        if (n && name.compare(0, n, prefix->s_name) == 0 && std::sscanf(name.c_str() + n, "%d", &number) == 1 &&
            number > 0 && jwind_setuntitlednum_inuse)
            jwind_setuntitlednum_inuse(number);
        object_attr_setsym(patcher, S("name"), S(name.c_str()));
    }
    init_withdictionary(patcher, e);
}

long loaded_one(t_object *patcher, void *)
{
    jpatcher_notifyloadfinished_fun(patcher);
    return 0;
}

void tell_loaded(t_object *patcher)
{
    long result = 0;
    jpatcher_traverse(patcher, loaded_one, nullptr, &result);
}

// A device patcher not open yet keeps its entry until it is edited.
bool keep_for_device(t_dictionary *e, const char *file, short path)
{
    // True tells open_patcher() to open nothing, because the entry was put aside for the device.
    // False, for an entry that is not a device's or whose patcher is already open, lets the normal
    // opening go on.
    t_atom_long dova = 0;
    if (dictionary_getlong(e, S("dovaowner"), &dova) != ERR_NONE || !dova)
        return false;
    if (file ? loader_findtoplevelwindow(file, path) != nullptr
             : jpatcher_find_title(gensym(text_of(e, "title").c_str())) != nullptr)
        return false;
    // The path, or the title of a patcher without a file, becomes the key under which the data is
    // stored for jpatcher_workspace_zfd_restore().
    std::string name = text_of(e, "filepath");
    if (name.empty())
        name = text_of(e, "title");
    if (name.empty())
        return true;
    post("Edits to ZFD device will be recovered when edited (device is at %s)", name.c_str());
    // A clone is stored, so the waiting data does not depend on the entry passed in.
    if (t_zovworkspace *ws = jpatcher_workspace_store(); ws && zovworkspace_adddata)
        zovworkspace_adddata(ws, S(name.c_str()), dictionary_clone(e));
    return true;
}

// Tries the project, the file, the template and at last an empty patcher. Null means there is
// nothing to set up: the file is gone, opening failed, or the entry waits for its device.
t_object *open_patcher(t_dictionary *e)
{
    // A project that cannot be loaded only loses the project: the patcher
    // then opens on its own.
    const std::string projectfile = text_of(e, "projectfilepath");
    t_project *project = nullptr;
    if (!projectfile.empty()) {
        char rest[MAX_PATH_CHARS];
        short path = 0;
        if (path_frompathname(projectfile.c_str(), &path, rest) == 0 && project_load)
            project = project_load(rest, path);
        if (!project)
            post("crash recovery: unable to load project from path [%s]", projectfile.c_str());
    }
    const std::string file = text_of(e, "filepath");
    char name[MAX_PATH_CHARS] = "";
    short path = 0;
    // A saved path that no longer resolves ends the restore here instead of falling through to an
    // empty patcher. With no path at all, name stays "", which marks an untitled patcher below.
    if (!file.empty() && path_frompathname(file.c_str(), &path, name) != 0) {
        post("crash recovery: patcher no longer exists at path [%s]", file.c_str());
        return nullptr;
    }
    // Once the project has loaded, its answer is final: a patcher it cannot open is not tried
    // again as a lone file.
    if (project) {
        t_object *p = project_open_patcher ? project_open_patcher(project, gensym(name), 0) : nullptr;
        if (!p)
            post("crash recovery: unable to open patcher [%s] from project [%s]", file.c_str(), projectfile.c_str());
        return p;
    }
    if (keep_for_device(e, name[0] ? name : nullptr, path))
        return nullptr;
    if (name[0]) {
        auto *p = static_cast<t_object *>(fileload_unique(name, path, 0, 1));
        if (!p) {
            error("Unable to load patcher %s", file.c_str());
            return nullptr;
        }
        // A patcher that carries the mark already holds another entry's edits, so fileload() is
        // asked for one instead of replaying a second log into it.
        t_atom_long was = 0;
        if (object_obex_lookuplong(p, S("##wasrestored##"), &was) == ERR_NONE && was)
            p = static_cast<t_object *>(fileload(name, path));
        return p;
    }
    t_object *p = nullptr;
    const std::string tmpl = text_of(e, "template_file_pathname");
    char tname[MAX_PATH_CHARS];
    short tpath = 0;
    if (!tmpl.empty() && templates_load && path_frompathname(tmpl.c_str(), &tpath, tname) == 0)
        p = templates_load(tname, tpath);
    // Reached when there is no template or it fails to load; a patcher made here rather than
    // loaded is sent its loadbang by hand.
    if (!p) {
        p = static_cast<t_object *>(object_new_typed(S("nobox"), S("jpatcher"), 0, nullptr));
        if (p)
            object_method(p, S("loadbang"));
    }
    return p;
}

// Finds the subpatcher's element by its box path. An empty path is the top level, which
// init_toplevel() handles, and outside a restore there is no entry to look in.
void apply_subpatcher(t_object *subpatcher)
{
    t_dictionary *subs = sub(s_current, "subpatchers");
    t_symbol *boxpath = subpatcher ? jpatcher_get_boxpath(subpatcher) : nullptr;
    if (subs && boxpath && boxpath->s_name[0])
        init_withdictionary(subpatcher, sub(subs, boxpath->s_name));
}

} // namespace

extern "C" {

void jpatcher_restorefromzovworkspace(t_dictionary *entry, long restore)
{
    if (!entry)
        return;
    if (!restore) {
        jpatcher_cleanupoldworkspace(entry);
        return;
    }
    // The entry must be set before the patcher is opened, because subpatchers made during loading
    // look themselves up in it. The previous value is put back at the end, so a restore nested in
    // another leaves the outer one its entry.
    t_dictionary *outer = s_current;
    s_current = entry;
    if (t_object *p = open_patcher(entry)) {
        init_toplevel(p, entry);
        tell_loaded(p);
    }
    s_current = outer;
}

void jpatcher_restorefromzovworkspace_initsubpatcher(t_object *subpatcher)
{
    if (s_current)
        apply_subpatcher(subpatcher);
}

// Applies the entry to each subpatcher the box's object reports. object_subpatcher() moves index
// on: 0 gives the first and leaves, say, 1 for the next, until null ends the loop.
void jpatcher_workspace_recoveredits(t_object *box)
{
    t_object *o = s_current && box ? jbox_get_object(box) : nullptr;
    if (!o)
        return;
    for (long index = 0;;) {
        const long before = index;
        auto *subpatcher = static_cast<t_object *>(object_subpatcher(o, &index, nullptr));
        if (!subpatcher)
            break;
        apply_subpatcher(subpatcher);
        // An owner that does not count on would answer the same one forever.
        if (index == before)
            break;
    }
}

// Picks up the data that keep_for_device() put aside. Without a key or stored data the patcher
// stays as it was loaded.
void jpatcher_workspace_zfd_restore(t_object *patcher, hashtab *options)
{
    void *key = nullptr;
    t_zovworkspace *ws = jpatcher_workspace_store();
    if (!patcher || !options || !ws || !zovworkspace_getdata ||
        hashtab_lookup(options, S("zovworkspace_restore_key"), &key) != ERR_NONE || !key)
        return;
    auto *name = static_cast<t_symbol *>(key);
    t_dictionary *data = nullptr;
    if (zovworkspace_getdata(ws, name, &data) != ERR_NONE || !data)
        return;
    // The flag covers both the replay and the load-finished calls; no return may come between
    // setting and clearing it.
    zovworkspace_set_inside_restore(ws, 1);
    init_toplevel(patcher, data);
    tell_loaded(patcher);
    zovworkspace_set_inside_restore(ws, 0);
    // Removed last, since init_toplevel() still reads data; once it is gone, a later open with
    // this key does not replay the same edits.
    zovworkspace_removedata(ws, name);
}

}
