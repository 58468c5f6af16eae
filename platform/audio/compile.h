// Compiling the signal chain from the patchers that play.
#pragma once

#include "platform/audio/chain.h"

#include <memory>
#include <vector>

// A new chain from every live audio object of the top-level patchers that
// do not isolate their audio, and of the isolated ones given; each object
// gets its "dsp64" here, on the calling (main) thread.
std::unique_ptr<audiochain> audiocompile_build(t_object *chainobject, const std::vector<t_object *> &isolated_tops);

// The number of signal inlets z_dsp_setup gave x (0 when not registered).
long audioengine_signal_inlets(t_object *x);
