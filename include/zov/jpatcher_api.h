/* Flat accessors of patchers and patcher views, and the rectangle, point
   and size forms of the attribute interface. Each reads or writes one
   attribute by name, so the attribute's own setter, notifications and undo
   run. Simple getters answer 0 or null when the object lacks the attribute;
   simple setters answer the attribute system's error code. Multi-value
   readers answer -1 for a missing object, name or output and when the
   attribute does not hold exactly the expected count (the output is then
   untouched); writers answer -1 for a missing object or input. Box and
   patch-cord accessors are in jbox.h and jpatchline.h. Valid C. */
#ifndef ZOV_JPATCHER_API_H
#define ZOV_JPATCHER_API_H

#include "zov/jgraphics.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* ---- Attributes of any object, as records ---- */

ZOV_API t_zov_err object_attr_get_rect(t_object *o, t_symbol *name, t_rect *rect);
ZOV_API t_zov_err object_attr_set_rect(t_object *o, t_symbol *name, const t_rect *rect);
/* Nothing without an object or a name. */
ZOV_API void object_attr_set_xywh(t_object *o, t_symbol *name, double x, double y, double width, double height);
ZOV_API t_zov_err object_attr_getpt(t_object *o, t_symbol *name, t_pt *pt);
ZOV_API t_zov_err object_attr_setpt(t_object *o, t_symbol *name, const t_pt *pt);
ZOV_API t_zov_err object_attr_getsize(t_object *o, t_symbol *name, t_size *size);
ZOV_API t_zov_err object_attr_setsize(t_object *o, t_symbol *name, const t_size *size);

/* ---- Patchers ---- */

ZOV_API t_object *jpatcher_get_box(t_object *p);
ZOV_API char jpatcher_get_noedit(t_object *p);
ZOV_API t_object *jpatcher_get_collective(t_object *p);
ZOV_API long jpatcher_get_count(t_object *p);
ZOV_API char jpatcher_get_locked(t_object *p);
ZOV_API t_zov_err jpatcher_set_locked(t_object *p, char c);
ZOV_API char jpatcher_get_presentation(t_object *p);
ZOV_API t_zov_err jpatcher_set_presentation(t_object *p, char c);
/* The back box and the front box; the list walks on with jbox_get_nextobject. */
ZOV_API t_object *jpatcher_get_firstobject(t_object *p);
ZOV_API t_object *jpatcher_get_lastobject(t_object *p);
ZOV_API t_object *jpatcher_get_firstline(t_object *p);
ZOV_API t_object *jpatcher_get_firstview(t_object *p);
ZOV_API t_symbol *jpatcher_get_title(t_object *p);
ZOV_API t_zov_err jpatcher_set_title(t_object *p, t_symbol *title);
ZOV_API t_symbol *jpatcher_get_name(t_object *p);
ZOV_API t_symbol *jpatcher_get_filepath(t_object *p);
ZOV_API t_symbol *jpatcher_get_filename(t_object *p);
ZOV_API char jpatcher_get_dirty(t_object *p);
ZOV_API t_zov_err jpatcher_set_dirty(t_object *p, char c);
ZOV_API char jpatcher_get_bglocked(t_object *p);
/* jpatcher_get_bgcolor and jpatcher_set_bgcolor reach "locked_bgcolor". */
ZOV_API t_zov_err jpatcher_get_locked_bgcolor(t_object *p, t_jrgba *color);
ZOV_API t_zov_err jpatcher_get_bgcolor(t_object *p, t_jrgba *color);
ZOV_API t_zov_err jpatcher_set_bgcolor(t_object *p, const t_jrgba *color);
ZOV_API t_zov_err jpatcher_get_editing_bgcolor(t_object *p, t_jrgba *color);
/* Either output may be null. */
ZOV_API t_zov_err jpatcher_get_gridsize(t_object *p, double *x, double *y);
ZOV_API t_zov_err jpatcher_set_gridsize(t_object *p, double x, double y);
ZOV_API t_object *jpatcher_get_controller(t_object *p);
ZOV_API t_object *jpatcher_get_toppatcher(t_object *p);
ZOV_API t_symbol *jpatcher_get_zovclass(t_object *p);
ZOV_API t_symbol *jpatcher_get_parentclass(t_object *p);
ZOV_API t_zov_err jpatcher_get_rect(t_object *p, t_rect *rect);
ZOV_API t_zov_err jpatcher_set_rect(t_object *p, const t_rect *rect);
ZOV_API t_zov_err jpatcher_get_defrect(t_object *p, t_rect *rect);
ZOV_API t_zov_err jpatcher_set_defrect(t_object *p, const t_rect *rect);
ZOV_API t_symbol *jpatcher_get_default_fontname(t_object *p);
/* The font size rounded to single precision. */
ZOV_API double jpatcher_get_default_fontsize(t_object *p);
ZOV_API long jpatcher_get_default_fontface(t_object *p);
ZOV_API long jpatcher_get_imprint(t_object *p);
/* Sign-extended from 8 bits. */
ZOV_API long jpatcher_get_fileversion(t_object *p);
/* The file version this system writes: 1. */
ZOV_API long jpatcher_get_currentfileversion(void);

/* True for an object of class "jpatcher". */
ZOV_API long jpatcher_is_patcher(t_object *o);
/* The enclosing box, also while a legacy construction still runs: the
   "box" attribute, else the box being built that was handed to the
   patcher's dictionary ("###box###"), else the box of the load parent. */
ZOV_API t_object *jpatcher_get_box_loadsafe(t_object *p);
/* The enclosing box's patcher, else the owner's "parentpatcher" answer,
   else the load parent while it still exists. */
ZOV_API t_object *jpatcher_get_parentpatcher(t_object *p);
/* The outlets-disabled byte itself: no attribute, no notification. */
ZOV_API char jpatcher_get_outletsdisabled(t_object *p);
ZOV_API void jpatcher_set_outletsdisabled(t_object *p, char c);
/* True when "classnamespace" is null, empty or "box". */
ZOV_API long jpatcher_is_box_namespace(t_object *p);
/* True in the box name space, else the patcher's "wantsquickref" answer. */
ZOV_API long jpatcher_wantsquickref(t_object *p);

/* The rectangle holding the boxes (all of them for a count of 0) as the
   view shows them, leaving out those hidden for it; without a view, their
   patching rectangles. All 0 when none counts; -1 without a patcher or an
   output. */
ZOV_API t_zov_err jpatcher_boxspan(t_object *patcher, t_object *view, long count, t_atom *boxes, t_rect *out);

/* ---- Patcher views ---- */

ZOV_API char patcherview_get_presentation(t_object *pv);
ZOV_API t_zov_err patcherview_set_presentation(t_object *pv, char c);
ZOV_API char patcherview_get_visible(t_object *pv);
ZOV_API t_zov_err patcherview_set_visible(t_object *pv, char c);
ZOV_API t_zov_err patcherview_get_rect(t_object *pv, t_rect *rect);
ZOV_API t_zov_err patcherview_set_rect(t_object *pv, const t_rect *rect);
ZOV_API char patcherview_get_locked(t_object *pv);
ZOV_API t_zov_err patcherview_set_locked(t_object *pv, char c);
ZOV_API double patcherview_get_zoomfactor(t_object *pv);
ZOV_API t_zov_err patcherview_set_zoomfactor(t_object *pv, double z);
ZOV_API t_object *patcherview_get_nextview(t_object *pv);
ZOV_API t_object *patcherview_get_patcher(t_object *pv);
ZOV_API t_object *patcherview_get_topview(t_object *pv);
/* Through the view's own conversion; without a view that converts, the
   outputs keep what they held. */
ZOV_API void patcherview_canvas_to_screen(t_object *pv, double cx, double cy, long *sx, long *sy);
ZOV_API void patcherview_screen_to_canvas(t_object *pv, long sx, long sy, double *cx, double *cy);
/* The drawing context the view holds while a box of it paints (its
   "jgraphics" answer); null outside a paint and for a null view. */
ZOV_API t_jgraphics *patcherview_get_jgraphics(t_object *pv);

ZOV_EXTERN_C_END

#endif
