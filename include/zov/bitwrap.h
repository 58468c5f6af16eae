/* Resampling of four-channel, eight-bit bitmaps with separable filters. */
#ifndef ZOV_BITWRAP_H
#define ZOV_BITWRAP_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* A bitmap: pixels from the first byte of the first row, rows row_stride
   bytes apart, channels bytes of bits bits each per pixel. */
typedef struct _bitwrap {
    unsigned char *pixels;
    int32_t width;
    int32_t height;
    int32_t row_stride;
    int32_t channels;
    int32_t bits;
} t_bitwrap;

/* A filter: the weight at a distance. */
typedef double (*t_bitwrap_filter)(double x);

ZOV_API double bitwrap_box_filter(double x);
ZOV_API double bitwrap_triangle_filter(double x);
ZOV_API double bitwrap_filter_filter(double x);
ZOV_API double bitwrap_bell_filter(double x);
ZOV_API double bitwrap_bspline_filter(double x);
ZOV_API double bitwrap_mitchell_filter(double x);
ZOV_API double bitwrap_lanczos3_filter(double x);

/* Fills dst's pixels from src's through the filter; support is read only
   for a filter of one's own. 0, or -1 (dst untouched) for descriptors that
   differ in channels or bits, that are not 4 channels, that have no pixels,
   no size or rows shorter than their width, or without a filter. */
ZOV_API long bitwrap_interp(const t_bitwrap *src, t_bitwrap *dst, t_bitwrap_filter filter, double support);

/* The filter images are resampled with: Mitchell. */
ZOV_API t_bitwrap_filter bitwrap_filter_default(const t_bitwrap *src, const t_bitwrap *dst);

/* Obsolete: reports a program error and returns 1. */
ZOV_API long bitwrap_wrap_gworld(void *gworld, t_bitwrap *bw);

ZOV_EXTERN_C_END

#endif
