// The combex reverb with its dark hall algorithm selected.
#include "externals/devices/kel.dsp.combex_algorithm/combex_reverb.h"

namespace {
// A named array, since a string literal cannot be a template argument; the base takes its address
// and hands it on to the refpage_setup of the class setup message.
constexpr char k_refpage[] = "kel.dsp.darkhall~";
}

class darkhall_tilde : public orv::kel::combex_reverb<darkhall_tilde, kelmara::blocks::combex::DarkHall, k_refpage> {
public:
    static constexpr const char *class_description = "Dova's combex reverb, dark hall algorithm";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "effect";

    using combex_reverb::combex_reverb;
};

MIN_EXTERNAL(darkhall_tilde);
