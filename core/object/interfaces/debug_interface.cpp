/*
 * Publishes named integers through a replaceable debug interface; until another is set, a built-in
 * one that is never enabled stands in and publishing does nothing.
 */
#include "core/object/interfaces/debug_interface.h"

#include "core/object/interfaces/interface_table.h"
#include "zov/atom.h"

namespace {

// Without the application there is no debug output to publish to.
class debug_builtin final : public debug_interface {
public:
    long isenabled() override { return 0; }
    t_zov_err setatoms(t_symbol *, long, t_atom *) override { return -1; }
};

debug_builtin s_builtin;
interface_table<debug_interface> s_table{&s_builtin};

}

extern "C" {

void set_debug_interface(debug_interface *t) { s_table.set(t); }
debug_interface *get_debug_interface(void) { return s_table.get(); }

void debug_publishlong(t_symbol *name, t_atom_long value)
{
    // Fetched once, so the checks and the call use the same interface even if it is replaced
    // meanwhile.
    debug_interface *t = s_table.get();
    if (t == s_table.builtin() || !name || !t->isenabled())
        return;
    t_atom a;
    atom_setlong(&a, value);
    t->setatoms(name, 1, &a);
}

}
