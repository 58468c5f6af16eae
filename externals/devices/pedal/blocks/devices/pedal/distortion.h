#pragma once

// The distortion circuit: an op-amp gain stage, a second op-amp stage behind
// a coupling capacitor, and a diode clipper to ground solved by Newton.

#include "externals/devices/pedal/blocks/devices/pedal/pedal_math.h"

namespace kelmara::blocks::pedal {

struct PedalDistortion {
    static constexpr double kR1 = 2200.0;
    static constexpr double kRp = 100000.0;
    static constexpr double kR2 = 10000.0;
    static constexpr double kVs = 9.0;
    static constexpr double kLimit = 2.046065631051334;
    static constexpr int kMaxSteps = 12;
    static constexpr DiodePair kDiodes{3e-19, 0.052};

    explicit PedalDistortion(float sampleRate) noexcept { setSampleRate(sampleRate); }

    /// The drive position d in [0, 1]: feedback d Rp + R1, stage 2's input (1 - d) Rp + R2.
    double drive = 0.0;
    // Ground leg, feedback capacitor, coupling capacitor, stage-2 element,
    // the clipper's two elements.
    double cg = 0.0, cg1 = 0.0, cg2 = 0.0;
    double cf = 0.0, cf1 = 0.0, cf2 = 0.0;
    double cc = 0.0, cc1 = 0.0, cc2 = 0.0;
    double ce = 0.0, ce1 = 0.0, ce2 = 0.0;
    double cd = 0.0, cd1 = 0.0, cd2 = 0.0;
    double ca = 0.0, ca1 = 0.0, ca2 = 0.0;
    Sample sg{0.0}, sf{0.0}, so{0.0}, st{0.0}, sd{0.0}, sa{0.0};
    /// The clipper's last solution.
    Sample vD{0.0};
    /// Steps the last clipper solve took.
    int steps = 0;

    void setSampleRate(float fs) noexcept;
    void clear() noexcept;
    Sample tick(const Sample &x) noexcept;
};

} // namespace kelmara::blocks::pedal
