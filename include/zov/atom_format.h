/* Atoms packed from and unpacked into plain values: by a format string of
   type letters with variable arguments, and by typed runs. Valid C and C++. */
#ifndef ZOV_ATOM_FORMAT_H
#define ZOV_ATOM_FORMAT_H

#include "zov/types.h"

#include <stdarg.h>

ZOV_EXTERN_C_BEGIN

/* Atoms from arguments, one letter a value or a run:
     c l (int)  x (64-bit)  d f (double)  s (symbol)  z (C string)
     o (object)  a (atom pointer)
     A C X L D F S O Z (int count, then an array of atoms, unsigned chars,
       64-bit integers, 64-bit integers, doubles, floats, symbols, objects,
       C strings)
     @ (attribute name, object)  b (message buffer)  p (message text)
     v (object: its "getvalueof" value)
   Other letters are skipped. Into the caller's array when *ac and *av are
   both non-zero (at most *ac atoms), else into a new block of at most 2,048
   atoms that the caller frees with sysmem_freeptr (*av is left as it was
   when none are made). ERR_NONE; ERR_NO_MEMORY (*av null) when the block
   cannot be had; ERR_BAD_POINTER for a null ac or av. */
ZOV_API t_zov_err atom_setformat(long *ac, t_atom **av, const char *fmt, ...);
ZOV_API t_zov_err atom_setformat_va(long *ac, t_atom **av, const char *fmt, va_list args);

/* Values stored through pointer arguments, one letter an atom or a run:
     c (char *)  l x (64-bit *)  d (double *)  f (float *)  s (symbol **)
     z (const char **)  o (object **)  a (atom *)
     A C L X D F S Z O (int count, then an array of the letter's type)
   A null pointer receives nothing; its atoms are still consumed. ERR_NONE. */
ZOV_API t_zov_err atom_getformat(long ac, t_atom *av, const char *fmt, ...);
ZOV_API t_zov_err atom_getformat_va(long ac, t_atom *av, const char *fmt, va_list args);

/* Typed runs: min(ac, count) elements when both arrays are given and both
   counts positive. ERR_FAILED when the run was cut (a setter with fewer
   atoms than values, a getter with fewer values than atoms), else ERR_NONE. */
ZOV_API t_zov_err atom_setchar_array(long ac, t_atom *av, long count, const unsigned char *vals);
ZOV_API t_zov_err atom_setlong_array(long ac, t_atom *av, long count, const t_atom_long *vals);
ZOV_API t_zov_err atom_setfloat_array(long ac, t_atom *av, long count, const float *vals);
ZOV_API t_zov_err atom_setdouble_array(long ac, t_atom *av, long count, const double *vals);
ZOV_API t_zov_err atom_setsym_array(long ac, t_atom *av, long count, t_symbol *const *vals);
ZOV_API t_zov_err atom_setobj_array(long ac, t_atom *av, long count, void *const *vals);
ZOV_API t_zov_err atom_setatom_array(long ac, t_atom *av, long count, const t_atom *vals);

ZOV_API t_zov_err atom_getchar_array(long ac, const t_atom *av, long count, unsigned char *vals);
ZOV_API t_zov_err atom_getlong_array(long ac, const t_atom *av, long count, t_atom_long *vals);
ZOV_API t_zov_err atom_getfloat_array(long ac, const t_atom *av, long count, float *vals);
ZOV_API t_zov_err atom_getdouble_array(long ac, const t_atom *av, long count, double *vals);
ZOV_API t_zov_err atom_getsym_array(long ac, const t_atom *av, long count, t_symbol **vals);
ZOV_API t_zov_err atom_getatom_array(long ac, const t_atom *av, long count, t_atom *vals);
ZOV_API t_zov_err atom_getobj_array(long ac, const t_atom *av, long count, void **vals);

ZOV_EXTERN_C_END

#endif
