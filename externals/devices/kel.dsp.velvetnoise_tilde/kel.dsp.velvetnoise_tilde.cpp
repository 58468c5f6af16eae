// The velvet noise generator: one impulse of +1 or -1 in every slot of a
// settable number of samples, 0 elsewhere.
#include "kel.h"

#include "externals/dsp/blocks/combex/velvet_noise.h"

using Velvet = kelmara::blocks::combex::VelvetNoise<double>;

namespace {
constexpr char k_refpage[] = "kel.dsp.velvetnoise~";
}

class velvet_noise_tilde : public orv::kel::dsp_wrapper<velvet_noise_tilde, Velvet, 0, 1> {
public:
    static constexpr const char *class_description =
        "A velvet noise generator. Velvet noise is an impulse train where impulses are randomly positive and "
        "negative. The spacing between the impulses is derived from the number of samples that defines a temporal "
        "slice in which only one impulse exists. The impulse can be located anywhere within its slice. One "
        "characteristic of this impulse train is that even with a relatively low density, it has a fairly even "
        "spectrum. It is a good candidate for noise convolution.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "utility";

    explicit velvet_noise_tilde(const orv::min::atoms & = {})
    {
        using orv::kel::info;
        // Every call restarts the slots, so a signal at the inlet restarts
        // them on every sample.
        add_inlet_attribute(info{"spacing", "Impulse spacing", "Sets the average spacing between impulses."}, 1000.0,
                            {5.0, 100000.0}, [this](double v) { block().setSpacing(v); });
        add_io();
    }

    orv::min::message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(velvet_noise_tilde);
