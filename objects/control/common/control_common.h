// Small helpers shared by the built-in control objects.
#pragma once

#include "core/object/messages/dispatch.h"
#include "zov/atom.h"
#include "zov/class.h"

// Bits of the assist "which" argument.
constexpr long kAssistInlet = 1;
constexpr long kAssistOutlet = 2;
// Assistance buffers hold at most this many bytes.
constexpr long kAssistSize = 500;

// A named string or array sent out of an outlet of a class with this flag
// travels as the object itself.
constexpr t_ptr_uint kClassFlagObjectValue = 0x10000000;

// A float truncated toward zero, saturated at the 64-bit range (NaN is 0).
inline t_atom_long control_trunc(double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    return atom_toint(&a);
}

// The double of a float rounded to single precision, as numbers written
// with a float argument are matched.
inline double control_single(double f)
{
    return static_cast<double>(static_cast<float>(f));
}

// Frees the proxies of an owned array of n (null entries skipped), then
// the array.
void control_free_proxies(void **proxies, long n);
