// The combex reverb with its prism algorithm selected.
#include "externals/devices/kel.dsp.combex_algorithm/combex_reverb.h"

namespace {
constexpr char k_refpage[] = "kel.dsp.prism~";
}

// The class names itself as the base's first argument, and the second fixes the algorithm at
// compile time, so the shared perform needs no code of its own here.
class prism_tilde : public orv::kel::combex_reverb<prism_tilde, kelmara::blocks::combex::Prism, k_refpage> {
public:
    static constexpr const char *class_description = "Dova's combex reverb, prism algorithm";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "effect";

    using combex_reverb::combex_reverb;
};

MIN_EXTERNAL(prism_tilde);
