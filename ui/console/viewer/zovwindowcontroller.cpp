/*
 * Makes and runs the controller behind a console view: a patcher holding the viewer box, search
 * rows stacked above it and, when wanted, a command line below. One standalone controller at a
 * time sits in s_standalone; side bars get their own through zovwindowcontroller_drawer. Commands
 * and search rows change the viewer's model and then have its list rebuilt, while
 * zovwindowcontroller_resized places the boxes. The patcher decides the lifetime: its free message
 * reaches notify, which unhooks the rest and frees the controller, so a controller with a patcher
 * is ended by freeing that patcher.
 */
#include "ui/console/viewer/zovwindowcontroller.h"
#include "ui/patcherview/patcherview.h"

#include "ui/console/viewer/console_settings.h"
#include "ui/console/viewer/event_viewer_component.h"
#include "ui/console/viewer/viewer_classes.h"
#include "ui/console/viewer/searchrow.h"
#include "ui/console/viewer/zovviewerbox.h"
#include "ui/console/viewer/zovwindow_event_viewer_model.h"
#include "ui/console/zovwindow.h"
#include "ui/inspector/gui/fontpanel.h"

#include "core/object/messages/dispatch.h"
#include "core/path/paths/path_replacefile.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "ui/window/zov_top_level_window.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/clipboard.h"
#include "zov/clock.h"
#include "zov/common_symbols.h"
#include "zov/console.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/jcolor.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/qelem.h"
#include "zov/quittask.h"
#include "zov/obex.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/tokenizer.h"
#include "zov/utils.h"
#include "zov/zstring.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct t_zovwindowcontroller;

namespace {

constexpr unsigned kFlagConsoleTitle = 0x01;
constexpr unsigned kFlagStandaloneTitle = 0x02;
constexpr unsigned kFlagHost = ZOV_TARGET_ZFD;
constexpr unsigned kFlagEditorNoDatabase = ZOV_TARGET_EDITOR_NODB;
constexpr uint32_t kTypeText = 0x54455854; // 'TEXT'

class ZovWindowControllerComponentListener;

}

// The memory comes from object_alloc, not from new, so the vector and the listener are held by
// pointer and made separately. Attributes are registered by offsetof, which wants plain fields
// here; those that controller_new does not set are expected to start at zero.
struct t_zovwindowcontroller {
    // Must stay first: the public functions hand out &x->ob as a t_object and cast it back to the
    // controller.
    t_object ob;
    void *obex; // the font window's client settings
    t_object *patcher;
    t_object *patcherview;
    t_object *rootpatcher;
    t_object *rootpatcherview;
    // The patcher the command line works on; it also becomes the model's current patcher when it
    // changes while onlythispatcher is on.
    t_object *activepatcher;
    t_object *viewerbox;
    t_object *repler;
    t_clock *prefsclock;
    // What the command line held when it was last freed, passed to the next one's init; owned
    // here.
    t_dictionary *replstate;
    char showonlyerrors;
    char onlythispatcher;
    char now;
    char showtimestamps;
    char showrepl;
    // 1 while a font change that came from the command line is being applied.
    char fontguard;
    long sidebar;
    ZovWindowControllerComponentListener *windowlistener;
    std::vector<t_searchrow *> *searchrows; // top first
};

namespace {

using controller = t_zovwindowcontroller;

t_class *s_class = nullptr;
// Set by doshowstandalone and cleared when that controller is freed. Comparing with it decides
// whether a change also goes to the shared settings.
controller *s_standalone = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

bool flag(unsigned bit)
{
    return (zov_target_flags_get() & bit) != 0;
}

t_object *app_object()
{
    // Null until an application object is bound to the symbol, so the result has to be tested.
    return static_cast<t_object *>(S("zov")->s_thing);
}

void save_deferred(t_object *, t_symbol *, long, t_atom *)
{
    // Tested here, not when queued: the application object may come or go before the queue runs.
    if (app_object())
        object_method(app_object(), S("savepreferences"));
}

// Preference saves always wait for the low-priority queue.
void defer_save()
{
    defer_low(nullptr, fn_cast<method>(save_deferred), nullptr, 0, nullptr);
}

class ZovWindowControllerComponentListener : public juce::ComponentListener {
public:
    explicit ZovWindowControllerComponentListener(controller *c) : owner(c) {}

    // Moves and sizes both store the standalone window's rectangle; the layout reacts to a size
    // alone, since the boxes are placed relative to the view.
    void componentMovedOrResized(juce::Component &, bool, bool resized) override
    {
        if (resized)
            zovwindowcontroller_resized(&owner->ob);
        if (s_standalone && s_standalone->patcherview) {
            double r[4] = {};
            // Stored just when all four numbers were read, so a failed read does not overwrite the
            // kept rectangle with zeros.
            if (object_attr_getdouble_array(s_standalone->patcherview, S("rect"), 4, r) == 4)
                console_settings_setrect(r);
            defer_save();
        }
    }

    juce::Component *watched = nullptr;

private:
    controller *owner;
};

void remove_window_listener(controller *x)
{
    if (!x->windowlistener)
        return;
    // The component must forget the listener before it is deleted, or it would call into freed
    // memory at the next move. With the pointer cleared below, a second call does nothing.
    if (x->windowlistener->watched)
        x->windowlistener->watched->removeComponentListener(x->windowlistener);
    delete x->windowlistener;
    x->windowlistener = nullptr;
}

void install_window_listener(controller *x)
{
    if (x->windowlistener || !x->patcherview)
        return;
    t_object *wind = patcherview_window_of(x->patcherview);
    // The message writes its answer through this variable's address, so the variable has the
    // window's own type; the conversion to juce::Component is a separate step, where the compiler
    // can adjust the pointer.
    ZovTopLevelWindow *window = nullptr;
    if (wind)
        object_method(wind, S("getcomponent"), &window);
    juce::Component *component = window;
    if (!component)
        return;
    x->windowlistener = new ZovWindowControllerComponentListener(x);
    x->windowlistener->watched = component;
    component->addComponentListener(x->windowlistener);
}

ZovWindowEventViewerModel *model_of(controller *x)
{
    return x->viewerbox ? zovviewerbox_model(x->viewerbox) : nullptr;
}

EventViewerComponent *list_of(controller *x)
{
    return x->viewerbox ? zovviewerbox_component(x->viewerbox) : nullptr;
}

std::vector<Postrow *> selected_rows(controller *x)
{
    // The row pointers are fetched anew for each command and not kept, as a clear or delete can
    // end the rows in between.
    std::vector<Postrow *> rows;
    if (x->viewerbox)
        zovviewerbox_makeselectedarray(x->viewerbox, rows);
    return rows;
}

// The rows' text: one line per row, "NAME: TEXT".
std::string rows_text(const std::vector<Postrow *> &rows)
{
    if (rows.empty())
        return {};
    char *text = zovwindow_gettext(rows.data(), static_cast<long>(rows.size()));
    // Copied before the buffer is freed; a null answer becomes an empty string.
    std::string out = text ? text : "";
    sysmem_freeptr(text);
    return out;
}

void build_patcher(controller *x)
{
    const console_settings &s = console_settings_get();
    const char *title = "";
    // Keeps the lower-case title alive: title points into it until dictionary_sprintf has read it.
    std::string lower;
    if (flag(kFlagHost)) {
        title = str_tr("Zov for Dova");
    } else if (flag(kFlagConsoleTitle) || flag(kFlagEditorNoDatabase)) {
        title = str_tr("Zov Console");
        if (x->sidebar) {
            lower = juce::String::fromUTF8(title).toLowerCase().toStdString();
            title = lower.c_str();
        }
    } else if (flag(kFlagStandaloneTitle)) {
        title = str_tr("Zov Console");
    }
    t_dictionary *d = dictionary_sprintf(
        "@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 "
        "@toolbarid %s @defaultfocusbox thezovviewer",
        s.rect[0], s.rect[1], s.rect[2], s.rect[3], mayquote(title), 0.999, 0.999, 0.999, 1.0,
        x->sidebar ? "sidebarzovwindow" : "standalonezovwindow");
    t_atom a;
    atom_setobj(&a, d);
    x->patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 1, &a));
    // The dictionary served as the description of the new patcher and is freed whether or not that
    // was made.
    object_free(d);
    if (!x->patcher)
        return;
    object_attr_setchar(x->patcher, S("locked"), 1);
    object_attr_setchar(x->patcher, S("enablehscroll"), 0);
    object_attr_setchar(x->patcher, S("enablevscroll"), 0);
    // Width and height start from the settings; the patcher's own rectangle replaces them if it
    // can be read.
    double r[4] = {0, 0, s.rect[2], s.rect[3]};
    object_attr_getdouble_array(x->patcher, S("rect"), 4, r);
    x->viewerbox = newobject_sprintf(x->patcher,
                                     "@zovclass zovviewerbox @patching_rect %.6f %.6f %.6f %.6f @fontname %s "
                                     "@fontsize %.2f @globalzovwindow 1 @showcontextmenu 1 @varname thezovviewer",
                                     0.0, 0.0, r[2], r[3], mayquote(zovwindowcontroller_fontname()->s_name), s.fontsize);
    // Attached so that notify hears the patcher's free message, on which the controller's own
    // lifetime hangs.
    object_attach_byptr_register(x, x->patcher, _sym_nobox);
    if (x->viewerbox)
        zovviewerbox_setcontroller(x->viewerbox, &x->ob);
    fontpanel_clientwindow_setfontinfo(&x->ob, zovwindowcontroller_fontname(), 0, s.fontsize);
}

// The command line at the bottom of the view, coloured from the theme; it
// gets back what it saved when it was last hidden.
void make_repler(controller *x)
{
    // One command line at a time, and none without a patcher to hold it.
    if (!x->patcher || x->repler)
        return;
    const console_settings &s = console_settings_get();
    // Its font is a tenth larger than that of the rows: 12 gives 13.2.
    x->repler = newobject_sprintf(x->patcher,
                                  "@zovclass repler @patching_rect %.6f %.6f %.6f %.6f @fontname %s @fontsize %.2f "
                                  "@varname zovwindowrepler",
                                  0.0, 0.0, 100.0, 100.0, mayquote(zovwindowcontroller_fontname()->s_name),
                                  1.1 * s.fontsize);
    if (!x->repler)
        return;
    jcolor_linkcolor(x->repler, S("toolbar_background_active"), S("bgcolor"));
    jcolor_linkcolor(x->repler, S("toolbar_enabled_off"), S("textcolor"));
    jcolor_linkcolor(x->repler, S("toolbar_enabled_off"), S("buttoncolor"));
    jcolor_linkcolor(x->repler, S("toolbar_searchbar_emptytext"), S("framecolor"));
    object_method(x->repler, S("init"), x, x->sidebar, x->replstate);
    // Attached after the set-up above, so that changes made there do not come back through notify.
    object_attach_byptr_register(x, x->repler, _sym_box);
}

void free_repler(controller *x)
{
    if (!x->repler)
        return;
    // The last saved state is replaced, not merged: a fresh dictionary is filled while the box
    // still exists.
    if (x->replstate)
        object_free(x->replstate);
    x->replstate = dictionary_new();
    object_method(x->repler, _sym_appendtodictionary, x->replstate);
    // Detached and cleared before the free, so that notify is not called for a box on its way out
    // and nothing reaches it through x->repler.
    object_detach_byptr(x, x->repler);
    t_object *box = x->repler;
    x->repler = nullptr;
    object_free(box);
}

void prefs_tick(controller *)
{
    defer_save();
}

controller *controller_new(long sidebar)
{
    if (!s_class)
        return nullptr;
    auto *x = static_cast<controller *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    // Starting values are copied from the settings; later toggles stay with this controller unless
    // it is the standalone one. The host has a separate setting for the command line.
    const console_settings &s = console_settings_get();
    x->sidebar = sidebar;
    x->now = 1;
    x->showonlyerrors = s.showonlyerrors;
    x->showtimestamps = s.showtimestamps;
    x->showrepl = flag(kFlagHost) ? s.showreplinhost : s.showrepl;
    x->prefsclock = clock_new(x, fn_cast<method>(prefs_tick));
    // Made before any view exists, because zovwindowcontroller_resized reads the list without
    // testing it.
    x->searchrows = new std::vector<t_searchrow *>;
    build_patcher(x);
    if (x->showrepl)
        make_repler(x);
    return x;
}

void controller_free(controller *x)
{
    // Goes first, since the listener points back at this controller and would use it at the next
    // window move.
    remove_window_listener(x);
    if (x->rootpatcherview)
        object_detach_byptr(x, x->rootpatcherview);
    if (x->prefsclock)
        object_free(x->prefsclock);
    if (x->replstate)
        object_free(x->replstate);
    // The rows' boxes went with the patcher.
    if (x->searchrows)
        for (t_searchrow *row : *x->searchrows)
            object_free(row);
    delete x->searchrows;
    // The test keeps the end of a side bar from clearing the standalone console.
    if (s_standalone == x)
        s_standalone = nullptr;
}

t_object *show_view(controller *x)
{
    // A second request shows the existing view again instead of making another.
    if (x->patcherview) {
        object_method(x->patcher, S("vis"));
        return x->patcherview;
    }
    if (!x->patcher || !class_findbyname(_sym_nobox, S("patcherview")))
        return nullptr;
    if (x->sidebar) {
        t_atom av[2];
        atom_setobj(av, x->patcher);
        atom_setsym(av + 1, _sym_emptytext);
        x->patcherview = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av));
    } else {
        t_atom a;
        atom_setobj(&a, x->patcher);
        x->patcherview = static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 1, &a));
    }
    if (!x->patcherview)
        return nullptr;
    object_attr_setobj(x->patcherview, S("owner"), &x->ob);
    object_attr_setchar(x->patcherview, S("listwindow"), 0);
    // Attached for its free and rectangle messages, on which notify drops the pointer or lays the
    // boxes out again.
    object_attach_byptr_register(x, x->patcherview, _sym_nobox);
    if (!x->sidebar) {
        // The listener needs the window's component, so "vis" comes before it is installed.
        object_method(x->patcher, S("vis"));
        install_window_listener(x);
    }
    zovwindowcontroller_resized(&x->ob);
    return x->patcherview;
}

void refresh_list(controller *x)
{
    if (x->viewerbox)
        zovviewerbox_rebuild(x->viewerbox);
}

void doshowstandalone(bool frominterface)
{
    // Runtime programs have no console window; the editors have one.
    if (flag(ZOV_TARGET_RUNTIME) || !zov_running_desktop())
        return;
    // Comes before controller_new, which copies the settings into the new controller.
    zovwindowcontroller_definepreferences();
    if (!s_standalone) {
        s_standalone = controller_new(0);
        if (!s_standalone)
            return;
        // The application's messages tell notify when the active window changes.
        if (t_object *app = app_object())
            object_attach_byptr_register(s_standalone, app, _sym_nobox);
    }
    // With Alt held, a request from the interface also asks the window of an existing view to move
    // to the main screen.
    if (frominterface && s_standalone->patcherview && juce::ModifierKeys::getCurrentModifiers().isAltDown())
        if (t_object *wind = patcherview_window_of(s_standalone->patcherview))
            object_method(wind, S("movetomainscreen"));
    show_view(s_standalone);
    // Marks the console as open: zovwindow_mayshow reads this flag, and notify sets it to 0 when
    // the console is closed outside quitting.
    if (t_object *app = app_object())
        object_attr_setchar(app, S("zovatstartup"), 1);
}

void show_deferred(t_object *, t_symbol *, long frominterface, t_atom *)
{
    // The flag arrives in the slot of the argument count; no atoms come with it.
    doshowstandalone(frominterface != 0);
}

void show(bool frominterface)
{
    if (flag(kFlagHost))
        defer_low(nullptr, fn_cast<method>(show_deferred), nullptr, frominterface ? 1 : 0, nullptr);
    else
        doshowstandalone(frominterface);
}

// Commands -----------------------------------------------------------------

long cmd_copy(controller *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    const std::string text = rows_text(selected_rows(x));
    // With no text to copy, the clipboard keeps its content and rv is left as it came.
    if (!text.empty()) {
        systemclip_puttext_open(text.c_str(), static_cast<int32_t>(text.size()));
        if (rv)
            atom_setlong(rv, 1);
    }
    return 0;
}

void delete_selected(controller *x)
{
    std::vector<Postrow *> rows = selected_rows(x);
    if (!rows.empty() && x->viewerbox)
        zovwindow_delete(zovviewerbox_console(x->viewerbox), rows.data(), static_cast<long>(rows.size()));
}

long cmd_cut(controller *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    // Copies first, while the selected rows still exist.
    cmd_copy(x, s, ac, av, rv);
    delete_selected(x);
    return 0;
}

long cmd_clr(controller *x, t_symbol *, long, t_atom *, t_atom *)
{
    delete_selected(x);
    return 0;
}

long cmd_selectall(controller *x, t_symbol *, long, t_atom *, t_atom *)
{
    EventViewerComponent *c = list_of(x);
    ZovWindowEventViewerModel *m = model_of(x);
    // The range is inclusive: 5 rows give 0 to 4. An empty list would give 0 to -1, hence the
    // count test.
    if (c && m && m->shownCount() > 0)
        c->getList().selectRangeOfRows(0, m->shownCount() - 1, true);
    return 0;
}

long forward_to_window(controller *x, const char *message, t_atom *rv)
{
    t_object *view = x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr;
    t_object *wind = patcherview_window_of(view);
    if (wind)
        object_method(wind, S(message));
    if (rv)
        atom_setlong(rv, 1);
    return 0;
}

long cmd_windsave(controller *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    return forward_to_window(x, "save", rv);
}

long cmd_windsaveas(controller *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    return forward_to_window(x, "saveas", rv);
}

long cmd_showonlyerrors(controller *x, t_symbol *, long, t_atom *, t_atom *)
{
    x->showonlyerrors = !x->showonlyerrors;
    // Errors only is 1, everything -1, as the viewer's kind filter reads them.
    if (ZovWindowEventViewerModel *m = model_of(x); m && m->setKindFilter(x->showonlyerrors ? 1 : -1))
        refresh_list(x);
    // The settings follow the standalone console alone; a side bar's toggle ends with the side
    // bar.
    if (x == s_standalone)
        console_settings_mutable().showonlyerrors = x->showonlyerrors;
    return 0;
}

long cmd_showtimestamps(controller *x, t_symbol *, long, t_atom *, t_atom *)
{
    x->showtimestamps = !x->showtimestamps;
    if (ZovWindowEventViewerModel *m = model_of(x)) {
        // The time column takes room from the text, so setShowTimes recounts the lines; the box
        // then updates its list and the component is painted again.
        m->setShowTimes(x->showtimestamps != 0);
        zovviewerbox_refresh(x->viewerbox);
        if (EventViewerComponent *c = list_of(x))
            c->repaint();
    }
    if (x == s_standalone)
        console_settings_mutable().showtimestamps = x->showtimestamps;
    return 0;
}

long cmd_now(controller *x, t_symbol *, long, t_atom *, t_atom *)
{
    x->now = !x->now;
    // Switching on jumps to the end at once; switching off leaves the list where it is.
    if (x->now && x->viewerbox)
        object_method(x->viewerbox, S("scrolltoend"));
    return 0;
}

long cmd_showrepl(controller *x, t_symbol *, long, t_atom *, t_atom *)
{
    x->showrepl = !x->showrepl;
    if (x->showrepl) {
        make_repler(x);
        // A new command line knows no patcher yet and is given the active one.
        if (x->repler && x->activepatcher)
            object_attr_setobj(x->repler, S("controllee"), x->activepatcher);
    } else {
        free_repler(x);
    }
    // The viewer gives up or regains the command line's height.
    zovwindowcontroller_resized(&x->ob);
    if (x == s_standalone) {
        if (flag(kFlagHost)) {
            console_settings_mutable().showreplinhost = x->showrepl;
            defer_save();
        } else {
            console_settings_mutable().showrepl = x->showrepl;
        }
    }
    return 0;
}

long cmd_reveal(controller *x, t_symbol *, long, t_atom *, t_atom *)
{
    if (x->viewerbox)
        zovviewerbox_reveal(x->viewerbox);
    return 0;
}

// The active window's command target and its root view.
t_object *command_target(t_object **root)
{
    *root = nullptr;
    t_object *app = app_object();
    t_object *wind = app ? object_attr_getobj(app, S("activewindow")) : nullptr;
    t_object *target = wind ? object_attr_getobj(wind, S("commandtarget")) : nullptr;
    // root stays null without a target, so a caller that finds a root knows there was a target as
    // well.
    if (target)
        *root = object_attr_getobj(target, S("rootpatcherview"));
    return target;
}

long cmd_dialog(controller *x, t_symbol *, long, t_atom *, t_atom *)
{
    t_object *root = nullptr;
    t_object *target = command_target(&root);
    std::vector<Postrow *> rows = selected_rows(x);
    t_object *obj = rows.empty() ? nullptr : postrow_validreferent(rows.front());
    // With an object selected there are two ways: when the target is the root view itself, the
    // object is inspected directly; otherwise the root is asked for its inspector on that object,
    // named by its box when it has one.
    if (obj) {
        if (target && target == root) {
            t_object *one[] = {obj};
            object_inspect(1, one);
        } else if (root) {
            t_atom a;
            t_object *box = nullptr;
            object_obex_lookup(obj, S("#B"), &box);
            atom_setobj(&a, box ? box : obj);
            object_method_typed(root, S("inspector"), 1, &a, nullptr);
        }
        return 0;
    }
    // Without a selected object the root's inspector gives the answer. A missing target, a missing
    // root or a target that is itself the root gives -1.
    if (!target || target == root)
        return -1;
    if (!root)
        return -1;
    t_atom result;
    object_method_typed(root, S("inspector"), 0, nullptr, &result);
    return static_cast<long>(atom_getlong(&result));
}

long cmd_zovclearall(controller *x, t_symbol *, long, t_atom *, t_atom *)
{
    // The viewer's console may be one of its own; without a viewer the global one is cleared.
    zovwindow *w = x->viewerbox ? zovviewerbox_console(x->viewerbox) : zovwindow_instance();
    if (w)
        zovwindow_clear(w);
    return 0;
}

long cmd_closesidebar(controller *, t_symbol *, long, t_atom *, t_atom *)
{
    t_object *root = nullptr;
    command_target(&root);
    if (root)
        object_method(root, S("closesidebar"));
    return 0;
}

long cmd_onlythispatcher(controller *x, t_symbol *, long, t_atom *, t_atom *)
{
    x->onlythispatcher = !x->onlythispatcher;
    ZovWindowEventViewerModel *m = model_of(x);
    if (!m || !x->rootpatcherview)
        return 0;
    // Null, when switched off or when there is no tab, lifts this restriction; the lists filled
    // from the search rows stay in force.
    t_object *patcher = nullptr;
    if (x->onlythispatcher)
        if (auto *tab = static_cast<t_object *>(object_method(x->rootpatcherview, S("currenttabpatcherview"))))
            patcher = object_attr_getobj(tab, S("patcher"));
    m->currentPatcher = patcher;
    refresh_list(x);
    return 0;
}

long cmd_nothing(controller *, t_symbol *, long, t_atom *, t_atom *)
{
    // Serves commands that are there for their enabler's answer, such as "titleenabler".
    return 0;
}

void *insertsearchrow(controller *x, t_searchrow *after);

long cmd_addsearchrow(controller *x, t_symbol *, long, t_atom *, t_atom *)
{
    insertsearchrow(x, nullptr);
    return 0;
}

long enable_selected(controller *x, t_symbol *)
{
    return selected_rows(x).empty() ? 0 : 1;
}

long enable_always(controller *, t_symbol *)
{
    return 1;
}

long tick(char on)
{
    // Sets the command's mark to the toggle's state; the command itself is enabled either way.
    jmenu_command_setstate(nullptr, on ? 1 : 0);
    return 1;
}

long enable_showonlyerrors(controller *x, t_symbol *)
{
    return tick(x->showonlyerrors);
}

long enable_onlythispatcher(controller *x, t_symbol *)
{
    return tick(x->onlythispatcher);
}

long enable_now(controller *x, t_symbol *)
{
    return tick(x->now);
}

long enable_showtimestamps(controller *x, t_symbol *)
{
    return tick(x->showtimestamps);
}

long enable_showrepl(controller *x, t_symbol *)
{
    return tick(x->showrepl);
}

long enable_title(controller *x, t_symbol *)
{
    return tick(x->patcherview && object_method(x->patcherview, S("hasfocus")) != nullptr);
}

long enable_reveal(controller *x, t_symbol *)
{
    // Exactly one selected row with a valid object enables this; two selected rows disable it.
    std::vector<Postrow *> rows = selected_rows(x);
    return rows.size() == 1 && postrow_validreferent(rows.front()) ? 1 : 0;
}

long enable_dialog(controller *x, t_symbol *s)
{
    t_object *root = nullptr;
    t_object *target = command_target(&root);
    if (!target)
        return 0;
    // When the target is the root view, one selected row with an object is needed; any other
    // target is enough by itself.
    return target == root ? enable_reveal(x, s) : 1;
}

// Methods ------------------------------------------------------------------

long updatecommand(controller *x, t_symbol *cmd, long *out)
{
    if (out)
        *out = 1;
    return object_commandenabled(x, cmd);
}

long saveto(controller *x, t_symbol *name, short folder)
{
    ZovWindowEventViewerModel *m = model_of(x);
    if (!m || !name)
        return 0;
    // Saves the rows that pass the filters, whatever is selected. With no text, no file is written
    // and an existing one stays.
    const std::string text = rows_text(m->shownRows());
    // The old file stays when the new one cannot be written whole.
    if (!text.empty())
        path_writefile_replacing(folder, name->s_name, text.data(), text.size());
    return 0;
}

long caninspect(controller *)
{
    return 1;
}

long gettypelist(controller *, long *count, uint32_t **list)
{
    // The list has one entry, is allocated here and is left to the caller.
    if (!count || !list)
        return -1;
    *count = 1;
    *list = static_cast<uint32_t *>(sysmem_newptr(sizeof(uint32_t)));
    (*list)[0] = kTypeText;
    return 0;
}

long getdefext(controller *, char *out)
{
    if (!out)
        return -1;
    // Writes 5 bytes with the closing zero; the caller's buffer must have room for them.
    std::strcpy(out, ".txt");
    return 0;
}

long getdeftype(controller *, uint32_t *out)
{
    if (!out)
        return -1;
    *out = kTypeText;
    return 0;
}

void refreshcommands(controller *x)
{
    if (t_object *view = x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr)
        object_method(view, S("commandupdate"));
}

void performsearch(controller *x, const char *text)
{
    if (ZovWindowEventViewerModel *m = model_of(x)) {
        // A null text clears the filter. setTextFilter rebuilds the rows itself when the text
        // changed, so a refresh of the list is enough afterwards.
        m->setTextFilter(juce::String::fromUTF8(text ? text : ""));
        zovviewerbox_refresh(x->viewerbox);
    }
}

// Rows of one criterion are alternatives; rows of different criteria all apply.
void searchchanged(controller *x)
{
    ZovWindowEventViewerModel *m = model_of(x);
    if (!m)
        return;
    // Emptied first, since the loop appends; criteria of deleted or changed rows would linger
    // otherwise. Two class rows A and B with a patcher row P end as (A or B) and P.
    zovviewerbox_clearfilterlist(x->viewerbox);
    for (const t_searchrow *row : *x->searchrows) {
        // A row set to any adds nothing, because an empty list restricts nothing.
        if (searchrow_isany(row))
            continue;
        auto *o = static_cast<t_object *>(atom_getobj(&row->value));
        switch (row->type) {
        case SEARCHROW_CLASS:
            if (t_symbol *name = atom_getsym(&row->value); name && *name->s_name)
                m->classes.push_back(name);
            break;
        case SEARCHROW_PATCHER:
            m->patchers.push_back(o);
            break;
        case SEARCHROW_OBJECT:
            m->objects.push_back(o);
            break;
        case SEARCHROW_DEVICE:
            if (flag(kFlagHost))
                m->devices.push_back(o);
            break;
        default:
            break;
        }
    }
    refresh_list(x);
}

// A new row after the given one (at the top for none or a stranger).
void *insertsearchrow(controller *x, t_searchrow *after)
{
    t_searchrow *row = searchrow_new(&x->ob);
    if (!row)
        return nullptr;
    auto &rows = *x->searchrows;
    // A null or unknown row is not found and leads to the top: with rows A and B, after A lands at
    // index 1 and after null at index 0.
    auto at = std::find(rows.begin(), rows.end(), after);
    rows.insert(at == rows.end() ? rows.begin() : at + 1, row);
    zovwindowcontroller_resized(&x->ob);
    searchchanged(x);
    searchrow_update(row);
    return row;
}

long deletesearchrow(controller *x, t_searchrow *row)
{
    auto &rows = *x->searchrows;
    auto at = std::find(rows.begin(), rows.end(), row);
    // A row that is not in the list is refused before anything is freed.
    if (!row || at == rows.end())
        return -1;
    // Out of the list first, so that the layout and the filters below no longer see it. The
    // patcher lives on, so the row's boxes are freed explicitly, unlike in controller_free.
    rows.erase(at);
    searchrow_freeboxes(row);
    object_free(row);
    zovwindowcontroller_resized(&x->ob);
    searchchanged(x);
    return 0;
}

// The patcher the console works for, and its command line with it. No search
// row follows it, so only a console showing this patcher alone refilters.
void zovwindowcontroller_updateactivepatcher(controller *x, t_object *patcher)
{
    // Kept even when nothing is filtered by it, as the command line needs it. A null patcher
    // leaves the model's restriction as it was.
    x->activepatcher = patcher;
    if (x->onlythispatcher && patcher)
        if (ZovWindowEventViewerModel *m = model_of(x)) {
            m->currentPatcher = patcher;
            refresh_list(x);
        }
    if (x->repler)
        object_attr_setobj(x->repler, S("controllee"), patcher);
}

void notify(controller *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    // The end of the controller: the pointers to the patcher, its view and its boxes are dropped,
    // then x is freed. Nothing may touch it afterwards, hence the return.
    if (msg == _sym_free && sender == x->patcher) {
        object_detach_byptr(x, x->patcher);
        // The patcher frees its views after this: they must not ask a freed owner.
        if (x->patcherview) {
            remove_window_listener(x);
            object_detach_byptr(x, x->patcherview);
            object_attr_setobj(x->patcherview, S("owner"), nullptr);
        }
        x->patcher = nullptr;
        x->patcherview = nullptr;
        x->viewerbox = nullptr;
        // Detached so that the command line, freed with the patcher, does not send its free
        // message to a controller that is gone.
        if (x->repler)
            object_detach_byptr(x, x->repler);
        x->repler = nullptr;
        if (x == s_standalone) {
            remove_window_listener(x);
            if (t_object *app = app_object()) {
                object_detach_byptr(x, app);
                // Closing the console clears its startup flag; a close that is part of quitting
                // leaves the flag as it was.
                if (!object_attr_getlong(app, S("quitting")))
                    object_attr_setchar(app, S("zovatstartup"), 0);
            }
            s_standalone = nullptr;
        }
        object_free(x);
        return;
    }
    if (sender && sender == x->repler) {
        // The entry is posted first and then run against the active patcher, so it precedes what
        // it prints.
        if (msg == S("repler_enter") && data) {
            const char *text = string_getptr(static_cast<t_string *>(data));
            object_post(x->repler, "%s", text ? text : "");
            object_method(S("##genericrepl##")->s_thing, S("exec"), x->activepatcher, x->repler, text, nullptr,
                          nullptr, nullptr);
            // Tested again because the text just run may have led to the command line being freed,
            // which sets this to null.
            if (x->repler) {
                object_method(x->repler, S("clear"));
                object_method(x->repler, S("inserthilitedshortcut"));
            }
        } else if (msg == _sym_free) {
            x->repler = nullptr;
        } else if (msg == _sym_attr_modified && !x->fontguard) {
            // A font set on the command line becomes the console's; the guard
            // keeps the command line's own "setfont" from coming round again.
            auto *name = static_cast<t_symbol *>(object_method(data, _sym_getname));
            if (name == S("fontname") || name == S("fontsize")) {
                // Both are read whichever changed, since zovwindowcontroller_setfont takes the
                // pair; an empty name goes on as null and keeps the current one.
                t_symbol *font = object_attr_getsym(x->repler, S("fontname"));
                const double size = object_attr_getfloat(x->repler, S("fontsize"));
                x->fontguard = 1;
                zovwindowcontroller_setfont(&x->ob, font && *font->s_name ? font : nullptr, size);
                x->fontguard = 0;
            }
        }
        return;
    }
    if (msg == _sym_free && sender == x->patcherview) {
        // The patcher and the controller stay; show_view makes a new view when asked again.
        x->patcherview = nullptr;
        return;
    }
    // The window went before its side bar.
    if (msg == _sym_free && sender && sender == x->rootpatcherview) {
        x->rootpatcherview = nullptr;
        return;
    }
    if (msg == _sym_attr_modified && sender == x->patcherview) {
        if (static_cast<t_symbol *>(object_method(data, _sym_getname)) == S("rect")) {
            zovwindowcontroller_resized(&x->ob);
            // Each change sets the clock to 200 ms again, so a drag ends in one save rather than
            // one per step.
            if (flag(kFlagHost) && x == s_standalone && x->prefsclock)
                clock_delay(x->prefsclock, 200);
        }
        return;
    }
    if (msg == _sym_attr_modified && sender == app_object() && s_standalone) {
        if (static_cast<t_symbol *>(object_method(data, _sym_getname)) != S("activewindow"))
            return;
        t_object *wind = object_attr_getobj(app_object(), S("activewindow"));
        auto *assoc = wind ? static_cast<t_object *>(object_method(wind, S("getassoc"))) : nullptr;
        // When the standalone console's own window becomes the active one, the global console
        // sends out "zovwindow_updated".
        if (assoc && assoc == s_standalone->patcherview && zovwindow_instance())
            object_notify(zovwindow_instance(), S("zovwindow_updated"), nullptr);
        return;
    }
    if (msg == S("indrawer")) {
        x->rootpatcher = static_cast<t_object *>(data);
        // The view answers it as a message, not an attribute.
        void *root = nullptr;
        if (x->patcherview)
            object_method(x->patcherview, S("rootpatcherview"), &root);
        // Swapped when it changed: the old root is detached and the new one attached, so that free
        // and tab messages come from the current root.
        if (root != x->rootpatcherview) {
            if (x->rootpatcherview)
                object_detach_byptr(x, x->rootpatcherview);
            x->rootpatcherview = static_cast<t_object *>(root);
            if (x->rootpatcherview)
                object_attach_byptr_register(x, x->rootpatcherview, _sym_nobox);
        }
        if (x->repler)
            object_attr_setobj(x->repler, S("controllee"), x->activepatcher);
        zovwindowcontroller_resized(&x->ob);
        return;
    }
    if (msg == S("activetabviewchanged") && sender == x->rootpatcherview) {
        auto *tab = static_cast<t_object *>(data);
        zovwindowcontroller_updateactivepatcher(x, tab ? object_attr_getobj(tab, S("patcher")) : nullptr);
    }
}

long selectedboxes_get(controller *x, t_object *, long *ac, t_atom **av)
{
    // The answer is a single box, that of the first selected row's object. It is -1 when nothing
    // is selected, the object is not valid or it has no box.
    std::vector<Postrow *> rows = selected_rows(x);
    t_object *obj = rows.empty() ? nullptr : postrow_validreferent(rows.front());
    t_object *box = nullptr;
    if (!obj || object_obex_lookup(obj, S("#B"), &box) != ERR_NONE || !box)
        return -1;
    // An array given by the caller is filled; otherwise one atom is allocated and left to the
    // caller.
    if (!*ac || !*av) {
        *ac = 1;
        *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    }
    atom_setobj(*av, box);
    return 0;
}

void quit_task(t_object *)
{
    // Detached first, so that the application's further messages do not reach a console that is
    // being freed.
    if (s_standalone) {
        if (t_object *app = app_object())
            object_detach_byptr(s_standalone, app);
        // The patcher's "free" frees the controller.
        if (s_standalone->patcher)
            object_free(s_standalone->patcher);
        else
            object_free(s_standalone);
    }
}

void add_command(t_class *c, const char *name, method handler, method enabler)
{
    class_addcommand(c, handler, enabler, nullptr, name);
}

}

extern "C" {

// The font window changed this console's font.
static void fontinfochanged(controller *x)
{
    t_symbol *name = nullptr;
    double size = 0;
    long face = 0;
    fontpanel_clientwindow_getfontinfo(&x->ob, &name, &size, &face);
    // An empty name goes on as null, which keeps the current font name.
    zovwindowcontroller_setfont(&x->ob, name && *name->s_name ? name : nullptr, size);
}

void zovwindowcontroller_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("zovwindowcontroller", nullptr, fn_cast<method>(controller_free), sizeof(controller),
                           nullptr, 0);
    const struct {
        const char *name;
        method fn;
    } methods[] = {
        {"updatecommand", fn_cast<method>(updatecommand)},
        {"saveto", fn_cast<method>(saveto)},
        {"caninspect", fn_cast<method>(caninspect)},
        {"gettypelist", fn_cast<method>(gettypelist)},
        {"getdefext", fn_cast<method>(getdefext)},
        {"getdeftype", fn_cast<method>(getdeftype)},
        {"refreshcommands", fn_cast<method>(refreshcommands)},
        {"performsearch", fn_cast<method>(performsearch)},
        {"searchchanged", fn_cast<method>(searchchanged)},
        {"insertsearchrow", fn_cast<method>(insertsearchrow)},
        {"deletesearchrow", fn_cast<method>(deletesearchrow)},
        {"notify", fn_cast<method>(notify)},
        {"fontinfochanged", fn_cast<method>(fontinfochanged)},
    };
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
    const struct {
        const char *name;
        method handler;
        method enabler;
    } commands[] = {
        {"cut", fn_cast<method>(cmd_cut), fn_cast<method>(enable_selected)},
        {"copy", fn_cast<method>(cmd_copy), fn_cast<method>(enable_selected)},
        {"clr", fn_cast<method>(cmd_clr), fn_cast<method>(enable_selected)},
        {"selectall", fn_cast<method>(cmd_selectall), fn_cast<method>(enable_always)},
        {"windsaveas", fn_cast<method>(cmd_windsaveas), fn_cast<method>(enable_always)},
        {"windsave", fn_cast<method>(cmd_windsave), fn_cast<method>(enable_always)},
        {"showonlyerrors", fn_cast<method>(cmd_showonlyerrors), fn_cast<method>(enable_showonlyerrors)},
        {"reveal", fn_cast<method>(cmd_reveal), fn_cast<method>(enable_reveal)},
        {"dialog", fn_cast<method>(cmd_dialog), fn_cast<method>(enable_dialog)},
        {"zovclearall", fn_cast<method>(cmd_zovclearall), fn_cast<method>(enable_always)},
        {"closesidebar", fn_cast<method>(cmd_closesidebar), fn_cast<method>(enable_always)},
        {"sidebarpatcherzovwindow", fn_cast<method>(cmd_onlythispatcher), fn_cast<method>(enable_onlythispatcher)},
        {"sidebarsearchbarenabler", fn_cast<method>(cmd_nothing), fn_cast<method>(enable_always)},
        {"titleenabler", fn_cast<method>(cmd_nothing), fn_cast<method>(enable_title)},
        {"addsearchrow", fn_cast<method>(cmd_addsearchrow), fn_cast<method>(enable_always)},
        {"now", fn_cast<method>(cmd_now), fn_cast<method>(enable_now)},
        {"showtimestamps", fn_cast<method>(cmd_showtimestamps), fn_cast<method>(enable_showtimestamps)},
        {"showrepl", fn_cast<method>(cmd_showrepl), fn_cast<method>(enable_showrepl)},
    };
    for (const auto &cmd : commands)
        add_command(c, cmd.name, cmd.handler, cmd.enabler);
    // Worked out by selectedboxes_get at each read; no field stores it, hence the offset of 0 and
    // the flags against setting.
    class_addattr(c, attr_offset_new("selectedboxes", _sym_object, ATTR_FLAG_NO_SET | ATTR_FLAG_NO_USER_SET,
                                     fn_cast<method>(selectedboxes_get), nullptr, 0));
    const struct {
        const char *name;
        size_t offset;
    } objects[] = {
        {"patcher", offsetof(controller, patcher)},
        {"patcherview", offsetof(controller, patcherview)},
        {"rootpatcher", offsetof(controller, rootpatcher)},
        {"rootpatcherview", offsetof(controller, rootpatcherview)},
    };
    for (const auto &o : objects)
        class_addattr(c, attr_offset_new(o.name, _sym_object, 0, nullptr, nullptr, static_cast<long>(o.offset)));
    class_addattr(c, attr_offset_new("now", _sym_char, 0, nullptr, nullptr, offsetof(controller, now)));
    class_addattr(c, attr_offset_new("showtimestamps", _sym_char, 0, nullptr, nullptr,
                                     offsetof(controller, showtimestamps)));
    class_obexoffset_set(c, offsetof(controller, obex));
    fontpanel_clientwindow_initclass(c);
    class_register(_sym_nobox, c);
    // From here on controller_new can make objects; before this it answers null.
    s_class = c;
    quittask_install(fn_cast<method>(quit_task), nullptr);
    zovwindowcontroller_definepreferences();
}

void zovwindowcontroller_showstandalone(void)
{
    show(false);
}

void zovwindowcontroller_showstandalone_frominterface(void)
{
    show(true);
}

t_object *zovwindowcontroller_drawer(t_object *view)
{
    // Headless runs make no views.
    if (!class_findbyname(_sym_nobox, S("patcherview")))
        return nullptr;
    // A side bar may be the first to need the classes; without them controller_new would answer
    // null.
    if (!s_class)
        zovviewer_initclasses();
    controller *x = controller_new(1);
    if (!x)
        return nullptr;
    // Set by hand, as notify hears of a tab when it changes, not of the one already active.
    x->activepatcher = view ? object_attr_getobj(view, S("patcher")) : nullptr;
    if (t_object *shown = show_view(x))
        return shown;
    // Nothing to show it in: the controller goes with its patcher.
    if (x->patcher)
        object_free(x->patcher);
    else
        object_free(x);
    return nullptr;
}

// A clear asked from another thread waits for the main thread.
static void clear_console(zovwindow *w, t_symbol *, long, t_atom *)
{
    zovwindow_clear(w);
}

void zovwindowcontroller_clearall(void)
{
    if (zovwindow *w = zovwindow_instance())
        defer(w, fn_cast<method>(clear_console), nullptr, 0, nullptr);
}

t_object *zovwindowcontroller_getstandalonepatcher(void)
{
    return s_standalone ? s_standalone->patcher : nullptr;
}

t_object *zovwindowcontroller_getstandalone(void)
{
    return s_standalone ? &s_standalone->ob : nullptr;
}

void zovwindow_mayshow(void)
{
    constexpr unsigned kEmbedded = 0x10;
    // The console may have been made before the application object: its
    // preferences join the application's now.
    zovwindowcontroller_definepreferences();
    t_object *app = app_object();
    // Without an application object there is no "zovatstartup" to read, and the console is not
    // shown.
    if (flag(kEmbedded) || !app || !object_attr_getlong(app, S("zovatstartup")))
        return;
    show(false);
}

}

t_object *zovwindowcontroller_new(long sidebar)
{
    controller *x = controller_new(sidebar);
    return x ? &x->ob : nullptr;
}

t_symbol *zovwindowcontroller_fontname()
{
    t_symbol *name = console_settings_get().fontname;
    return name ? name : gensym("Arial");
}

double zovwindowcontroller_fontsize()
{
    return console_settings_get().fontsize;
}

void zovwindowcontroller_setfont(t_object *c, t_symbol *name, double size)
{
    auto *x = reinterpret_cast<controller *>(c);
    // A null controller stands for the settings themselves: they are changed and the global
    // console is told. The standalone console changes them too, a side bar just its own boxes. A
    // null name or a size of 0 or less leaves that setting as it is.
    if (!x || x == s_standalone) {
        if (name)
            console_settings_mutable().fontname = name;
        if (size > 0)
            console_settings_mutable().fontsize = size;
    }
    if (!x) {
        if (zovwindow *w = zovwindow_instance()) {
            // The name slot holds a null object when the name is to stay; the size goes along as
            // given.
            t_atom pair[2];
            if (name)
                atom_setsym(pair, name);
            else
                atom_setobj(pair, nullptr);
            atom_setfloat(pair + 1, size);
            object_notify(w, S("font"), pair);
        }
        return;
    }
    if (x->viewerbox)
        zovviewerbox_setfont(x->viewerbox, name, size);
    // The command line's "setfont" takes its size as a double: called directly.
    if (x->repler)
        if (auto fn = fn_cast<void (*)(t_object *, t_symbol *, double)>(
                object_method_direct_getmethod(x->repler, S("setfont"))))
            fn(x->repler, name, size);
    // The command line's height may follow its font, so the boxes are placed again.
    zovwindowcontroller_resized(c);
}

bool zovwindowcontroller_showsonlyerrors(t_object *c)
{
    return c && reinterpret_cast<controller *>(c)->showonlyerrors;
}

void zovwindowcontroller_resized(t_object *c)
{
    auto *x = reinterpret_cast<controller *>(c);
    if (!x || !x->patcherview || !x->viewerbox)
        return;
    double r[4] = {};
    // Without a full rectangle, or with a height under 1, the boxes stay where they are.
    if (object_attr_getdouble_array(x->patcherview, S("rect"), 4, r) != 4 || r[3] < 1)
        return;
    const double top = 30.0 * static_cast<double>(x->searchrows->size());
    for (size_t i = 0; i < x->searchrows->size(); ++i)
        searchrow_resized((*x->searchrows)[i], static_cast<long>(i), r[2]);
    double replheight = 0;
    if (x->repler)
        object_method(x->repler, S("getheight"), &replheight);
    const double rect[4] = {0, top, r[2], r[3] - top - replheight};
    object_attr_setdouble_array(x->viewerbox, _sym_patching_rect, 4, rect);
    if (x->repler) {
        const double box[4] = {0, r[3] - replheight - 1, r[2], replheight + 1};
        object_attr_setdouble_array(x->repler, _sym_patching_rect, 4, box);
        object_method(x->repler, S("resized"));
    }
}

const std::vector<t_searchrow *> &zovwindowcontroller_searchrows(t_object *c)
{
    // This is the live list, not a copy: inserting or deleting a row changes what the reference
    // shows. The controller must not be null.
    return *reinterpret_cast<controller *>(c)->searchrows;
}

// One row showing the criterion and value in place of every row.
extern "C" void zovwindowcontroller_filter_helper(t_object *c, long type, t_object *v)
{
    auto *x = reinterpret_cast<controller *>(c);
    if (!x || !x->searchrows)
        return;
    // Deleting changes the list: walk a copy.
    const std::vector<t_searchrow *> rows = *x->searchrows;
    for (t_searchrow *row : rows)
        deletesearchrow(x, row);
    auto *row = static_cast<t_searchrow *>(insertsearchrow(x, nullptr));
    if (!row)
        return;
    // insertsearchrow filtered before the row had this criterion, so searchchanged has to run
    // again once type and value are in.
    row->type = type;
    atom_setobj(&row->value, v);
    searchrow_update(row);
    searchchanged(x);
}
