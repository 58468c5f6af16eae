// The project's commands with their enablers, its inspector hooks, removing
// items, the attribute setters with effects, and shutting projects down.
#include "projects/project/project_record.h"

#include "app/platform/workspace.h"
#include "ui/inspector/gui/filepreferences/filepreferences.h"
#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/jed.h"
#include "zov/jmenu.h"
#include "zov/jwind.h"
#include "zov/linklist.h"
#include "zov/jpatcher_api.h"
#include "zov/sched.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <vector>
#include "zov/sysfile.h"
#include "zov/utils.h"

#include <cstdio>
#include <cstring>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

template <typename F>
method M(F f)
{
    return fn_cast<method>(f);
}

// Sets the result to 1 when the caller asked for one; rv may be null.
void set_result(t_atom *rv)
{
    if (rv)
        atom_setlong(rv, 1);
}

// Enablers answer nonzero when their command is available, and this one suits commands without a
// condition.
long always(t_project *, t_symbol *)
{
    return 1;
}

// The side bar's search field asks for it; the project window has nothing to do.
long command_nothing(t_project *, t_symbol *, long, t_atom *, t_atom *)
{
    return 0;
}

long with_folder(t_project *x, t_symbol *)
{
    return project_has_path(x);
}

// Off for a device project and also while a device is loading.
long not_device(t_project *x, t_symbol *)
{
    return !project_is_device(x) && !project_in_device_load() ? 1 : 0;
}

long project_toolbar_showprojectfolder(t_project *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (const short folder = project_has_path(x) ? project_getprojectpath(x) : 0)
        workspace_reveal(folder, "");
    return 0;
}

long project_inspector(t_project *x, t_symbol *, long, t_atom *, t_atom *)
{
    object_new(_sym_nobox, _sym_singleinspector, x);
    return 0;
}

// The search-path window, made once; its edits rebuild the path cache when
// it closes.
long project_searchpath_inspector(t_project *x, t_symbol *, long, t_atom *, t_atom *)
{
    // The pointer in the project makes later calls show the same window again instead of making a
    // second one.
    if (!x->searchpathwindow) {
        filepreferences_initclass();
        x->searchpathwindow = static_cast<t_object *>(object_new(_sym_nobox, S("filepreferences"), x));
        if (!x->searchpathwindow)
            return 0;
        object_attr_setlong(x->searchpathwindow, S("showincludeincollective"), 1);
        // Registers the project as a client of the window, so that the window's notifications
        // reach it.
        object_attach_byptr_register(x, x->searchpathwindow, _sym_nobox);
        object_attr_setsym(x->searchpathwindow, S("title"), gensym_tr("Project Search Paths"));
    }
    filepreferences_doshow(x->searchpathwindow);
    return 0;
}

long project_openactions_open(t_project *x, t_symbol *, long, t_atom *, t_atom *)
{
    const short folder = project_has_path(x) ? project_getprojectpath(x) : 0;
    if (!folder)
        return 0;
    // Created only when absent. An existing file is opened with its contents as they are.
    if (!path_exists(folder, "openactions.txt")) {
        t_filehandle f = nullptr;
        if (path_createsysfile("openactions.txt", folder, path_fourcc("TEXT"), &f) != 0 || !f)
            return 0;
        // The handle is only needed to bring the file into being. It is closed before the editor
        // opens the file by name.
        sysfile_close(f);
    }
    jed_openfile("openactions.txt", folder);
    return 0;
}

long project_buildcollective(t_project *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    set_result(rv);
    object_post(nullptr, "Successfully built project %s to %s.", x->name ? x->name->s_name : "", "collective");
    return 0;
}

// The patcher view the command came from: the project window's, else the
// front patcher window's.
t_object *command_view(t_project *x)
{
    // A project window without a view gives null here. The front window is tried only when the
    // project has no window at all.
    if (x->window)
        return jpatcher_get_firstview(x->window);
    struct _jwind *w = jwind_getactive();
    if (!w)
        w = jwind_gettopwindow();
    t_object *owner = w ? jwind_getowner(w) : nullptr;
    // A window owned by something other than a patcherview gives null, and
    // project_toolbar_dupeproject then makes no popup.
    return owner && object_classname(owner) == S("patcherview") ? owner : nullptr;
}

// The copy's name is typed in the name strip of the patcher window; the
// strip's owner, the "projectsave" popup, makes the copy.
long project_toolbar_dupeproject(t_project *x, t_symbol *s, long, t_atom *, t_atom *rv)
{
    set_result(rv);
    t_object *view = command_view(x);
    void *frame = nullptr;
    // The view hands back its frame through the pointer. It stays null if nothing is written, and
    // the popup is then not made.
    if (view)
        object_method(view, S("getframecomponent"), &frame);
    if (frame)
        object_new(_sym_nobox, S("projectsave"), view, frame, s ? s : S("dupeproject"), x);
    return 0;
}

// Lets other code ask for the export by message with only a result atom, filling the command's
// other arguments with null and zero.
long exportzdev_internal(t_project *x, t_atom *rv)
{
    return project_exportzdev(x, nullptr, 0, nullptr, rv);
}

long exportzdevenable_internal(t_project *x)
{
    return project_exportzdev_enable(x, nullptr);
}

long viewmode_enabled(t_project *x, t_symbol *command)
{
    // Besides enabling the command, this keeps the menu's check mark in step with the current
    // mode.
    jmenu_command_setstate(command, x->viewmode ? 1 : 0);
    return 1;
}

long details_enabled(t_project *x, t_symbol *command)
{
    jmenu_command_setstate(command, x->detailsvisible ? 1 : 0);
    return 1;
}

// The details pane is laid out by the project's window, when there is one.
long project_details(t_project *x, t_symbol *, long, t_atom *, t_atom *)
{
    x->detailsvisible = x->detailsvisible ? 0 : 1;
    project_resized(x);
    // Kept in the project's file.
    project_changed(x);
    return 0;
}

// A document that refuses to close stops the reload with the project
// untouched.
long itfn_closeall(t_project *x, t_dataspec *item, t_symbol *, void *)
{
    // Items without an open document are passed over, and so are items whose path is
    // k_project_nofolder, even when open.
    if (!item->openobject || item->path == k_project_nofolder)
        return 0;
    object_method(item->openobject, S("wclose"));
    // The field is expected to be cleared when the document closes, so a value still there means
    // the close was refused. The nonzero result ends the walk, and project_do_reload reads it as a
    // stop.
    if (item->openobject)
        return 2;
    if (x->autoorganize)
        project_organize(x, 0);
    return 0;
}

void do_reload(t_project *x, t_symbol *, long, t_atom *)
{
    project_do_reload(x);
}

long project_reload(t_project *x, t_symbol *, long, t_atom *, t_atom *)
{
    // The reload frees the project, so it is deferred. Done at once, it would destroy the object
    // while its own command is still running.
    defer_low(x, M(do_reload), nullptr, 0, nullptr);
    return 0;
}

long project_toolbar_projectviewmode(t_project *x, t_symbol *, long, t_atom *, t_atom *)
{
    // Set through the attribute and not the field, so that the setter also marks the project
    // changed and refreshes the view.
    object_attr_setlong(x, S("viewmode"), x->viewmode ? 0 : 1);
    return 0;
}

void project_inspector_title(t_project *, char *title)
{
    // The caller's buffer must hold at least 256 bytes. A longer title is cut to fit.
    if (title)
        std::snprintf(title, 256, "%s", gensym_tr("Project Inspector")->s_name);
}

void project_inspector_customize(t_project *, t_object *inspector)
{
    if (inspector)
        object_attr_setlong(inspector, S("name_width"), 260);
}

void project_inspector_rect(t_project *, double *width, double *height)
{
    if (width)
        *width = 400;
    if (height)
        *height = 280;
}

void project_deleteitem(t_project *x, t_symbol *category, t_symbol *name)
{
    // A null category also gives -1 and ends here with the message.
    if (project_category_named(category) < 0) {
        cpost("dictionary: bad catagory requested (%s)\n", category ? category->s_name : "");
        return;
    }
    t_dataspec *item = project_spec_from_cat_item_impl(x, category, name, 0);
    // Only items marked explicit can be deleted by this message. Implicit ones are dropped by
    // remove_implicit instead.
    if (!item || !item->explicit_)
        return;
    // The device patcher that embeds this project stays its item.
    if (item->patcher && object_attr_getobj(item->patcher, S("project")) == &x->ob)
        return;
    project_delete_dataspec(x, item, 0);
    qelem_set(x->updateqelem);
}

t_object *project_getplugdevice(t_project *x, t_object **out)
{
    t_object *device = nullptr;
    // Reset after a failed lookup, so that the result is either a device that was found or null.
    if (x->devicepatcher && object_obex_lookup(x->devicepatcher, S("##plugdevice##"), &device) != ERR_NONE)
        device = nullptr;
    // The device is delivered both as the return value and through out, which may be null.
    if (out)
        *out = device;
    return device;
}

void project_release_resources(t_project *x)
{
    project_filewatchers_free(x);
}

void project_unvis(t_project *x)
{
    // A second call finds no window and does nothing.
    if (!x->window)
        return;
    t_object *window = x->window;
    // The project is a client of the first view as well as of the window, and both ties are cut
    // before the close. A watchedobject that is this view is forgotten too, since its pointer
    // would dangle.
    if (t_object *first = jpatcher_get_firstview(window)) {
        object_detach_byptr(x, first);
        if (x->watchedobject == first)
            x->watchedobject = nullptr;
    }
    object_detach_byptr(x, window);
    // Cleared before the window is told to close, so code that runs during the close finds a
    // project without a window. The local copy is what makes the last call possible.
    x->window = x->view = x->detailsbox = x->divider = nullptr;
    object_method(window, S("wclose"));
}

// Deletes each item not marked explicit. Returning 0 lets the walk go on to the next one.
long remove_implicit(t_project *x, t_dataspec *item, t_symbol *, void *)
{
    if (item->explicit_)
        return 0;
    project_delete_dataspec(x, item, 1);
    return 0;
}

t_zov_err project_showdependencies_attr_set(t_project *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    const char on = atom_getlong(av) ? 1 : 0;
    // Switching on when already on changes nothing. In all other cases, switching on from off
    // included, the implicit items are dropped and an update is queued.
    if (on && x->showdependencies)
        return ERR_NONE;
    x->showdependencies = on;
    project_iterate_specs(x, remove_implicit, nullptr);
    project_changed(x);
    qelem_set(x->updateqelem);
    return ERR_NONE;
}

void refresh_view(t_project *x)
{
    if (x->view)
        object_method(x->view, S("refresh"));
}

t_zov_err project_sortmode_attr_set(t_project *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    // The mode is stored as given, whereas viewmode below is reduced to 0 or 1.
    x->sortmode = atom_getlong(av);
    project_changed(x);
    refresh_view(x);
    return ERR_NONE;
}

t_zov_err project_viewmode_attr_set(t_project *x, t_object *, long ac, t_atom *av)
{
    if (ac < 1 || !av)
        return ERR_NONE;
    x->viewmode = atom_getlong(av) ? 1 : 0;
    project_changed(x);
    refresh_view(x);
    return ERR_NONE;
}

// Filled by project_commands_install in the order of its table, and empty until that has run.
std::vector<t_symbol *> s_command_names;

} // namespace

const std::vector<t_symbol *> &project_command_names()
{
    return s_command_names;
}

void project_commands_install(t_class *c)
{
    // The handler does the work, the enabler says whether the command is available, and the name
    // is the command's symbol.
    struct row {
        method handler;
        method enabler;
        const char *name;
    };
    const row rows[] = {
        {M(project_toolbar_showprojectfolder), M(with_folder), "showprojectfolder"},
        {M(project_inspector), M(always), "showprojectinspector"},
        {M(project_searchpath_inspector), M(always), "projectsearchpaths"},
        {M(project_openactions_open), M(with_folder), "showopenactions"},
        {M(project_toolbar_consolidate), M(with_folder), "consolidate"},
        {M(project_toolbar_archive), M(with_folder), "archive"},
        {M(project_toolbar_deconsolidate), M(with_folder), "deconsolidate"},
        {M(project_buildcollective), M(always), "savecoll"},
        {M(project_toolbar_dupeproject), M(not_device), "dupeproject"},
        {M(project_exportzdev), M(project_exportzdev_enable), "exportzdev"},
        {M(project_toolbar_projectviewmode), M(viewmode_enabled), "projectviewmode"},
        {M(project_details), M(details_enabled), "showitemdetails"},
        {M(project_reload), M(with_folder), "reloadproject"},
        {M(project_add_newfile), M(always), "addnewfile"},
        {M(project_add_existingfile), M(always), "addexistingfile"},
        {M(project_add_newpatcher_fromtemplate), M(always), "addtemplatepatcher"},
        {M(command_nothing), M(always), "sidebarsearchbarenabler"},
    };
    for (const row &r : rows) {
        class_addcommand(c, r.handler, r.enabler, nullptr, r.name);
        // Names are appended without a check for duplicates, so installing twice would list each
        // command twice.
        s_command_names.push_back(gensym(r.name));
    }
    project_class_addmessage(c, M(project_inspector_title), "inspector_title");
    project_class_addmessage(c, M(project_inspector_customize), "inspector_customize");
    project_class_addmessage(c, M(project_inspector_rect), "inspector_rect");
    project_class_addmessage(c, M(project_deleteitem), "deleteitem");
    project_class_addmessage(c, M(project_getplugdevice), "getplugdevice");
    project_class_addmessage(c, M(project_release_resources), "releaseresources");
    project_class_addmessage(c, M(project_unvis), "unvis");
    project_class_addmessage(c, M(project_setwindow), "setwindow");
    project_class_addmessage(c, M(exportzdev_internal), "exportzdev_internal");
    project_class_addmessage(c, M(exportzdevenable_internal), "exportzdevenable_internal");
}

// Gives the setter for attributes whose change has side effects, and null for any other name. The
// name itself must not be null.
method project_attr_setter(const char *name)
{
    if (!std::strcmp(name, "showdependencies"))
        return M(project_showdependencies_attr_set);
    if (!std::strcmp(name, "sortmode"))
        return M(project_sortmode_attr_set);
    if (!std::strcmp(name, "viewmode"))
        return M(project_viewmode_attr_set);
    return nullptr;
}

extern "C" {

void project_do_reload(t_project *x)
{
    // The folder is checked before the walk, so a project that cannot be loaded again has none of
    // its documents closed.
    if (!project_has_path(x) || project_iterate_specs(x, itfn_closeall, nullptr) != 0)
        return;
    char file[MAX_PATH_CHARS];
    // Name and folder are taken before the free, because both come from the project. A project
    // named "Demo" gives "Demo.zovproj".
    std::snprintf(file, sizeof file, "%s.zovproj", x->name->s_name);
    const short folder = project_getprojectpath(x);
    // From here on the caller's pointer is dead. The load builds a new project and does not hand
    // it back.
    object_free(x);
    project_load(file, folder);
}

void project_shutdown(void)
{
    // The windows the projects made go while the toolkit is still up; each
    // project hears its window go and forgets it.
    std::vector<t_object *> windows;
    // The windows are collected first and freed in a second loop, so that whatever a closing
    // window sets off cannot disturb the list being walked.
    if (linklist *open = project_open_list(false))
        for (t_atom_long i = 0, n = linklist_getsize(open); i < n; ++i)
            if (auto *x = static_cast<t_project *>(linklist_getindex(open, i)); x && x->window)
                windows.push_back(x->window);
    for (t_object *window : windows)
        object_free(window);
    // The category table is static: nothing to free.
    project_clean_defaultpath(0);
    project_clean_defaultpath(1);
}

}
