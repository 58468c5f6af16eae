// The least patcher view object ("patcherview" in "nobox"): one view onto a
// patcher, owning the PatcherComponent that shows its boxes. Only tests
// register the class; loading a patcher makes no view.
#pragma once

#include "zov/jgraphics.h"
#include "zov/types.h"

class PatcherComponent;

struct t_patcherview {
    t_object ob;
    void *obex;
    t_object *patcher;                  // not owned; null once the patcher is gone
    t_object *owner;                    // not owned
    t_object *holder;                   // owned when viewownswindow is set
    long viewownswindow;
    PatcherComponent *patchercomponent; // owned
    t_jgraphics *jgraphics;             // the context of the paint in progress
    char visible;
    char locked;
    char presentation;
    char freeing;
};

extern "C" {

/** Registers the class once; a second call does nothing. */
ZOV_API void patcherview_initclass(void);
/** The patcher, then an owner object or a holder class name and its arguments. */
ZOV_API void *patcherview_new(t_symbol *s, long argc, t_atom *argv);
ZOV_API void patcherview_free(t_patcherview *x);
/** Sets the context painting code gets from the view; -1 without a view. */
ZOV_API t_zov_err patcherview_set_jgraphics(t_object *pv, t_jgraphics *g);
/** For tests, until boxes are edited in the view: makes the box (a box of the
    view, or null) the view's "editbox" and notifies the change. */
ZOV_API t_zov_err patcherview_set_editbox(t_object *pv, t_object *box);

}
