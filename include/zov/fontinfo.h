/* Legacy font numbers, old font sizes and text in legacy encodings.
   Valid C. */
#ifndef ZOV_FONTINFO_H
#define ZOV_FONTINFO_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Builds the number and name tables once; later calls do nothing. */
ZOV_API void fontinfo_init(void);
ZOV_API void fontinfo_add(void *unused, long number, t_symbol *name);
/* The font of a number; "Arial" for numbers without a row. */
ZOV_API t_symbol *fontinfo_getname(short number);
/* The number of a name (case ignored), or -1. */
ZOV_API long fontinfo_getnumber(t_symbol *name);
ZOV_API double fontinfo_getsize(long size);
/* Converts length bytes of text in a classic encoding to UTF-8: 0, or
   -8783 when substitutes were used, with a new block in *out that the
   caller frees; any other status is posted and leaves *out alone. */
ZOV_API long fontinfo_convert(t_object *x, char *text, long length, long encoding, char **out);
/* Re-reads a handle's UTF-8 text, taken as Mac Roman bytes, in the given
   encoding. */
ZOV_API void fontinfo_reconverthandle(t_object *x, char **handle, long encoding);
ZOV_API long fontinfo_getencoding(void);
ZOV_API long fontinfo_prefcheckencoding(void);
ZOV_API long fontinfo_makefile(void);
ZOV_API long fontinfo_makecode(void);

ZOV_EXTERN_C_END

#endif
