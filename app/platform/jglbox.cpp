/*
 * Links a box to the native component that shows it in a patcher view. A new view makes the
 * component through the toolkit's hooks and places it in the view; visibility, bounds and window
 * requests then go to the current component, and the toolkit reports showing, moving and deletion
 * back. The object tracks two things: the one current component, and the list of those made and
 * not yet deleted, which lets it cut their links when it is freed. The class must be registered
 * before an object can be made, and the hooks installed before a view arrives.
 */
#include "app/platform/jglbox.h"

#include "core/object/messages/dispatch.h"

#include "zov/class.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <algorithm>
#include <vector>

struct t_jglbox {
    t_object ob;
    void *obex;
    // The box this object serves; it is attached to it by pointer for its whole life and detached
    // in jglbox_free.
    t_object *owner;
    // The component of the current view, or null between views and when none could be made. It is
    // also listed in made.
    void *component;
    // Every component made and not yet deleted: each must forget the
    // object when it goes, even those a view still holds.
    std::vector<void *> *made;
};

namespace {

t_class *s_class = nullptr;
jglbox_component_hooks s_hooks{};

void *jglbox_new(t_object *owner)
{
    if (!owner || !s_class)
        return nullptr;
    auto *x = static_cast<t_jglbox *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->component = nullptr;
    x->made = new std::vector<void *>;
    object_attach_byptr(x, owner);
    return x;
}

// Components are not deleted here, only told through the hook to stop calling the object. The loop
// walks the list itself, so the detach hook must not call jglbox_component_deleted, which erases
// from that list.
void jglbox_free(t_jglbox *x)
{
    if (x->owner)
        object_detach_byptr(x, x->owner);
    if (x->made) {
        for (void *component : *x->made)
            if (s_hooks.detach)
                s_hooks.detach(component);
        delete x->made;
        x->made = nullptr;
    }
    x->component = nullptr;
}

void jglbox_notify(t_jglbox *, t_symbol *, t_symbol *, void *, void *)
{
}

void jglbox_newpatcherview(t_jglbox *x, t_object *view)
{
    if (!view)
        return;
    void *viewComponent = nullptr;
    void *boxComponent = nullptr;
    object_method(view, gensym("getcomponent"), &viewComponent);
    object_method(view, gensym("boxcomponent"), x->owner, &boxComponent);
    // This only reports; the new component still takes over, and the old one stays in made so that
    // it can be detached later.
    if (x->component)
        post("ERROR GLBoxComponent should be NULL");
    if (!viewComponent || !boxComponent || !s_hooks.create) {
        x->component = nullptr;
        return;
    }
    void *component = s_hooks.create(x, view, viewComponent, boxComponent);
    if (!component) {
        x->component = nullptr;
        return;
    }
    // Listed before it is handed to the view, so it is already known should the view delete it.
    x->made->push_back(component);
    object_method(view, gensym("setcontainedcomponentnotransform"), x->owner, component);
    x->component = component;
    // A component starts hidden and appears once a setvisible message asks for it.
    if (s_hooks.set_visible)
        s_hooks.set_visible(component, false);
}

void jglbox_freepatcherview(t_jglbox *x, t_object *)
{
    // Only the current pointer is dropped. The component stays in made until the toolkit reports
    // its deletion, since the view may still hold it.
    x->component = nullptr;
}

void jglbox_patcherview_notify_locked(t_jglbox *, t_object *)
{
}

void jglbox_nativewindow(t_jglbox *x, void **handle)
{
    if (x->component && handle && s_hooks.native_window)
        *handle = s_hooks.native_window(x->component);
}

void jglbox_setvisible(t_jglbox *x, long visible)
{
    if (x->component && s_hooks.set_visible)
        s_hooks.set_visible(x->component, visible != 0);
}

void jglbox_setrect(t_jglbox *x, const t_rect *r)
{
    // The casts cut fractions toward zero: a width of 100.9 becomes 100.
    if (x->component && r && s_hooks.set_bounds)
        s_hooks.set_bounds(x->component, static_cast<int>(r->x), static_cast<int>(r->y), static_cast<int>(r->width),
                           static_cast<int>(r->height));
}

}

extern "C" {

void jglbox_initclass(void)
{
    if (s_class)
        return;
    t_class *c = class_new("jglbox", fn_cast<method>(jglbox_new), fn_cast<method>(jglbox_free), sizeof(t_jglbox),
                           nullptr, ATOM_PRIVATE, 0);
    class_obexoffset_set(c, offsetof(t_jglbox, obex));
    class_addmethod(c, fn_cast<method>(jglbox_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jglbox_newpatcherview), "newpatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jglbox_freepatcherview), "freepatcherview", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jglbox_patcherview_notify_locked), "patcherview_notify_locked", ATOM_PRIVATE,
                    0);
    class_addmethod(c, fn_cast<method>(jglbox_nativewindow), "nativewindow", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jglbox_setvisible), "setvisible", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(jglbox_setrect), "setrect", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    // Set last, so jglbox_new, which returns null while s_class is null, works only once the class
    // is registered.
    s_class = c;
}

void jglbox_set_component_hooks(const jglbox_component_hooks *hooks)
{
    // The table is copied, so the caller's need not outlive the call. Null clears all hooks, which
    // is why each one is tested before use.
    s_hooks = hooks ? *hooks : jglbox_component_hooks{};
}

void jglbox_component_deleted(t_jglbox *x, void *component)
{
    if (!x)
        return;
    // remove shifts the other entries down and erase cuts the tail; a component that is not listed
    // changes nothing.
    if (x->made)
        x->made->erase(std::remove(x->made->begin(), x->made->end(), component), x->made->end());
    if (x->component == component)
        x->component = nullptr;
}

void jglbox_viewcomponent_visibility(t_jglbox *x, t_object *view, bool showing)
{
    if (x && x->owner)
        object_method(x->owner, gensym(showing ? "patcherview_vis" : "patcherview_invis"), view);
}

void jglbox_viewcomponent_moved(t_jglbox *x, t_object *view, void *)
{
    if (!x || !x->owner || !x->component)
        return;
    // The method is looked up first and called directly, so an owner that does not have it is
    // passed over.
    if (method m = zgetfn(x->owner, gensym("boxscreenrectchanged")))
        m(x->owner, view);
}

void *jglbox_component(t_jglbox *x)
{
    return x ? x->component : nullptr;
}

}
