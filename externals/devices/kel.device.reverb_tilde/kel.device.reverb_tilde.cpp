// The plate reverb device: a mono input into the double-precision plate,
// mixed dry and wet per sample by the device itself.
#include "kel.h"
#include "kel/own_mix.h"

#include "externals/dsp/reverb/dattorro_reverb.h"

using Plate = kelmara::blocks::DattorroReverb<double>;

namespace {
constexpr char k_refpage[] = "kel.device.reverb~";
}

// Unlike a device that leaves processing to the base, this one overrides the audio call, because
// the dry and wet signals are combined here and not in the block.
class reverb_plate_tilde : public orv::kel::dsp_wrapper<reverb_plate_tilde, Plate, 1, 2> {
public:
    static constexpr const char *class_description = "Plate reverb";
    static constexpr const char *class_author = "Orvane";

    explicit reverb_plate_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        add_inlet_attribute(info{"predelay", "Pre-delay", "Sets the pre-delay in seconds."}, 0.001, {0.0, 10.0},
                            [this](double v) { block().setPredelay(static_cast<float>(v)); });
        add_inlet_attribute(info{"damping", "Damping frequency", "Sets the damping frequency in Hz."}, 1500.0,
                            {20.0, 20000.0}, [this](double v) { block().setDampingFrequency(v); });
        add_inlet_attribute(info{"decay", "Decay", "Sets the amount of decay."}, 0.5, {0.0, 1.0},
                            [this](double v) { block().setDecay(v); });
        add_io();
    }

    // Member initialisers run before the constructor body, so this already exists when the
    // attributes there are declared.
    orv::kel::own_mix mix{this};

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};

    void operator()(orv::min::audio_bundle input, orv::min::audio_bundle output) override
    {
        // Comes ahead of the size checks, so it runs even for a call that then returns early.
        prepare_to_process();
        const long n = output.frame_count;
        // Guards the pointers taken below: samples[0] of the input and samples[0] and [1] of the
        // output must exist.
        if (n < 1 || input.channel_count < 1 || output.channel_count < 2)
            return;
        const double *in = input.samples[0];
        double *left = output.samples[0];
        double *right = output.samples[1];
        for (long i = 0; i < n; ++i) {
            // Both calls come before the block's tick, so a parameter change they make applies to
            // this sample and not the next.
            attr_tick();
            drive_signals(input, i);
            // The input is copied before either output is written, so the dry value survives even
            // if the buffers share memory.
            const double x = in[i];
            const auto y = block().tick(x);
            const double m = mix.value();
            // A linear crossfade: m = 0 gives x and m = 1 gives the wet sample. With x = 0.5,
            // y.left = 0.1 and m = 0.25 the result is 0.4.
            left[i] = x + m * (y.left - x);
            right[i] = x + m * (y.right - x);
        }
    }

};

MIN_EXTERNAL(reverb_plate_tilde);
