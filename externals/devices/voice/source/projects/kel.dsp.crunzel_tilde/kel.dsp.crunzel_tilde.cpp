// The crunzel oscillator device: no audio input, one outlet, frequency,
// depth and mult as attributes, arguments and signal inlets.
// "reset" reaches the block at the next vector.
#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/voice/blocks/devices/pland/crunzel.h"

using kelmara::blocks::pland::Crunzel;

namespace {
// Exposes Crunzel as a Max object with three parameters; the callbacks hold no state of their own
// and reach the block through block() at each call.
constexpr char k_refpage[] = "kel.dsp.crunzel~";
}

class crunzel_tilde : public orv::kel::dsp_wrapper<crunzel_tilde, Crunzel, 0, 1> {
public:
    // For counts 0 to 7 the parity of the set bits runs 0, 1, 1, 0, 1, 0, 0, 1: 3 is binary 011
    // with two set bits, so even, and 4 is 100 with one, so odd. Bit n flips every 2^n counts,
    // which is where the sub-octaves come from.
    static constexpr const char *class_description =
        "An oscillator based on the parity of bits in an incrementing count. The number of set bits in an unsigned int switches from odd to even in a self-similar non-repeating pattern. Subsequent powers of two mean each bit will be switching at half the rate. Generating a square wave oscillator from all the bits XORed together produces many sub-oscillators of the phasor frequency, producing a gritty lo-fi sound.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "oscillator";

    // The atoms have no name because this body does not read them. The base is complete before the
    // body runs, so the callbacks registered here can rely on block().
    explicit crunzel_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        add_inlet_attribute(info{"frequency", "Frequency",
                                 "Sets the oscillator frequency in Hz."},
                            440.0, {0.0, 20500.0}, [this](double v) { block().setFrequency(static_cast<float>(v)); });
        add_inlet_attribute(info{"depth", "Depth",
                                 "Depth limits the maximum speed of bitflips that create the square oscillator shape."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setDepth(static_cast<float>(v)); });
        // Passed on as a fraction from 0 to 1, not as a count of flips.
        add_inlet_attribute(info{"mult", "Mult",
                                 "Mult determines how many nested sub-octave flips are generated."},
                            0.0, {0.0, 1.0}, [this](double v) { block().setMult(static_cast<float>(v)); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(crunzel_tilde);
