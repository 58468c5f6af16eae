// The clue window ("jclue" in "nobox"): a locked patcher of two comments,
// the headline and the text, laid out to the view's width. It hears every
// hint through the hint calls' window hook.
#include "ui/clue/window/jclue_window.h"

#include "app/prefs/preferences.h"
#include "app/prefs/simple_prefs.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "ui/clue/jclue.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/jbox.h"
#include "zov/jcolor.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/quittask.h"
#include "zov/registration.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr unsigned kEmbedding = 16;
// The height asked for the headline. With the gap of 2 below it, the text starts at 20.
constexpr double kHeadline = 18;
constexpr double kLeast = 50;
constexpr const char *kStartup = "cluewindow_startup";

// The object frees its patcher, and the two comment boxes belong to that patcher, so their
// pointers are dropped together with it. The view is only listened to and can be replaced while
// the patcher lives.
struct t_jclue {
    t_object ob;
    t_object *patcher;
    t_object *textbox;
    t_object *headbox;
    t_object *view;
    // Set once the "imbed" notification was sent, so showing the window again does not repeat it.
    char embedded;
    // True while attached to view; attach_view sets it, and the view's end clears it.
    char listening;
    char usertext;
};

t_class *s_class = nullptr;
// The one clue window, or null. Deferred calls and the hint hook go through this pointer, so
// jclue_free has to reset it.
t_jclue *s_clue = nullptr;
bool s_quittask = false;
// Position, width and height for the next window to open. It is updated when the window is hidden
// and when the preference is set.
t_rect s_rect = {200, 200, 140, 300};
t_jrgba s_system = {250.0 / 255.0, 1.0, 206.0 / 255.0, 1};
t_jrgba s_user = {1.0, 227.0 / 255.0, 167.0 / 255.0, 1};
t_jrgba s_text = {0, 0, 0, 1};
char s_startup = 0;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

bool embedding()
{
    return (zov_target_flags_get() & kEmbedding) != 0;
}

t_object *application()
{
    return static_cast<t_object *>(sym("zov")->s_thing);
}

void set_startup(long on)
{
    preferences_setchar(kStartup, on ? 1 : 0);
}

// Falls back to the empty symbol, so the attribute getters have a symbol to return even without a
// box.
t_symbol *box_text(t_object *box)
{
    t_object *o = box ? jbox_get_object(box) : nullptr;
    t_symbol *s = o ? object_attr_getsym(o, sym("text")) : nullptr;
    return s ? s : _sym_nothing;
}

// Where the open window stands on the screen: its window's rectangle (the
// view's own starts at 0, 0).
void window_rect(const t_jclue *x, t_rect *r)
{
    t_object *view = x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr;
    t_object *wind = nullptr;
    if (view)
        object_method(view, sym("getwind"), &wind);
    double got[4] = {};
    // Without a window, or with an empty rectangle, *r keeps what the caller put there; both
    // callers rely on this for their default.
    if (wind && wind != view && object_attr_getdouble_array(wind, sym("rect"), 4, got) == 4 && got[2] > 0 &&
        got[3] > 0)
        *r = {got[0], got[1], got[2], got[3]};
}

// Does nothing until attach_view has supplied a view, and runs again when the view's size or the
// hint changes.
void layout(t_jclue *x)
{
    t_rect view{};
    if (!x->view || !x->headbox || !x->textbox || patcherview_get_rect(x->view, &view) != ERR_NONE)
        return;
    t_rect head = {0, 0, view.width, kHeadline};
    jbox_set_patching_rect(x->headbox, &head);
    // Read back because the comment may settle on another height than asked. A headline of 18 puts
    // the text at 20, one of 36 puts it at 38.
    jbox_get_patching_rect(x->headbox, &head);
    const t_rect text = {head.x, head.y + head.height + 2, head.width, view.height};
    jbox_set_patching_rect(x->textbox, &text);
}

// Called for every hint, also while no window is open; show_last supplies the missed one when it
// opens.
void show_hint(long value, const char *headline, const char *text)
{
    t_jclue *x = s_clue;
    if (!x || !x->patcher)
        return;
    // The value picks the background: zero gives the system colour, anything else the user colour.
    x->usertext = value != 0;
    object_attr_setcolor(x->patcher, sym("bgcolor"), x->usertext ? &s_user : &s_system);
    if (x->headbox)
        object_attr_setsym(jbox_get_object(x->headbox), sym("text"), sym(headline));
    if (x->textbox)
        object_attr_setsym(jbox_get_object(x->textbox), sym("text"), sym(text));
    // The getters read the comments themselves, so listeners are told only after both texts are in
    // place.
    object_attr_touch(&x->ob, sym("headline"));
    object_attr_touch(&x->ob, sym("text"));
    // The new headline may need another height, which moves the text below it.
    layout(x);
}

void send_window(t_object *patcher, const char *word, const char *value)
{
    // A patcher that has no "window" method is left alone.
    if (!zgetfn(patcher, sym("window")))
        return;
    t_atom a[2];
    atom_setsym(a, sym(word));
    // A null value sends the word by itself: "exec" goes out as one atom, "flags" with "float" as
    // two.
    long n = 1;
    if (value)
        atom_setsym(a + n++, sym(value));
    object_method_typed(patcher, sym("window"), n, a, nullptr);
}

const char *system_font()
{
    t_symbol *s = preferences_getsystemfontname();
    return s ? s->s_name : "Lato";
}

t_object *make_comment(t_object *patcher, const t_rect &r, bool bold)
{
    t_object *box = newobject_sprintf(patcher,
                                      bold ? "@zovclass comment @patching_rect %.6f %.6f %.6f %.6f @fontname \"%s\" "
                                             "\t\t@fontsize 12.76 @fontface 1 @bgcolor 1. 1. 1. 0."
                                           : "@zovclass comment @patching_rect %.6f %.6f %.6f %.6f @fontname \"%s\" "
                                             "\t\t@fontsize 12.76 @bgcolor 1. 1. 1. 0.",
                                      r.x, r.y, r.width, r.height, system_font());
    if (t_object *o = box ? jbox_get_object(box) : nullptr) {
        t_atom c[4];
        jrgba_to_atoms(&s_text, c);
        object_method_typed(o, sym("textcolor"), 4, c, nullptr);
    }
    return box;
}

// May return an object without a patcher, when the settings or the patcher could not be made. Code
// that uses the patcher therefore tests it and not only the object.
void *jclue_new()
{
    auto *x = static_cast<t_jclue *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    char text[512];
    std::snprintf(text, sizeof text,
                  "@defrect %.6f %.6f %.6f %.6f @title %s @bgcolor %.6f %.6f %.6f %.6f @presentation 0 @noedit 1 "
                  "@toolbarid \"\"",
                  s_rect.x, s_rect.y, s_rect.width, s_rect.height, gensym_tr("Clue")->s_name, s_system.red,
                  s_system.green, s_system.blue, s_system.alpha);
    t_dictionary *settings = dictionary_fromtext(text);
    t_atom a;
    atom_setobj(&a, settings);
    x->patcher = settings ? static_cast<t_object *>(object_new_typed(_sym_nobox, _sym_jpatcher, 1, &a)) : nullptr;
    // The settings were made here, and they are freed here whether or not a patcher came of them.
    if (settings)
        object_free(settings);
    if (!x->patcher)
        return x;
    object_attr_setchar(x->patcher, sym("locked"), 1);
    object_attr_setchar(x->patcher, sym("enablehscroll"), 0);
    object_attr_setchar(x->patcher, sym("enablevscroll"), 0);
    // An object has to be registered before it can be attached to. When the first try fails, the
    // patcher is registered under a unique name and the attachment is tried again; without it
    // jclue_notify would not hear that the patcher is freed.
    if (object_attach_byptr(x, x->patcher) != ERR_NONE) {
        object_register(_sym_nobox, symbol_unique(), x->patcher);
        object_attach_byptr(x, x->patcher);
    }
    send_window(x->patcher, "flags", "float");
    send_window(x->patcher, "exec", nullptr);
    object_method(x->patcher, sym("noedit"));
    // Starts from the remembered rectangle, which stays in use if the patcher's cannot be read.
    // The call fills the four doubles from x on.
    t_rect r = s_rect;
    object_attr_getdouble_array(x->patcher, sym("rect"), 4, &r.x);
    x->headbox = make_comment(x->patcher, {0, 0, r.width, kHeadline}, true);
    // Provisional places; layout sets the final ones once there is a view.
    x->textbox = make_comment(x->patcher, {0, 20, r.width, r.height - kHeadline}, false);
    return x;
}

// Detaches before freeing the patcher, so the patcher's own "free" notice does not come back to
// jclue_notify and free this object a second time.
void jclue_free(t_jclue *x)
{
    if (x->view)
        object_detach_byptr(x, x->view);
    if (t_object *p = x->patcher) {
        object_detach_byptr(x, p);
        x->patcher = nullptr;
        object_free(p);
    }
    if (s_clue == x)
        s_clue = nullptr;
}

// Queued without an object: the clue window may be closed by the time it runs.
void attach_view(void *, t_symbol *, long, t_atom *)
{
    t_jclue *x = s_clue;
    if (!x)
        return;
    t_object *view = x->patcher ? jpatcher_get_firstview(x->patcher) : nullptr;
    // Showing the window repeatedly can queue this more than once. The first run that finds a view
    // attaches, and the later ones return here.
    if (x->listening || !view)
        return;
    object_attach_byptr(x, view);
    x->view = view;
    x->listening = 1;
    layout(x);
}

// Handles three events: the patcher is freed and this object goes with it, the view is freed and
// another may follow, or the view's size or visibility changed.
void *jclue_notify(t_jclue *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (msg == _sym_free && sender == x->patcher) {
        if (x->view)
            object_detach_byptr(x, x->view);
        object_detach_byptr(x, x->patcher);
        // Cleared before object_free, so jclue_free finds nothing left to detach or free.
        x->patcher = x->view = x->headbox = x->textbox = nullptr;
        object_free(x);
        return nullptr;
    }
    if (msg == _sym_free && sender && sender == x->view) {
        // A view closed before its patcher: listen again to the next one.
        x->view = nullptr;
        // Lets the next jclue_show queue attach_view again.
        x->listening = 0;
        return nullptr;
    }
    if (msg != _sym_attr_modified || !sender || sender != x->view)
        return nullptr;
    // For a changed attribute, data is the attribute object, which is asked for its name.
    auto *name = static_cast<t_symbol *>(object_method(data, sym("getname")));
    if (name == sym("rect")) {
        layout(x);
    } else if (name == sym("visible")) {
        if (object_attr_getlong(x->view, sym("visible"))) {
            set_startup(1);
        } else {
            // Taken as the view is hidden, so the next window opens in the same place. This
            // happens during quitting too.
            window_rect(x, &s_rect);
            t_object *app = application();
            // Closing the window turns the startup option off. While the application quits the
            // option is left alone, so a window that was open until then opens at the next start.
            if (!app || !object_attr_getlong(app, sym("quitting")))
                set_startup(0);
        }
    }
    return nullptr;
}

// Only the font name follows a change of the look; the colours stay as read in jclue_initclass.
void jclue_updatelookandfeel(t_jclue *x)
{
    for (t_object *box : {x->headbox, x->textbox})
        if (t_object *o = box ? jbox_get_object(box) : nullptr)
            object_attr_setsym(o, sym("fontname"), sym(system_font()));
}

// Commands are enabled as the standard check decides; the command is handled.
void *jclue_updatecommand(t_jclue *, t_symbol *, void *)
{
    return reinterpret_cast<void *>(1);
}

void jclue_boxmouseleave(t_jclue *)
{
    jclue_clear(8, 0);
}

// Empty on purpose: the message is accepted and the hint stays.
void jclue_boxmouseenter(t_jclue *)
{
}

// Shared by the getters of "headline" and "text", which differ only in the comment they read.
t_zov_err text_get(t_jclue *, t_object *, long *ac, t_atom **av, t_object *box)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setsym(*av, box_text(box));
    return ERR_NONE;
}

t_zov_err headline_get(t_jclue *x, t_object *attr, long *ac, t_atom **av)
{
    return text_get(x, attr, ac, av, x->headbox);
}

t_zov_err body_get(t_jclue *x, t_object *attr, long *ac, t_atom **av)
{
    return text_get(x, attr, ac, av, x->textbox);
}

// Both texts are the comments': setting them fails.
t_zov_err refuse_set(t_jclue *, t_object *, long, t_atom *)
{
    return ERR_FAILED;
}

// The getter of the location preference, so it works without a clue window: an open one is
// measured, otherwise the remembered rectangle is given.
t_zov_err rect_get(t_object *, t_object *, long *ac, t_atom **av)
{
    t_rect r = s_rect;
    if (s_clue)
        window_rect(s_clue, &r);
    char alloc = 0;
    if (atom_alloc_array(4, ac, av, &alloc) != ERR_NONE)
        return ERR_NO_MEMORY;
    *ac = 4;
    atom_setfloat(*av, r.x);
    atom_setfloat(*av + 1, r.y);
    atom_setfloat(*av + 2, r.width);
    atom_setfloat(*av + 3, r.height);
    return ERR_NONE;
}

// Changes only the remembered rectangle, so an open window does not move. Width and height are
// raised to 50 at least: {10, 10, 20, 300} is stored as {10, 10, 50, 300}. Fewer than four atoms
// change nothing.
t_zov_err rect_set(t_object *, t_object *, long ac, t_atom *av)
{
    if (ac < 4 || !av)
        return ERR_FAILED;
    s_rect = {atom_getfloat(av), atom_getfloat(av + 1), std::max(kLeast, atom_getfloat(av + 2)),
              std::max(kLeast, atom_getfloat(av + 3))};
    return ERR_NONE;
}

// A colour that is not defined leaves the built-in default in place.
void read_colour(const char *name, t_jrgba *c)
{
    t_jrgba on{}, off{};
    if (jcolor_getcolor(sym(name), &on, &off) == ERR_NONE)
        *c = on;
}

void register_class()
{
    t_class *c = class_new("jclue", fn_cast<method>(jclue_new), fn_cast<method>(jclue_free), sizeof(t_jclue),
                           nullptr, 0, 0);
    class_addmethod(c, fn_cast<method>(jclue_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jclue_updatelookandfeel), "updatelookandfeel", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jclue_updatecommand), "updatecommand", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jclue_boxmouseleave), "boxmouseleave", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jclue_boxmouseenter), "boxmouseenter", ATOM_PRIVATE, 0);
    class_addattr(c, attribute_new("headline", _sym_symbol, ATTR_FLAG_NO_SET, fn_cast<method>(headline_get),
                                   fn_cast<method>(refuse_set)));
    class_addattr(c, attribute_new("text", _sym_symbol, ATTR_FLAG_NO_SET, fn_cast<method>(body_get),
                                   fn_cast<method>(refuse_set)));
    class_register(_sym_nobox, c);
    // A set s_class also marks the window as available: jclue_show and
    // preferences_cluewindow_startup test it.
    s_class = c;
}

}

extern "C" {

void jclue_initclass(void)
{
    // Guarded by its own flag, because in the embedding mode s_class stays null and would not stop
    // a second installation.
    if (!s_quittask) {
        quittask_install(fn_cast<method>(jclue_shutdown), nullptr);
        s_quittask = true;
    }
    if (embedding() || s_class)
        return;
    register_class();
    short folder = 0;
    // Zero means the folder was found. Without it no texts are loaded, and lookups by group and
    // key find nothing.
    if (!path_sysnameinpath("interfaces", &folder))
        zov_clue::load_texts("zovclues.json", folder);
    preferences_defineoption(kStartup, "Clue Window at Startup", "Clue", &s_startup, nullptr, 0);
    preferences_define("cluewindow_rect", "atom", "Clue Window Location", "rect", "Clue", 0,
                       fn_cast<method>(rect_get), fn_cast<method>(rect_set), 0);
    // Read before a window can be made, as jclue_new writes the system colour into the new
    // patcher's settings.
    read_colour("clue_system_background", &s_system);
    read_colour("clue_user_background", &s_user);
    read_colour("clue_text", &s_text);
    // From here on hints reach show_hint, which ignores them until a window exists.
    zov_clue::set_window_hook(show_hint);
}

long preferences_cluewindow_startup(void)
{
    // Without the class the option was not defined here, so it is not read.
    return s_class ? preferences_getchar(kStartup) : 0;
}

void jclue_show(void)
{
    if (embedding() || !s_class)
        return;
    // One window is kept and shown again; a new one is made only after the former was freed.
    if (!s_clue)
        s_clue = static_cast<t_jclue *>(object_new(_sym_nobox, sym("jclue")));
    t_jclue *x = s_clue;
    if (!x || !x->patcher)
        return;
    t_object *app = application();
    // Noted before the clue window appears, since showing it may change the active window. That
    // window is brought to the front again below, so hints keep going to its view.
    t_object *front = app ? object_attr_getobj(app, sym("activewindow")) : nullptr;
    object_method(x->patcher, sym("vis"));
    if (!x->embedded) {
        object_notify(x->patcher, sym("imbed"), nullptr);
        x->embedded = 1;
    }
    if (front)
        object_method(front, sym("bringtofront"));
    if (t_object *view = jpatcher_get_firstview(x->patcher)) {
        // Set on each showing, because the view may be a new one since the last time.
        object_attr_setobj(view, sym("owner"), &x->ob);
        object_attr_setlong(view, sym("listwindow"), 0);
    }
    // Deferred until the view is up. No object is passed, as attach_view looks up s_clue itself.
    if (!x->listening)
        defer_low(nullptr, fn_cast<method>(attach_view), nullptr, 0, nullptr);
    // Goes through jclue_writetext and its hook into show_hint, which fills the comments. After a
    // clear the stored strings are empty, and so is the window.
    zov_clue::show_last();
    set_startup(1);
}

void jclue_shutdown(void)
{
    // jclue_free resets s_clue, so a second call does nothing.
    if (s_clue)
        object_free(s_clue);
}

t_object *jclue_get(void)
{
    return s_clue ? &s_clue->ob : nullptr;
}

t_object *jclue_getpatcher(void)
{
    return s_clue ? s_clue->patcher : nullptr;
}

}
