// The contained-view record of a box that shows a patcher view inside it
// (class "jboxview"): the settings of the inner view, one contained view per
// outer view that shows the box, and the box sizes for the inner view shown
// and hidden. Kept in the box's extension data under "jboxview".
#pragma once

#include "zov/jboxview.h"
#include "zov/types.h"

struct dictionary;
struct zovclass;

extern "C" {

/* Registers the record class and its symbols. */
void jboxview_init(void);
/* Whether the box's object can show a view; makes the record when it can. */
long jboxview_can_display_containingview(t_object *box);
/* "viewvisibility" when the box can show its view, else 0. */
long jboxview_display_containingview(t_object *box);
/* The contained view made for the outer view, or null. */
t_object *jboxview_find_containedview(t_object *box, t_object *view);
/* The scroll offset of the contents (0, 0 without a record). */
void jboxview_getoffset(t_object *box, double *x, double *y);
void jboxview_viewvisibilitychanged(t_object *box);
void jboxview_notifybgcolor(t_object *box);
void jboxview_updatescrollbars(t_object *box);
void jboxview_dictionary_appendattributes(t_object *box, dictionary *d);
void jboxview_dictionary_getattributes(t_object *box, dictionary *d);
void jboxview_cachejboxviewattributes(t_object *box, dictionary *d);
long jboxview_restorejboxviewattributes(t_object *box);
/* The box messages of contained views, for a box class that can show one. */
void jboxview_addmessages(zovclass *c);

}
