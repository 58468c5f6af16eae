// The dry/wet mix of a device that mixes dry and wet itself (its block has
// no dry/wet of its own): the attribute "mix", clamped to 0..1, whose value
// the audio thread reads whole, once a sample.
//   orv::kel::own_mix mix{this};   ...   out = (wet - dry) * mix.value() + dry;
#pragma once

#include "min/attribute.h"

#include "zov/atom.h"

#include <algorithm>
#include <atomic>

namespace orv::kel {

class own_mix {
public:
    explicit own_mix(orv::min::object_base *owner)
        : m_attribute{owner,
                      "mix",
                      0.5,
                      orv::min::range{0.0, 1.0},
                      orv::min::title{"Dry/wet"},
                      orv::min::description{"Sets the dry/wet mix of the output signal."},
                      orv::min::setter{[this](const orv::min::atoms &args, int) {
                          if (!args.empty())
                              m_value.store(std::clamp(atom_getfloat(&args[0]), 0.0, 1.0),
                                            std::memory_order_relaxed);
                          return args;
                      }}}
    {
    }
    own_mix(const own_mix &) = delete;
    own_mix &operator=(const own_mix &) = delete;

    double value() const noexcept { return m_value.load(std::memory_order_relaxed); }

private:
    // Before the attribute, whose setter stores into it.
    std::atomic<double> m_value{0.5};
    orv::min::attribute<double, orv::min::threadsafe::yes, orv::min::limit::clamp> m_attribute;
};

} // namespace orv::kel
