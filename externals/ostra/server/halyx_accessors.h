// The named parameter accessors the rules can choose from: count getters,
// values getters and setters that read a mirrored object into protocol
// atoms and hand a client's values back to it through the scheduler.
#pragma once

#include "hlx_state.h"
#include "zov/atom.h"
#include "zov/object.h"

// The accessor of that name, or null; the name table is built on first use.
void *HalyxFuncForSymbol(t_symbol *name);

// long to int64, float to double, symbol to string, comma to the symbol ",",
// anything else to int64 0. Strings point into symbols, which stay.
void halyx_atoms_to_protocol(long ac, const t_atom *av, HLXAtom *out);
// int64 to long, double to float, string or symbol to symbol, a blob to long 0.
void halyx_atoms_from_protocol(long count, const HLXAtom *atoms, t_atom *out);

// The change routines the setters schedule on the host object; each runs
// with the thread's ignore mark set to the host.
void HLXObjectDoSetAttr(t_object *x, t_symbol *attr, short ac, t_atom *av);
void HLXObjectDoSetValue(t_object *x, t_symbol *s, short ac, t_atom *av);
void HLXObjectDoTypedmess(t_object *x, t_symbol *msg, short ac, t_atom *av);
void HLXObjectDoStdlist(t_object *x, t_symbol *s, short ac, t_atom *av);

extern "C" {
int32_t AttrGetArgc(HLXState *state, HLXStateNode *parent, HLXStateNode *node, void *context);
void AttrGetArgv(HLXState *state, HLXStateNode *parent, HLXStateNode *node, int32_t count, HLXAtom *atoms);
void AttrSetArgs(HLXState *state, HLXStateNode *parent, HLXStateNode *node, int32_t count, const HLXAtom *atoms);
}
