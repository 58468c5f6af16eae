// The engine's own audio objects, registered by z_sysinit (the test input
// only by the offline test interface).
#pragma once

void audioobjects_dac_initclass();
void audioobjects_snapshot_initclass();
void audioobjects_sfplay_initclass();
void audioobjects_testin_initclass();
