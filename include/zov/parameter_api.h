/* Parameters by long name within a patcher, and what a box is to the
   parameter system. Each call takes a context object first: any object of
   the patcher whose hub is meant (for the box queries only its presence
   matters). Readers fill the caller's atoms when count and list are given,
   else allocate them (the caller frees). Failures are codes, never posts.
   Valid C and C++. */
#ifndef ZOV_PARAMETER_API_H
#define ZOV_PARAMETER_API_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Sets a parameter from the first atom as a real value (a number within
   2^-23 of a whole one is taken whole); 0, or -1 without a hub or such a
   parameter. */
ZOV_API t_zov_err parameter_api_setvalue(t_object *context, t_symbol *name, long ac, t_atom *av);
/* Hands the whole list to the owner's value setter (blob and file
   parameters too); 0 or -1. */
ZOV_API t_zov_err parameter_api_setvalue_ext(t_object *context, t_symbol *name, long ac, t_atom *av);
/* One float: the owner's current value. 0, or -1 without a hub or such a
   parameter, before its saved state is loaded, or without memory. */
ZOV_API t_zov_err parameter_api_getvalue(t_object *context, t_symbol *name, long *ac, t_atom **av);
/* One float: the automation value as 0..1. 0; -1 without a hub, such a
   parameter or when it is no float, int or enum; -4 without memory. */
ZOV_API t_zov_err parameter_api_getnormalizedvalue(t_object *context, t_symbol *name, long *ac, t_atom **av);
/* The owner's value in its own form (any type); 0 when filled, else -1. */
ZOV_API t_zov_err parameter_api_getvalue_ext(t_object *context, t_symbol *name, long *ac, t_atom **av);

/* 1 when the box (or the object it holds) is a float, int or enum
   parameter, else 0. */
ZOV_API long parameter_api_objectisparameter(t_object *context, t_object *box);
/* 1 when the box may be mapped: a parameter, or with allowpotential an
   object whose parameter mode is off but which declares a range. */
ZOV_API long parameter_api_objectismappable(t_object *context, t_object *box, long allowpotential);
/* 0 no parameter and cannot become one; 1 a parameter whose mode cannot be
   switched off; 2 could become one; 3 a parameter whose mode can be
   switched. */
ZOV_API long parameter_api_getparameterenablestate(t_object *context, t_object *box);
/* The long name of the box's value parameter, or null. */
ZOV_API t_symbol *parameter_api_getparamname(t_object *context, t_object *box);

ZOV_EXTERN_C_END

#endif
