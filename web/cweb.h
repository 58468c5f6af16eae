// The web view's classes at application start-up.
#pragma once

extern "C" {
// Registers "veza", "veza~", "cw_audiobuffer" and the audio bridge; the
// classes exist also where web views cannot run (their boxes are refused).
void cweb_initclass(void);
}
