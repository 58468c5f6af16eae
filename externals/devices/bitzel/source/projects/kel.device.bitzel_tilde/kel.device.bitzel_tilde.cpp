// The bit and rate reducer device over the bitzel block.
#include "kel.h"

#include "externals/devices/bitzel/blocks/devices/bitzel/bitzel.h"

using kelmara::blocks::bitzel::Bitzel;
using kelmara::blocks::bitzel::ResamplingQuality;

// Exposes the settings of a Bitzel as attributes of a two-in, two-out audio object. Each attribute
// carries its default, most with a range, and a callback that converts the value and passes it to
// the matching setter of block(). The sound itself is made in the block, so this class keeps no
// audio state of its own.
class bitzel_tilde : public orv::kel::dsp_wrapper<bitzel_tilde, Bitzel, 2, 2> {
public:
    // "eco" is the band-limited path with its latency, "high" the linear one.
    enum class resampling_quality { eco, high };

    explicit bitzel_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        add_inlet_attribute(info{"rate", "Resampling rate", "Sets the resampling frequency in Hz."}, 40000.0,
                            {40.0, 40000.0}, [this](double v) { block().setResamplingRate(static_cast<float>(v)); });
        add_inlet_attribute(
            info{"shape", "Quantizer shape", "Morphs between linear quantization and A-Law compressed quantization."},
            0.0, {0.0, 1.0}, [this](double v) { block().setQuantizerShape(static_cast<float>(v)); });
        // At 1 a sampling instant moves by up to half a resampling period either way, because the
        // resampler adds two random values in [-1, 1) and scales the sum by a quarter of this
        // amount.
        add_inlet_attribute(info{"jitter", "Resampling jitter", "Sets the amount of resampling jitter."}, 0.0,
                            {0.0, 1.0}, [this](double v) { block().setJitter(static_cast<float>(v)); });
        // The lower limit matters: setBitDepth shifts by bits - 1, which would be negative for 0.
        add_attribute(info{"bitdepth", "Bit depth", "Sets the bit depth of the output."}, 16, {1, 16},
                      [this](int32_t v) { block().setBitDepth(v); });
        add_attribute(info{"quantizer_dc_shift", "Quantizer DC shift",
                           "Enables or disables DC shift during quantization in order to produce symmetrical output."},
                      false, [this](bool v) { block().enableQuantizerDcShift(v); });
        add_attribute(info{"prefilter", "Pre-filtering",
                           "Enables or disables pre-filtering a little below half the resampling frequency in order to "
                           "avoid imaging."},
                      false, [this](bool v) { block().enablePreFilter(v); });
        add_attribute(info{"post_filter", "Post-filtering", "Enables or disables post-filtering to reduce aliasing."},
                      false, [this](bool v) { block().enablePostFilter(v); });
        // With a rate of 10000 Hz, 0 puts the filter at 5000 Hz, 0.5 at about 7071 Hz and 1 at
        // 10000 Hz, as long as that stays below 0.48 of the sample rate.
        add_attribute(info{"post_filter_octave", "Post-filter tuning octave",
                           "Tunes the position of the post-filter with respect to the resampling frequency. When zero, "
                           "the filter is located at half the resampling rate."},
                      0.0, {0.0, 1.0}, [this](double v) { block().setPostFilterOctave(static_cast<float>(v)); });
        add_attribute(info{"resamplingquality", "Resampling quality", "Resampling quality"}, resampling_quality::high,
                      m_quality_labels, [this](int32_t v) {
                          // The unsigned cast turns negative values into large ones, so one
                          // comparison rejects both -1 and 2. The labels must keep the order of
                          // ResamplingQuality, since the index is cast straight to it.
                          if (static_cast<uint32_t>(v) <= 1u)
                              block().setResamplingQuality(static_cast<ResamplingQuality>(v));
                      });
        add_io();
    }

private:
    // Its initialiser runs before the constructor body, so the labels are ready when the attribute
    // is added there.
    const std::vector<std::string> m_quality_labels{"eco", "high"};
};

MIN_EXTERNAL(bitzel_tilde);
