// The project class: creation and freeing, its messages and attributes,
// and the list of the projects opened from files.
#include "projects/project/project_record.h"

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/charset.h"
#include "zov/common_symbols.h"
#include "zov/attr_args.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/eventcontext.h"
#include "zov/filewatcher.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/obex.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

// Declared by hand: a change to the parameters must be repeated here, or linking fails.
long project_fileusage_addfile(t_project *x, long flags, t_symbol *name, short folder);
long project_fileusage_addfilename(t_project *x, long flags, t_symbol *name);

namespace {

t_class *s_class = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// The list of open projects hangs on this symbol's s_thing, so code that knows the name reaches
// the same list.
t_symbol *open_list_symbol()
{
    return gensym("##currently_open_projects##");
}

} // namespace

// Gives the conformed spelling of a name, so that later comparisons by symbol pointer can match.
// Null stays null, and a name that cannot be conformed is returned unchanged.
t_symbol *project_precomposed(t_symbol *s)
{
    if (!s)
        return nullptr;
    char *out = nullptr;
    long size = 0;
    if (zovstring_conform(s->s_name, static_cast<long>(std::strlen(s->s_name)), &out, &size) && out) {
        t_symbol *r = gensym(out);
        // The converted text is ours to free once the symbol has been made from it.
        sysmem_freeptr(out);
        return r;
    }
    return s;
}

namespace {

// The callback of updateqelem as well as the "update" message; without a view there is nothing to
// refresh.
void project_update(t_project *x)
{
    if (x->view)
        object_method(x->view, S("refresh"));
}

// The callback of saveqelem, set by project_changed.
void project_save_now(t_project *x)
{
    project_write(x);
}

// True when a project must not be opened from this folder: the home folder itself, a path ending
// in a slash such as the root, or a folder named Desktop. A folder that cannot be turned into a
// path is refused too, without a message.
bool refused_folder(t_symbol *name, short path)
{
    char full[MAX_PATH_CHARS] = "";
    if (path_topathname(path, "", full) != 0)
        return true;
    char posix[MAX_PATH_CHARS] = "", home[MAX_PATH_CHARS] = "";
    // If the conversion fails, the tests below work on the native path instead.
    if (path_nameconform(full, posix, pathstyle_native, pathform_posix) != 0)
        std::snprintf(posix, sizeof posix, "%s", full);
    const char *env = std::getenv("HOME");
    std::snprintf(home, sizeof home, "%s", env ? env : "");
    size_t n = std::strlen(home);
    // Trailing slashes are dropped so that the comparison with the folder's path can match; a home
    // of "/" keeps its only character.
    while (n > 1 && home[n - 1] == '/')
        home[--n] = 0;
    std::string p = posix;
    const char *last = std::strrchr(posix, '/');
    // Only the last component is compared with Desktop: "/home/me/Desktop" is refused,
    // "/home/me/Desktop/Song" is accepted. With HOME unset, home is empty and the first test is
    // skipped.
    const bool bad = (home[0] && p == home) || p.empty() || p.back() == '/' || (last && !std::strcmp(last + 1, "Desktop"));
    if (!bad)
        return false;
    object_error(nullptr, "The project '%s' appears to have been moved to an inappropriate location (%s).",
                 name->s_name, full);
    object_error(nullptr, "Please put the %s.zovproj file back in its original enclosing folder and try again.",
                 name->s_name);
    return true;
}

// The constructor receives its numbers at pointer width and narrows them to the types project_new
// takes.
void *project_new_method(t_symbol *name, t_ptr_int path, t_ptr_int flags)
{
    return project_new(name, static_cast<short>(path), static_cast<long>(flags));
}

// Messages.

long project_add_message(t_project *x, t_symbol *name, t_ptr_int path)
{
    if (!name || !*name->s_name)
        return -1;
    t_dataspec *d = project_create_dataspec(x, name, nullptr, 1, 1, 0, static_cast<short>(path));
    if (!d)
        return -1;
    // The project takes over the item only when adding succeeds; otherwise it is still ours and is
    // freed here.
    if (project_add_dataspec(x, d) != 0) {
        project_free_dataspec(x, d);
        return -1;
    }
    return 0;
}

// Adds the files of a folder and of its subfolders, depth first. Only a folder that cannot be
// opened gives -1; single files or subfolders that fail do not change the result.
long project_addfolder(t_project *x, t_ptr_int folder_arg)
{
    const short folder = static_cast<short>(folder_arg);
    t_folderstate *state = path_openfolder(folder);
    if (!state)
        return -1;
    char name[MAX_PATH_CHARS];
    uint32_t type = 0;
    // The names are collected and the folder closed before anything is added, so no folder stays
    // open during the recursion.
    std::vector<std::string> files, folders;
    while (path_foldernextfile(state, &type, name, 0))
        (type == path_fourcc("fold") ? folders : files).emplace_back(name);
    path_closefolder(state);
    for (const std::string &f : files)
        project_add_message(x, gensym(f.c_str()), folder);
    for (const std::string &f : folders) {
        short sub = 0;
        // A subfolder without a usable path is reported and skipped; its siblings are still added.
        if (path_getpath(folder, f.c_str(), &sub) != 0) {
            char full[MAX_PATH_CHARS] = "";
            path_topotentialname(folder, f.c_str(), full, 0);
            cpost("project_addfolder: could not add path %s\n", full);
            continue;
        }
        project_addfolder(x, sub);
    }
    return 0;
}

// The item stores the opposite sense: wanting the global file means local is 0. An unknown name
// changes nothing.
void project_setfilewantsglobal(t_project *x, t_symbol *name, t_ptr_int flag)
{
    if (t_dataspec *d = project_item_named(x, name)) {
        d->local = flag ? 0 : 1;
        project_changed(x);
    }
}

// An unknown name answers 0, the same as an item that is local.
long project_filewantsglobal(t_project *x, t_symbol *name)
{
    t_dataspec *d = project_item_named(x, name);
    return d && !d->local ? 1 : 0;
}

// The flag is set to 1 whatever the command; whether the command is available is the return value.
long project_updatecommand(t_project *x, t_symbol *command, long *flag)
{
    if (flag)
        *flag = 1;
    return object_commandenabled(x, command);
}

// Null while the project has no path cache, so callers must be ready for that.
t_object *project_getpathlist(t_project *x)
{
    return x->pathcache ? pathcache_fast_getpaths(x->pathcache) : nullptr;
}

long project_getsearchpath_message(t_project *x, long *count, short **paths)
{
    return project_getsearchpath(x, count, paths);
}

// Stands behind messages the class accepts without acting on them, such as "vis" and "copyfolder".
void project_nothing(t_project *)
{
}

long project_buildtohandle(t_project *)
{
    return 0;
}

void project_getfoldername_message(t_project *x, char *name)
{
    project_getprojectfoldername(x, name);
}

// Serves both "addfile" and "addfiletype", so a change here affects the two messages alike.
long project_addfile_message(t_project *x, t_ptr_int flags, t_symbol *name, t_ptr_int folder)
{
    return project_fileusage_addfile(x, static_cast<long>(flags), name, static_cast<short>(folder));
}

long project_addfilename_message(t_project *x, t_ptr_int flags, t_symbol *name)
{
    return project_fileusage_addfilename(x, static_cast<long>(flags), name);
}

// An empty name stands for a change of the folder, a given name for a change of that file. During
// freeing both are ignored.
void project_filechanged(t_project *x, const char *name, short)
{
    if (x->freeing)
        return;
    if (!name || !name[0]) {
        // A folder changed: organising rebuilds the path cache itself.
        if (x->autoorganize && project_organize(x, 0))
            return;
        // The watchers are stopped while the cache is rebuilt and started afterwards, so they are
        // set up against the new paths.
        project_filewatchers_stop(x);
        project_pathcache_rebuild(x);
        project_filewatchers_start(x);
        return;
    }
    // A changed file that is not an item of the project is of no interest.
    t_dataspec *item = project_item_named(x, gensym(name));
    if (!item)
        return;
    char found[MAX_PATH_CHARS] = "";
    short folder = 0;
    // If the file cannot be located, the notice still goes out, with the item's own name and
    // folder 0.
    if (project_locate_dataspec(x, item, found, &folder, nullptr) != 0) {
        std::snprintf(found, sizeof found, "%s", item->name->s_name);
        folder = 0;
    }
    // Dependencies are brought up to date before the clients hear of the change.
    project_item_update_dependencies(x, item);
    project_item_notify(x, "modified", found, folder);
    // Only the view is refreshed. The content of a file changed, not the project's own data, so no
    // save is queued as project_changed would do.
    qelem_set(x->updateqelem);
}

void project_free_self(t_project *x, t_symbol *, long, t_atom *)
{
    // A document may have opened meanwhile, or be about to reopen.
    if (x->reopening > 0) {
        // A reopening under way must not lose its project, so the wish to be freed is only noted.
        x->freeafterreopen = 1;
        return;
    }
    // Checked again at the time of the call, since the request was deferred and a window or
    // document may have opened since.
    if (x->window || x->openitemcount > 0)
        return;
    object_free(x);
}

// A closed item document is forgotten; organising waits for the last.
void project_notify(t_project *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // The search path is rebuilt once, when its window closes, and only if something was changed
    // in it.
    if (msg == S("wclose") && sender == x->searchpathwindow) {
        if (x->searchpathdirty) {
            project_pathcache_rebuild(x);
            x->searchpathdirty = 0;
        }
        return;
    }
    // Here data is the attribute that changed; only the rectangle of the watched object matters,
    // and only while the window exists.
    if (msg == S("attr_modified")) {
        if (x->window && sender && sender == x->watchedobject && data &&
            static_cast<t_symbol *>(object_method(data, S("getname"))) == S("rect"))
            project_resized(x);
        return;
    }
    if (msg != S("free"))
        return;
    if (sender == x->window) {
        // The window's rectangle is saved with the project.
        project_window_remember_rect(x);
        // The window's first view is detached together with the window, and the watched object is
        // forgotten if it is that view.
        object_detach_byptr(x, x->window);
        if (t_object *first = jpatcher_get_firstview(x->window)) {
            object_detach_byptr(x, first);
            if (x->watchedobject == first)
                x->watchedobject = nullptr;
        }
        // Cleared only after the rectangle was remembered and the view found, as both steps still
        // need the window.
        x->window = x->view = x->detailsbox = x->divider = nullptr;
        if (!x->freeing && x->openitemcount <= 0)
            project_free_when_unused(x);
        return;
    }
    if (x->watchedobject == sender)
        x->watchedobject = nullptr;
    // The sender is none of the objects above, so it is looked for among the items' open
    // documents. An object that no item holds is ignored.
    for (int c = 0; c < k_project_categories; ++c)
        for (t_dataspec *d : project_category_items(x, c))
            if (d->openobject == sender) {
                object_detach_byptr(x, sender);
                // openobject and openitemcount must change together: the count decides when the
                // project may be freed.
                d->openobject = nullptr;
                --x->openitemcount;
                if (x->autoorganize && !x->freeing)
                    project_organize(x, 0);
                // A project lives while its window or a document is open;
                // freeing it first drops the pending call.
                if (!x->freeing && !x->window && x->openitemcount <= 0 && d->path != k_project_nofolder &&
                    !project_is_device(x))
                    project_free_when_unused(x);
                // Ends the walk at once: project_organize may have run, and the lists are not read
                // any further after it.
                return;
            }
}

// Takes the stored code itself, unlike the attribute of the same name, which takes a position in
// k_zdev_codes. It neither checks the code nor queues a save.
void project_setzdevtype(t_project *x, t_ptr_int code)
{
    x->zdevtype = static_cast<uint32_t>(code);
}

t_ptr_int project_getzdevtype(t_project *x)
{
    return static_cast<t_ptr_int>(x->zdevtype);
}

t_ptr_int project_getdefaultpath_message(t_project *x)
{
    return project_get_defaultpath(x);
}

// The folder inside the project where files of a kind belong, made when
// missing; 0 when the project has no folder or no kind is given.
t_ptr_int project_getpathforfilekind(t_project *x, t_symbol *kind)
{
    if (!kind)
        return 0;
    return project_getpathforcategory(x, project_category_name(project_category_of_kind(kind)));
}

t_ptr_int project_getprojectpath_message(t_project *x)
{
    return project_getprojectpath(x);
}

t_ptr_int project_getprojectpath_default_message(t_project *x)
{
    return project_getprojectpath_default(x);
}

t_project *project_clone_message(t_project *x, t_symbol *name, t_ptr_int destination)
{
    return project_clone(x, name, static_cast<short>(destination));
}

long project_isdevice_message(t_project *x)
{
    return project_is_device(x);
}

t_object *project_getdevice_message(t_project *x, long *flag)
{
    return project_get_device(x, flag);
}

long project_isfrozendevice_message(t_project *x, t_object **collective)
{
    return project_is_frozendevice(x, collective);
}

t_ptr_int project_ensuredevpath_message(t_project *x)
{
    return project_ensure_devpath_idfile(x);
}

void project_setunfreezing_message(t_project *x, t_ptr_int flag)
{
    project_unfreezing(x, static_cast<long>(flag));
}

t_ptr_int project_getpotentialprojectpathname_message(t_project *x, char *text)
{
    return project_getpotentialprojectpathname(x, text);
}

// Without a view the text is dropped; it is not kept for a view opened later.
void project_performsearch(t_project *x, t_symbol *text)
{
    if (x->view)
        object_attr_setsym(x->view, S("filtertext"), text ? text : S(""));
}

t_dictionary *project_serialize_message(t_project *x)
{
    return project_serialize(x);
}

void project_deserialize_message(t_project *x, t_dictionary *d)
{
    project_deserialize(x, d);
}

// Attributes.

t_zov_err get_filepath(t_project *x, t_object *, long *ac, t_atom **av)
{
    // The symbol is written only when atom_alloc has provided room for the answer; otherwise the
    // getter reports failure.
    return atom_alloc(ac, av, nullptr) == ERR_NONE ? (atom_setsym(*av, project_filepath(x)), ERR_NONE) : ERR_FAILED;
}

// The position in this table is the value the attribute shows, so the order must match the
// "enumvals" list of "zdevtype" in add_attributes.
const uint32_t k_zdev_codes[] = {0, path_fourcc("aaaa"), path_fourcc("mmmm"), path_fourcc("iiii"),
                                 path_fourcc("nagg"), path_fourcc("natt")};

t_zov_err get_zdevtype(t_project *x, t_object *, long *ac, t_atom **av)
{
    // A stored code that is not in the table reads as 0, the first entry.
    long index = 0;
    for (long i = 1; i < 6; ++i)
        if (static_cast<uint32_t>(x->zdevtype) == k_zdev_codes[i])
            index = i;
    if (atom_alloc(ac, av, nullptr) != ERR_NONE)
        return ERR_FAILED;
    atom_setlong(*av, index);
    return ERR_NONE;
}

t_zov_err set_zdevtype(t_project *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    const t_atom_long index = atom_getlong(av);
    // Positions 1 to 5 select a code; anything else, such as 7 or -1, stores 0.
    x->zdevtype = index > 0 && index < 6 ? k_zdev_codes[index] : 0;
    project_changed(x);
    return ERR_NONE;
}

t_zov_err set_devpathtype(t_project *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    // The type is stored before the folder is set again below, so project_set_devpath already
    // works under the new type.
    project_set_devpathtype(x, static_cast<long>(atom_getlong(av)));
    // The development folder follows its new type at once: its marker file,
    // the project's own search-path entry and cache, and the inspector.
    if (project_is_device(x)) {
        // Setting the unchanged path again is what applies the new type; a missing path becomes
        // ".".
        project_set_devpath(x, x->devpath ? x->devpath : S("."), 1);
        object_attr_touch(x, S("devpath"));
    }
    project_changed(x);
    return ERR_NONE;
}

t_zov_err set_devpath(t_project *x, t_object *, long ac, t_atom *av)
{
    // Called without a value, the path goes back to ".", the same default project_new gives.
    project_set_devpath(x, ac > 0 ? atom_getsym(av) : S("."), 1);
    project_changed(x);
    return ERR_NONE;
}

// Saved attributes: the project file follows each change.
template <size_t Offset>
t_zov_err set_char(t_project *x, t_object *, long ac, t_atom *av)
{
    // No value given keeps the one there is.
    if (ac < 1 || !av)
        return ERR_NONE;
    *reinterpret_cast<char *>(reinterpret_cast<char *>(x) + Offset) = atom_getlong(av) ? 1 : 0;
    // The value was written as a single byte at Offset, so this setter fits only fields of type
    // char.
    project_changed(x);
    return ERR_NONE;
}

// The field at Offset must be a symbol pointer. Unlike set_char, a call without a value is not
// ignored: it stores the empty symbol, so the field is never left null by this setter.
template <size_t Offset>
t_zov_err set_sym(t_project *x, t_object *, long ac, t_atom *av)
{
    t_symbol *v = ac > 0 ? atom_getsym(av) : nullptr;
    *reinterpret_cast<t_symbol **>(reinterpret_cast<char *>(x) + Offset) = v ? v : S("");
    project_changed(x);
    return ERR_NONE;
}

// Turning organising on organises at once; off frees the category watchers.
t_zov_err project_autoorganize_attr_set(t_project *x, t_object *, long ac, t_atom *av)
{
    // No value leaves the setting alone, so nothing is reorganised by accident.
    if (ac < 1 || !av)
        return ERR_NONE;
    x->autoorganize = atom_getlong(av) ? 1 : 0;
    project_organize_setup(x, 0);
    project_changed(x);
    return ERR_NONE;
}

// The offset is part of the function's type, so each field gets its own setter without its own
// code.
#define CHAR_SETTER(field) fn_cast<method>(set_char<offsetof(t_project, field)>)

// Registers one attribute stored at the given offset. Category, style and label are optional: a
// null one is simply not added. The label goes through translation, the other texts do not.
void add_attr(t_class *c, const char *name, const char *type, size_t offset, const char *category, const char *style,
              const char *label, long flags = 0, method get = nullptr, method set = nullptr)
{
    class_addattr(c, attr_offset_new(name, gensym(type), flags, get, set, static_cast<long>(offset)));
    t_symbol *n = gensym(name);
    if (category)
        class_attr_addattr_parse(c, n, "category", _sym_symbol, 0, category);
    if (style)
        class_attr_addattr_parse(c, n, "style", _sym_symbol, 0, style);
    if (label)
        class_attr_addattr_format(c, n, "label", _sym_symbol, 0, "s", gensym_tr(label));
}

void add_meta(t_class *c, const char *name, const char *meta, const char *value)
{
    // "enumvals" holds a list of words and is parsed as atoms; any other meta is a number written
    // as text, such as "1".
    class_attr_addattr_parse(c, gensym(name), meta, std::strcmp(meta, "enumvals") ? _sym_long : _sym_atom, 0, value);
}

// An attribute gets its "save" mark separately through add_meta, so a new one that should be kept
// needs that second call.
void add_attributes(t_class *c)
{
    // For values the project sets itself: its name, its file path and the plug-in volume are shown
    // but not set by the user.
    constexpr long hidden = ATTR_FLAG_NO_USER_SET;
    add_attr(c, "autoorganize", "char", offsetof(t_project, autoorganize), "Project", "onoff",
             "Keep Project Folder Organized", 0, nullptr, fn_cast<method>(project_autoorganize_attr_set));
    add_attr(c, "hideprojectwindow", "char", offsetof(t_project, hideprojectwindow), "Project", "onoff",
             "Hide Project Window After Opening", 0, nullptr, CHAR_SETTER(hideprojectwindow));
    add_attr(c, "showdependencies", "char", offsetof(t_project, showdependencies), "Project", "onoff",
             "Show Patcher Dependencies", 0, nullptr, project_attr_setter("showdependencies"));
    add_attr(c, "autolocalize", "char", offsetof(t_project, autolocalize), "Project", "onoff",
             "Always Localize Project Items", 0, nullptr, CHAR_SETTER(autolocalize));
    add_attr(c, "browsertext", "symbol", offsetof(t_project, browsertext), "Project", "text_onesymbol", "Annotation", 0,
             nullptr, fn_cast<method>(set_sym<offsetof(t_project, browsertext)>));
    add_meta(c, "browsertext", "save", "1");
    add_attr(c, "name", "symbol", offsetof(t_project, name), "Project", nullptr, nullptr, hidden);
    add_meta(c, "name", "invisible", "1");
    // The offset of 0 points at no field of its own: the value comes from get_filepath, so this
    // attribute cannot do without its getter.
    add_attr(c, "filepath", "symbol", 0, "Project", nullptr, nullptr, hidden, fn_cast<method>(get_filepath));
    add_meta(c, "filepath", "invisible", "1");
    add_attr(c, "sortmode", "long", offsetof(t_project, sortmode), "Project", "enumindex", "Project Items Sort Order", 0,
             nullptr, project_attr_setter("sortmode"));
    // The attribute holds the position in this list: Manual is 0, Ascending 1, Descending 2.
    // Reordering the words would change the meaning of saved values.
    add_meta(c, "sortmode", "enumvals", "Manual Ascending Descending");
    add_meta(c, "sortmode", "save", "1");
    add_meta(c, "sortmode", "basic", "1");
    add_attr(c, "viewmode", "char", offsetof(t_project, viewmode), "Project", nullptr, nullptr, 0, nullptr,
             project_attr_setter("viewmode"));
    add_meta(c, "viewmode", "save", "1");
    add_meta(c, "viewmode", "invisible", "1");
    add_attr(c, "devpathtype", "long", offsetof(t_project, devpathtype), "Project", "enumindex",
             "Development Path Type", 0, nullptr, fn_cast<method>(set_devpathtype));
    add_meta(c, "devpathtype", "enumvals", "disabled \"relative to device\" absolute");
    add_meta(c, "devpathtype", "save", "1");
    class_attr_addattr_parse(c, S("devpathtype"), "order", _sym_symbol, 0, "-1");
    add_attr(c, "devpath", "symbol", offsetof(t_project, devpath), "Project", "filefolder", "Development Path", 0,
             nullptr, fn_cast<method>(set_devpath));
    add_meta(c, "devpath", "save", "1");
    class_attr_addattr_parse(c, S("devpath"), "order", _sym_symbol, 0, "-2");
    // The getter and setter translate between the stored code and its position in the list below;
    // direct access to the field would expose the code.
    add_attr(c, "zdevtype", "long", offsetof(t_project, zdevtype), "#Zov for Dova", "enumindex",
             "Zov for Dova Device Type", 0, fn_cast<method>(get_zdevtype), fn_cast<method>(set_zdevtype));
    add_meta(c, "zdevtype", "enumvals", "None Audio MIDI Instrument \"MIDI Generator\" \"MIDI Transformation\"");
    add_meta(c, "zdevtype", "save", "1");
    add_attr(c, "pluginvol", "filepath", offsetof(t_project, pluginvol), "#Zov for Dova", nullptr, nullptr, hidden);
    add_meta(c, "pluginvol", "invisible", "1");
    add_attr(c, "readonly", "char", offsetof(t_project, readonly), "#Zov for Dova", "onoff",
             "Zov for Dova Device is read only", 0, nullptr, CHAR_SETTER(readonly));
    add_meta(c, "readonly", "save", "1");
    add_attr(c, "includepackages", "char", offsetof(t_project, includepackages), "#Zov for Dova", "onoff",
             "Include Packages When Freezing", 0, nullptr, CHAR_SETTER(includepackages));
    add_meta(c, "includepackages", "save", "1");
}

void add_message(t_class *c, method m, const char *name)
{
    project_class_addmessage(c, m, name);
}

// Casts handlers of different signatures to the one type the class takes. The compiler no longer
// checks their arguments, so a handler's parameters must agree with what senders of its message
// pass.
template <typename F>
method M(F f)
{
    return fn_cast<method>(f);
}

// The open-projects list; null until the first project file opens.
linklist *open_list()
{
    return static_cast<linklist *>(open_list_symbol()->s_thing);
}

// Takes the project off the open list. A project that was never on it, or a missing list, does no
// harm here.
void open_list_remove(t_project *x)
{
    linklist *l = open_list();
    if (!l)
        return;
    linklist_chuckobject(l, x);
    // The last project takes the list with it. The symbol is cleared so that no stale pointer
    // remains and project_open_list can make a new list later.
    if (linklist_getsize(l) == 0) {
        linklist_chuck(l);
        open_list_symbol()->s_thing = nullptr;
    }
}

} // namespace

// Freeing is deferred because the request can come from inside the project's own project_notify,
// which must return before its object goes. project_free_self then decides whether it still
// applies.
void project_free_when_unused(t_project *x)
{
    defer_low(x, fn_cast<method>(project_free_self), nullptr, 0, nullptr);
}

// Accepts a single path component: "beat.wav" passes, while an empty name, "..", "a/b", "a\\b" and
// "c:d" do not.
bool project_plain_name(const char *name)
{
    return name && name[0] && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 &&
           !std::strpbrk(name, "/\\:");
}

// Adds a private method and marks it as undocumented; if the class returns no object for the
// method, the mark is left out.
void project_class_addmessage(t_class *c, method m, const char *name)
{
    class_addmethod(c, m, name, ATOM_PRIVATE, 0);
    if (t_object *mo = class_getmethod_object(c, gensym(name)))
        object_addattr(mo, attribute_new_long("undocumented", _sym_long, 0, 1));
}

// Also accepts a null project and answers false for it.
bool project_name_valid(t_project *x)
{
    return x && x->name && x->name->s_name[0];
}

// Two values mean that there is no folder: 0 and k_project_nofolder. Code that uses projectpath
// has to rule out both.
bool project_has_folder(t_project *x)
{
    return x->projectpath && x->projectpath != k_project_nofolder;
}

void project_warn_invalidname(t_project *, const char *operation)
{
    object_warn(nullptr, "project has invalid name (%s): what went wrong?", operation);
}

// To be called after each change of saved data. It only sets the two queue elements; refreshing
// and writing happen later in their callbacks. While a project is being read its own values must
// not trigger a save, and while it is being freed nothing may be queued any more.
void project_changed(t_project *x)
{
    if (!x || x->reading || x->freeing)
        return;
    qelem_set(x->updateqelem);
    if (x->saveqelem)
        qelem_set(x->saveqelem);
}

// The list of projects opened from files, made when first needed.
linklist *project_open_list(bool make)
{
    linklist *l = open_list();
    // With make false the answer can be null, so a mere look at the list does not create one.
    if (!l && make) {
        l = linklist_new();
        linklist_flags(l, 1);
        open_list_symbol()->s_thing = l;
    }
    return l;
}

void project_open_list_remove(t_project *x)
{
    open_list_remove(x);
}

extern "C" {

void project_init(void)
{
    // Makes repeated calls harmless; project_new calls this itself when the class does not exist
    // yet.
    if (s_class)
        return;
    t_class *c = class_new("project", M(project_new_method), M(project_free), sizeof(t_project), nullptr,
                           ATOM_PRIVATE, 0);
    if (!c) {
        cpost("could not initialize project catrefs. probably fatal.\n");
        return;
    }
    add_message(c, M(project_add_message), "add");
    add_message(c, M(project_addfolder), "addfolder");
    add_message(c, M(project_update), "update");
    add_message(c, M(project_getprojectpath_message), "getprojectpath");
    add_message(c, M(project_getprojectpath_default_message), "getprojectpath_default");
    add_message(c, M(project_setfilewantsglobal), "setfilewantsglobal");
    add_message(c, M(project_filewantsglobal), "filewantsglobal");
    add_message(c, M(project_updatecommand), "updatecommand");
    add_message(c, M(project_getsearchpath_message), "getsearchpath");
    add_message(c, M(project_getpathlist), "getpathlist");
    add_message(c, M(project_nothing), "vis");
    add_message(c, M(project_buildtohandle), "buildtohandle");
    add_message(c, M(project_filechanged), "filechanged");
    add_message(c, M(project_notify), "notify");
    project_commands_install(c);
    project_viewmodel_install(c);
    add_message(c, M(project_getfoldername_message), "getfoldername");
    project_searchpath_install_messages(c);
    add_message(c, M(project_addfile_message), "addfile");
    add_message(c, M(project_addfile_message), "addfiletype");
    add_message(c, M(project_addfilename_message), "addfilename");
    // These messages are accepted and have no effect, so senders need not know that a project does
    // nothing with them.
    for (const char *ignored : {"addpathname", "copyfolder", "makefolder", "addpackage", "parentpatcher_changed"})
        add_message(c, M(project_nothing), ignored);
    add_message(c, M(project_serialize_message), "serialize");
    add_message(c, M(project_deserialize_message), "deserialize");
    add_message(c, M(project_setzdevtype), "setzdevtype");
    add_message(c, M(project_getzdevtype), "getzdevtype");
    add_message(c, M(project_getdefaultpath_message), "getdefaultpath");
    add_message(c, M(project_getpathforfilekind), "getpathforfilekind");
    add_message(c, M(project_clone_message), "clone");
    add_message(c, M(project_isdevice_message), "isdevice");
    add_message(c, M(project_getdevice_message), "getdevice");
    add_message(c, M(project_isfrozendevice_message), "isfrozendevice");
    add_message(c, M(project_ensuredevpath_message), "ensuredevpath");
    add_message(c, M(project_setunfreezing_message), "setunfreezing");
    add_message(c, M(project_getpotentialprojectpathname_message), "getpotentialprojectpathname");
    add_message(c, M(project_performsearch), "performsearch");
    add_attributes(c);
    class_register(_sym_nobox, c);
    // Set last, when the messages and attributes are in place, since a non-null class counts as
    // ready.
    s_class = c;
}

// Creates a project and loads it from its folder. Null comes back for a refused folder, a missing
// or empty name, or a failed allocation; the first two are checked before anything is allocated.
t_project *project_new(t_symbol *name, short path, long flags)
{
    // A project without a folder has no location to judge and skips the test.
    if (path && path != k_project_nofolder && name && refused_folder(name, path))
        return nullptr;
    if (!name || !name->s_name[0]) {
        object_warn(nullptr, "a project without a name is like a day without sunshine. fatal.");
        return nullptr;
    }
    if (!s_class)
        project_init();
    auto *x = static_cast<t_project *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // Matched by eventcontext_end at the bottom; a return added between the two would leave the
    // context open.
    eventcontext_begin(EVENTCONTEXT_CLASS_UNKNOWN, 0, 0, &x->ob);
    x->projectpath = path;
    project_setup_itemdict(x);
    // The name is stored in its conformed spelling, so it may be a different symbol from the one
    // passed in.
    x->name = project_precomposed(name);
    x->autoorganize = x->savedautoorganize = 1;
    x->showdependencies = 1;
    x->viewrect[2] = 300;
    x->viewrect[3] = 500;
    x->browsertext = S("");
    x->devpath = S(".");
    x->noautoopen = flags & PROJECT_FLAG_NOAUTOOPEN ? 1 : 0;
    x->nodatabase = flags & PROJECT_FLAG_NODATABASE ? 1 : 0;
    x->nocreatefolder = flags & PROJECT_FLAG_NOCREATEFOLDER ? 1 : 0;
    // Made before the project is loaded: project_changed sets updateqelem without testing it, so
    // it has to exist before anything can report a change.
    x->updateqelem = qelem_new(x, M(project_update));
    x->saveqelem = qelem_new(x, M(project_save_now));
    systime_datetime(&x->creationdate);
    x->modificationdate = x->creationdate;
    object_register(_sym_nobox, symbol_unique(), x);
    // The list must exist before project_searchpath_addself below is called.
    x->searchpath = new std::vector<t_searchpath_entry *>;
    if (x->projectpath != k_project_nofolder) {
        project_searchpath_addself(x);
        project_initload(x);
    }
    // Loading may already have built the cache. It is built here if that did not happen or if
    // there was no folder to load from.
    if (x->projectpath == k_project_nofolder || !x->pathcache)
        project_pathcache_rebuild(x);
    // The cache has just been built, so entries added during creation do not count as changes
    // still to be applied.
    x->searchpathdirty = 0;
    eventcontext_end();
    return x;
}

void project_free(t_project *x)
{
    // Set before anything is taken down: from here on project_changed and project_filechanged do
    // nothing, and project_notify does not ask for another free.
    x->freeing = 1;
    project_filewatchers_free(x);
    open_list_remove(x);
    delete x->openactions;
    x->openactions = nullptr;
    if (x->watchedobject)
        object_detach_byptr(x, x->watchedobject);
    if (x->window)
        object_free(x->window);
    x->window = x->view = nullptr;
    if (x->windowowner)
        object_free(x->windowowner);
    x->windowowner = nullptr;
    // Detached before it is freed, so its closing does not start a rebuild of the path cache in
    // the middle of the teardown.
    if (x->searchpathwindow) {
        object_detach_byptr(x, x->searchpathwindow);
        object_free(x->searchpathwindow);
    }
    if (x->contents) {
        for (auto &items : *x->contents) {
            // Each list is copied and emptied before its items are freed, so code that runs during
            // the freeing finds no item that is already gone.
            const std::vector<t_dataspec *> all = items;
            items.clear();
            for (t_dataspec *d : all)
                project_free_dataspec(x, d);
        }
        delete x->contents;
        x->contents = nullptr;
    }
    project_pathcache_free(x);
    project_searchpath_free(x);
    delete x->locatemisses;
    delete x->testeddefaults;
    // The queue elements go after the items, the path cache and the search path, so they still
    // exist while those are taken down.
    if (x->saveqelem)
        qelem_free(x->saveqelem);
    if (x->updateqelem)
        qelem_free(x->updateqelem);
    object_unregister(x);
}

// A project without a valid name is reported and answers 0, even if it has a folder.
long project_has_path(t_project *x)
{
    if (!project_name_valid(x)) {
        project_warn_invalidname(x, "project_has_path()");
        return 0;
    }
    return project_has_folder(x) ? 1 : 0;
}

}
