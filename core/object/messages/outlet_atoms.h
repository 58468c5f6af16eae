// Outlet substitution (the "grab" objects send to an object while its
// outlets lead where theirs do), and the kernel's own forms of sending atom
// arrays and atoms with a selector.
#pragma once

#include "zov/atomarray.h"
#include "zov/outlet_atoms.h"

extern "C" {

// At most this many outlets are substituted in one send.
constexpr long kSubstMax = 60;

// Sends s to x while x's outlets, from the first, carry the connections and
// types of the outlets from source onward (up to stop, which is not used).
ZOV_API void substmess(void *x, void *stop, void *source, t_symbol *s, short ac, t_atom *av);
// substmess to every object connected to x, with x as stop. An inlet stands
// for its owner. 1 when the send ran, 0 when nothing was sent.
ZOV_API long outlet_substmess(void *x, void *source, t_symbol *s, short ac, t_atom *av);
// For every connection of x, the outlets of its target (an inlet's owner)
// substituted in turn as by outlet_substmess: the objects they lead to get
// the message with source's outlets standing in for their own.
ZOV_API long outlet_fanmess(void *x, void *source, t_symbol *s, short ac, t_atom *av);

// The atoms of the array: a first symbol is the selector, anything else
// (an empty array too) a list.
ZOV_API long outlet_atomarray(void *x, t_atomarray *a);
// With s set and not empty: s with the atoms. Otherwise outlet_atoms, or,
// for one object atom, its registered name as "dictionary name", an array
// or a string.
ZOV_API long outlet_atoms_prefix(void *x, t_symbol *s, short ac, t_atom *av);

}
