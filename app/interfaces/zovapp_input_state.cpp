// The input-state table: the keys and button held now, each answer turned
// into a bool.
#include "app/interfaces/interfaces.h"

#include "app/platform/input_state.h"
#include "core/object/interfaces/input_state_interface.h"

namespace {

class zovapp_input_state final : public input_state_interface {
public:
    // Comparing with 0 counts any nonzero answer as held, whichever bit is set: 256 gives true
    // here, though a cast to an 8-bit integer would give 0.
    bool CmdPeriodDown() override { return ::CmdPeriodDown() != 0; }
    bool OptionKeyDown() override { return ::OptionKeyDown() != 0; }
    bool ShiftKeyDown() override { return ::ShiftKeyDown() != 0; }
    bool CmdKeyDown() override { return ::CmdKeyDown() != 0; }
    bool AnyKeyDown() override { return ::AnyKeyDown() != 0; }
    bool CurrentOptionKeysDown() override { return ::CurrentOptionKeysDown() != 0; }
    // Codes from 0 to 32767 pass unchanged; higher ones turn negative in a 16-bit short, so 0xFFFF
    // arrives as -1.
    bool IsKeyDown(uint16_t keycode) override { return ::IsKeyDown(static_cast<short>(keycode)) != 0; }
    bool CtrlKeyDown() override { return ::CtrlKeyDown() != 0; }
    bool AlphaLockDown() override { return ::AlphaLockDown() != 0; }
    bool IsLeftMouseButtonDown() override { return ::IsLeftMouseButtonDown() != 0; }
};

zovapp_input_state s_table;

}

input_state_interface *zovapp_input_state_table()
{
    return &s_table;
}
