#pragma once

// Pan gains measured against the centre: the sine approximation at pi/4,
// not sqrt(1/2), so that a centred pan divided by it is exactly 1.

namespace kelmara::dsp {

struct normalizedPanGains {
    /// sineApprox(pi/4), the gain of either channel at the centre.
    static constexpr float unityPanGains = 0.70710784f;
};

} // namespace kelmara::dsp
