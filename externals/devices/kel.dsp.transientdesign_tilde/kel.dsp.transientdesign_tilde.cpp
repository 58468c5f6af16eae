// The transient designer object: the input shaped by the transients and
// sustain of a reference signal, on the framework's per-sample operator.
// The amounts are unclamped; signals into their inlets set them per sample.
#include "min.h"

#include "kel/refpage.h"
#include "kel/version_check.h"

#include "externals/dsp/blocks/dynamics/transient_designer.h"

#include "zov/audio.h"

#include <atomic>
#include <memory>

using Designer = kelmara::blocks::TransientDesigner<double>;
using namespace orv::min;

namespace {
// Runs one Designer a sample at a time: operator() copies both amounts from atomics into the
// block, then ticks it with the input and the reference. The amounts reach those atomics by a
// single route, the attribute setters, whether they start as typed arguments, as numbers at the
// right-hand inlets or as attribute changes. A dspsetup message hands a changed sample rate to the
// same block.
constexpr char k_refpage[] = "kel.dsp.transientdesign~";
}

class transientdesign_tilde : public orv::min::object<transientdesign_tilde, threadsafe::yes>, public sample_operator<2, 1> {
public:
    static constexpr const char *class_description =
        "Transient designer from Dova's tessaro. This applies transient shaping on a signal given another reference "
        "signal.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "utility, dynamics";

    explicit transientdesign_tilde(const atoms & = {}) {}

    // The audio thread reads the amounts once per sample; setters on any
    // thread store them whole.
    double operator()(double input, double reference)
    {
        // Relaxed order is enough because each amount is a number on its own and publishes no
        // other data. If both change together, one sample may pair the new attack with the old
        // sustain.
        m_block->attack = m_attack.load(std::memory_order_relaxed);
        m_block->sustain = m_sustain.load(std::memory_order_relaxed);
        return m_block->tick(input, reference);
    }

private:
    float m_rate = static_cast<float>(sys_getsr());
    // Built from m_rate, so m_rate must stay declared above it: members are initialised in
    // declaration order.
    std::unique_ptr<Designer> m_block = std::make_unique<Designer>(m_rate);
    // Both atomics stand before the attributes whose setters write them, and start at the same
    // defaults, 0.1 and 0.0.
    std::atomic<double> m_attack{0.1};
    std::atomic<double> m_sustain{0.0};

public:
    attribute<double, threadsafe::yes, limit::none> attack{
        this, "attack", 0.1, title{"Attack time"},
        description{"Sets how long (in seconds) it takes the envelope to reach the maximum value."},
        setter{[this](const atoms &args, int) {
            // An empty list leaves the last amount in place.
            if (!args.empty())
                m_attack.store(atom_getfloat(&args[0]), std::memory_order_relaxed);
            return args;
        }}};
    attribute<double, threadsafe::yes, limit::none> sustain{
        this, "sustain", 0.0, title{"Sustain amount"},
        description{"Sets the amount of sustain envelope applied to the signal."},
        setter{[this](const atoms &args, int) {
            if (!args.empty())
                m_sustain.store(atom_getfloat(&args[0]), std::memory_order_relaxed);
            return args;
        }}};

    // The order of these declarations gives the inlet numbers that the number message tests:
    // attack is 2, sustain is 3.
    inlet<> m_input{this, "(signal) input", "signal"};
    inlet<> m_reference{this, "(signal) reference signal", "signal"};
    inlet<> m_attack_inlet{this, "(number) attack", attack, ""};
    inlet<> m_sustain_inlet{this, "(number) sustain", sustain, ""};
    outlet<> m_output{this, "(signal) envelope", "signal"};

    argument<double> m_attack_argument{this, "attack", description{"(optional) Attack time in seconds."}, false,
                                       [this](const atom &a) { attack = atoms{a}; }};
    // The system's own text for this argument, kept.
    argument<double> m_sustain_argument{this, "sustain", description{"(optional) Release time in seconds."}, false,
                                        [this](const atom &a) { sustain = atoms{a}; }};

    message<> m_dspsetup{this, "dspsetup", [this](const atoms &args, int) {
                             // Without an argument the rate falls back to m_rate, so the
                             // comparison below fails and nothing changes.
                             const float rate = args.empty() ? m_rate : static_cast<float>(atom_getfloat(&args[0]));
                             if (rate != m_rate) {
                                 m_rate = rate;
                                 // The amounts need no second hand-over here, as operator() writes
                                 // them before each tick.
                                 m_block->setSampleRate(rate);
                             }
                             return atoms{};
                         }};
    message<> m_number{this, "number", description{"Function depends on inlet."}, [this](const atoms &args, int inlet) {
                           // Assigning the attribute runs its setter: 0.25 at inlet 2 ends up in
                           // m_attack. Numbers at inlets 0 and 1 are ignored.
                           if (inlet == 2)
                               attack = args;
                           else if (inlet == 3)
                               sustain = args;
                           return atoms{};
                       }};
    message<> m_setup{this, "setup", orv::kel::version_check()};
    message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(transientdesign_tilde);
