// The combex reverb with its tides algorithm selected.
#include "externals/devices/kel.dsp.combex_algorithm/combex_reverb.h"

namespace {
constexpr char k_refpage[] = "kel.dsp.tides~";
}

// The base is instantiated while this class is still incomplete, so the base can use members of
// this class inside its function bodies but not in its own declarations.
class tides_tilde : public orv::kel::combex_reverb<tides_tilde, kelmara::blocks::combex::Tides, k_refpage> {
public:
    static constexpr const char *class_description = "Dova's combex reverb, tides algorithm";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "effect";

    using combex_reverb::combex_reverb;
};

MIN_EXTERNAL(tides_tilde);
