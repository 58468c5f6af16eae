#pragma once

// The pedal's three-band tone stack: bass, mid and treble branches, each a
// reactive element network meeting its 25 kOhm slider, solved for the one
// node voltage they share. Admittances are normalised by O = 10 kOhm.

#include <cstdint>

#include "externals/devices/pedal/blocks/devices/pedal/pedal_math.h"

namespace kelmara::blocks::pedal {

/// One companion-model element: admittance y, coefficients (c1, c2), source h.
struct ToneElement {
    double y = 0.0;
    double c1 = 0.0;
    double c2 = 0.0;
    Sample h{0.0};

    void set(double admittance, double first, double second) noexcept
    {
        y = admittance;
        c1 = first;
        c2 = second;
    }
    /// The source after a sample at band voltage v.
    void update(const Sample &v) noexcept
    {
        const Sample q = (v - h) / y;
        h = q * c1 - (q * y + h) * c2;
    }
};

/// A slider's position p and the admittance of its two halves in parallel.
struct ToneSlider {
    double position = 0.5;
    double admittance = 1.6;

    /// p from a control value x in [-1, 1], in single precision: 0.8 per
    /// unit between -0.5 and 0.5, 0.2 per unit outside, within [0.001, 0.999].
    void set(float x) noexcept;
};

struct PedalToneStack {
    static constexpr double kO = 10000.0;
    static constexpr double kRw = 25000.0;
    static constexpr double kInputGain = 1.0;
    /// The mid band's inductances for the selections Low, Mid and High.
    static constexpr double kMidInductance[3] = {3.3, 0.72, 0.22};

    ToneSlider bass, mid, treble;
    ToneElement bass1, bass2, mid1, mid2, trebleElement;
    /// 0 Low, 1 Mid, 2 High.
    std::int32_t midFrequency = 1;

    /// Every element's coefficients at fs.
    void setSampleRate(double fs) noexcept;
    /// The mid elements of the current selection at fs; sources kept.
    void setMidElements(double fs) noexcept;
    /// The five sources cleared.
    void clear() noexcept;
    Sample process(const Sample &t) noexcept;
};

} // namespace kelmara::blocks::pedal
