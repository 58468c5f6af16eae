// The box class "gate".
#pragma once

extern "C" {

// Registers "gate" in "box"; once, at start-up.
void gate_initclass(void);

}
