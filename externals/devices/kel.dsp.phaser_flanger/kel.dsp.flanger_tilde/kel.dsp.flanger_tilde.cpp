// The flanger: the phaser-flanger block in its flanger mode, with the shared
// parameter table.
#include "kel.h"

#include "externals/devices/kel.dsp.phaser_flanger/phaser_flanger_core.h"
#include "externals/dsp/blocks/phaser/phaser.h"

namespace {
constexpr char k_refpage[] = "kel.dsp.flanger~";
using kelmara::blocks::phaser::Phaser;
using kelmara::blocks::phaser::PhaserFlangerMode;
} // namespace

class flanger_tilde : public orv::kel::dsp_wrapper<flanger_tilde, Phaser, 2, 2> {
public:
    static constexpr const char *class_description = "Stereo flanger";
    static constexpr const char *class_author = "Orvane";

    // The member initialisers run before this body, so m_core has already declared its parameters,
    // some of them with inlets, by the time add_io() is called.
    explicit flanger_tilde(const orv::min::atoms & = {}) : dsp_wrapper(static_cast<float>(sys_getsr())) { add_io(); }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
    // The core keeps a reference to this object and hands it callbacks that capture the core's own
    // address, so it must remain a member here and not be copied or moved.
    orv::kel::phaser_flanger_core<flanger_tilde, Phaser, PhaserFlangerMode::flanger, 2, 2> m_core{*this};
};

MIN_EXTERNAL(flanger_tilde);
