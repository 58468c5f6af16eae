#pragma once

// A waveshaper with first-order antiderivative anti-aliasing: the output
// is the difference quotient of the shape's antiderivative between the
// previous input and this one, or the shape at the midpoint when the two
// lie closer than 1e-4.

#include <cmath>
#include <cstddef>

#include "externals/dsp/fast_math.h"

namespace kelmara::dsp {

namespace adaa_shapes {

/// sin(x) and its antiderivative 1 - cos(x), both by polynomials.
struct FastApproxSinShapeProvider {
    static float evaluate(float x) noexcept { return fastSinRadians(x); }
    static float evaluateAntiderivative1(float x) noexcept
    {
        const float r = x - std::floor(0.15915494f * x) * 6.2831855f;
        const float h = 1.5707964f - std::fabs(2.0f - std::fabs(0.63661975f * r - 3.0f)) * 1.5707964f;
        const float h2 = h * h;
        // 1 - cos(h), folded back over the half period around pi.
        const float dv = h2 * (0.49999917f + h2 * (-0.041662373f + h2 * (0.0013841374f + h2 * -2.2855709e-5f)));
        return std::fabs(r - 3.1415927f) <= 1.5707964f ? 2.0f - dv : dv;
    }
};

} // namespace adaa_shapes

template <typename T, std::size_t Order, typename Shape> struct AdaaWaveshaper;

template <typename Shape> struct AdaaWaveshaper<float, 1, Shape> {
    float tick(float x) noexcept
    {
        const float f = Shape::evaluateAntiderivative1(x);
        const float d = x - previousInput;
        const float y = std::fabs(d) >= 1e-4f ? (f - previousAntiderivative) / d
                                               : Shape::evaluate(0.5f * (x + previousInput));
        previousInput = x;
        previousAntiderivative = f;
        return y;
    }
    void reset() noexcept { previousAntiderivative = previousInput = 0.0f; }

    float previousAntiderivative = 0.0f;
    float previousInput = 0.0f;
};

} // namespace kelmara::dsp
