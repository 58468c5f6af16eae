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
/* Steps the zoom through the view's table (zoom 0) or sets it (zoom as a
   factor), keeping the canvas point, when given, in place. Editors only. */
ZOV_API void patcherview_zoom_aroundpoint(t_object *pv, long zoomIn, const t_pt *point, double zoom);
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

/* ---- Snapping and box queries (canvas coordinates) ---- */

/* Box arrays are (count, object atoms); filters compact them in place,
   keeping the order, and lower the count. */

/* Rounds to the nearest multiple of the grid, halves away from zero; an
   axis whose grid size is not above 0 is left alone. Either may be null. */
ZOV_API void jpatcher_snappointtogrid(t_object *patcher, double *x, double *y);
/* Snap kinds: 1 left, 2 top, 3 right, 4 bottom edge, 5 vertical centre (y),
   6 horizontal centre (x). Candidates (count 0: all boxes) outside the
   view's visible canvas and the excluded boxes are never targets; the
   distance bound is inclusive. The box snapped to, or null. */
ZOV_API t_object *jpatcher_snappointtoobject(t_object *patcher, t_object *view, double *x, double *y, long count,
                                             t_atom *atoms, double distance, long excount, t_atom *exatoms,
                                             long kind);
/* The search of jpatcher_snapobjecttoconnection, one cord at a time. */
typedef struct _jpatcher_connectionsnap {
    t_object *box;
    long movingcount;
    t_atom *moving;
    long edgemode;
    long moving_flag;
    double distance;
    long io;      /* -1: none chosen */
    long atinlet; /* the choice is at one of the box's inlets */
    double ownx, owny, otherx, othery;
} t_jpatcher_connectionsnap;
ZOV_API long jpatcher_snapobjecttoconnection_checkline(t_object *cord, t_jpatcher_connectionsnap *search);
ZOV_API void jpatcher_snapobjecttoconnection(t_object *patcher, t_object *box, long movingcount, t_atom *moving,
                                             long edgemode, long moving_flag, double distance, long *io,
                                             double *ownx, double *owny, long *atinlet, double *otherx,
                                             double *othery);
/* The frontmost box under the point, else the nearest: 0, or -1 for a
   null patcher, array or out. */
ZOV_API long jpatcher_nearestbox(t_object *patcher, t_object *view, long count, t_atom *atoms, t_object **out,
                                 double x, double y);
/* Direction 1 up, 2 down, 3 left, 4 right; count 0: all boxes. 0. */
ZOV_API long jpatcher_findnextbox(t_object *patcher, t_object *view, t_object *box, long direction, long count,
                                  t_atom *atoms, t_object **out);
/* Boxes of this patcher, each once, into drawing order (descending: front
   first). -1 for a null patcher or array. */
ZOV_API long jpatcher_sortboxes_byzorder(t_object *patcher, long descending, long count, t_atom *atoms);
/* Span flags: 2 boxes only, 4 leave out inlet and outlet boxes. (0, 0, 0, 0)
   for no box; count 0: all boxes; the view may be null. */
enum { JPATCHER_BOXSPAN_BOXESONLY = 2, JPATCHER_BOXSPAN_NOPORTBOXES = 4 };
ZOV_API long jpatcher_boxspan_flags(t_object *patcher, t_object *view, long count, t_atom *atoms, long flags,
                                    t_rect *out);
ZOV_API long jpatcher_boxspan(t_object *patcher, t_object *view, long count, t_atom *atoms, t_rect *out);

ZOV_API long jpatcher_rectintersectsboxrect(t_object *patcher, const t_rect *r, t_symbol *rectname, long *count,
                                            t_atom *atoms);
ZOV_API long jpatcher_outletcanconnect(t_object *patcher, t_object *box, long outletnum, long *count, t_atom *atoms);
ZOV_API long jpatcher_inletcanconnect(t_object *patcher, t_object *box, long inletnum, long *count, t_atom *atoms);
ZOV_API long jpatcher_boxverticalposition(t_object *patcher, long keepabove, long usetop, long *count, t_atom *atoms,
                                          double y);
/* Lines are two points each. */
ZOV_API long jpatcher_hasconnectableinletbetweenlines(t_object *patcher, t_object *view, t_object *box,
                                                      long outletnum, long *count, t_atom *atoms, const t_pt *ref,
                                                      const t_pt *linea, const t_pt *lineb);
ZOV_API long jpatcher_hasconnectableoutletbetweenlines(t_object *patcher, t_object *view, t_object *box,
                                                       long inletnum, long *count, t_atom *atoms, const t_pt *ref,
                                                       const t_pt *linea, const t_pt *lineb);
/* Operator 0 equal (type and 64-bit payload), -1 less than, 1 not less
   than. */
typedef struct _jpatcher_queryattr {
    t_symbol *attrname;
    long op;
    long invert;
    long count;
    t_atom *values;
} t_jpatcher_queryattr;
ZOV_API long jpatcher_queryattr_selector(t_jpatcher_queryattr *query, t_object *box);
ZOV_API long jpatcher_queryattr(t_object *patcher, t_symbol *attrname, long op, long invert, long vcount,
                                t_atom *values, long *count, t_atom *atoms);
ZOV_API long jpatcher_understands(t_object *patcher, t_symbol *selector, long *count, t_atom *atoms);
/* The patcher holding the parameter hub: the outermost patcher of the
   enclosing device, else the top (or the patcher below a filtering owner
   when stopatanyowner is set). jpatcher_get_hubholder never stops early. */
ZOV_API t_object *jpatcher_get_hubholder_ext(t_object *patcher, long stopatanyowner);
ZOV_API t_object *jpatcher_get_hubholder(t_object *patcher);
/* The parameter-OSC object of a patcher that holds its parameters, made on
   first use; null for any other patcher. */
ZOV_API t_object *jpatcher_getparaminfo(t_object *patcher);

ZOV_EXTERN_C_END

#endif
