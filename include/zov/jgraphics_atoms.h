/* Colours, rectangles and points as float atoms and as dictionary values.
   Valid C. */
#ifndef ZOV_JGRAPHICS_ATOMS_H
#define ZOV_JGRAPHICS_ATOMS_H

#include "zov/jgraphics.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct dictionary;

/* -1 (c untouched) with fewer than four atoms; else the first four as
   floats, 0. */
ZOV_API t_zov_err jrgba_attr_set(t_jrgba *c, long argc, const t_atom *argv);
/* Four float atoms red, green, blue, alpha. */
ZOV_API void jrgbatoatoms(const t_jrgba *c, t_atom *atoms);
/* Up to four values as floats; missing red, green, blue 0, alpha 1. */
ZOV_API void atomstojrgba(long argc, const t_atom *argv, t_jrgba *c);

ZOV_API t_zov_err dictionary_appendjrgba(struct dictionary *d, t_symbol *key, const t_jrgba *c);
/* Reads as atomstojrgba does; when the key cannot be read, the default (if
   any) is copied and the dictionary's error returned. */
ZOV_API t_zov_err dictionary_getdefjrgba(struct dictionary *d, t_symbol *key, t_jrgba *c, const t_jrgba *def);

/* The dictionary's error for a missing key; -1 (output untouched) with
   fewer than four (two) values; else the first values as floats. */
ZOV_API t_zov_err dictionary_gettrect(struct dictionary *d, t_symbol *key, t_rect *r);
ZOV_API t_zov_err dictionary_appendtrect(struct dictionary *d, t_symbol *key, const t_rect *r);
ZOV_API t_zov_err dictionary_gettpt(struct dictionary *d, t_symbol *key, t_pt *pt);
ZOV_API t_zov_err dictionary_appendtpt(struct dictionary *d, t_symbol *key, const t_pt *pt);

ZOV_EXTERN_C_END

#endif
