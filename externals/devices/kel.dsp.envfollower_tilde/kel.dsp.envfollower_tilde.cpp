// The envelope follower object: a peak follower with its own attack and
// release times, in double precision, on the framework's per-sample
// operator. Its time inlets take floats only.
#include "min.h"

#include "kel/refpage.h"
#include "kel/version_check.h"

#include "externals/dsp/fast_math.h"

#include "zov/audio.h"

#include <atomic>
#include <cmath>
#include <memory>

using namespace orv::min;

namespace {

constexpr char k_refpage[] = "kel.dsp.envfollower~";

// The times' setters may run on any thread: they store a time and its
// coefficient whole; the audio thread reads the coefficients per sample.
struct EnvelopeFollowerState {
    // The rate is initialised before the body runs because both setters divide their work by time
    // and rate together; the stores here replace the 0.0 that the coefficients start with.
    explicit EnvelopeFollowerState(double rate, double attack, double release) : sampleRate(rate)
    {
        setAttack(attack);
        setRelease(release);
    }
    void setAttack(double t) noexcept
    {
        // The time and the coefficient are two separate relaxed stores. That is enough because
        // tick() reads only the coefficient, so it never needs the pair to match.
        attackTime.store(t, std::memory_order_relaxed);
        attackCoeff.store(kelmara::dsp::onePoleCoefficient(t, sampleRate), std::memory_order_relaxed);
    }
    void setRelease(double t) noexcept
    {
        releaseTime.store(t, std::memory_order_relaxed);
        releaseCoeff.store(kelmara::dsp::onePoleCoefficient(t, sampleRate), std::memory_order_relaxed);
    }
    // A NaN sample counts as silence: it would hold the envelope at NaN for good.
    double tick(double x) noexcept
    {
        const double a = std::isnan(x) ? 0.0 : std::fabs(x);
        // A rising level uses the attack and a falling one the release. When the two are equal the
        // gap is 0, so either coefficient gives the same result.
        const double k = a > envelope ? attackCoeff.load(std::memory_order_relaxed)
                                      : releaseCoeff.load(std::memory_order_relaxed);
        // Closes the fraction k of the gap to the rectified input. From 0.2 with an input of -1.0
        // and k = 0.5 the envelope becomes 0.6; a following 0.0 with k = 0.1 takes it to 0.54.
        envelope = envelope + (a - envelope) * k;
        return envelope;
    }

    // Set once by the constructor and plain, not atomic, though the setters read it on any thread;
    // a new rate therefore means a new state object, not a write here.
    double sampleRate;
    double envelope = 0.0;
    std::atomic<double> attackTime{0.1};
    std::atomic<double> attackCoeff{0.0};
    std::atomic<double> releaseTime{0.01};
    std::atomic<double> releaseCoeff{0.0};
};

} // namespace

class envfollower_tilde : public orv::min::object<envfollower_tilde, threadsafe::yes>, public sample_operator<1, 1> {
public:
    static constexpr const char *class_description = "Envelope follower";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "utility";

    explicit envfollower_tilde(const atoms & = {}) {}

    double operator()(double x) { return m_state->tick(x); }

private:
    // Must stay above m_state, whose initialiser reads it: members are initialised in the order of
    // their declaration.
    float m_rate = static_cast<float>(sys_getsr());
    // Declared ahead of the attributes because their setters dereference it, so it has to exist
    // before the first of them can run.
    std::unique_ptr<EnvelopeFollowerState> m_state = std::make_unique<EnvelopeFollowerState>(m_rate, 0.1, 0.01);

public:
    attribute<double, threadsafe::yes, limit::clamp> attack{
        this, "attack", 0.1, range{0.001, 10.0}, title{"Attack time"},
        description{"Sets how long (in seconds) it takes the envelope to reach the maximum value."},
        setter{[this](const atoms &args, int) {
            // An empty list leaves the coefficient as it was.
            if (!args.empty())
                m_state->setAttack(atom_getfloat(&args[0]));
            return args;
        }}};
    attribute<double, threadsafe::yes, limit::clamp> release{
        this, "release", 0.01, range{0.001, 10.0}, title{"Release time"},
        description{"Sets how long (in seconds) it takes the envelope to fall from the maximum value."},
        setter{[this](const atoms &args, int) {
            if (!args.empty())
                m_state->setRelease(atom_getfloat(&args[0]));
            return args;
        }}};

    inlet<> m_input{this, "(signal) input", "signal"};
    // The order of the inlets matters: the number message tells them apart by index, counting the
    // signal inlet as 0, attack as 1 and release as 2.
    inlet<> m_attack_inlet{this, "attack", attack, ""};
    inlet<> m_release_inlet{this, "release", release, ""};
    outlet<> m_output{this, "(signal) envelope", "signal"};

    // Assigning to the attribute, not to the state, sends a typed argument through the same clamp
    // and setter as any later change.
    argument<double> m_attack_argument{this, "attack", description{"(optional) Attack time in seconds."}, false,
                                       [this](const atom &a) { attack = atoms{a}; }};
    argument<double> m_release_argument{this, "release", description{"(optional) Release time in seconds."}, false,
                                        [this](const atom &a) { release = atoms{a}; }};

    // A new rate starts the envelope afresh from 0, the times kept.
    message<> m_dspsetup{this, "dspsetup", [this](const atoms &args, int) {
                             // Without an argument the current rate stands in, so the comparison
                             // below finds no change and the running envelope is kept.
                             const float rate = args.empty() ? m_rate : static_cast<float>(atom_getfloat(&args[0]));
                             if (rate != m_rate) {
                                 m_rate = rate;
                                 attack = attack.get_atoms();
                                 release = release.get_atoms();
                                 // The coefficients depend on the rate, so they are computed anew
                                 // from the attributes' times. A coefficient kept from 48000 Hz
                                 // would act twice as fast at 96000 Hz, as it is applied once per
                                 // sample.
                                 m_state = std::make_unique<EnvelopeFollowerState>(rate, attack.get(), release.get());
                             }
                             return atoms{};
                         }};
    message<> m_number{this, "number", description{"Function depends on inlet."}, [this](const atoms &args, int inlet) {
                           // Numbers at inlet 0 match neither branch and are dropped.
                           if (inlet == 1)
                               attack = args;
                           else if (inlet == 2)
                               release = args;
                           return atoms{};
                       }};
    message<> m_setup{this, "setup", orv::kel::version_check()};
    message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(envfollower_tilde);
