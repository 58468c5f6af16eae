/* The matrix engine layer: matrix records shared by the geometry and
   renderer-wrapper bundles. */
#ifndef ZOV_VIDRA_H
#define ZOV_VIDRA_H

#include "zov/types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VDR_MATRIX_MAX_DIMCOUNT 32
#define VDR_MATRIX_MAX_PLANECOUNT 32

/* Conversion flags of `t_vdr_matrix_conv_info`. */
#define VDR_MATRIX_CONVERT_SRCDIM 4 /* use srcdimstart/srcdimend */
#define VDR_MATRIX_CONVERT_DSTDIM 8 /* use dstdimstart/dstdimend */

/* A matrix's shape. `type` is one of the symbols "char" (8-bit unsigned),
   "long" (32-bit signed), "float32", "float64"; `dimstride` is in bytes. */
typedef struct _vdr_matrix_info {
    long size; /* bytes of cell data */
    t_symbol *type;
    long flags;
    long dimcount;
    long dim[VDR_MATRIX_MAX_DIMCOUNT];
    long dimstride[VDR_MATRIX_MAX_DIMCOUNT];
    long planecount;
} t_vdr_matrix_info;

/* How `frommatrix` copies: destination plane k takes source plane
   planemap[k] (a negative or out-of-range entry leaves the plane alone);
   inclusive cell ranges per dimension when the flags ask for them. */
typedef struct _vdr_matrix_conv_info {
    long flags;
    long planemap[VDR_MATRIX_MAX_PLANECOUNT];
    long srcdimstart[VDR_MATRIX_MAX_DIMCOUNT];
    long srcdimend[VDR_MATRIX_MAX_DIMCOUNT];
    long dstdimstart[VDR_MATRIX_MAX_DIMCOUNT];
    long dstdimend[VDR_MATRIX_MAX_DIMCOUNT];
} t_vdr_matrix_conv_info;

/* One char plane, dimensions 1 × 1, packed strides. */
ZOV_API void vdr_matrix_info_default(t_vdr_matrix_info *info);

#ifdef __cplusplus
}
#endif

#endif
