// The combex reverb with its quartz algorithm selected.
#include "externals/devices/kel.dsp.combex_algorithm/combex_reverb.h"

namespace {
// The unnamed namespace gives the name internal linkage, so the same identifier in the sibling
// objects' sources cannot clash, and the base is instantiated with this array's own address.
constexpr char k_refpage[] = "kel.dsp.quartz~";
}

class quartz_tilde : public orv::kel::combex_reverb<quartz_tilde, kelmara::blocks::combex::Quartz, k_refpage> {
public:
    static constexpr const char *class_description = "Dova's combex reverb, quartz algorithm";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "effect";

    using combex_reverb::combex_reverb;
};

MIN_EXTERNAL(quartz_tilde);
