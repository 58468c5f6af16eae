// The combex reverb with its shimmer algorithm selected.
#include "externals/devices/kel.dsp.combex_algorithm/combex_reverb.h"

namespace {
constexpr char k_refpage[] = "kel.dsp.shimmer~";
}

// Only the algorithm, the page name and the class texts are chosen here; a change to the ports or
// the dry/wet mix belongs in the base and reaches all five reverbs.
class shimmer_tilde : public orv::kel::combex_reverb<shimmer_tilde, kelmara::blocks::combex::Shimmer, k_refpage> {
public:
    static constexpr const char *class_description = "Dova's combex reverb, shimmer algorithm";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "effect";

    using combex_reverb::combex_reverb;
};

MIN_EXTERNAL(shimmer_tilde);
