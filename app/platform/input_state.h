// The keyboard and mouse state held now, read from the X server on a
// connection of our own; without a display every key reads as up.
#pragma once

#include "zov/types.h"

extern "C" {

ZOV_API short OptionKeyDown(void);
ZOV_API short ShiftKeyDown(void);
ZOV_API short CmdKeyDown(void);
ZOV_API short AlphaLockDown(void);
ZOV_API short CtrlKeyDown(void);
ZOV_API short CmdPeriodDown(void);
ZOV_API short AnyKeyDown(void);
// command 0x100, shift 0x200, caps lock 0x400, option 0x800, control 0x1000.
ZOV_API short CurrentOptionKeysDown(void);
ZOV_API short IsKeyDown(short keycode);
ZOV_API short IsLeftMouseButtonDown(void);

ZOV_API long cocoa_utils_optiondown(void);
ZOV_API long cocoa_utils_shiftdown(void);
ZOV_API long cocoa_utils_cmddown(void);
ZOV_API long cocoa_utils_alphalockdown(void);
ZOV_API long cocoa_utils_ctrldown(void);
ZOV_API long cocoa_utils_keydown(short keycode);
ZOV_API long cocoa_utils_cmdperioddown(void);
ZOV_API long cocoa_utils_leftmousebuttondown(void);

}

// Whether the application is in front; the toolkit installs its answer
// (without it the application never is, so command-period never stops).
void input_state_setforeground(bool (*fn)());
