// The debug-output table of the core-to-application interface: the live
// counters that the box, patcher and view modules publish for the debug
// panel. Until the application registers a table nothing is published.
#pragma once

#include "zov/types.h"

// Operations only; the slot order is shared with the application and fixed.
class debug_interface {
public:
    // Non-zero while the user has the debug output switched on.
    virtual long isenabled() = 0;
    // Sets the named counter to the atoms; 0 or an error.
    virtual t_zov_err setatoms(t_symbol *name, long ac, t_atom *av) = 0;

protected:
    // Tables are static objects of the application, never deleted through here.
    ~debug_interface() = default;
};

extern "C" {

// Registers a table; null puts the built-in one back.
ZOV_API void set_debug_interface(debug_interface *table);
// The registered table, or the built-in one; never null.
ZOV_API debug_interface *get_debug_interface(void);

// Publishes a counter as one long. Costs a pointer load without a
// registered table and one query while the output is off.
ZOV_API void debug_publishlong(t_symbol *name, t_atom_long value);

}
