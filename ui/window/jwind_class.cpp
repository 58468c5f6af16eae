// The window object's class: creation and destruction, notifications from
// the owner, the attributes (many forwarded to the owner, which stays the
// one place of a document's title, dirty state and file) and the plain
// messages.
#include "ui/window/jwind.h"
#include "ui/window/zov_top_level_window.h"

#include "app/interface/jmenu_records.h"
#include "app/interface/window_menu.h"
#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/jgraphics.h"
#include "zov/jwind.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <cmath>


namespace {

// Null until jwind_initclass has run; it is both the guard against a second registration and the
// class jwind_new allocates from.
t_class *s_jwind_class = nullptr;

t_symbol *S(const char *name)
{
    return gensym(name);
}

t_object *application_object()
{
    // The application object is whatever is bound to this symbol. It can be null, so callers test
    // it before sending it anything.
    return static_cast<t_object *>(S("zov")->s_thing);
}

// The give functions answer an attribute getter: they obtain atoms for the result, fill them and
// return 0. If the allocation fails they return -1 and write no value.
t_zov_err give_long(long *ac, t_atom **av, t_atom_long value)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != 0)
        return -1;
    atom_setlong(*av, value);
    return 0;
}

t_zov_err give_obj(long *ac, t_atom **av, void *value)
{
    char alloc = 0;
    if (atom_alloc(ac, av, &alloc) != 0)
        return -1;
    atom_setobj(*av, value);
    return 0;
}

t_zov_err give_doubles(long *ac, t_atom **av, const double *values, long n)
{
    char alloc = 0;
    if (atom_alloc_array(n, ac, av, &alloc) != 0)
        return -1;
    for (long i = 0; i < n; ++i)
        atom_setfloat(*av + i, values[i]);
    *ac = n;
    return 0;
}

bool truth(long ac, t_atom *av)
{
    // A missing value counts as false. The setters that require a value have already returned -1
    // by then.
    return ac > 0 && av && atom_getlong(av) != 0;
}

long style(const t_jwind *x)
{
    // Without a window there are no flags, so tests of a single style bit come out as off.
    return x->component ? x->component->getNativeStyleFlags() : 0;
}

t_symbol *attr_name(t_object *attr)
{
    return static_cast<t_symbol *>(object_method(attr, S("getname")));
}

// Forwarded attributes: the owner's attribute of the same name.
t_zov_err forward_get(t_jwind *x, t_object *attr, long *ac, t_atom **av)
{
    // The attribute object supplies its own name, so this one getter and the setter below serve
    // all the forwarded attributes. Once the owner has been freed they fail with -1.
    if (!x->owner)
        return -1;
    return object_attr_getvalueof(x->owner, attr_name(attr), ac, av);
}

t_zov_err forward_set(t_jwind *x, t_object *attr, long ac, t_atom *av)
{
    if (!x->owner)
        return -1;
    return object_attr_setvalueof(x->owner, attr_name(attr), ac, av);
}

// Both macros return from the function that uses them, so they only fit functions whose result can
// be -1. They end with their own semicolon and are written without one.
#define NEEDS_WINDOW                                                                                               \
    if (!x->component)                                                                                             \
        return -1;
#define NEEDS_VALUE                                                                                                \
    if (!x->component || ac < 1 || !av)                                                                            \
        return -1;

t_zov_err hasgrow_get(t_jwind *x, t_object *, long *ac, t_atom **av)
{
    NEEDS_WINDOW
    return give_long(ac, av, (style(x) & JWIND_STYLE_RESIZABLE) ? 1 : 0);
}

t_zov_err hasgrow_set(t_jwind *x, t_object *, long ac, t_atom *av)
{
    NEEDS_VALUE
    x->component->setResizable(truth(ac, av), false);
    return 0;
}

t_zov_err hastitlebar_get(t_jwind *x, t_object *, long *ac, t_atom **av)
{
    // Gives the style bit itself, 8 or 0, and not 1 or 0 as hasgrow does; compare it with zero
    // only.
    NEEDS_WINDOW
    return give_long(ac, av, style(x) & JWIND_STYLE_TITLEBAR);
}

t_zov_err hastitlebar_set(t_jwind *x, t_object *, long ac, t_atom *av)
{
    NEEDS_VALUE
    t_object *app = application_object();
    // The active window is read before the border changes. If it was another window, it is brought
    // back to the front afterwards, so changing this one's title bar does not leave the other
    // behind.
    t_object *before = app ? object_attr_getobj(app, S("activewindow")) : nullptr;
    x->component->setPlainBorder(!truth(ac, av));
    if (before && before != &x->ob)
        object_method(before, S("bringtofront"));
    return 0;
}

// One getter and setter pair for each title bar button. The window's member functions are template
// arguments, so each instantiation yields plain static functions that can be registered like the
// handwritten ones.
template <bool (ZovTopLevelWindow::*get)() const noexcept, void (ZovTopLevelWindow::*set)(bool)>
struct button_attr {
    static t_zov_err getter(t_jwind *x, t_object *, long *ac, t_atom **av)
    {
        NEEDS_WINDOW
        return give_long(ac, av, (x->component->*get)() ? 1 : 0);
    }
    static t_zov_err setter(t_jwind *x, t_object *, long ac, t_atom *av)
    {
        NEEDS_VALUE
        (x->component->*set)(truth(ac, av));
        return 0;
    }
};

t_zov_err floating_get(t_jwind *x, t_object *, long *ac, t_atom **av)
{
    NEEDS_WINDOW
    return give_long(ac, av, (style(x) & JWIND_STYLE_FLOATING) ? 1 : 0);
}

t_zov_err floating_set(t_jwind *x, t_object *, long ac, t_atom *av)
{
    NEEDS_VALUE
    x->component->setFloating(truth(ac, av));
    return 0;
}

t_zov_err ishud_get(t_jwind *x, t_object *, long *ac, t_atom **av)
{
    NEEDS_WINDOW
    return give_long(ac, av, (style(x) & JWIND_STYLE_HUD) ? 1 : 0);
}

t_zov_err ishud_set(t_jwind *x, t_object *, long ac, t_atom *av)
{
    NEEDS_VALUE
    x->component->setHud(truth(ac, av));
    return 0;
}

t_zov_err fullscreen_get(t_jwind *x, t_object *, long *ac, t_atom **av)
{
    NEEDS_WINDOW
    return give_long(ac, av, x->component->isFullScreen() ? 1 : 0);
}

t_zov_err fullscreen_set(t_jwind *x, t_object *, long ac, t_atom *av)
{
    NEEDS_VALUE
    if (truth(ac, av)) {
        // Preparation comes before the window goes full screen, and restoring comes after it has
        // left, so both steps work on a window in its ordinary state.
        jwind_prepareforfullscreen(x);
        x->component->setReallyFullScreen(true);
    } else {
        x->component->setReallyFullScreen(false);
        jwind_restorepostfullscreen(x);
    }
    return 0;
}

t_zov_err zoomed_set(t_jwind *x, t_object *, long ac, t_atom *av)
{
    NEEDS_VALUE
    const bool on = truth(ac, av);
    // Asking for the state the window is already in does nothing.
    if (x->component->isZoomed() != on)
        x->component->setZoomed(on);
    return 0;
}

t_zov_err minimized_get(t_jwind *x, t_object *, long *ac, t_atom **av)
{
    NEEDS_WINDOW
    return give_long(ac, av, x->component->isMinimised() ? 1 : 0);
}

t_zov_err minimized_set(t_jwind *x, t_object *, long ac, t_atom *av)
{
    NEEDS_VALUE
    x->component->setMinimised(truth(ac, av));
    return 0;
}

// Uses the window without a test, so callers check x->component first. The same holds for
// set_content_rect.
juce::Rectangle<int> content_rect(t_jwind *x)
{
    return x->component->getContentScreenBounds();
}

// Moves and sizes the window so that its content area has the rectangle.
void set_content_rect(t_jwind *x, juce::Rectangle<int> content)
{
    auto *w = x->component;
    // The desired rectangle is in screen coordinates, but setBounds takes the window's own. With
    // screen bounds at (110, 80) and bounds at (100, 50) the offset is (10, 30), so a window
    // wanted at (210, 180) on the screen is set to (200, 150).
    const auto window_offset = w->getScreenBounds().getTopLeft() - w->getBounds().getTopLeft();
    // Only the position is compared afterwards, so a change of size alone keeps the cascade place.
    const auto before = w->getBounds().getPosition();
    w->setBounds(w->getBoundsForContentComponentBounds(content) - window_offset);
    // A window moved off its cascade place gives the place back.
    if (w->getBounds().getPosition() != before)
        w->releaseCascadeSlot();
}

t_zov_err size_get(t_jwind *x, t_object *, long *ac, t_atom **av)
{
    NEEDS_WINDOW
    const auto r = content_rect(x);
    const double v[2] = {double(r.getWidth()), double(r.getHeight())};
    return give_doubles(ac, av, v, 2);
}

t_zov_err size_set(t_jwind *x, t_object *, long ac, t_atom *av)
{
    // Width and height are both needed; a single number is refused and the window is left as it
    // was.
    if (!x->component || ac < 2 || !av)
        return -1;
    auto r = content_rect(x);
    // The top left corner of the content stays where it is. Sizes are rounded to the nearest
    // pixel, halves away from zero, so 300.5 becomes 301.
    r.setSize(static_cast<int>(std::lround(atom_getfloat(av))), static_cast<int>(std::lround(atom_getfloat(av + 1))));
    set_content_rect(x, r);
    return 0;
}

t_zov_err rect_get(t_jwind *x, t_object *, long *ac, t_atom **av)
{
    NEEDS_WINDOW
    const auto r = content_rect(x);
    const double v[4] = {double(r.getX()), double(r.getY()), double(r.getWidth()), double(r.getHeight())};
    return give_doubles(ac, av, v, 4);
}

t_zov_err rect_set(t_jwind *x, t_object *, long ac, t_atom *av)
{
    if (!x->component || ac < 4 || !av)
        return -1;
    // The four numbers are x, y, width and height of the content area, not of the window around
    // it, and they match what rect_get reports.
    set_content_rect(x, juce::Rectangle<double>(atom_getfloat(av), atom_getfloat(av + 1), atom_getfloat(av + 2),
                                                atom_getfloat(av + 3))
                            .toNearestInt());
    return 0;
}

t_zov_err assoc_get(t_jwind *x, t_object *, long *ac, t_atom **av)
{
    // Works without a window as well; once the owner has been freed the value is a null object.
    return give_obj(ac, av, x->owner);
}

t_zov_err commandtarget_get(t_jwind *x, t_object *, long *ac, t_atom **av)
{
    return give_obj(ac, av, x->commandtarget);
}

// The owner is attached once, in jwind_new. A target equal to the owner is therefore neither
// attached nor detached here, as detaching it would also end the owner's own notifications.
// Calling this with no value clears the target.
t_zov_err commandtarget_set(t_jwind *x, t_object *, long ac, t_atom *av)
{
    if (x->commandtarget && x->commandtarget != x->owner)
        object_detach_byptr(x, x->commandtarget);
    x->commandtarget = (ac > 0 && av) ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
    if (x->commandtarget && x->commandtarget != x->owner)
        object_attach_byptr_register(x, x->commandtarget, S("nobox"));
    return 0;
}

t_zov_err next_get(t_jwind *x, t_object *, long *ac, t_atom **av)
{
    t_jwind *next = jwind_getnext(x);
    // The end of the window order is reported as an error, not as a null object. prev_get does the
    // same at the other end.
    return next ? give_obj(ac, av, next) : -1;
}

t_zov_err prev_get(t_jwind *x, t_object *, long *ac, t_atom **av)
{
    t_jwind *prev = jwind_getprev(x);
    return prev ? give_obj(ac, av, prev) : -1;
}

t_zov_err hasmenu_get(t_jwind *x, t_object *, long *ac, t_atom **av)
{
    NEEDS_WINDOW
    return give_long(ac, av, x->userwantsmenu);
}

t_zov_err hasmenu_set(t_jwind *x, t_object *, long ac, t_atom *av)
{
    NEEDS_VALUE
    x->userwantsmenu = truth(ac, av) ? 1 : 0;
    // The window is told without an argument, so the field has to hold the new choice first.
    x->component->updateUserWantsMenu();
    return 0;
}

// Takes the accessors as untyped pointers, so nothing checks their signatures. They must match the
// getter and setter forms used above. A null setter goes together with ATTR_FLAG_NO_SET.
void add_attr(t_class *c, const char *name, const char *type, void *get, void *set, long flags = 0)
{
    class_addattr(c, attribute_new(name, S(type), flags, fn_cast<method>(get), fn_cast<method>(set)));
}

void add_forwarded(t_class *c, const char *name, const char *type, long flags = 0)
{
    add_attr(c, name, type, reinterpret_cast<void *>(forward_get), reinterpret_cast<void *>(forward_set), flags);
}

// The repaint queue runs on the main thread, however many asked.
void jwind_repaint_run(t_jwind *x)
{
    // Runs later than the request, so the window is tested again here.
    if (x->component)
        x->component->repaint();
}

// Makes a window for the owner given as the first argument. Anything but a non-null object there
// gives no window object at all.
void *jwind_new(t_symbol *, long ac, t_atom *av)
{
    if (ac < 1 || !av || atom_gettype(av) != ATOM_OBJECT || !atom_getobj(av))
        return nullptr;
    auto *x = static_cast<t_jwind *>(object_alloc(s_jwind_class));
    if (!x)
        return nullptr;
    // A unique symbol gives each window object its own name in the shared namespace.
    object_register(S("nobox"), symbol_unique(), x);
    x->owner = static_cast<t_object *>(atom_getobj(av));
    // Commands go to the owner until the commandtarget attribute names another object.
    x->commandtarget = x->owner;
    x->component = nullptr;
    x->refcount = 0;
    x->pendingflagcount = 0;
    x->pendingrectkind = 0;
    x->userwantsmenu = 1;
    x->active = 0;
    x->contentminwidth = x->contentminheight = x->contentmaxwidth = x->contentmaxheight = 0;
    x->wasfloating = x->wasnotresizable = x->hadnotitlebar = 0;
    x->repaintqueue = qelem_new(x, fn_cast<method>(jwind_repaint_run));
    // From here on the owner's changes and its end arrive in jwind_notify.
    object_attach_byptr_register(x, x->owner, S("nobox"));
    // Created last, because the constructor receives x and should find its fields filled in.
    x->component = new ZovTopLevelWindow(x, x->owner);
    return x;
}

// Takes things down in an order that leaves no callback with a stale pointer: first the repaint
// queue, then the menu target, then the attachments, and last the window. Each field is set to
// null once it is dropped. While the window is being deleted, x already has neither owner nor
// command target.
void jwind_free(t_jwind *x)
{
    if (x->repaintqueue)
        qelem_free(x->repaintqueue);
    x->repaintqueue = nullptr;
    jmenu_cleartargetwind(&x->ob);
    // Mirrors commandtarget_set: only a target other than the owner has an attachment of its own
    // to undo.
    if (x->commandtarget && x->commandtarget != x->owner)
        object_detach_byptr(x, x->commandtarget);
    x->commandtarget = nullptr;
    if (x->owner)
        object_detach_byptr(x, x->owner);
    x->owner = nullptr;
    delete x->component;
    x->component = nullptr;
    // The application must not keep a freed object as its active window; another window's entry is
    // left alone.
    if (t_object *app = application_object())
        if (object_attr_getobj(app, S("activewindow")) == &x->ob)
            object_attr_setobj(app, S("activewindow"), nullptr);
}

void jwind_notify(t_jwind *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (msg == S("free")) {
        // When the owner goes, a command target that was the same object goes with it, and one
        // detach covers both. The window object itself lives on without an owner, and the
        // forwarded attributes then fail.
        if (sender == x->owner) {
            if (x->commandtarget == x->owner)
                x->commandtarget = nullptr;
            object_detach_byptr(x, x->owner);
            x->owner = nullptr;
        } else if (sender == x->commandtarget) {
            object_detach_byptr(x, x->commandtarget);
            x->commandtarget = nullptr;
        }
    } else if (msg == S("attr_modified")) {
        // The attribute changes of a separate command target do not concern the window. The data
        // is the attribute object, whose name picks the part of the window to update.
        if (sender != x->owner || !x->component || !data)
            return;
        t_symbol *name = attr_name(static_cast<t_object *>(data));
        if (name == S("dirty"))
            x->component->updateDirty();
        else if (name == S("title"))
            x->component->updateTitle();
        else if (name == S("bgcolor"))
            x->component->updateBackgroundColor();
    } else if (msg == S("activetabviewchanged")) {
        // Another tab can bring another background colour, so the same update runs as for a
        // changed "bgcolor".
        if (sender == x->owner && x->component)
            x->component->updateBackgroundColor();
    }
}

void jwind_scrollto(t_jwind *x, void *a, void *b)
{
    // The two arguments are passed on unread; their meaning is up to the owner.
    if (x->owner)
        object_method(x->owner, S("scrollto"), a, b);
}

// The command that follows a window message in its first atom, or 0 when the atoms are missing.
t_atom_long command_number(long ac, t_atom *av)
{
    return (ac > 0 && av) ? atom_getlong(av) : 0;
}

void jwind_minimize(t_jwind *x, t_symbol *, long ac, t_atom *av)
{
    // Hidden and floating windows are not minimised, but a command passed along is still carried
    // out below.
    if (x->component && x->component->isVisible() && !x->component->isFloating())
        x->component->setMinimised(true);
    if (ac > 0)
        interface_menubar_process(command_number(ac, av));
}

void jwind_restore(t_jwind *x, t_symbol *, long ac, t_atom *av)
{
    // The optional command runs after the window has been restored, so it acts on the restored
    // window.
    if (x->component)
        x->component->setMinimised(false);
    if (ac > 0)
        interface_menubar_process(command_number(ac, av));
}

void jwind_zoomwindow(t_jwind *x, t_symbol *, long ac, t_atom *av)
{
    // A toggle, unlike the "zoomed" attribute, which sets a given state.
    if (x->component)
        x->component->setZoomed(!x->component->isZoomed());
    if (ac > 0)
        interface_menubar_process(command_number(ac, av));
}

void jwind_refresh(t_jwind *x)
{
    if (x->component) {
        // Components first hear that the look may have changed and can take up new colours; the
        // repaint then shows them.
        x->component->sendLookAndFeelChange();
        x->component->repaint();
    }
}

void jwind_bringtofront(t_jwind *x)
{
    if (x->component)
        x->component->toFront(true);
}

void jwind_vis(t_jwind *x)
{
    if (!x->component)
        return;
    // A minimised window is only restored; makeVisible is for the other case.
    if (x->component->isMinimised())
        x->component->setMinimised(false);
    else
        x->component->makeVisible();
}

void jwind_invis(t_jwind *x)
{
    if (x->component)
        x->component->makeInvisible();
}

void jwind_updatecomponent(t_jwind *x)
{
    if (x->component)
        x->component->updateComponent();
}

// Returns -1 when the rectangle was filled in and 0 when there is no window or no place to put it.
// That is the reverse of the attribute functions, where 0 means success. jwind_setrect answers in
// the same way.
long jwind_getrect(t_jwind *x, t_rect *r)
{
    if (!x->component || !r)
        return 0;
    const auto c = content_rect(x);
    *r = {double(c.getX()), double(c.getY()), double(c.getWidth()), double(c.getHeight())};
    return -1;
}

long jwind_setrect(t_jwind *x, const t_rect *r)
{
    if (!x->component || !r)
        return 0;
    set_content_rect(x, juce::Rectangle<double>(r->x, r->y, r->width, r->height).toNearestInt());
    return -1;
}

void jwind_retain(t_jwind *x)
{
    // Only counts. "imbed" and "retain" both arrive here and "release" takes one off, but a count
    // of zero frees nothing by itself.
    ++x->refcount;
}

void jwind_release(t_jwind *x)
{
    --x->refcount;
}

long jwind_externaleditor_enabled(t_jwind *x)
{
    t_object *app = application_object();
    t_symbol *editor = app ? object_attr_getsym(app, S("externaleditor")) : nullptr;
    t_symbol *path = x->owner ? object_attr_getsym(x->owner, S("filepath")) : nullptr;
    // True only if the application names an editor and the owner has a file path, both of them not
    // empty. A document that was never saved has no file to hand over.
    return editor && *editor->s_name && path && *path->s_name;
}

void jwind_fullscreen_message(t_jwind *x, t_symbol *, long flag)
{
    t_atom a;
    // Any non-zero flag becomes 1. Going through the attribute runs the same preparing and
    // restoring steps as setting "fullscreen" directly.
    atom_setlong(&a, flag ? 1 : 0);
    object_attr_setvalueof(x, S("fullscreen"), 1, &a);
}

t_object *jwind_getassoc(t_jwind *x)
{
    // Gives the command target, while the "assoc" attribute gives the owner. The two differ as
    // soon as another target has been set.
    return x->commandtarget;
}

t_jwind *jwind_getwind(t_jwind *x)
{
    return x;
}

void *jwind_getsyswind(t_jwind *x)
{
    // A component has a peer only while it is on the desktop, so a window object with a component
    // can still answer null here.
    auto *peer = x->component ? x->component->getPeer() : nullptr;
    return peer ? peer->getNativeHandle() : nullptr;
}

void jwind_getcomponentpeer(t_jwind *x, juce::ComponentPeer **peer)
{
    // The result is written through the pointer, and null is written when there is no peer, so the
    // caller does not read an old value.
    if (peer)
        *peer = x->component ? x->component->getPeer() : nullptr;
}

void jwind_getcomponent(t_jwind *x, ZovTopLevelWindow **component)
{
    if (component)
        *component = x->component;
}

void jwind_repaint(t_jwind *x)
{
    // Nothing is painted during this call; it marks the queue, and jwind_repaint_run does the work
    // later.
    if (x->repaintqueue)
        qelem_set(x->repaintqueue);
}

void jwind_screentocanvas(t_jwind *x, long sx, long sy, double *cx, double *cy)
{
    if (!x->component)
        return;
    // A null source component means screen coordinates. Either result pointer may be null, and
    // without a window neither result is written.
    const auto p = x->component->getLocalPoint(nullptr, juce::Point<int>(int(sx), int(sy)));
    if (cx)
        *cx = p.x;
    if (cy)
        *cy = p.y;
}

void jwind_canvastoscreen(t_jwind *x, double cx, double cy, long *sx, long *sy)
{
    if (!x->component)
        return;
    // The canvas point is rounded to whole pixels before it is converted, so 10.6 is treated as
    // 11.
    const auto p = x->component->localPointToGlobal(
        juce::Point<int>(static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cy))));
    if (sx)
        *sx = p.x;
    if (sy)
        *sy = p.y;
}

void jwind_moveifoffdisplay(t_jwind *x)
{
    if (x->component)
        x->component->moveIfOffDisplay();
}

long jwind_one(t_jwind *)
{
    // The fixed yes for "focusonvis" and "paintsbackground".
    return 1;
}

void jwind_topmost(t_jwind *x, t_symbol *, long flag)
{
    if (x->component)
        x->component->setTopmost(flag != 0);
}

long jwind_canclose(t_jwind *x)
{
    // Gives the close bit itself, 128 or 0, so the answer must be tested against zero and not
    // against 1.
    return style(x) & JWIND_STYLE_CLOSE;
}

long jwind_reference(t_jwind *x)
{
    // The command target is asked first, if it has such a method; otherwise the application shows
    // its own browser.
    if (x->commandtarget && zgetfn(x->commandtarget, S("reference")))
        object_method(x->commandtarget, S("reference"));
    else if (t_object *app = application_object())
        object_method(app, S("showunibrowser"));
    return 0;
}

long jwind_reference_enable(t_jwind *x)
{
    // The target is told which command is meant. One without the method leaves the command
    // enabled.
    if (x->commandtarget && zgetfn(x->commandtarget, S("reference_enable")))
        return reinterpret_cast<t_atom_long>(object_method(x->commandtarget, S("reference_enable"), S("reference")));
    return 1;
}

// Methods added this way have their own C parameter lists, which callers must match exactly. Those
// from add_typed take a symbol, a count and atoms.
void add_private(t_class *c, void *m, const char *name)
{
    class_addmethod(c, fn_cast<method>(m), name, ATOM_PRIVATE, 0);
}

void add_typed(t_class *c, void *m, const char *name)
{
    class_addmethod(c, fn_cast<method>(m), name, ATOM_VARARGS, 0);
}

} // namespace

bool jwind_owner_has(t_object *owner, t_symbol *message)
{
    // A null owner has no methods, so callers can ask without testing it first.
    return owner && zgetfn(owner, message);
}

t_symbol *jwind_owner_sym(t_object *owner, const char *attribute)
{
    t_symbol *s = owner ? object_attr_getsym(owner, gensym(attribute)) : nullptr;
    // An empty symbol is turned into null, which leaves callers a single test for "no value".
    return s && *s->s_name ? s : nullptr;
}

bool jwind_owner_long(t_object *owner, const char *attribute)
{
    return owner && object_attr_getlong(owner, gensym(attribute)) != 0;
}

t_jwind *jwind_of_component(void *component)
{
    // The pointer must have been made from a juce::Component pointer, because the first cast
    // cannot check it. The second one does the sorting: null and other kinds of component give
    // null.
    auto *top = dynamic_cast<ZovTopLevelWindow *>(static_cast<juce::Component *>(component));
    return top ? top->getWindowObject() : nullptr;
}

extern "C" {

t_object *jwind_getowner(t_jwind *x)
{
    return x->owner;
}

void jwind_initclass(void)
{
    // A second call returns here, so the class is registered once.
    if (s_jwind_class)
        return;
    t_class *c = class_new("jwind", fn_cast<method>(jwind_new), fn_cast<method>(jwind_free), sizeof(t_jwind),
                           nullptr, ATOM_VARARGS, 0);
    // Tells the class where the object's obex field lies within the struct.
    class_obexoffset_set(c, offsetof(t_jwind, obex));

    // These four attributes have no accessors and work directly on the struct fields at the given
    // offsets.
    class_addattr(c, attr_offset_new("component", S("object"), 0, nullptr, nullptr, offsetof(t_jwind, component)));
    class_addattr(c, attr_offset_new("refcount", S("long"), 0, nullptr, nullptr, offsetof(t_jwind, refcount)));
    class_addattr(c, attr_offset_new("active", S("char"), 0, nullptr, nullptr, offsetof(t_jwind, active)));
    class_addattr(c, attr_offset_new("userwantsmenu", S("char"), 0, nullptr, nullptr,
                                     offsetof(t_jwind, userwantsmenu)));
    // Handled by the owner under the same names, so nothing is stored here that could drift apart
    // from the document.
    for (const char *name : {"hashorizscroll", "hasvertscroll", "visible", "dirty", "listwindow"})
        add_forwarded(c, name, "char");
    add_forwarded(c, "title", "symbol");
    add_forwarded(c, "filepath", "symbol", ATTR_FLAG_NO_USER_SET);
    using zoom = button_attr<&ZovTopLevelWindow::hasZoomButton, &ZovTopLevelWindow::setZoomButton>;
    using minimise = button_attr<&ZovTopLevelWindow::hasMinimiseButton, &ZovTopLevelWindow::setMinimiseButton>;
    using closing = button_attr<&ZovTopLevelWindow::hasCloseButton, &ZovTopLevelWindow::setCloseButton>;
    auto fp = [](auto f) { return reinterpret_cast<void *>(f); };
    add_attr(c, "hasgrow", "char", fp(hasgrow_get), fp(hasgrow_set));
    add_attr(c, "hastitlebar", "char", fp(hastitlebar_get), fp(hastitlebar_set));
    add_attr(c, "haszoom", "char", fp(zoom::getter), fp(zoom::setter));
    add_attr(c, "hasminimize", "char", fp(minimise::getter), fp(minimise::setter));
    add_attr(c, "hasclose", "char", fp(closing::getter), fp(closing::setter));
    add_attr(c, "floating", "char", fp(floating_get), fp(floating_set));
    add_attr(c, "fullscreen", "char", fp(fullscreen_get), fp(fullscreen_set));
    add_attr(c, "zoomed", "char", fp(fullscreen_get), fp(zoomed_set));
    add_attr(c, "minimized", "char", fp(minimized_get), fp(minimized_set));
    add_attr(c, "size", "float64", fp(size_get), fp(size_set));
    add_attr(c, "rect", "float64", fp(rect_get), fp(rect_set));
    add_attr(c, "assoc", "object", fp(assoc_get), nullptr, ATTR_FLAG_NO_SET);
    add_attr(c, "commandtarget", "object", fp(commandtarget_get), fp(commandtarget_set));
    add_attr(c, "next", "object", fp(next_get), nullptr, ATTR_FLAG_NO_SET);
    add_attr(c, "prev", "object", fp(prev_get), nullptr, ATTR_FLAG_NO_SET);
    add_attr(c, "hasmenu", "char", fp(hasmenu_get), fp(hasmenu_set));
    add_attr(c, "ishud", "char", fp(ishud_get), fp(ishud_set));

    add_private(c, fp(jwind_scrollto), "scrollto");
    add_private(c, fp(jwind_notify), "notify");
    add_typed(c, fp(jwind_minimize), "minimize");
    add_typed(c, fp(jwind_restore), "restore");
    add_typed(c, fp(jwind_zoomwindow), "zoomwindow");
    class_addmethod(c, fn_cast<method>(jwind_refresh), "refresh", 0);
    class_addmethod(c, fn_cast<method>(jwind_bringtofront), "selectwindow", 0);
    add_private(c, fp(jwind_vis), "vis");
    add_private(c, fp(jwind_updatecomponent), "updatecomponent");
    add_private(c, fp(jwind_invis), "invis");
    add_private(c, fp(jwind_getrect), "getrect");
    add_private(c, fp(jwind_setrect), "setrect");
    // Two names for the same counter step; each needs its own "release".
    add_private(c, fp(jwind_retain), "imbed");
    add_private(c, fp(jwind_retain), "retain");
    add_private(c, fp(jwind_release), "release");
    add_private(c, fp(jwind_externaleditor_enabled), "externaleditor_enabled");
    add_private(c, fp(jwind_fullscreen_message), "fullscreen");
    add_private(c, fp(jwind_getassoc), "getassoc");
    add_private(c, fp(jwind_getowner), "getowner");
    add_private(c, fp(jwind_getwind), "getwind");
    add_private(c, fp(jwind_getsyswind), "getsyswind");
    add_private(c, fp(jwind_getcomponentpeer), "getcomponentpeer");
    add_private(c, fp(jwind_getcomponent), "getcomponent");
    add_private(c, fp(jwind_repaint), "repaint");
    add_private(c, fp(jwind_screentocanvas), "screentocanvas");
    add_private(c, fp(jwind_canvastoscreen), "canvastoscreen");
    add_private(c, fp(jwind_moveifoffdisplay), "moveifoffdisplay");
    add_private(c, fp(jwind_one), "focusonvis");
    add_private(c, fp(jwind_one), "paintsbackground");
    add_private(c, fp(jwind_topmost), "topmost");
    add_private(c, fp(jwind_bringtofront), "bringtofront");
    add_private(c, fp(jwind_canclose), "canclose");
    add_private(c, fp(jwind_reference), "reference");
    add_private(c, fp(jwind_reference_enable), "reference_enable");
    // The remaining messages come from three functions kept elsewhere, and they are added before
    // the class is registered.
    jwind_close_addmethods(c);
    jwind_legacy_addmethods(c);
    jwind_order_addmethods(c);

    class_register(S("nobox"), c);
    // Set only after the class is complete and registered; from now on jwind_new can allocate from
    // it.
    s_jwind_class = c;
    // The results are dropped: the loop only makes sure that these words exist as symbols.
    for (const char *word : {"nogrow", "grow", "nofloat", "float", "notitle", "title", "nozoom", "zoom", "noclose",
                             "close", "minimize", "nominimize", "menu", "nomenu", "window", "maximize", "restore",
                             "hud", "nohud", "invalidatetoolbar", "processactive", "activetabviewchanged",
                             "inhibitosboundsconstraints"})
        gensym(word);
}

}
