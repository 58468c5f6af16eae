/*
 * Answers whether keys and mouse buttons are held, by asking the table current at the moment of
 * the call. With the built-in table each query gives false, whatever the key code.
 */
#include "core/object/interfaces/input_state_interface.h"

#include "core/object/interfaces/interface_table.h"

namespace {

// Without an application nothing reads the keyboard or the mouse.
class input_state_builtin final : public input_state_interface {
public:
    bool CmdPeriodDown() override { return false; }
    bool OptionKeyDown() override { return false; }
    bool ShiftKeyDown() override { return false; }
    bool CmdKeyDown() override { return false; }
    bool AnyKeyDown() override { return false; }
    bool CurrentOptionKeysDown() override { return false; }
    bool IsKeyDown(uint16_t) override { return false; }
    bool CtrlKeyDown() override { return false; }
    bool AlphaLockDown() override { return false; }
    bool IsLeftMouseButtonDown() override { return false; }
};

// Has no fields, so any number of threads can query it at once.
input_state_builtin s_builtin;
interface_table<input_state_interface> s_table{&s_builtin};

}

extern "C" {

void set_input_state_interface(input_state_interface *t) { s_table.set(t); }
input_state_interface *get_input_state_interface(void) { return s_table.get(); }
input_state_interface *input_state_builtin_interface(void) { return s_table.builtin(); }

// Only Shift and Command have a forwarder here; the other queries go through the pointer from
// get_input_state_interface().
bool interface_ShiftKeyDown(void) { return s_table.get()->ShiftKeyDown(); }
bool interface_CmdKeyDown(void) { return s_table.get()->CmdKeyDown(); }

}
