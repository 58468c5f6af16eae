// The patcher view object ("patcherview" in "nobox"): one view onto a
// patcher, owning the PatcherComponent that shows it and, for the main view
// of a top-level window, the frame around it and the window it made.
#pragma once

#include "zov/atom.h"
#include "zov/dispatch.h"
#include "zov/jgraphics.h"
#include "zov/object.h"
#include "zov/qelem.h"
#include "zov/symbol.h"
#include "zov/types.h"

class PatcherComponent;
class PatcherFrameComponent;

// The selection summary of a view: 23 counts in a fixed order.
struct t_pvselinfo {
    long counts[23];
};

struct t_patcherview {
    t_object ob;
    void *obex;
    t_object *patcher;                  // not owned; also under "#P"
    t_object *owner;                    // not owned
    t_object *holder;                   // owned when viewownswindow is set
    long viewownswindow;
    PatcherComponent *patchercomponent; // owned; null once deleted
    PatcherFrameComponent *patcherframe; // owned; null once deleted
    t_jgraphics *jgraphics;             // the context of the paint in progress
    t_symbol *title;
    char visible;
    char locked;
    char autolockunselected;
    char operateselected;
    char unlockedinteraction;
    char patchingmargin;
    char presentation;
    unsigned char mappingstate;
    char enablehscroll, enablevscroll;
    char skipnextactivation;
    char listwindow;
    char suppressclosebang;
    char grid, gridsnap, snaptoobjects;
    char toolbarvisible;
    char active;
    char freeing;
    char showcpuusage;
    t_symbol *toolbarid;
    t_object *findmaster;
    t_qelem *findqelem;
    char findshownunlocked, findshownlocked;
    long findmatchcount;
    t_atom *findmatches;
    long findsubpatchercount;
    t_atom *findsubpatchermatches;
    long findindex;
    long drawerwidth;
    double minimumviewspan[4];
    t_object *mouselisteners;
    t_object *drawercontroller; // owned
    t_object *keydelegate, *captionowner;
    t_object *tempwindows;
    char fitinwindow;
    char formatpalettevisible;
    char overridelockedcommandenable;
    t_object *commandupdateqelem; // owned
    void *selinfostamp;
    t_pvselinfo selinfo;
    char consolenews, consoleerror, consolewarning;
    t_object *mapping_ctx_box;
    t_object *targetbox;
    char inhibitosboundsconstraints;
    long aspectwidth, aspectheight;
    t_symbol *aspectcmd;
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
/** The view whose patcher component lies under the screen point, or null. */
ZOV_API t_object *patcherview_findpatcherview(int x, int y);
/** 1 when the view's box selection holds the box, whatever the lock. */
ZOV_API long patcherview_isboxselected(t_object *pv, t_object *box);
/** As above, but never in a locked view. */
ZOV_API long jbox_is_selected_in_view(t_object *box, t_object *pv);

}

/** A new view of the patcher, made with the typed arguments the view class
    takes: in a window of its own, or windowless (holder class "": a side
    bar's or a bar's view, which its host places). Null when none is made. */
inline t_object *patcherview_new_of(t_object *patcher, bool windowless)
{
    t_atom av[2];
    atom_setobj(av, patcher);
    atom_setsym(av + 1, gensym(""));
    return static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("patcherview"), windowless ? 2 : 1, av));
}

/** The window object holding the view (its "getwind" answer, which the view
    writes through a pointer), or null. */
inline t_object *patcherview_window_of(t_object *pv)
{
    t_object *window = nullptr;
    if (pv)
        object_method(pv, gensym("getwind"), &window);
    return window;
}
