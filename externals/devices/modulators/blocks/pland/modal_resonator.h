#pragma once

// The modal resonator: a plate, whose mode ratios follow a two-index rule
// with an adjustable aspect, and a circular membrane, whose ratios are the
// Bessel zeros' table, each tuning a 32-mode bank. Resonator feeds both
// the same input all along and outputs the selected one.

#include "externals/devices/modulators/blocks/pland/modal_filter_bank.h"

#include <array>
#include <cstddef>
#include <memory>

namespace kelmara::blocks::pland {

enum class ResonatorModel : int { Plate, Membrane };

namespace modal_resonator_config {
extern const std::array<double, 32> kCircularMembraneModes;
} // namespace modal_resonator_config

/// The frequency ratio of mode i of a plate at ratio control x.
float plateModeRatio(std::size_t i, float x) noexcept;

template <ResonatorModel Model> class PlandModalResonator {
public:
    explicit PlandModalResonator(float rate);

    template <typename Ratio> void updateFrequencies(Ratio ratio) noexcept
    {
        for (std::size_t i = 0; i < ModalFilterBank::kModes; ++i)
            bank.modeFrequencies[i / 4].v[i % 4] = ratio(i) * frequency;
        bank.coefficientsDirty = true;
    }

    float sampleRate;
    float frequency = 1.0f;
    float modelParameter = 1.0f;
    bool frequenciesDirty = false;
    ModalFilterBank bank;

private:
    void frequencyUpdate() noexcept;
};

class Resonator {
public:
    explicit Resonator(float rate);

    void setFrequency(float f) noexcept;
    void setDecay(float d) noexcept;
    void setRatio(float x) noexcept;
    void setDamping(float x) noexcept;
    /// 0 plate, 1 membrane; any other value is ignored.
    void setType(int t) noexcept;
    float tick(float x) noexcept
    {
        const float p = plate->bank.tick(x);
        const float m = membrane->bank.tick(x);
        return type == 1 ? m : p;
    }
    void reset() noexcept;

    int type = 0;
    float frequency = 0, decay = 0, damping = 0, ratio = 0;
    std::unique_ptr<PlandModalResonator<ResonatorModel::Plate>> plate;
    std::unique_ptr<PlandModalResonator<ResonatorModel::Membrane>> membrane;
};

} // namespace kelmara::blocks::pland
