/* Legacy box colours: the user's 16-entry box colour table, the constant
   48-entry palette, and the drawing colours of old colour numbers.
   Valid C. */
#ifndef ZOV_BOXCOLOR_H
#define ZOV_BOXCOLOR_H

#include "zov/jgraphics.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Three 16-bit components, 0 to 65535. */
typedef struct _boxrgb {
    unsigned short red;
    unsigned short green;
    unsigned short blue;
} t_boxrgb;

enum { BOXCOLOR_COUNT = 16, PALETTE_COUNT = 48 };

/* Start-up and saving of the preferences file "zovboxcolors.txt": 16
   lines "boxcolor" index red green blue (8-bit) 0, run at start-up as
   messages to the application object. */
ZOV_API void boxcolor_init(void);
ZOV_API void boxcolor_saveprefs(void);
/* Entries 1 to 15 only; a non-zero save writes the preferences file. */
ZOV_API void boxcolor_setcolor(long index, const t_boxrgb *c, short save);
/* Entry 0 to 15 / 0 to 47 into *c; other indexes leave *c as it was. */
ZOV_API void box_getcolor(void *unused, long index, t_boxrgb *c);
ZOV_API void palette_getcolor(void *unused, long index, t_boxrgb *c);
/* The first box colour index equal to c, or -1. */
ZOV_API long boxcolor_rgb2index(const t_boxrgb *c);

/* The drawing colour of a legacy colour index 1 to 16; white otherwise. */
ZOV_API void set_jrgba_from_boxcolor_index(long index, t_jrgba *c);
/* Palette entry 0 to 47 as a colour, alpha 1; other indexes leave *c. */
ZOV_API void set_jrgba_from_palette_index(long index, t_jrgba *c);
/* The box colour index of red, green and blue (clamped to 0..1, alpha
   ignored), or -1 when no entry has that colour. */
ZOV_API short get_boxcolor_index_from_jrgba(const t_jrgba *c);

ZOV_EXTERN_C_END

#endif
