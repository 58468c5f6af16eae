#pragma once

// The overdrive circuit: an op-amp gain stage with a diode pair in its
// feedback path, a 4.7 kOhm / 47 nF leg to ground and 51 pF across the
// feedback. Three Newton solves a sample: the two rail solutions, then the
// feedback diodes for the limited inverting input.

#include <array>

#include "externals/devices/pedal/blocks/devices/pedal/pedal_math.h"

namespace kelmara::blocks::pedal {

struct PedalOverdrive {
    static constexpr double kRs = 33000.0;
    static constexpr double kRpot = 1000000.0;
    static constexpr double kVs = 9.0;
    static constexpr double kLimit = 0.7895398554717389;
    static constexpr int kMaxSteps = 24;
    static constexpr DiodePair kDiodes{4e-9, 0.0494};

    /// The drive position d in [0, 1]: feedback resistance d Rpot + Rs.
    double drive = 0.0;
    // Ground leg and feedback capacitor.
    double cg = 0.0, cg1 = 0.0, cg2 = 0.0;
    double cf = 0.0, cf1 = 0.0, cf2 = 0.0;
    Sample sg{0.0}, sf{0.0};
    // The last solutions, where the next sample's solves start.
    Sample vA{0.0}, vB{0.0}, vC{0.0};
    /// Steps each of the last sample's three solves took.
    std::array<int, 3> steps{};

    void setSampleRate(double fs) noexcept;
    void clear() noexcept;
    Sample tick(const Sample &x) noexcept;
};

} // namespace kelmara::blocks::pedal
