#pragma once

// The fuzz, distortion and overdrive objects: one pedal block and one
// parameter table; a class differs only in its name, which is also its
// reference page, and the circuit its sample-rate hook selects.

#include "kel.h"
#include "kel/refpage.h"

#include "externals/devices/pedal/blocks/devices/pedal/pedal.h"

#include <string>
#include <vector>

namespace kelmara::devices::pedal {

template <typename Self, blocks::pedal::PedalType Type, const char *Name>
class pedal_device : public orv::kel::dsp_wrapper<Self, blocks::pedal::Pedal, 2, 2> {
public:
    enum class modes { low, mid, high };

    explicit pedal_device(const orv::min::atoms & = {}) : pedal_device::dsp_wrapper(static_cast<float>(sys_getsr()))
    {
        using orv::kel::info;
        // Every new block is built as the overdrive; the class's circuit is
        // chosen once the block has its parameters again.
        this->set_samplerate_hook([this](double, int) { this->block().setType(static_cast<int>(Type)); });
        this->add_inlet_attribute(info{"gain", "Gain", "Boosts or attenuates the gain (0. - 1.)"}, 0.0, {0.0, 1.0},
                                  [this](double v) { this->block().setGain(static_cast<float>(v)); });
        this->add_inlet_attribute(info{"bass", "Bass amount", "Boost or attenuate bass frequencies."}, 0.0,
                                  {-1.0, 1.0}, [this](double v) { this->block().setBass(static_cast<float>(v)); });
        this->add_inlet_attribute(info{"mid", "Mid amount", "Boost or attenuate middle frequencies."}, 0.0,
                                  {-1.0, 1.0}, [this](double v) { this->block().setMid(static_cast<float>(v)); });
        this->add_inlet_attribute(info{"treble", "Treble amount", "Boost or attenuate treble frequencies."}, 0.0,
                                  {-1.0, 1.0}, [this](double v) { this->block().setTreble(static_cast<float>(v)); });
        this->add_attribute(info{"sub", "Sub boost", "Enable or disable an additional low-frequency boost."}, false,
                            [this](bool v) { this->block().enableSub(v); });
        this->add_attribute(info{"midfreq", "Mid frequency", "Set the frequency of the mid control."}, modes::mid,
                            m_midfreq_labels, [this](int32_t v) { this->block().setMidFrequency(v); });
        this->add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", [](const orv::min::atoms &args, int) {
                                          orv::kel::add_refpage_name<Name>(
                                              static_cast<t_class *>(atom_getobj(&args[0])));
                                          return orv::min::atoms{};
                                      }};

private:
    const std::vector<std::string> m_midfreq_labels{"Low", "Mid", "High"};
};

} // namespace kelmara::devices::pedal
