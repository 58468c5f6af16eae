/* The audio engine's sample-buffer routines as array.tobuffer and
   array.frombuffer call them. The engine binds each routine to its symbol
   ("##buffer_ref_new##" ...: the symbol's bound value is the routine) when
   it is loaded. A buffer holds frames of channels of 32-bit floats,
   interleaved: frame f, channel h at f * channels + h of the locked block.
   The buffer object answers "sizeinsamps" (two long atoms: frames,
   channels), which resizes it, and "dirty" (no atoms), both sent typed.
   Valid C and C++. */
#ifndef ZOV_ARRAYBUFFER_H
#define ZOV_ARRAYBUFFER_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* A reference to the buffer of that name, freed with object_free; null
   when none can be made. */
typedef t_object *(*t_buffer_ref_new_fn)(t_object *owner, t_symbol *name);
/* The buffer object, or null when no buffer has the reference's name. */
typedef t_object *(*t_buffer_ref_getobject_fn)(t_object *ref);
typedef t_atom_long (*t_buffer_getframecount_fn)(t_object *buffer);
typedef t_atom_long (*t_buffer_getchannelcount_fn)(t_object *buffer);
/* The sample block, or null when it cannot be had. */
typedef float *(*t_buffer_locksamples_fn)(t_object *buffer);
typedef void (*t_buffer_unlocksamples_fn)(t_object *buffer);

ZOV_EXTERN_C_END

#endif
