#include "externals/devices/voice/blocks/devices/pland/dfm.h"

#include "externals/dsp/fast_math.h"

namespace kelmara::blocks::pland {

// 24 dB times 0.05 log2(10) folded into one factor.
void PlandDfm::setPregain(float v) noexcept
{
    pregainGain = dsp::fastExp2(3.9863138f * v);
    coefficientsDirty = true;
}

} // namespace kelmara::blocks::pland
