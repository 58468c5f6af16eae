#pragma once

// The fuzz circuit: two directly coupled transistors (Ebers-Moll) with
// collector resistors to the supply, feedback from the second emitter to the
// first base and the gain pot with its capacitor in the second emitter leg.
// The four junction voltages are solved together by Newton on a 4 by 4
// Jacobian.

#include <array>

#include "externals/devices/pedal/blocks/devices/pedal/pedal_math.h"
#include "externals/dsp/matrix.h"

namespace kelmara::blocks::pedal {

struct PedalFuzz {
    static constexpr double kIs = 2e-14;
    static constexpr double kVt = 0.026;
    static constexpr double kAlphaF = 0.9939759036144578;
    static constexpr double kAlphaR = 0.6;
    static constexpr double kJunctionLimit = 0.7162169959301228;
    static constexpr double kGc1 = 1.0 / 33000.0;
    static constexpr double kGc2 = 1.0 / 8200.0;
    static constexpr double kGfb = 1.0 / 100000.0;
    static constexpr double kVs = 9.0;
    static constexpr int kMaxSteps = 24;

    /// The gain-pot position p in [0.01, 0.99].
    double pot = static_cast<double>(0.01f);
    // Input and emitter capacitors.
    double ci = 0.0, ci1 = 0.0, ci2 = 0.0;
    double cm = 0.0, cm1 = 0.0, cm2 = 0.0;
    Sample sin{0.0}, sem{0.0};
    /// The second collector voltage at rest, subtracted from the output.
    Sample vq{0.0};
    /// Base-emitter and base-collector voltages of the first transistor,
    /// then of the second: the last solution.
    std::array<Sample, 4> j{};
    /// Steps the last sample's solve took.
    int steps = 0;

    void setSampleRate(double fs) noexcept;
    /// Clears the states and finds the quiescent point: one sample at input
    /// 0 with both capacitors at their DC conductance, which sets vq.
    void bias() noexcept;
    Sample tick(const Sample &x) noexcept;
};

} // namespace kelmara::blocks::pedal
