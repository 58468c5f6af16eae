// The chain object: what "dsp64" and every routine receive as the chain.
// Objects reach dsp_add64 through it, and patchers tell it when they join
// or leave ("refpatcher", "derefpatcher").
#pragma once

#include "zov/types.h"

struct audiochain;

// The one chain object, made with its class on first use (main thread).
t_object *audiochainobject_get();
// The chain dsp_add64 appends to while a compile runs; null outside one.
void audiochainobject_set_compiling(audiochain *chain);
audiochain *audiochainobject_compiling();
