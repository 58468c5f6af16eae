// Deterministic rendering for tests: the engine runs whole vectors on the
// calling thread, fed from and written to the caller's channel arrays.
#pragma once

#include "zov/types.h"

extern "C" {

// Selects the offline driver at this rate, vector size and channel counts.
// 0 when the settings were taken, -1 for a bad value.
ZOV_API long zovaudio_offline_open(double sr, long vs, long nin, long nout);
// Starts and stops the engine, as "dsp" "start" and "stop" do.
ZOV_API void zovaudio_start(void);
ZOV_API void zovaudio_stop(void);
// Renders frames (whole vectors; a remainder is left out) from nin input
// channels into nout output channels of the caller's, each frames doubles
// long; a null input reads as silence. A rebuild that waits runs first.
// Returns the frames rendered.
ZOV_API long zovaudio_offline_render(const double *const *in, double *const *out, long frames);
// Registers the test class "zovtest.in~ N" (input channel N).
ZOV_API void zovaudio_offline_register_testclasses(void);
}
