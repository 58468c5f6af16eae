/* Where a patch cord starts and ends, in patcher coordinates, and the cord
   accessors of the exported interface. Valid C and C++. */
#ifndef ZOV_JPATCHLINE_H
#define ZOV_JPATCHLINE_H

#include "zov/jgraphics.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* The centre of the source outlet; without a source box the first
   midpoint, else the end point. 0, or the layout's error code with the
   point at (0, 0); -1 when the cord has no point at all. */
ZOV_API t_zov_err jpatchline_getstartpoint(t_object *cord, double *x, double *y);
/* The mirror: the centre of the destination inlet, else the last midpoint,
   else the start point. */
ZOV_API t_zov_err jpatchline_getendpoint(t_object *cord, double *x, double *y);

/* Accessors: thin wrappers over the cord attributes of the same names (see
   jpatcher_api.h for the result rules). The point readers need both
   outputs. */
ZOV_API t_zov_err jpatchline_get_startpoint(t_object *cord, double *x, double *y);
ZOV_API t_zov_err jpatchline_get_endpoint(t_object *cord, double *x, double *y);
ZOV_API long jpatchline_get_nummidpoints(t_object *cord);
ZOV_API char jpatchline_get_pending(t_object *cord);
ZOV_API char jpatchline_get_hidden(t_object *cord);
ZOV_API t_zov_err jpatchline_set_hidden(t_object *cord, char hidden);
/* The "patchlinecolor" attribute: setting it gives the cord its own colour. */
ZOV_API t_zov_err jpatchline_get_color(t_object *cord, t_jrgba *color);
ZOV_API t_zov_err jpatchline_set_color(t_object *cord, const t_jrgba *color);
ZOV_API t_object *jpatchline_get_box1(t_object *cord);
ZOV_API t_object *jpatchline_get_box2(t_object *cord);
ZOV_API long jpatchline_get_outletnum(t_object *cord);
ZOV_API long jpatchline_get_inletnum(t_object *cord);
ZOV_API double jpatchline_get_straightthresh(t_object *cord);
ZOV_API t_zov_err jpatchline_set_straightthresh(t_object *cord, double thresh);
ZOV_API char jpatchline_get_straightstart(t_object *cord);
ZOV_API t_zov_err jpatchline_set_straightstart(t_object *cord, char c);
ZOV_API char jpatchline_get_straightend(t_object *cord);
ZOV_API t_zov_err jpatchline_set_straightend(t_object *cord, char c);
ZOV_API t_object *jpatchline_get_nextline(t_object *cord);
ZOV_API t_object *jpatchline_get_wiretap(t_object *cord);

/* A cord painter: (cord, patcher view, selected, hover). */
typedef void (*t_jpatchline_paintfn)(t_object *cord, t_object *view, long selected, long hover);
/* Registers or replaces the painter of the cords of a type; the two numbers
   are kept with it. A cord takes a new painter when it next looks its
   painter up. 0 when stored. */
ZOV_API long jpatchline_addpaintmethod(t_symbol *type, t_jpatchline_paintfn paint, double a, double b);

ZOV_EXTERN_C_END

#endif
