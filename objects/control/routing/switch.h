// The box class "switch".
#pragma once

extern "C" {

// Registers "switch" in "box"; once, at start-up.
void switch_initclass(void);

}
