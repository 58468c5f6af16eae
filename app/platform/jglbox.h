// "jglbox": the companion of a box that draws into a native window of its
// own. For each view of the patcher it puts a component hosting that
// window into the box's view and passes the owner's plain messages on.
// The component is the toolkit's; it reaches it through these hooks.
#pragma once

#include "zov/types.h"

struct t_jglbox;

// What the toolkit side does with a component (opaque here).
struct jglbox_component_hooks {
    // A component for the view, hosted in the view's component, passing
    // mouse events to the box component; null when it cannot be made.
    void *(*create)(t_jglbox *x, t_object *view, void *viewComponent, void *boxComponent);
    void (*set_visible)(void *component, bool visible);
    void (*set_bounds)(void *component, int x, int y, int width, int height);
    // The hosted native window's id.
    void *(*native_window)(void *component);
    // The object is going: the component must not call it any more.
    void (*detach)(void *component);
};

extern "C" {

// Registers the nobox class "jglbox" once.
void jglbox_initclass(void);

// Installed by the toolkit before start-up; without it no component is made.
void jglbox_set_component_hooks(const jglbox_component_hooks *hooks);

// Toolkit side: a component that is being deleted; the object forgets it.
void jglbox_component_deleted(t_jglbox *x, void *component);
// Toolkit side: what the component tells the owner.
void jglbox_viewcomponent_visibility(t_jglbox *x, t_object *view, bool showing);
void jglbox_viewcomponent_moved(t_jglbox *x, t_object *view, void *component);

// The current component (tests).
void *jglbox_component(t_jglbox *x);

}
