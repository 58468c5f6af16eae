// The debug-output table: the kernel's counters reach the debug output
// object "zovdebug".
#include "app/interfaces/interfaces.h"

#include "core/object/interfaces/debug_interface.h"
#include "zov/zovdebug.h"

namespace {

class zovapp_debug final : public debug_interface {
public:
    long isenabled() override { return zovdebug_isenabled(); }
    t_zov_err setatoms(t_symbol *name, long ac, t_atom *av) override { return zovdebug_setatoms(name, ac, av); }
};

zovapp_debug s_table;

}

debug_interface *zovapp_debug_table()
{
    return &s_table;
}
