// The input-state table. The application reads no key or button state yet:
// every slot gives the kernel's built-in answer, each turned into a bool.
#include "app/interfaces/interfaces.h"

#include "core/object/interfaces/input_state_interface.h"

namespace {

input_state_interface *builtin()
{
    return input_state_builtin_interface();
}

class zovapp_input_state final : public input_state_interface {
public:
    bool CmdPeriodDown() override { return builtin()->CmdPeriodDown(); }
    bool OptionKeyDown() override { return builtin()->OptionKeyDown(); }
    bool ShiftKeyDown() override { return builtin()->ShiftKeyDown(); }
    bool CmdKeyDown() override { return builtin()->CmdKeyDown(); }
    bool AnyKeyDown() override { return builtin()->AnyKeyDown(); }
    bool CurrentOptionKeysDown() override { return builtin()->CurrentOptionKeysDown(); }
    bool IsKeyDown(uint16_t keycode) override { return builtin()->IsKeyDown(keycode); }
    bool CtrlKeyDown() override { return builtin()->CtrlKeyDown(); }
    bool AlphaLockDown() override { return builtin()->AlphaLockDown(); }
    bool IsLeftMouseButtonDown() override { return builtin()->IsLeftMouseButtonDown(); }
};

zovapp_input_state s_table;

}

input_state_interface *zovapp_input_state_table()
{
    return &s_table;
}
