// Geometry and stacking order of many boxes at once: moving, sizing,
// restacking, scaling and sorting boxes, and the default window rectangle.
#pragma once

#include "zov/class.h"
#include "zov/jbox.h"
#include "zov/types.h"

// The display-rectangle service (work-area flag, display index, rectangle
// out). The window layer binds its function to the s_thing of the symbol
// JMONITOR_DISPLAYRECT_BINDING at start-up; the headless program binds the
// same function, which finds no display there.
typedef void (*t_jmonitor_getdisplayrect)(long workarea, long index, t_rect *r);
#define JMONITOR_DISPLAYRECT_BINDING "i_hate_zovpatcher_unit_tests"

// The application's default patcher size (0 Small, 1 Medium, 2 Large) is
// the pointer-size integer bound to the s_thing of this symbol; unbound is 0.
#define JPATCHER_DEFAULTSIZE_BINDING "__defaultpatchersize__"

extern "C" {

// The default window rectangle of a new patcher.
ZOV_API void jpatcher_get_default_defrect(t_rect *r);

// Sorts box atoms in place, stably: compare(a, b) true keeps box a before
// box b. 0, or -1 without a patcher, atoms or function.
ZOV_API long jpatcher_sortboxes(t_object *patcher, long count, t_atom *atoms, method compare);
// By the x (y) of the named rectangle: "patching_rect", else the
// presentation one; ascending is left to right (top to bottom).
ZOV_API long jpatcher_sortboxes_byxpos_sym(t_object *patcher, t_symbol *rectname, long ascending, long count,
                                           t_atom *atoms);
ZOV_API long jpatcher_sortboxes_byypos_sym(t_object *patcher, t_symbol *rectname, long ascending, long count,
                                           t_atom *atoms);

// True when box a is to stay before box b.
ZOV_API long jbox_cmpfn_patching_rect_leftright(t_jbox *a, t_jbox *b);
ZOV_API long jbox_cmpfn_patching_rect_rightleft(t_jbox *a, t_jbox *b);
ZOV_API long jbox_cmpfn_presentation_rect_leftright(t_jbox *a, t_jbox *b);
ZOV_API long jbox_cmpfn_presentation_rect_rightleft(t_jbox *a, t_jbox *b);
ZOV_API long jbox_cmpfn_patching_rect_topbottom(t_jbox *a, t_jbox *b);
ZOV_API long jbox_cmpfn_patching_rect_bottomtop(t_jbox *a, t_jbox *b);
ZOV_API long jbox_cmpfn_presentation_rect_topbottom(t_jbox *a, t_jbox *b);
ZOV_API long jbox_cmpfn_presentation_rect_bottomtop(t_jbox *a, t_jbox *b);

// Per-box steps of "scale" and "scalefonts": both rectangles, or the font
// size, multiplied by *factor.
ZOV_API void jpatcher_scalebox(t_object *box, double *factor);
ZOV_API void jpatcher_scaleboxfont(t_object *box, double *factor);

}

// Adds the layout messages to the patcher class.
void jpatcher_layoutmethods_init(t_class *c);
