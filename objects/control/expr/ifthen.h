// The box class "if".
#pragma once

extern "C" {

// Registers "if" in "box"; once, at start-up.
void ifthen_initclass(void);

}
