// The distortion device: the pedal running its two op-amp stages and its
// diode clipper.
#include "../pedal_device.h"

namespace {
constexpr char k_name[] = "kel.dsp.distortion~";
}

using kelmara::blocks::pedal::PedalType;

class distortion_tilde : public kelmara::devices::pedal::pedal_device<distortion_tilde, PedalType::Distortion, k_name> {
public:
    using pedal_device::pedal_device;
};

MIN_EXTERNAL(distortion_tilde);
