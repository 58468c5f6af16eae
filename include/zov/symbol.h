/* Interned symbols: one record per distinct byte string, compared by
   pointer, never freed. Valid C and C++. */
#ifndef ZOV_SYMBOL_H
#define ZOV_SYMBOL_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* The one symbol for these bytes, made if new. A leading "---" is replaced
   by the context number while substitution is on. Null only when no storage
   can be had. Any thread; an existing name takes no lock. */
ZOV_API t_symbol *gensym(const char *s);

/* Hash of a name: its first 16 characters (the last 16 of an "obj:" name
   longer than 16), read as signed bytes. Collisions are intended. */
ZOV_API t_atom_ulong rawhash(const char *s);

/* Builds the symbol table; kernel start-up calls it before anything makes a
   symbol. Later calls do nothing. */
ZOV_API void mess_init(void);

/* Posts "%lld static symbols" and returns the number of all symbols. */
ZOV_API t_atom_long symtab_total(void);

/* Context number for the "---" substitution: kept modulo 1,000 as three
   digits ("000" at start). The object is ignored. */
ZOV_API void utils_setcontext(void *x, t_atom_long n);
/* Turns the substitution on (non-zero) or off; returns the previous state. */
ZOV_API short utils_usecontext(short flag);
ZOV_API t_atom_long utils_getcontextnumber(void);
ZOV_API long utils_contextinuse(void);

/* A fresh name "u" + three random digits + a counter of at least six digits,
   or a released one once more than 10,000 rest in the pool. */
ZOV_API t_symbol *symbol_unique(void);
/* 1 for "u" followed by exactly nine decimal digits, else 0 (also for null). */
ZOV_API long symbol_is_unique(t_symbol *s);

/* 1 when a's name sorts before or equals b's by unsigned bytes, else 0:
   the in-order test of list sorting. */
ZOV_API long symbol_compare(void *a, void *b);
/* Sorts the array in place into ascending name order; 0 or ERR_FAILED. */
ZOV_API t_zov_err symbolarray_sort(t_atom_long ac, t_symbol **av);

/* The symbol without a surrounding pair of double quotes, else s itself. */
ZOV_API t_symbol *symbol_stripquotes(t_symbol *s);

ZOV_EXTERN_C_END

#endif
