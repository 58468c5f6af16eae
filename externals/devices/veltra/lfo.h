#pragma once

// The voice LFO of four voices: periodic shapes, two random shapes that
// change twice per cycle, and one-shot envelope shapes.

#include "externals/devices/veltra/types.h"
#include "externals/dsp/uniform_noise.h"

namespace kelmara::blocks::veltra {

struct VeltraLfo {
    Vec4 phase{0.0f};
    Vec4 increment{0.0f}; // the last phase step
    dsp::UniformNoise<Vec4> noise;
    Vec4 lastPhase{-1.0f}; // the sub-cycle phase of the previous sample
    Vec4 randomValue{0.0f};
    Vec4 randomStep{0.0f};

    /// The value at the current phase; moves the random and envelope state,
    /// never the phase.
    Vec4 calc(const LfoShapes &shape) noexcept;
    /// Restarts one lane at the start of its shape's stroke, with new random values.
    void resetPhaseAtIndex(const LfoShapes &shape, unsigned long lane) noexcept;
    /// Every lane at the start of its shape's stroke, with new random values.
    void reset(const LfoShapes &shape) noexcept;
};

} // namespace kelmara::blocks::veltra
