// The box class "value" ("v").
#pragma once

extern "C" {

// Registers "value" and its alias "v" in "box"; once, at start-up.
void value_initclass(void);

}
