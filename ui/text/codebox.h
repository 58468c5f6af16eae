// The code box ("codebox", "codebox~"): a box that keeps a piece of code,
// compiles it on request and shows its errors. Code boxes of other bundles
// derive from "codebox" by name and extend this record, reading "wrapped"
// and setting "updating" directly: its layout is fixed.
#pragma once

#include "zov/codebox.h"

#include <cstddef>
#include <cstdint>


// Bundled subclasses rely on these places: the pointer after the five flags,
// the updating flag right behind it.
static_assert(offsetof(t_codebox, syntax) == sizeof(t_jbox), "the code box fields follow the box");
static_assert(offsetof(t_codebox, wrapped) == (offsetof(t_codebox, embed) + 1 + alignof(t_object *) - 1) /
                                                  alignof(t_object *) * alignof(t_object *),
              "the wrapped object follows the flags");
static_assert(offsetof(t_codebox, updating) == offsetof(t_codebox, wrapped) + sizeof(t_object *),
              "the updating flag follows the wrapped object");
