// The distortion device: the pedal running its two-stage op-amp distortion with its diode clipper.
#include "../pedal_device.h"

namespace {
constexpr char k_name[] = "kel.dsp.distortion~";
}

class distortion_tilde
    : public kelmara::devices::pedal::pedal_device<distortion_tilde, kelmara::blocks::pedal::PedalType::Distortion, k_name> {
public:
    using pedal_device::pedal_device;
};

MIN_EXTERNAL(distortion_tilde);
