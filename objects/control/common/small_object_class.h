// Making the classes of the small control objects: a cast for their
// methods and the standard "inletinfo".
#pragma once

#include "zov/class.h"

namespace small_object {

template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// Registers c in "box" and returns it.
t_class *finish(t_class *c);

// The object bound to the name in the first atom of a "send" message; null
// when none is (the error posted when the atom is no symbol).
void *send_target(void *x, long ac, const t_atom *av);
// "int" v to the object.
void send_int(void *to, t_atom_long v);

}
