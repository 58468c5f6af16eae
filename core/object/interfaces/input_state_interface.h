// The input-state table of the core-to-application interface: which keys
// and mouse buttons are held. Until the application registers a table
// nothing is held.
#pragma once

#include "zov/types.h"

// Operations only; the slot order is shared with the application and fixed.
class input_state_interface {
public:
    virtual bool CmdPeriodDown() = 0;
    virtual bool OptionKeyDown() = 0;
    virtual bool ShiftKeyDown() = 0;
    virtual bool CmdKeyDown() = 0;
    virtual bool AnyKeyDown() = 0;
    virtual bool CurrentOptionKeysDown() = 0;
    virtual bool IsKeyDown(uint16_t keycode) = 0;
    virtual bool CtrlKeyDown() = 0;
    virtual bool AlphaLockDown() = 0;
    virtual bool IsLeftMouseButtonDown() = 0;

protected:
    // Tables are static objects of the application, never deleted through here.
    ~input_state_interface() = default;
};

extern "C" {

// Registers a table; null puts the built-in one back.
ZOV_API void set_input_state_interface(input_state_interface *table);
// The registered table, or the built-in one; never null.
ZOV_API input_state_interface *get_input_state_interface(void);
// The kernel's own answers, for a table that has no better one yet.
ZOV_API input_state_interface *input_state_builtin_interface(void);

ZOV_API bool interface_ShiftKeyDown(void);
ZOV_API bool interface_CmdKeyDown(void);

}
