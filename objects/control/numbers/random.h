// The box class "random".
#pragma once

extern "C" {

// Registers "random" in "box"; once, at start-up.
void random_initclass(void);

}
