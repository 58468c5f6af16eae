// The exponential shaper object: a normalized signal bent along
// (e^(k u) - 1) / (e^k - 1), k set by the amount, on the framework's
// per-sample operator. Its amount inlet takes floats only.
#include "min.h"

#include "kel/refpage.h"
#include "kel/version_check.h"

#include "externals/dsp/fast_math.h"

#include <atomic>
#include <cmath>

using namespace orv::min;

namespace {

constexpr char k_refpage[] = "kel.dsp.expshaper~";

struct ExpShaperCurve {
    double curvature = 0.0;  // k; 0 is linear
    double normaliser = 0.0; // 1 / (e^k - 1) while k is not 0
    double amountScale = 7.5;
};

// Amounts of magnitude up to 0.001 / 7.5 count as linear; a linear curve
// keeps the last normaliser, unused.
ExpShaperCurve curve_for(const ExpShaperCurve &previous, double amount) noexcept
{
    ExpShaperCurve c = previous;
    double k = -amount * c.amountScale;
    if (!(std::fabs(k) > 0.001))
        k = 0.0;
    c.curvature = k;
    if (k != 0.0)
        c.normaliser = 1.0 / (kelmara::dsp::fastExp2(k * 1.4426950408889634) - 1.0);
    return c;
}

double shape(const ExpShaperCurve &c, double x) noexcept
{
    double u = x < 1.0 ? x : 1.0; // NaN becomes 1
    u = u > 0.0 ? u : 0.0;
    if (c.curvature == 0.0)
        return u;
    return (kelmara::dsp::fastExp2((c.curvature * 1.4426950408889634) * u) - 1.0) * c.normaliser;
}

} // namespace

class expshaper_tilde : public orv::min::object<expshaper_tilde, threadsafe::yes>, public sample_operator<1, 1> {
public:
    static constexpr const char *class_description =
        "Exponential shaper. Shapes a normalized value to give a variable exponential/logarithmic bend. The amount "
        "parameter scales the bending from exponential to linear to logarithmic.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "utility";

    explicit expshaper_tilde(const atoms & = {}) {}

    double operator()(double x) { return shape(m_curves[m_active.load(std::memory_order_acquire)], x); }

private:
    // The setter fills the record not in use and publishes it with one
    // store: a sample never pairs one setting's curvature with another's
    // normaliser.
    ExpShaperCurve m_curves[2];
    std::atomic<int> m_active{0};

public:
    attribute<double, threadsafe::yes, limit::clamp> amount{
        this, "amount", 0.0, range{-1.0, 1.0}, title{"Amount"}, setter{[this](const atoms &args, int) {
            if (!args.empty()) {
                const int now = m_active.load(std::memory_order_relaxed);
                m_curves[1 - now] = curve_for(m_curves[now], atom_getfloat(&args[0]));
                m_active.store(1 - now, std::memory_order_release);
            }
            return args;
        }}};

    inlet<> m_input{this, "(signal) input", "signal"};
    inlet<> m_amount_inlet{this, "(number) input", amount, ""};
    outlet<> m_output{this, "(signal) shaped output", "signal"};

    argument<double> m_amount_argument{this, "amount", description{"(optional) Amount"}, false,
                                       [this](const atom &a) { amount = atoms{a}; }};

    message<> m_number{this, "number", description{"Set amount of shaping"}, [this](const atoms &args, int inlet) {
                           if (inlet == 1)
                               amount = args;
                           return atoms{};
                       }};
    message<> m_setup{this, "setup", orv::kel::version_check()};
    message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(expshaper_tilde);
