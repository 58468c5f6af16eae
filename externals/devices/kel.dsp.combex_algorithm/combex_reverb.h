#pragma once

// The body of the five combex reverb objects: the reference page, the
// object's own dry/wet mix, the parameter table of its algorithm, the
// ports, and a perform that mixes dry and wet in double precision.
//   class tides_tilde : public orv::kel::combex_reverb<tides_tilde, Tides, k_name> { ... };

#include "kel.h"

#include "externals/devices/kel.dsp.combex_algorithm/combex_algorithm.h"
#include "kel/own_mix.h"

namespace orv::kel {

template <typename Object, kelmara::blocks::combex::CombexReverbType Type, const char *Name>
class combex_reverb : public dsp_wrapper<Object, kelmara::blocks::combex::CombexAlgorithm, 2, 2> {
    using Block = kelmara::blocks::combex::CombexAlgorithm;
    using base = dsp_wrapper<Object, Block, 2, 2>;

public:
    explicit combex_reverb(const orv::min::atoms & = {}) : base(static_cast<float>(sys_getsr())) { this->add_io(); }

    orv::min::message<> m_class_setup{this, "zovclass_setup", refpage_setup<Name>()};

    // Not the wrapper's mix: the block has no dry/wet of its own.
    own_mix mix{this};

    // Given this base, not the object, which is not yet built.
    combex_algorithm<combex_reverb, Block, Type, 2, 2> m_algorithm{this};

    void operator()(orv::min::audio_bundle input, orv::min::audio_bundle output) override
    {
        this->prepare_to_process();
        const long n = output.frame_count;
        if (n < 1 || input.channel_count < 2 || output.channel_count < 2)
            return;
        const double *in_left = input.samples[0];
        const double *in_right = input.samples[1];
        double *out_left = output.samples[0];
        double *out_right = output.samples[1];
        Block &b = this->block();
        for (long i = 0; i < n; ++i) {
            this->attr_tick();
            this->drive_signals(input, i);
            const double dry_left = in_left[i], dry_right = in_right[i];
            const auto wet = b.tick({static_cast<float>(dry_left), static_cast<float>(dry_right)});
            // The dry path stays in double: no mix passes the input exactly.
            const double m = mix.value();
            out_left[i] = (static_cast<double>(wet.left) - dry_left) * m + dry_left;
            out_right[i] = (static_cast<double>(wet.right) - dry_right) * m + dry_right;
        }
    }
};

} // namespace orv::kel
