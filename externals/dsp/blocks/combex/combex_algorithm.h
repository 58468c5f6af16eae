#pragma once

// The combex reverb block: all five algorithms built at one rate, every
// parameter fed to each algorithm that has it, one of them run per sample
// through a callable swapped on selection (one indirect call, no switch).

#include <cstdint>

#include "externals/dsp/blocks/combex/dark_hall.h"
#include "externals/dsp/blocks/combex/prism.h"
#include "externals/dsp/blocks/combex/quartz.h"
#include "externals/dsp/blocks/combex/shimmer.h"
#include "externals/dsp/blocks/combex/tides.h"
#include "externals/dsp/function.h"

namespace kelmara::blocks::combex {

enum CombexReverbType : std::uint32_t { DarkHall = 0, Quartz = 1, Shimmer = 2, Tides = 3, Prism = 4 };

class CombexAlgorithm {
  public:
    explicit CombexAlgorithm(float sampleRate);
    CombexAlgorithm(const CombexAlgorithm &) = delete; // the tick callable holds this block's address
    CombexAlgorithm &operator=(const CombexAlgorithm &) = delete;

    /// 0 to 4 resets and selects that algorithm; another value is only stored.
    void setType(CombexReverbType type) noexcept;
    /// Resets the selected algorithm; nothing for a stored value above 4.
    void reset() noexcept;
    Sample tick(const Sample &in) noexcept { return tickFunction(in * inputGain); }
    /// Mutes the input and freezes all five.
    void setFreezeEnabled(bool on) noexcept;

    void setDecay(float seconds) noexcept;
    void setSize(float size) noexcept;
    void setDamping(float damping) noexcept;
    void setDiffusion(float diffusion) noexcept;
    void setModulation(float amount) noexcept;

    void setQuartzLowDamping(float v) noexcept { quartz.setLowDamping(v); }
    void setQuartzDistance(float v) noexcept { quartz.setDistance(v); }
    void setShimmer(float v) noexcept { shimmer.setShimmer(v); }
    void setPitchShift(float semitones) noexcept { shimmer.setPitchShift(semitones); }
    void setShape(float v) noexcept { darkHall.setShape(v); }
    void setBassMultiplier(float v) noexcept { darkHall.setBassMultiplier(v); }
    void setBassCrossover(float hz) noexcept { darkHall.setBassCrossover(hz); }
    void setTidesAmount(float v) noexcept { tides.setTidesAmount(v); }
    void setTidesRate(float hz) noexcept { tides.setRate(hz); }
    void setTidesWaveform(float v) noexcept { tides.setWaveform(v); }
    void setTidesPhaseOffset(float degrees) noexcept { tides.setPhaseOffset(degrees); }
    void setPrismLowDamping(float v) noexcept { prism.setLowDecayMultiplier(v); }
    void setPrismHighDamping(float v) noexcept { prism.setHighDecayMultiplier(v); }
    void setPrismCrossoverFrequency(float hz) noexcept { prism.setCrossoverFrequency(hz); }

    // Kept for an owner's tail report; nothing reads it yet.
    std::uint64_t maximumDelay() const noexcept { return maxDelay; }
    CombexReverbType type() const noexcept { return selected; }

  private:
    template <auto Member> void select() noexcept;
    /// Calls f with the member pointer of the algorithm numbered type, if any.
    template <typename F> void visit(CombexReverbType type, F &&f) noexcept;

    std::uint64_t maxDelay = 0;
    dsp::Function<Sample(const Sample &), 8> tickFunction;
    CombexReverbType selected = DarkHall;
    // Built in this order, destroyed in reverse.
    CombexDarkHall darkHall;
    CombexShimmer shimmer;
    CombexTides tides;
    CombexQuartz quartz;
    CombexPrism prism;
    bool frozen = false;
    float inputGain = 1.0f;
};

} // namespace kelmara::blocks::combex
