// The patcher view's window protocol: showing and hiding through its
// holder, activation, the close sequence the window runs, and the window
// requests the view passes on.
#include "ui/patcherview/patcherview_internal.h"

#include "app/services/zovworkspace.h"
#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher_describe.h"
#include "patcher/record/jpatcher_internal.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/sched.h"

#include <atomic>
#include <vector>

namespace patcherview_detail {

namespace {

// Takes a view through showing, activation, hiding and closing in answer to messages from its
// window and others. invis and close both hide through patcherview_invis, which saves the rect,
// tells owner, boxes and holder, and runs once per showing because the visible flag guards it.
// forbidclose and okclose answer questions before a close; close itself marks the view as freeing,
// hides it and leaves the freeing to the queue. The flags freeing, skipnextactivation and
// suppressclosebang link these steps, as one step sets them and a later one reads them.
long patcher_long(view *x, const char *attribute)
{
    return x->patcher ? static_cast<long>(object_attr_getlong(x->patcher, S(attribute))) : 0;
}

t_rect saverect(view *x)
{
    t_object *wind = view_window(x);
    t_rect r{};
    if (wind && object_attr_getlong(wind, S("fullscreen")) && x->patcher)
        jpatcher_get_defrect(x->patcher, &r);
    else
        r = patcherview_getrect(x);
    // The window's content: the bars that take patcher area go with it.
    if (PatcherFrameComponent *f = frame(x)) {
        // The rect grows outwards over the bars while its right edge stays put. With x 200, y 100,
        // width 600, height 400, a top bar of 30 and a left bar of 40 the result is x 160, y 70,
        // width 640, height 430; a bottom bar of 25 then makes the height 455.
        const int top = f->getHeightOfTopBarsThatCurrentlyConsumePatcherSpace();
        r.y -= top;
        r.height += top;
        const int left = f->getWidthOfLeftBarsThatCurrentlyConsumePatcherSpace();
        r.x -= left;
        r.width += left;
        if (auto *bottom = f->getBottomContainer(); bottom && bottom->showsBar())
            r.height += bottom->getHeight();
    }
    return r;
}

// Bit 1 left, 2 top, 4 right, 8 bottom: each toolbar that exists and is not pinned.
long unpinned_toolbars(view *x)
{
    PatcherFrameComponent *f = frame(x);
    if (!f)
        return 0;
    static const struct {
        PatcherToolbarComponent::Position position;
        long bit;
    } bars[] = {{PatcherToolbarComponent::left, 1},
                {PatcherToolbarComponent::top, 2},
                {PatcherToolbarComponent::right, 4},
                {PatcherToolbarComponent::bottom, 8}};
    // Left and right unpinned give 1 + 4 = 5. A pinned bar and a missing one look the same here:
    // both leave their bit at 0.
    long bits = 0;
    for (const auto &b : bars)
        if (PatcherToolbarComponent *t = f->getToolbar(b.position); t && !t->isPinned())
            bits |= b.bit;
    return bits;
}

void vis(view *x)
{
    patcherview_dovisible(x, 1);
}

void makevisible(view *x)
{
    patcherview_dovisible(x, 0);
}

void invis(view *x)
{
    patcherview_invis(x);
}

void moveifoffdisplay(view *x)
{
    if (x->holder)
        object_method(x->holder, S("moveifoffdisplay"));
}

void updatetitle(view *x)
{
    object_attr_touch(x, _sym_title);
    if (x->patcher)
        object_method(x->patcher, S("notifyzovworkspacechange"));
}

// The patcher's [active] objects hear the state, unless the activation is
// one the view skips (a window made again) or the view goes.
void tell_active_objects(view *x, char state)
{
    // Used up by the next call in either direction, on or off, and before the other tests, so it
    // silences one change and no more.
    if (x->skipnextactivation) {
        x->skipnextactivation = 0;
        return;
    }
    if (x->freeing || !x->patcher)
        return;
    for (t_object *b = jpatcher_get_firstobject(x->patcher); b; b = jbox_get_nextobject(b)) {
        t_object *o = jbox_get_object(b);
        if (o && object_classname(o) == S("active"))
            if (method m = zgetfn(o, _sym_int))
                fn_cast<void (*)(t_object *, t_atom_long)>(m)(o, state);
    }
}

void activate(view *x, long state)
{
    // Reduced to 0 or 1 before it goes into a char: 256 stored directly would be cut to 0 and read
    // as inactive. The comparison below then makes a repeated state do nothing.
    const char v = state ? 1 : 0;
    if (v == x->active)
        return;
    if (v && x->holder) {
        // The view that held the command target is switched off before this one takes over, so two
        // views of a holder are not left active together. That nested call arrives with state 0
        // and therefore skips this branch, which keeps it from changing the target itself.
        t_object *target = object_attr_getobj(x->holder, S("commandtarget"));
        if (target && target != &x->ob && is_view(target))
            object_method(target, S("activate"), reinterpret_cast<void *>(0));
        object_attr_setobj(x->holder, S("commandtarget"), &x->ob);
    }
    object_attr_setchar(x, S("active"), v);
    if (PatcherComponent *c = component(x)) {
        // At once, so cord ends being moved go back rather than lose their cords.
        if (!v && c->hasPendingLines())
            c->abandonPendingLine(true);
        c->repaint();
    }
    // The find bar and the drawer are looked up in the root view's frame, so a nested view that
    // becomes active still updates them.
    view *root = root_view(x);
    PatcherFrameComponent *rootframe = frame(root);
    if (v && rootframe && rootframe->isFindVisible()) {
        patcherview_find(x);
        if (x->findqelem)
            qelem_set(x->findqelem);
    } else if (!v && juce::Process::isForegroundProcess()) {
        // Reached when activity moves elsewhere within this application. On a switch to another
        // application the process is no longer in the foreground, and the slideouts stay as they
        // are.
        patcherview_hideslideouts(x, 0);
    }
    tell_active_objects(x, v);
    if (rootframe && rootframe->isDrawerOpen() && root != x)
        patcherview_commandupdate(x);
}

long refcountoverride(view *x)
{
    if (!x || !x->patcher)
        return 0;
    // Both conditions are needed: an edited abstraction with a p_path of -3 gives 1, the same with
    // a p_path of 0 gives 0.
    t_jpatcher *p = jpatcher_cast(x->patcher);
    return patcher_long(x, "editedabstraction") && p && p->p_path < 0 ? 1 : 0;
}

void *forbidclose(view *x)
{
    // Typing is ended before the patcher is asked, so its answer does not come while a box is
    // still being edited. With two or more views the patcher is not asked at all, as this close
    // leaves it another view.
    patcherview_endtyping(x);
    if (!x->patcher || patcher_long(x, "numviews") >= 2)
        return nullptr;
    return reinterpret_cast<void *>(jpatcher_forbidclose(x->patcher));
}

void okclose(view *x, char *text, short *result)
{
    if (!result)
        return;
    if (x->owner && zgetfn(x->owner, S("okclose"))) {
        *result = 0;
        // The result is zeroed first, so an owner that writes nothing counts as having no opinion.
        // A nonzero answer stands; otherwise the number of window views decides: one gives 0, two
        // give 3.
        object_method(x->owner, S("okclose"), text, result);
        if (*result)
            return;
    }
    *result = patcher_long(x, "numwindowviews") >= 2 ? 3 : 0;
}

void close_canceled(view *x)
{
    if (x->patcher)
        jpatcher_close_canceled(x->patcher);
}

// Freed from the queue: "close" arrives inside its window's own close call,
// which must not find its window gone on return.
void free_later(t_object *o, t_symbol *, long, t_atom *)
{
    object_free(o);
}

void close(view *x)
{
    // Set before hiding, because patcherview_invis hands the flag to the holder and
    // tell_active_objects stays silent once it is set.
    x->freeing = 1;
    t_object *patcher = x->patcher;
    // Counted before patcherview_invis runs, since hiding sends messages that could change the
    // count.
    const bool alone = patcher_long(x, "numviews") == 1;
    // Loose means that no box contains the patcher and its getassoc gives null.
    const bool loose = patcher && !jpatcher_get_box(patcher) && !object_method(patcher, S("getassoc"));
    // The last view takes its patcher along, except for an edited abstraction that a box or an
    // associated object still holds. In that case, or when there are other views, just the view is
    // queued for freeing.
    if (patcher && alone && (loose || !patcher_long(x, "editedabstraction"))) {
        zovworkspace_removeclient_sync(nullptr, &x->ob);
        patcherview_invis(x);
        defer_low(patcher, fn_cast<method>(free_later), nullptr, 0, nullptr);
    } else {
        patcherview_invis(x);
        defer_low(x, fn_cast<method>(free_later), nullptr, 0, nullptr);
    }
}

void hidewindow(view *x)
{
    if (!x->visible)
        return;
    // A patcher's last view is kept and merely hidden, so it can be shown again; with two or more
    // views this one is freed from the queue instead.
    if (patcher_long(x, "numviews") < 2)
        patcherview_invis(x);
    else
        defer_low(x, fn_cast<method>(free_later), nullptr, 0, nullptr);
}

void *wclose(view *x)
{
    // A nested view gets null here: closing it must not take down the window it shares with its
    // root view.
    if (x->holder && root_view(x) == x)
        return object_method(x->holder, S("close"));
    return nullptr;
}

void getwind(view *x, t_object **out)
{
    if (!out)
        return;
    *out = view_window(x);
}

void *getsyswind(view *x)
{
    return x->holder ? object_method(x->holder, S("getsyswind")) : nullptr;
}

// Also the answer: some callers read the holder from the result.
void *getholder(view *x, t_object **out)
{
    if (out)
        *out = x->holder;
    return x->holder;
}

void *getassoc(view *x)
{
    return x;
}

void getsaverect(view *x, t_rect *out)
{
    if (out)
        *out = saverect(x);
}

void *subpatcher(view *x, long index, void *)
{
    return index == 0 ? x->patcher : nullptr;
}

void holder_pass(view *x, const char *message, void *a = nullptr, void *b = nullptr)
{
    if (x->holder)
        object_method(x->holder, S(message), a, b);
}

void fullscreen(view *x, t_object *o, long state)
{
    // The state is not looked at, so the aspect is reset on leaving full screen as well as on
    // entering it.
    patcherview_aspect(x, S("aspect_none"));
    holder_pass(x, "fullscreen", o, reinterpret_cast<void *>(state));
}

void topmost(view *x, t_object *o, long state)
{
    holder_pass(x, "topmost", o, reinterpret_cast<void *>(state));
}

void savewindow(view *x, void *a, t_symbol *s)
{
    holder_pass(x, "savewindow", a, s);
}

void processactive(view *x, long on)
{
    // A window told may take itself off the list.
    std::vector<t_object *> windows;
    t_linklist *l = reinterpret_cast<t_linklist *>(x->tempwindows);
    // The size can be read once because no window is told anything in this loop; the messages go
    // out afterwards from the copy.
    for (long i = 0, n = l ? linklist_getsize(l) : 0; i < n; ++i)
        if (auto *w = static_cast<t_object *>(linklist_getindex(l, i)))
            windows.push_back(w);
    for (t_object *w : windows)
        object_method(w, S(on ? "vis" : "invis"), x);
}

void addtempwindow(view *x, t_object *w)
{
    if (!w)
        return;
    // Made for the first window added. patcherview_invis frees the list and nulls the pointer, so
    // windows have to be added again after a hide.
    if (!x->tempwindows) {
        t_linklist *l = linklist_new();
        // The windows are their owners': the list never frees them.
        linklist_flags(l, CONTAINER_FLAG_DATA);
        x->tempwindows = reinterpret_cast<t_object *>(l);
    }
    linklist_append(reinterpret_cast<t_linklist *>(x->tempwindows), w);
}

void removetempwindow(view *x, t_object *w)
{
    if (x->tempwindows)
        linklist_chuckobject(reinterpret_cast<t_linklist *>(x->tempwindows), w);
}

// The holder makes its window again, hiding and showing the view: no
// "closebang", no activation for the [active] objects.
void *window(view *x, t_symbol *, long ac, t_atom *av)
{
    if (!x->holder)
        return nullptr;
    // A hidden view needs no suppression, since patcherview_invis would return at once and send no
    // closebang.
    const bool remake = x->visible && ac > 0 && av && atom_gettype(av) == ATOM_SYMBOL && atom_getsym(av) == S("exec");
    const char suppressed = x->suppressclosebang;
    // The two flags end differently. suppressclosebang goes back to its earlier value once the
    // holder returns, so a suppression already in force survives; skipnextactivation stays set
    // until tell_active_objects uses it up, which may happen after this call.
    if (remake)
        x->skipnextactivation = x->suppressclosebang = 1;
    t_atom rv;
    object_method_typed(x->holder, S("window"), ac, av, &rv);
    if (remake)
        x->suppressclosebang = suppressed;
    return nullptr;
}

void extension(view *x, const char *text, long flag)
{
    if (x->patcher)
        object_method(x->patcher, S("extension"), const_cast<char *>(text), reinterpret_cast<void *>(flag));
}

void nativewindow(view *x, void **out)
{
    if (!out)
        return;
    *out = nullptr;
    // The holder's own handle comes first. If there is no such method, or it gives null, the
    // handle comes from the JUCE peer that the component is drawn in, and out stays null if there
    // is no peer either.
    if (x->holder && zgetfn(x->holder, S("getsyswind")))
        *out = object_method(x->holder, S("getsyswind"));
    if (!*out)
        if (PatcherComponent *c = component(x))
            if (juce::ComponentPeer *peer = c->getPeer())
                *out = peer->getNativeHandle();
}

void *ownerdrawsresizer(view *x)
{
    return x->owner && zgetfn(x->owner, S("drawsresizer")) ? object_method(x->owner, S("drawsresizer")) : nullptr;
}

}

void patcherview_storeunpinnedtoolbars(view *x)
{
    if (!frame(x) || !x->patcher)
        return;
    const long bits = unpinned_toolbars(x);
    // Written just when the bits differ, so hiding a view whose bars did not change leaves the
    // attribute untouched.
    if (object_attr_getlong(x->patcher, S("toolbars_unpinned_last_save")) != bits)
        object_attr_setlong(x->patcher, S("toolbars_unpinned_last_save"), bits);
}

void patcherview_endtyping(view *x)
{
    PatcherComponent *c = component(x);
    // Returning early matters to callers such as forbidclose, which run this without knowing
    // whether a box is being edited.
    if (!c || !c->getEditBox())
        return;
    c->endEditBox();
    // A box without a text of its own leaves nothing to end.
    c->setEditBox(nullptr);
}

void patcherview_invis(view *x)
{
    // Makes a second hide harmless; without it p_visviews would be lowered twice for one showing.
    if (!x->visible)
        return;
    // Must happen while the window is still up, since saverect reads the live window and its bars.
    // With several window views the stored rect is left alone, so one view's place does not
    // replace another's.
    if (x->patcher && patcher_long(x, "numwindowviews") == 1) {
        const t_rect r = saverect(x);
        jpatcher_set_defrect(x->patcher, &r);
    }
    if (x->owner)
        object_method(x->owner, S("patcherview_invis"), x);
    if (!x->suppressclosebang && holder_class(x) != S("dovawind") && x->patcher)
        object_method(x->patcher, S("closebang"));
    // Cleared before the holder is told, so an invis that the holder sends back returns at the
    // top.
    x->visible = 0;
    // p_visviews is a plain integer made atomic for this one operation, so code that may run at
    // the same time must use atomic_ref on it too.
    if (t_jpatcher *p = jpatcher_cast(x->patcher))
        std::atomic_ref<int32_t>(p->p_visviews).fetch_sub(1, std::memory_order_acq_rel);
    patcherview_tellboxes(x, "patcherview_will_invis");
    if (x->holder && x->viewownswindow) {
        if (holder_class(x) == S("dovawind")) {
            object_method(x->holder, S("invis"), reinterpret_cast<void *>(static_cast<t_atom_long>(x->freeing)));
        } else {
            // The window keeps its place for the next showing.
            juce::Component *shown = shown_component(x);
            // The bounds are read before the holder hides its window and put back afterwards. The
            // SafePointer becomes null if that call deletes the window, and isOnDesktop skips one
            // that has been taken off the screen.
            juce::Component *top = shown ? shown->getTopLevelComponent() : nullptr;
            juce::Component::SafePointer<juce::Component> keep(top);
            const juce::Rectangle<int> bounds = top ? top->getScreenBounds() : juce::Rectangle<int>();
            object_method(x->holder, S("invis"), reinterpret_cast<void *>(static_cast<t_atom_long>(x->freeing)));
            if (keep != nullptr && keep->isOnDesktop())
                keep->setBounds(bounds);
        }
    }
    if (PatcherComponent *c = component(x)) {
        if (c->hasPendingLines())
            c->abandonPendingLine(true);
        c->setVisible(false);
    }
    patcherview_tellboxes(x, "patcherview_invis");
    object_attr_touch(x, _sym_visible);
    // Frees the list alone: addtempwindow flagged it so that the windows in it stay with their
    // owners.
    if (x->tempwindows) {
        object_free(x->tempwindows);
        x->tempwindows = nullptr;
    }
    if (t_object *console = console_object())
        object_detach_byptr(x, console);
    patcherview_storeunpinnedtoolbars(x);
    if (x->patcher)
        object_method(x->patcher, S("notifyzovworkspacechange"));
}

void patcherview_addwindowprotocol(t_class *c)
{
    // makefrontmost shares vis, so a change to that function alters both messages. These entries
    // take plain C arguments; window takes a symbol, a count and atoms and is therefore added
    // separately below.
    struct {
        const char *name;
        method fn;
    } methods[] = {
        {"vis", fn_cast<method>(vis)},
        {"makevisible", fn_cast<method>(makevisible)},
        {"makefrontmost", fn_cast<method>(vis)},
        {"invis", fn_cast<method>(invis)},
        {"moveifoffdisplay", fn_cast<method>(moveifoffdisplay)},
        {"updatetitle", fn_cast<method>(updatetitle)},
        {"activate", fn_cast<method>(activate)},
        {"refcountoverride", fn_cast<method>(refcountoverride)},
        {"forbidclose", fn_cast<method>(forbidclose)},
        {"okclose", fn_cast<method>(okclose)},
        {"close_canceled", fn_cast<method>(close_canceled)},
        {"close", fn_cast<method>(close)},
        {"hidewindow", fn_cast<method>(hidewindow)},
        {"wclose", fn_cast<method>(wclose)},
        {"getwind", fn_cast<method>(getwind)},
        {"getsyswind", fn_cast<method>(getsyswind)},
        {"getholder", fn_cast<method>(getholder)},
        {"getassoc", fn_cast<method>(getassoc)},
        {"getsaverect", fn_cast<method>(getsaverect)},
        {"subpatcher", fn_cast<method>(subpatcher)},
        {"fullscreen", fn_cast<method>(fullscreen)},
        {"topmost", fn_cast<method>(topmost)},
        {"savewindow", fn_cast<method>(savewindow)},
        {"processactive", fn_cast<method>(processactive)},
        {"addtempwindow", fn_cast<method>(addtempwindow)},
        {"removetempwindow", fn_cast<method>(removetempwindow)},
        {"extension", fn_cast<method>(extension)},
        {"nativewindow", fn_cast<method>(nativewindow)},
        {"ownerdrawsresizer", fn_cast<method>(ownerdrawsresizer)},
    };
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(window), "window", ATOM_VARARGS, 0);
}

}
