// The application object's answers to the menu commands: documents, files,
// windows, panels, settings and the graphics engines.
#include "app/interface/app_commands.h"

#include "app/interface/later_services.h"
#include "app/interface/open_files.h"
#include "app/interface/window_menu.h"
#include "app/object/zov_handlers.h"
#include "app/object/zov_reply.h"
#include "app/platform/relaunch.h"
#include "app/startup/startup_stubs.h"
#include "ui/clue/window/jclue_window.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "graphics/colortools/coloreditor.h"
#include "core/object/messages/dispatch.h"
#include "core/object/messages/eventcontext.h"
#include "patcher/record/jpatcher_views.h"
#include "patcher/styles/objectdefaults.h"
#include "ui/inspector/gui/filepreferences/filepreferences.h"
#include "ui/inspector/gui/midisetup/midisetup.h"
#include "ui/tours/tourguide.h"
#include "ui/toolbar/items/toolbarquickrecord_api.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/external.h"
#include "zov/jmenu.h"
#include "zov/kernel.h"
#include "zov/nametab.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/systhread.h"
#include "zov/utils.h"
#include "zov/zovdebug.h"

#include <algorithm>
#include <vector>

// The tours and quick record come with the toolkit library.
#pragma weak zov_showtour
#pragma weak zov_startglobalrecord
#pragma weak zov_stopglobalrecord

// The colour editor, the MIDI setup and file preferences windows are the
// toolkit library's: absent in headless programs.
#pragma weak coloreditor_get
#pragma weak midisetup_show
#pragma weak filepreferences_initclass
#pragma weak filepreferences_doshow
#pragma weak project_newfrommenu

namespace {

// Used when the interface file has not bound its own flag.
t_atom_long s_snaptogrid_fallback = 0;
// The one file preferences object, made by zov_filepreferences and kept for later calls. It stays
// null after a failed attempt, so the next command tries again.
t_object *s_filepreferences = nullptr;

// How many existing entries zov_installengine keeps before it adds the new name, so a list it
// writes holds at most 32.
constexpr size_t kMostEngines = 31;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

bool editing()
{
    return zov_target_flags_get() & ZOV_TARGET_ANY_EDITOR;
}

bool embedded()
{
    return zov_target_flags_get() & ZOV_TARGET_PLUGIN;
}

// Runs with no event context current; the previous one is put back after.
template <class F>
void outside_event(F &&f)
{
    t_eventcontext *previous = t_eventcontext_current;
    t_eventcontext_current = nullptr;
    f();
    t_eventcontext_current = previous;
}

// Reads a long or float atom as a whole number. False, with out left untouched, when the list is
// null or too short or holds another type there. The index must not be negative.
bool number_at(long argc, const t_atom *argv, long index, t_atom_long *out)
{
    if (argc <= index || !argv)
        return false;
    const t_atom *a = argv + index;
    if (atom_gettype(a) != ATOM_LONG && atom_gettype(a) != ATOM_FLOAT)
        return false;
    *out = atom_getlong(a);
    return true;
}

// The Window-menu item named by the first argument learns it was used.
void notify_menubar(long argc, const t_atom *argv)
{
    // The menu item's id is argument 0. Commands that act on one particular entry, zov_window and
    // zov_openrecent, read that entry's id from argument 1, so the two must not be mixed up.
    t_atom_long id = 0;
    if (number_at(argc, argv, 0, &id))
        interface_menubar_process(id);
}

t_symbol *first_symbol(long argc, const t_atom *argv)
{
    return argc > 0 && argv && atom_gettype(argv) == ATOM_SYMBOL ? atom_getsym(argv) : nullptr;
}

// The single inspector on the object; null while its class is absent.
t_object *inspect(t_object *target)
{
    if (!target || !class_getifloaded(_sym_nobox, sym("singleinspector")))
        return nullptr;
    return static_cast<t_object *>(object_new(_sym_nobox, sym("singleinspector"), target));
}

// For objects whose class may lack the method: a null object, or a message it has no method for,
// is passed over in silence.
void send_if_understood(t_object *x, const char *message)
{
    if (x && zgetfn(x, sym(message)))
        object_method(x, sym(message));
}

// ---- documents and files ----

void zov_nothing(t_object *, t_symbol *, long, t_atom *) {}

void zov_optionsdirty(t_object *) {}

void zov_newjpatcher(t_object *, t_symbol *, long, t_atom *)
{
    if (editing())
        outside_event([] { jpatcher_newdefault(); });
}

void zov_newproj(t_object *, t_symbol *, long, t_atom *)
{
    if (editing() && project_newfrommenu)
        project_newfrommenu();
}

void zov_newtable(t_object *, t_symbol *, long, t_atom *)
{
    object_bug(nullptr, "zov_newtable: no longer supported");
}

// Unlike zov_newjpatcher this does not ask editing(), and it answers runtime_newtext as well as
// newtext. What it needs is the jed class; without that nothing happens.
void zov_newtext(t_object *, t_symbol *, long, t_atom *)
{
    if (!class_getifloaded(_sym_nobox, sym("jed")))
        return;
    auto *editor = static_cast<t_object *>(object_new(_sym_nobox, sym("jed"), nullptr));
    if (!editor)
        return;
    object_attr_setsym(editor, _sym_title, jwind_nextuntitled());
    send_if_understood(editor, "openwindow");
}

void zov_newfromclipboard(t_object *, t_symbol *, long, t_atom *)
{
    if (!editing() || !class_getifloaded(_sym_nobox, sym("clipboard")))
        return;
    auto *clip = static_cast<t_object *>(object_new(_sym_nobox, sym("clipboard")));
    if (!clip)
        return;
    send_if_understood(clip, "newfrom");
    object_free(clip);
}

void zov_open(t_object *, t_symbol *, long, t_atom *)
{
    outside_event([] { menuload(); });
}

void zov_openastext(t_object *, t_symbol *, long, t_atom *)
{
    outside_event([] { jed_open(); });
}

// Answers openrecent, openrecentproject and openrecenthelpfile alike. The message name s goes
// along to recent_fromcmd, since nothing else here tells the three apart.
void zov_openrecent(t_object *, t_symbol *s, long argc, t_atom *argv)
{
    t_atom_long id = 0;
    if (number_at(argc, argv, 1, &id))
        outside_event([s, id] { recent_fromcmd(s, id); });
}

// As zov_openrecent, but the entry goes by its name, the first argument, and not by an id.
void zov_recentbyname(t_object *, t_symbol *s, long argc, t_atom *argv)
{
    if (t_symbol *name = first_symbol(argc, argv))
        outside_event([s, name] { recent_fromname(s, name); });
}

void zov_about(t_object *, t_symbol *, long, t_atom *)
{
    sysabout_show(nullptr);
}

void zov_midisetup(t_object *, t_symbol *, long, t_atom *)
{
    if (midisetup_show)
        midisetup_show();
}

// Sends the object its own preferences message, whose two atoms zov_preferences reads as tab and
// row. The tab goes by its translated title, the row by an untranslated name.
void zov_savesingletonspref(t_object *x)
{
    t_atom where[2];
    atom_setsym(where, sym(str_tr("Files and Folders")));
    atom_setsym(where + 1, sym("savesingletons"));
    typedmess(x, sym("preferences"), 2, where);
}

void zov_relaunchzov(t_object *)
{
    cocoa_utils_relaunchzov();
}

void zov_showtour_message(t_object *x, t_symbol *name)
{
    if (zov_showtour)
        zov_showtour(x, name);
}

// ---- windows ----

void zov_window(t_object *, t_symbol *, long argc, t_atom *argv)
{
    t_atom_long id = 0;
    if (number_at(argc, argv, 1, &id))
        interface_selectwindow_fromcmd(id);
}

void zov_hidesubs(t_object *, t_symbol *, long argc, t_atom *argv)
{
    notify_menubar(argc, argv);
}

void zov_zovwindow(t_object *x, t_symbol *s, long argc, t_atom *argv)
{
    if (!systhread_ismainthread()) {
        // Off the main thread the whole command is queued to run again there and this call ends,
        // so the window is shown and the menu told once, from the main thread.
        defer(x, fn_cast<method>(zov_zovwindow), s, static_cast<short>(argc), argv);
        return;
    }
    zovcore_zovwindowcontroller_showstandalone();
    notify_menubar(argc, argv);
}

void zov_magnifier(t_object *, t_symbol *, long, t_atom *)
{
    magnifier_toggle();
}

void zov_closeall(t_object *, t_symbol *, long argc, t_atom *argv)
{
    // closeall is called on the class and not on a window: its function is looked up in jwind's
    // messages and given a null object. While jwind is not loaded nothing is closed, but the menu
    // bar is still told.
    if (t_class *jwind = class_getifloaded(_sym_nobox, sym("jwind")))
        if (messlist *m = class_fastmess(jwind, sym("closeall")); m && m->m_fun)
            fn_cast<long (*)(void *)>(m->m_fun)(nullptr);
    notify_menubar(argc, argv);
}

void zov_minimizeall(t_object *, t_symbol *, long argc, t_atom *argv)
{
    cocoa_utils_miniaturizeall();
    notify_menubar(argc, argv);
}

// Callback for jwind's iterate. The list is the vector whose address windows_front_to_back passes,
// so the type in this cast must match the one there.
long collect_window(t_object *owner, void *list)
{
    static_cast<std::vector<t_object *> *>(list)->push_back(owner);
    return 0;
}

// The windows of the top-level owners, front to back.
std::vector<t_object *> windows_front_to_back()
{
    // Two passes: the owners are collected first, and only after jwind's iteration has ended are
    // they asked for their windows, so no getwind goes out in the middle of it.
    std::vector<t_object *> owners;
    if (t_class *jwind = class_getifloaded(_sym_nobox, sym("jwind")))
        if (messlist *m = class_fastmess(jwind, sym("iterate")); m && m->m_fun)
            fn_cast<void *(*)(method, void *)>(m->m_fun)(fn_cast<method>(collect_window), &owners);
    std::vector<t_object *> windows;
    for (t_object *owner : owners) {
        // Reset for each owner, so that one without getwind, or one that leaves the pointer alone,
        // is skipped. A pointer carried over would list the previous window twice.
        t_object *window = nullptr;
        if (zgetfn(owner, sym("getwind")))
            object_method(owner, sym("getwind"), &window);
        if (window)
            windows.push_back(window);
    }
    return windows;
}

// Back to front, so that the windows keep their order.
void send_back_to_front(const char *message)
{
    // The list is complete before the first message goes out, since bringing a window to the front
    // changes the order being walked. With A, B, C from front to back the messages go to C, B, A:
    // A comes up last and is in front again.
    const std::vector<t_object *> windows = windows_front_to_back();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        send_if_understood(*it, message);
}

void zov_bringalltofront(t_object *, t_symbol *, long argc, t_atom *argv)
{
    send_back_to_front("bringtofront");
    notify_menubar(argc, argv);
}

void zov_moveallwindowstomaindisplay(t_object *, t_symbol *, long, t_atom *)
{
    jwind_moveallwindowstomaindisplay();
}

// ---- panels and settings ----

void zov_preferences(t_object *x, t_symbol *, long argc, t_atom *argv)
{
    // Opens the inspector on the application object, then narrows it down if asked: argument 0
    // names a tab, argument 1 a row. Either is skipped when it is not a symbol or the inspector
    // lacks the method. The tab is passed as a symbol but the row as a C string.
    t_object *inspector = inspect(x);
    if (!inspector)
        return;
    if (argc > 0 && atom_gettype(argv) == ATOM_SYMBOL && zgetfn(inspector, sym("tab")))
        object_method(inspector, sym("tab"), atom_getsym(argv));
    if (argc > 1 && atom_gettype(argv + 1) == ATOM_SYMBOL && zgetfn(inspector, sym("selectrow")))
        object_method(inspector, sym("selectrow"), atom_getsym(argv + 1)->s_name);
}

void zov_defaults(t_object *, t_symbol *, long, t_atom *)
{
    if (editing())
        inspect(defaults_getinstance());
}

void zov_debugpanel(t_object *, t_symbol *, long, t_atom *)
{
    if (!editing())
        return;
    if (t_object *debug = zovdebug_new())
        inspect(debug);
}

void zov_editcolors(t_object *, t_symbol *, long, t_atom *)
{
    if (editing() && coloreditor_get)
        inspect(coloreditor_get());
}

void zov_filepreferences(t_object *, t_symbol *, long, t_atom *)
{
    if (!editing())
        return;
    if (!filepreferences_initclass || !filepreferences_doshow)
        return;
    if (!s_filepreferences) {
        // The class is set up only when the window is first asked for, then looked up to see that
        // this worked. Each early return leaves s_filepreferences null, so the next command goes
        // through the setup again.
        filepreferences_initclass();
        if (!class_getifloaded(_sym_nobox, sym("filepreferences")))
            return;
        s_filepreferences = static_cast<t_object *>(object_new(_sym_nobox, sym("filepreferences")));
        if (!s_filepreferences)
            return;
        object_attr_setsym(s_filepreferences, _sym_title, sym(str_tr("File Preferences")));
    }
    filepreferences_doshow(s_filepreferences);
}

// The flag is shared through the symbol g_zov_snaptogrid. Its s_thing points at a plain
// t_atom_long and not at an object, so it must never be sent a message. Once the fallback is
// bound, later calls find it there.
t_atom_long *snaptogrid_flag()
{
    t_symbol *name = sym("g_zov_snaptogrid");
    if (!name->s_thing)
        name->s_thing = reinterpret_cast<t_object *>(&s_snaptogrid_fallback);
    return reinterpret_cast<t_atom_long *>(name->s_thing);
}

long notify_snaptogrid(t_object *patcher, void *)
{
    send_if_understood(patcher, "snaptogrid_notify");
    return 0;
}

void zov_snaptogrid(t_object *, long value)
{
    t_atom_long *flag = snaptogrid_flag();
    // Setting the value it already has stops here, so the menu and the patchers hear of real
    // changes only. It also ends the round if a patcher answers the notice by sending the same
    // value again.
    if (*flag == value)
        return;
    *flag = value;
    // The flag is already written, so a patcher that reads it while handling the notice sees the
    // new value.
    jmenu_command_setstate(sym("snaptogrid"), value);
    patcher_eachdo(notify_snaptogrid, nullptr);
}

// ---- graphics engines ----

void zov_installengine(t_object *x, t_symbol *attr, long argc, t_atom *argv)
{
    // The choices of attr are its enumvals list. The list is read, searched for the name and, if
    // the name is new, written back with it at the end, so installing an engine twice leaves one
    // entry.
    t_symbol *name = first_symbol(argc, argv);
    if (!name)
        return;
    // An optional second argument names the platform. Without it the engine goes in; with a symbol
    // other than mac the message is ignored.
    if (argc > 1 && atom_getsym(argv + 1) != sym("mac"))
        return;
    long count = 0;
    t_atom *values = nullptr;
    if (object_attr_attr_getvalueof(x, attr, sym("enumvals"), &count, &values) || count < 0)
        return;
    // Symbols are unique per string, so comparing pointers compares names. With no entries the
    // range is empty and the name counts as not listed.
    const bool listed = std::any_of(values, values + count, [name](const t_atom &a) {
        return atom_gettype(&a) == ATOM_SYMBOL && atom_getsym(&a) == name;
    });
    if (!listed) {
        // Room is kept for the new name: 5 entries become 6, while of 40 only the first 31 stay
        // and the new one is the 32nd.
        std::vector<t_atom> next(values, values + std::min<size_t>(static_cast<size_t>(count), kMostEngines));
        next.emplace_back();
        atom_setsym(&next.back(), name);
        object_attr_attr_setvalueof(x, attr, sym("enumvals"), static_cast<long>(next.size()), next.data());
    }
    // The array read above is freed on both paths, name listed or not; next worked on its own copy
    // of the atoms.
    if (values)
        sysmem_freeptr(values);
}

void zov_installvideoengine(t_object *x, t_symbol *, long argc, t_atom *argv)
{
    zov_installengine(x, sym("videoengine"), argc, argv);
}

void zov_installglengine(t_object *x, t_symbol *, long argc, t_atom *argv)
{
    // The name joins the choices of gfxengine, the attribute that both zov_gfxengine and
    // zov_glengine set.
    zov_installengine(x, sym("gfxengine"), argc, argv);
}

// The attribute's own setter: sending its name would come back here.
void set_symbol_attr(t_object *x, const char *attr, long argc, t_atom *argv)
{
    if (t_symbol *name = first_symbol(argc, argv))
        object_attr_setsym(x, sym(attr), name);
}

void zov_gfxengine(t_object *x, t_symbol *, long argc, t_atom *argv)
{
    set_symbol_attr(x, "gfxengine", argc, argv);
}

void zov_glengine(t_object *x, t_symbol *, long argc, t_atom *argv)
{
    t_symbol *name = first_symbol(argc, argv);
    if (!name)
        return;
    // gl3 is accepted as another name for glcore; other names are passed on unchanged and are not
    // checked here against the list of engines.
    object_attr_setsym(x, sym("gfxengine"), name == sym("gl3") ? sym("glcore") : name);
}

void zov_defaultglcontext(t_object *x, t_symbol *, long argc, t_atom *argv)
{
    set_symbol_attr(x, "defaultglcontext", argc, argv);
}

// Answers a query by sending the attribute's value to the receiver symbol. Nothing is sent when no
// object is bound to that symbol or the value is null or empty, so the asker cannot count on a
// reply.
void reply_attr(t_object *x, const char *attr, t_symbol *receiver)
{
    if (!receiver || !receiver->s_thing)
        return;
    if (t_symbol *value = object_attr_getsym(x, sym(attr)); value && value->s_name[0])
        zov_reply_bare(receiver, value);
}

void zov_getgfxengine(t_object *x, t_symbol *receiver)
{
    reply_attr(x, "gfxengine", receiver);
}

void zov_getglengine(t_object *x, t_symbol *receiver)
{
    reply_attr(x, "glengine", receiver);
}

}

// The method type hides the handler's real signature from the compiler: every fn given here must
// take the object, the message name, argc and argv. One handler may serve several names and tell
// them apart by the message name.
void interface_addlistmessages(t_class *c, method fn, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        class_addmethod(c, fn, name, ATOM_VARARGS, 0);
}

void zov_showclue(t_object *, t_symbol *, long argc, t_atom *argv)
{
    if (embedded())
        return;
    jclue_show();
    notify_menubar(argc, argv);
}

// Handlers added through interface_addlistmessages get the raw atoms and check them themselves.
// Those added with class_addmethod name their argument types, ended by 0, and take typed
// arguments. Change an entry and its handler's signature together, because the casts hide a
// mismatch.
void interface_addappcommands(t_class *c)
{
    // Names tied to this handler are still understood by the object but have no effect.
    const method nothing = fn_cast<method>(zov_nothing);
    interface_addlistmessages(c, nothing, {"newpatcher"});
    interface_addlistmessages(c, fn_cast<method>(zov_newjpatcher), {"newjpatcher"});
    interface_addlistmessages(c, fn_cast<method>(zov_newproj), {"newproj"});
    interface_addlistmessages(c, fn_cast<method>(zov_newtable), {"newtable"});
    interface_addlistmessages(c, nothing, {"newtimeline", "template", "templatebyname"});
    interface_addlistmessages(c, fn_cast<method>(zov_newtext), {"runtime_newtext", "newtext"});
    interface_addlistmessages(c, fn_cast<method>(zov_about), {"about"});
    interface_addlistmessages(c, fn_cast<method>(zov_newfromclipboard), {"newfromclipboard"});
    interface_addlistmessages(c, fn_cast<method>(zov_open), {"open"});
    interface_addlistmessages(c, fn_cast<method>(zov_openastext), {"openastext"});
    interface_addlistmessages(c, fn_cast<method>(zov_open), {"jopen"});
    interface_addlistmessages(c, fn_cast<method>(zov_openrecent), {"openrecent"});
    interface_addlistmessages(c, fn_cast<method>(zov_recentbyname), {"recentbyname"});
    interface_addlistmessages(c, fn_cast<method>(zov_openrecent), {"openrecentproject", "openrecenthelpfile"});
    interface_addlistmessages(c, fn_cast<method>(zov_recentbyname), {"recentprojectbyname"});
    interface_addlistmessages(c, fn_cast<method>(zov_midisetup), {"midisetup"});
    interface_addlistmessages(c, nothing, {"install"});
    class_addmethod(c, fn_cast<method>(zov_optionsdirty), "optionsdirty", 0);
    class_addmethod(c, fn_cast<method>(zov_savesingletonspref), "savesingletonspref", 0);
    class_addmethod(c, fn_cast<method>(zov_relaunchzov), "relaunchzov", 0);
    class_addmethod(c, fn_cast<method>(zov_showtour_message), "showtour", ATOM_SYMBOL, 0);
    interface_addlistmessages(c, fn_cast<method>(zov_hidesubs), {"hidesubs"});
    interface_addlistmessages(c, fn_cast<method>(zov_zovwindow), {"zovwindow"});
    interface_addlistmessages(c, fn_cast<method>(zov_magnifier), {"magnifier"});
    interface_addlistmessages(c, fn_cast<method>(zov_window), {"window", "subwindow", "subwindow2"});
    interface_addlistmessages(c, fn_cast<method>(zov_closeall), {"closeall"});
    interface_addlistmessages(c, nothing, {"cascade", "tilehorizontally", "tilevertically"});
    interface_addlistmessages(c, fn_cast<method>(zov_minimizeall), {"minimizeall"});
    interface_addlistmessages(c, nothing, {"restoreall"});
    interface_addlistmessages(c, fn_cast<method>(zov_bringalltofront), {"bringalltofront"});
    interface_addlistmessages(c, fn_cast<method>(zov_moveallwindowstomaindisplay), {"moveallwindowstomaindisplay"});
    class_addmethod(c, fn_cast<method>(zov_snaptogrid), "snaptogrid", ATOM_LONG, 0);
    interface_addlistmessages(c, fn_cast<method>(zov_preferences), {"preferences"});
    interface_addlistmessages(c, fn_cast<method>(zov_debugpanel), {"debugpanel"});
    interface_addlistmessages(c, fn_cast<method>(zov_editcolors), {"editcolors"});
    interface_addlistmessages(c, fn_cast<method>(zov_filepreferences), {"filepreferences"});
    interface_addlistmessages(c, fn_cast<method>(zov_defaults), {"defaults"});
    interface_addlistmessages(c, fn_cast<method>(zov_installvideoengine), {"installvideoengine"});
    interface_addlistmessages(c, fn_cast<method>(zov_installglengine), {"installglengine"});
    interface_addlistmessages(c, fn_cast<method>(zov_gfxengine), {"gfxengine"});
    class_addmethod(c, fn_cast<method>(zov_getgfxengine), "getgfxengine", ATOM_SYMBOL, 0);
    interface_addlistmessages(c, fn_cast<method>(zov_glengine), {"glengine"});
    class_addmethod(c, fn_cast<method>(zov_getglengine), "getglengine", ATOM_SYMBOL, 0);
    interface_addlistmessages(c, fn_cast<method>(zov_defaultglcontext), {"defaultglcontext"});
}

extern "C" {

void zov_refreshall(void)
{
    send_back_to_front("refresh");
}

// The application object is whatever the symbol zov is bound to. Before it is bound, or with a
// null name, the value is dropped.
void preferences_setsym(const char *name, t_symbol *value)
{
    if (auto *app = static_cast<t_object *>(sym("zov")->s_thing); app && name)
        object_attr_setsym(app, sym(name), value);
}

// Gives null while the application object is not bound or when the name is null, so callers that
// may run early must test the answer.
t_symbol *preferences_getsym(const char *name)
{
    auto *app = static_cast<t_object *>(sym("zov")->s_thing);
    return app && name ? object_attr_getsym(app, sym(name)) : nullptr;
}
}

// Message form of the toolkit's recording start, without effect when that library is absent.
// interface_addappcommands registers neither this nor its stop counterpart.
void zov_startglobalrecord_message(t_object *)
{
    if (zov_startglobalrecord)
        zov_startglobalrecord();
}

void zov_stopglobalrecord_message(t_object *)
{
    if (zov_stopglobalrecord)
        zov_stopglobalrecord();
}
