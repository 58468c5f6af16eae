// The box class "expr".
#pragma once

extern "C" {

// Registers "expr" in "box"; once, at start-up.
void expr_initclass(void);

}
