// The fuzz device: the pedal running its two-transistor fuzz.
#include "../pedal_device.h"

namespace {
constexpr char k_name[] = "kel.dsp.fuzz~";
}

using kelmara::blocks::pedal::PedalType;

class fuzz_tilde : public kelmara::devices::pedal::pedal_device<fuzz_tilde, PedalType::Fuzz, k_name> {
public:
    using pedal_device::pedal_device;
};

MIN_EXTERNAL(fuzz_tilde);
