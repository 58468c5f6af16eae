/* Atom buffers: the plain form of a short atom list, above all the text of
   a box. One memory block, replaced wholesale when its length changes, with
   text, saving and evaluating operations. Valid C. */
#ifndef ZOV_ATOMBUF_H
#define ZOV_ATOMBUF_H

#include "zov/binbuf.h"
#include "zov/sysmem.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* One sysmem_newptr block, always with room for at least one atom. */
typedef struct atombuf {
    t_atom_long a_argc;
    t_atom a_argv[1];
} atombuf;
typedef atombuf t_atombuf;

/* Making and reading. The atoms are left unset when argv is null. */
ZOV_API t_atombuf *atombuf_new(long argc, const t_atom *argv);
ZOV_API void atombuf_free(t_atombuf *x);
ZOV_API long atombuf_count(t_atombuf *x);
/* 0 and a copy, or 1 when there is none. */
ZOV_API long atombuf_firstatom(t_atombuf *x, t_atom *a);
ZOV_API long atombuf_next(t_atombuf *x, long *index, t_atom *a);
ZOV_API void atombuf_subst(t_atombuf *x, const t_atom *a, long index);
/* The atoms of a message buffer from a cursor position to its end; before
   is the number of atoms ahead of the cursor. */
ZOV_API t_atombuf *atombuf_frombinbuf(t_binbuf *b, long typeoffset, long stuffoffset, long before);
/* Bit 1: the text of a subpatcher box; bit 2: a separator before the end. */
ZOV_API long atombuf_misc(t_atombuf *x);

/* Changing. Symbols are converted as message buffers convert them
   (placeholders, separators, escapes); the selector is ignored. Calls that
   take the holder's variable free the old buffer and store the new one. */
ZOV_API void atombuf_set(t_atombuf *x, long start, long num);
ZOV_API void atombuf_replace(t_atombuf **x, t_symbol *s, long argc, t_atom *argv);
ZOV_API t_atombuf **atombuf_append(t_atombuf **x, t_symbol *s, long argc, t_atom *argv);
ZOV_API void atombuf_prepend(t_atombuf **x, t_symbol *s, long argc, t_atom *argv);
/* 1 when any atom took an argument, else 0. */
ZOV_API long atombuf_replacepoundargs(t_atombuf *x, long argc, t_atom *argv);
ZOV_API long atombuf_replaceargs(t_atombuf *x, long argc, t_atom *argv, char sign, char flag);

/* Text. */
ZOV_API void atombuf_text(t_atombuf **x, t_handle text, long size);
ZOV_API void atombuf_text_flags(t_atombuf **x, t_handle text, long size, long flags);
/* 0, or 1 when the handle cannot grow (cut to 1 byte, *size 0). Escape
   flags: 1 leaves commas alone, 2 semicolons. */
ZOV_API long atombuf_totext(t_atombuf *x, t_handle text, long *size);
ZOV_API long atombuf_totext_flags(t_atombuf *x, t_handle text, long *size, long flags);
/* The saved form of the first count atoms into the caller's array. */
ZOV_API void atombuf_save(t_atombuf *x, t_atom *argv, long count);
/* 0 with the longs after the key in a new handle of 64-bit integers;
   1 when the first atom is not the key; -1 when no handle can be had. */
ZOV_API long atombuf_gethandle(long argc, const t_atom *argv, t_handle *h, long *count, t_symbol *key);

/* Evaluation: the result of the last message sent. */
ZOV_API void *atombuf_eval(t_atombuf *x, long argc, t_atom *argv, void *receiver);
ZOV_API void *aeval(long count, t_atom *atoms, long argc, t_atom *argv, void *receiver);

ZOV_EXTERN_C_END

#endif
