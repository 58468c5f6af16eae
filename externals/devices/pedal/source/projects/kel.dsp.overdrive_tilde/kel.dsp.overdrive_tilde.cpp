// The overdrive device: the pedal running its op-amp overdrive with diodes in its feedback.
#include "../pedal_device.h"

namespace {
constexpr char k_name[] = "kel.dsp.overdrive~";
}

using kelmara::blocks::pedal::PedalType;

class overdrive_tilde : public kelmara::devices::pedal::pedal_device<overdrive_tilde, PedalType::Overdrive, k_name> {
public:
    using pedal_device::pedal_device;
};

MIN_EXTERNAL(overdrive_tilde);
