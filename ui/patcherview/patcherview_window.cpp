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

namespace patcherview_detail {

namespace {

long patcher_long(view *x, const char *attribute)
{
    return x->patcher ? static_cast<long>(object_attr_getlong(x->patcher, S(attribute))) : 0;
}

t_rect saverect(view *x)
{
    t_object *wind = x->holder ? static_cast<t_object *>(object_method(x->holder, S("getwind"))) : &x->ob;
    t_rect r{};
    if (wind && object_attr_getlong(wind, S("fullscreen")) && x->patcher)
        jpatcher_get_defrect(x->patcher, &r);
    else
        r = patcherview_getrect(x);
    if (PatcherFrameComponent *f = frame(x)) {
        const int top = f->getHeightOfTopBarsThatCurrentlyConsumePatcherSpace();
        r.y -= top;
        r.height += top;
    }
    return r;
}

// The pinned state of the frame's four toolbars: none exists yet.
long unpinned_toolbars(view *)
{
    return 0;
}

void store_unpinned_toolbars(view *x)
{
    if (!frame(x) || !x->patcher)
        return;
    const long bits = unpinned_toolbars(x);
    if (object_attr_getlong(x->patcher, S("toolbars_unpinned_last_save")) != bits)
        object_attr_setlong(x->patcher, S("toolbars_unpinned_last_save"), bits);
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

void activate(view *x, long state)
{
    const char v = state ? 1 : 0;
    if (v == x->active)
        return;
    if (v && x->holder) {
        t_object *target = object_attr_getobj(x->holder, S("commandtarget"));
        if (target && target != &x->ob && is_view(target))
            object_method(target, S("activate"), reinterpret_cast<void *>(0));
        object_attr_setobj(x->holder, S("commandtarget"), &x->ob);
    }
    object_attr_setchar(x, S("active"), v);
    if (PatcherComponent *c = component(x))
        c->repaint();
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
                fn_cast<void (*)(t_object *, t_atom_long)>(m)(o, v);
    }
}

long refcountoverride(view *x)
{
    if (!x || !x->patcher)
        return 0;
    t_jpatcher *p = jpatcher_cast(x->patcher);
    return patcher_long(x, "editedabstraction") && p && p->p_path < 0 ? 1 : 0;
}

void *forbidclose(view *x)
{
    if (PatcherComponent *c = component(x))
        c->setEditBox(nullptr);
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
    x->freeing = 1;
    t_object *patcher = x->patcher;
    const bool alone = patcher_long(x, "numviews") == 1;
    const bool loose = patcher && !jpatcher_get_box(patcher) && !object_method(patcher, S("getassoc"));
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
    if (patcher_long(x, "numviews") < 2)
        patcherview_invis(x);
    else
        defer_low(x, fn_cast<method>(free_later), nullptr, 0, nullptr);
}

void *wclose(view *x)
{
    if (x->holder && root_view(x) == x)
        return object_method(x->holder, S("close"));
    return nullptr;
}

void getwind(view *x, t_object **out)
{
    if (!out)
        return;
    *out = x->holder ? static_cast<t_object *>(object_method(x->holder, S("getwind"))) : &x->ob;
}

void *getsyswind(view *x)
{
    return x->holder ? object_method(x->holder, S("getsyswind")) : nullptr;
}

void getholder(view *x, t_object **out)
{
    if (out)
        *out = x->holder;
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
    x->aspectcmd = S("aspect_none");
    x->aspectwidth = x->aspectheight = 0;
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

}

void patcherview_invis(view *x)
{
    if (!x->visible)
        return;
    if (x->patcher && patcher_long(x, "numwindowviews") == 1) {
        const t_rect r = saverect(x);
        jpatcher_set_defrect(x->patcher, &r);
    }
    if (x->owner)
        object_method(x->owner, S("patcherview_invis"), x);
    if (!x->suppressclosebang && holder_class(x) != S("dovawind") && x->patcher)
        object_method(x->patcher, S("closebang"));
    x->visible = 0;
    if (t_jpatcher *p = jpatcher_cast(x->patcher))
        std::atomic_ref<int32_t>(p->p_visviews).fetch_sub(1, std::memory_order_acq_rel);
    patcherview_tellboxes(x, "patcherview_will_invis");
    if (x->holder && x->viewownswindow) {
        if (holder_class(x) == S("dovawind")) {
            object_method(x->holder, S("invis"), reinterpret_cast<void *>(static_cast<t_atom_long>(x->freeing)));
        } else {
            // The window keeps its place for the next showing.
            juce::Component *shown = shown_component(x);
            juce::Component *top = shown ? shown->getTopLevelComponent() : nullptr;
            juce::Component::SafePointer<juce::Component> keep(top);
            const juce::Rectangle<int> bounds = top ? top->getScreenBounds() : juce::Rectangle<int>();
            object_method(x->holder, S("invis"), reinterpret_cast<void *>(static_cast<t_atom_long>(x->freeing)));
            if (keep != nullptr && keep->isOnDesktop())
                keep->setBounds(bounds);
        }
    }
    if (PatcherComponent *c = component(x))
        c->setVisible(false);
    patcherview_tellboxes(x, "patcherview_invis");
    object_attr_touch(x, _sym_visible);
    if (x->tempwindows) {
        object_free(x->tempwindows);
        x->tempwindows = nullptr;
    }
    store_unpinned_toolbars(x);
    if (x->patcher)
        object_method(x->patcher, S("notifyzovworkspacechange"));
}

void patcherview_addwindowprotocol(t_class *c)
{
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
    };
    for (const auto &m : methods)
        class_addmethod(c, m.fn, m.name, ATOM_PRIVATE, 0);
}

}
