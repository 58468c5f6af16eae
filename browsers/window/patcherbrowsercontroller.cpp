/*
 * Keeps one browser at a time in step with the patcher view it serves, and opens, replaces or
 * closes it as commands arrive. patcherbrowser_show records the requested command, opens the bar
 * if needed and then builds the browser, while browserbaropened picks the command to run when the
 * bar appears. Both take category owners from a shared cache, and browsers only borrow them.
 * Notifications from the followed views and the application retarget the browser and enable or
 * disable the bar. The class must be registered before a controller can be allocated.
 */
#include "browsers/window/patcherbrowsercontroller.h"

#include "app/prefs/preferences.h"
#include "browsers/categories/categoryowner.h"
#include "browsers/window/patcherbrowser.h"
#include "core/object/messages/dispatch.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jmenu.h"
#include "zov/object.h"
#include "zov/atom.h"
#include "zov/registration.h"
#include "zov/symbol.h"

namespace {

struct t_patcherbrowsercontroller {
    t_object ob;
    // The command whose browser is current, or _sym_nothing when there is none. It can outlast the
    // browser, since free_browser leaves it alone and browserbaropened may use it again.
    t_symbol *activecommand;
    t_patcherbrowser *browser;
    // The command last passed to patcherbrowser_show, null until the first such call. It takes
    // precedence over activecommand when the bar opens.
    t_symbol *requestedcommand;
    // The followed view. It is not owned, only attached to, and is cleared when its free
    // notification arrives.
    t_object *activeview;
    // Category owners keyed by command and class namespace together, so the same command can have
    // a different owner in each namespace.
    hashtab *owners;
    // The root of activeview, or activeview itself when it names no root. It gets an attachment of
    // its own only when the two differ.
    t_object *rootview;
    // Nonzero while patcherbrowser_show is opening the bar; a nested call is then turned away.
    char showing;
};

t_class *s_class = nullptr;

t_symbol *S(const char *s)
{
    return gensym(s);
}

PatcherFrameComponent *frame_of(t_object *view)
{
    PatcherFrameComponent *frame = nullptr;
    if (view && zgetfn(view, S("getframecomponent")))
        object_method(view, S("getframecomponent"), &frame);
    return frame;
}

// Falls back to the box namespace when there is no view, no patcher or an empty attribute, so
// callers can use the result as a key without checking it.
t_symbol *namespace_of(t_object *view)
{
    auto *patcher = view ? static_cast<t_object *>(object_method(view, S("getpatcher"))) : nullptr;
    t_symbol *ns = patcher ? object_attr_getsym(patcher, S("classnamespace")) : nullptr;
    return ns && *ns->s_name ? ns : _sym_box;
}

// Creates an owner on first use and returns the same one afterwards. A failed creation is not
// stored, so the next request tries again.
t_object *owner_for(t_patcherbrowsercontroller *x, t_symbol *command, t_symbol *ns)
{
    t_symbol *key = categoryowner_hash(command, ns);
    void *found = nullptr;
    if (hashtab_lookup(x->owners, key, &found) == ERR_NONE && found)
        return static_cast<t_object *>(found);
    t_object *owner = categoryowner_create(command, ns);
    if (owner)
        hashtab_store(x->owners, key, owner);
    return owner;
}

// Moves the attachments from the old view and its root to the new ones; null just lets go. Asking
// for the view already followed does nothing.
void follow(t_patcherbrowsercontroller *x, t_object *view)
{
    if (view == x->activeview)
        return;
    if (x->activeview)
        object_detach_byptr(x, x->activeview);
    // When root and view are the same object there was a single attachment, already removed above,
    // so it must not be detached twice.
    if (x->rootview && x->rootview != x->activeview)
        object_detach_byptr(x, x->rootview);
    x->activeview = view;
    x->rootview = nullptr;
    if (!view)
        return;
    object_attach_byptr_register(x, view, _sym_nobox);
    auto *root = static_cast<t_object *>(object_method(view, S("rootpatcherview")));
    x->rootview = root ? root : view;
    if (x->rootview != view)
        object_attach_byptr_register(x, x->rootview, _sym_nobox);
}

void free_browser(t_patcherbrowsercontroller *x)
{
    if (t_patcherbrowser *b = x->browser) {
        // Cleared before the free so that a browserclosed sent during destruction no longer
        // matches x->browser, and activecommand survives.
        x->browser = nullptr;
        object_free(b);
    }
}

// The bar is usable for a locked view only when the command is enabled there.
void enable_bar(t_patcherbrowsercontroller *x, t_symbol *command)
{
    PatcherFrameComponent *frame = frame_of(x->rootview);
    BarComponent *bar = frame ? frame->getBrowserBar() : nullptr;
    if (!bar || !x->activeview)
        return;
    const bool locked = object_attr_getlong(x->activeview, S("locked")) != 0;
    // The bar is disabled only when the view is locked and the command is not enabled there; an
    // unlocked view always gets an enabled bar.
    reinterpret_cast<juce::Component *>(bar)->setEnabled(!(locked && !object_commandenabled(x->activeview, command)));
}

void *controller_new(t_symbol *, long ac, t_atom *av)
{
    auto *x = static_cast<t_patcherbrowsercontroller *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    categoryowner_setupcollections();
    x->activecommand = _sym_nothing;
    x->browser = nullptr;
    x->requestedcommand = nullptr;
    x->activeview = x->rootview = nullptr;
    x->showing = 0;
    x->owners = hashtab_new(13);
    hashtab_flags(x->owners, CONTAINER_FLAG_OBJ);
    if (ac > 0 && atom_gettype(av) == ATOM_OBJECT)
        follow(x, static_cast<t_object *>(atom_getobj(av)));
    // Attaching to the application object is what brings in the activewindow changes that
    // controller_notify acts on.
    if (t_object *app = static_cast<t_object *>(S("zov")->s_thing))
        object_attach_byptr_register(x, app, _sym_nobox);
    return x;
}

void controller_free(t_patcherbrowsercontroller *x)
{
    if (t_object *app = static_cast<t_object *>(S("zov")->s_thing))
        object_detach_byptr(x, app);
    // The browser goes before the owners table because it holds a pointer to an owner taken from
    // that table.
    free_browser(x);
    follow(x, nullptr);
    if (x->owners)
        object_free(x->owners);
}

// Chooses the command in order: the requested one, the active one, the last one used in this
// namespace, then browser_patcherlist. Any existing browser is freed before the command is sent to
// the view, and the owner may then adjust width.
void browserbaropened(t_patcherbrowsercontroller *x, t_object *view, int *width)
{
    t_symbol *command = nullptr;
    if (x->requestedcommand && *x->requestedcommand->s_name)
        command = x->requestedcommand;
    else if (x->activecommand && *x->activecommand->s_name)
        command = x->activecommand;
    void *last = nullptr;
    t_symbol *ns = namespace_of(view);
    if (!command && hashtab_lookup(patcherbrowser_lastcommands(), ns, &last) == ERR_NONE && last)
        command = static_cast<t_symbol *>(last);
    if (!command)
        command = S("browser_patcherlist");
    if (view)
        follow(x, view);
    // Runs even when the command turns out to be unknown, so a bar that opens never keeps the
    // earlier browser.
    free_browser(x);
    if (!jcommand_lookup(command) || !x->activeview)
        return;
    if (zgetfn(x->activeview, command))
        typedmess(x->activeview, command, 0, nullptr);
    enable_bar(x, command);
    t_object *owner = owner_for(x, command, ns);
    if (owner && zgetfn(owner, S("checkbrowserwidth"))) {
        auto *patcher = static_cast<t_object *>(object_method(view, S("getpatcher")));
        object_method(owner, S("checkbrowserwidth"), patcher, command, width);
    }
}

void browserbarclosed(t_patcherbrowsercontroller *x, t_object *)
{
    if (x->activecommand && *x->activecommand->s_name)
        jmenu_command_setstate(x->activecommand, 0);
    x->activecommand = _sym_nothing;
    free_browser(x);
}

void *getactivecommand(t_patcherbrowsercontroller *x, long flag)
{
    // With flag set the stored command is returned as it is; with 0 it is returned only while a
    // browser exists.
    return flag || x->browser ? x->activecommand : _sym_nothing;
}

// The window tells which browser it is and when it closes.
void browseropened(t_patcherbrowsercontroller *, t_patcherbrowser *, t_symbol *)
{
}

void browserclosed(t_patcherbrowsercontroller *x, t_patcherbrowser *b)
{
    // A browser that has already been replaced may report its closing late, and that must not
    // clear the state of its successor.
    if (x->browser != b)
        return;
    x->activecommand = _sym_nothing;
    x->browser = nullptr;
}

void controller_notify(t_patcherbrowsercontroller *x, t_symbol *, t_symbol *msg, void *sender, void *data)
{
    if (msg == _sym_free) {
        // One object can be both view and root, so the two fields are tested separately and both
        // are cleared in that case.
        if (sender == x->activeview || sender == x->rootview) {
            object_detach_byptr(x, sender);
            if (sender == x->activeview)
                x->activeview = nullptr;
            if (sender == x->rootview)
                x->rootview = nullptr;
        }
        return;
    }
    if (msg != S("attr_modified") || !data)
        return;
    t_symbol *attr = static_cast<t_symbol *>(object_method(data, _sym_getname));
    if (attr == S("locked") && (sender == x->activeview || sender == x->rootview)) {
        PatcherFrameComponent *frame = frame_of(x->rootview);
        if (frame && frame->isBrowserBarVisible() && x->requestedcommand)
            enable_bar(x, x->requestedcommand);
        return;
    }
    if (attr == S("activewindow") && x->activeview) {
        t_object *app = static_cast<t_object *>(S("zov")->s_thing);
        t_object *active = app ? object_attr_getobj(app, S("activewindow")) : nullptr;
        t_object *wind = nullptr;
        object_method(x->activeview, S("getwind"), &wind);
        // Only activation of the window that holds the followed view matters; when another window
        // becomes active, the browser keeps its target.
        if (!active || active != wind)
            return;
        auto *assoc = static_cast<t_object *>(object_method(wind, S("getassoc")));
        if (assoc && assoc != x->activeview) {
            // The side bar's view takes the window's focus without taking the browser.
            t_object *drawer = object_attr_getobj(x->activeview, S("drawercontroller"));
            const bool indrawer = drawer && object_attr_getobj(drawer, S("activeview")) == assoc;
            // A view that belongs to the side bar is still followed below, but the browser keeps
            // its present target.
            if (x->browser && !indrawer)
                patcherbrowser_updatetargetview(x->browser, assoc);
            follow(x, assoc);
        }
    }
}

}

extern "C" {

// Returns 1 only when a new browser was created. It returns 0 on missing arguments, a nested call
// or a failed creation, and also when repeating the current command closes its browser.
long patcherbrowser_show(t_object *controller, t_object *view, t_symbol *ns, t_symbol *command)
{
    auto *x = reinterpret_cast<t_patcherbrowsercontroller *>(controller);
    if (!x || !command)
        return 0;
    if (!ns || !*ns->s_name)
        ns = _sym_box;
    t_object *owner = owner_for(x, command, ns);
    if (!owner || x->showing)
        return 0;
    x->showing = 1;
    PatcherFrameComponent *frame = frame_of(view);
    // Stored before the bar is shown, because browserbaropened reads it to choose the command.
    x->requestedcommand = command;
    hashtab_store(patcherbrowser_lastcommands(), ns, command);
    const bool popups = preferences_getchar("popupbrowserbar") != 0;
    // An owner with forcebrowserbar gets the bar even when the preference asks for popups. A bar
    // that is already visible is left alone.
    if ((object_attr_getlong(owner, S("forcebrowserbar")) || !popups) && frame && !frame->isBrowserBarVisible())
        frame->setBrowserBarVisible(true);
    x->showing = 0;
    // Read only after the bar step, since browserbaropened frees the current browser and an
    // earlier copy of the pointer could be stale.
    t_patcherbrowser *previous = x->browser;
    // The same command again acts as a toggle: a browser in the bar is dismissed by hiding the
    // bar, any other by freeing it.
    if (previous && previous->command == command) {
        if (previous->inbar) {
            if (frame && frame->isBrowserBarVisible())
                frame->setBrowserBarVisible(false);
        } else {
            free_browser(x);
        }
        return 0;
    }
    t_patcherbrowser *b = patcherbrowser_new();
    if (!b)
        return 0;
    patcherbrowser_updatetargetview(b, view);
    b->command = command;
    b->previous = previous;
    b->categoryowner = owner;
    b->classnamespace = ns;
    // The browser is made current, with its fields filled in, before its window is created, so
    // calls arriving during creation already find it.
    x->browser = b;
    patcherbrowser_createwindow(b);
    x->activecommand = command;
    jmenu_command_setstate(command, 1);
    return 1;
}

void patcherbrowsercontroller_initclass(void)
{
    // Repeated calls are harmless: the class is built once, and s_class is set last, after
    // registration.
    if (s_class)
        return;
    t_class *c = class_new("patcherbrowsercontroller", fn_cast<method>(controller_new), fn_cast<method>(controller_free),
                           sizeof(t_patcherbrowsercontroller), nullptr, ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(browserbaropened), "browserbaropened", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(browserbarclosed), "browserbarclosed", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(getactivecommand), "getactivecommand", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(browseropened), "browseropened", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(browserclosed), "browserclosed", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(controller_notify), "notify", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    s_class = c;
}

}
