#pragma once

// Thirty-two band-pass resonators in parallel, one per mode, as eight
// groups of four in four-lane vectors: trapezoidal state-variable sections
// whose coefficients are worked out every 32 samples, and only after the
// owner changed something. Their states carry over a retuning.

#include "externals/dsp/function.h"
#include "externals/dsp/spectral/countdown_trigger.h"
#include "externals/dsp/vec.h"

#include <array>
#include <cstddef>

namespace kelmara::blocks::pland {

class ModalFilterBank {
public:
    using Vec4 = dsp::Vec<float, 4>;
    static constexpr std::size_t kModes = 32, kGroups = kModes / 4;

    struct Group {
        Vec4 bandGain, state1, state2, tuning, dampingCoefficient, lowMix, bandMix, highMix;
        // The mix folded with the gain at each update: the high-pass x - k band - low
        // becomes low and band weights and one input weight for the whole bank.
        Vec4 lowOut, bandOut;
    };

    ModalFilterBank(float rate, std::size_t updatePeriod);
    ModalFilterBank(const ModalFilterBank &) = delete;
    ModalFilterBank &operator=(const ModalFilterBank &) = delete;

    float tick(float x) noexcept;
    /// Silent states; the next tick recomputes every coefficient.
    void reset() noexcept;
    void updateCoefficients() noexcept;

    Vec4 sampleRate;
    Vec4 modeGain = Vec4(0.0125f);
    Vec4 qScale = Vec4(0.45f);
    Vec4 qBlend = Vec4(0.7f);
    /// Runs first in every coefficient update: the owner retunes here.
    dsp::Function<void(), 8> onUpdate = [] {};
    std::array<Vec4, kGroups> modeFrequencies{};
    CountdownTrigger coefficientTrigger;
    bool coefficientsDirty = true;
    std::array<Group, kGroups> groups{};
    Vec4 inputOut = Vec4(0.0f);
};

} // namespace kelmara::blocks::pland
