// The compander object: the A-law curve or its inverse, sample by sample,
// in single precision, on the framework's per-sample operator.
#include "min.h"

#include "kel/refpage.h"
#include "kel/version_check.h"

#include "externals/dsp/fast_math.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

using namespace orv::min;

namespace {

constexpr char k_refpage[] = "kel.dsp.compander~";

struct CompanderCurve {
    float parameterA = 87.60042572021484f;
    float inverseA = 0.011415469460189342f;
    float onePlusLnA = 5.4727888107299805f;
};

// A, 1 / A and 1 + ln A for a shape in [0, 1]: A is about 87.6^shape.
CompanderCurve curve_for(float shape) noexcept
{
    CompanderCurve c;
    c.parameterA = kelmara::dsp::fastExp2(shape * 6.4528632f);
    c.inverseA = 1.0f / c.parameterA;
    c.onePlusLnA = kelmara::dsp::fastLog2(c.parameterA) * 0.6931472f + 1.0f;
    return c;
}

// Both candidates computed, one selected; the magnitude limited to 1 (NaN
// too) and given the input's sign.
float compand(const CompanderCurve &c, bool expand, float x) noexcept
{
    const float b = std::fabs(x);
    float y;
    if (!expand) {
        const float linear = c.parameterA * b;
        const float logarithmic =
            kelmara::dsp::fastLog2((c.inverseA > b ? c.inverseA : b) * c.parameterA) * 0.6931472f + 1.0f;
        y = (b < c.inverseA ? linear : logarithmic) / c.onePlusLnA;
    } else {
        const float k = 1.0f / c.onePlusLnA;
        const float z = c.onePlusLnA * b;
        // e^(z - 1), the bias 127 - log2 e folded into the constant.
        const float exponential = kelmara::dsp::detail::exp2Biased(1.442695f * z + 125.557304f);
        y = (b < k ? z : exponential) * c.inverseA;
    }
    y = y < 1.0f ? y : 1.0f;
    return std::copysign(y, x);
}

} // namespace

class compander_tilde : public orv::min::object<compander_tilde, threadsafe::yes>, public sample_operator<1, 1> {
public:
    static constexpr const char *class_description = "An ALaw compression/expanding compander.";
    static constexpr const char *class_author = "Orvane";
    static constexpr const char *class_tags = "utility";

    enum class modes { compress, expand };

    explicit compander_tilde(const atoms & = {}) {}

    double operator()(double x)
    {
        const CompanderCurve &c = m_curves[m_active.load(std::memory_order_acquire)];
        return static_cast<double>(compand(c, m_mode.load(std::memory_order_relaxed) != 0, static_cast<float>(x)));
    }

private:
    // The shape's setter fills the record not in use and publishes it with
    // one store, so a sample never mixes two settings.
    CompanderCurve m_curves[2];
    std::atomic<int> m_active{0};
    std::atomic<int> m_mode{0};

public:
    inlet<> m_input{this, "(signal) input", "signal"};
    outlet<> m_output{this, "(signal) output", "signal"};

    // Names or numbers: above 0 expands; a name not listed keeps the mode.
    attribute<modes, threadsafe::no, limit::none> mode{
        this, "mode", modes::compress, enum_names{"compress", "expand"}, setter{[this](const atoms &args, int) {
            int m = m_mode.load(std::memory_order_relaxed);
            if (!args.empty()) {
                if (args[0].a_type == ATOM_SYMBOL) {
                    const char *name = atom_getsym(&args[0])->s_name;
                    if (std::strcmp(name, "compress") == 0)
                        m = 0;
                    else if (std::strcmp(name, "expand") == 0)
                        m = 1;
                } else {
                    m = atom_getfloat(&args[0]) > 0.0 ? 1 : 0;
                }
            }
            m_mode.store(m, std::memory_order_relaxed);
            return atoms{make_atom(static_cast<t_atom_long>(m))};
        }}};
    attribute<double, threadsafe::yes, limit::clamp> shape{
        this, "shape", 1.0, range{0.0, 1.0}, title{"Shape"},
        description{"Sets the compression parameter. For shape = 0, no effect occurs, for shape = 1, the standard A-Law "
                    "parameter is used."},
        setter{[this](const atoms &args, int) {
            if (!args.empty()) {
                const int next = 1 - m_active.load(std::memory_order_relaxed);
                m_curves[next] = curve_for(static_cast<float>(atom_getfloat(&args[0])));
                m_active.store(next, std::memory_order_release);
            }
            return args;
        }}};

    message<> m_setup{this, "setup", orv::kel::version_check()};
    message<> m_class_setup{this, "zovclass_setup", orv::kel::refpage_setup<k_refpage>()};
};

MIN_EXTERNAL(compander_tilde);
