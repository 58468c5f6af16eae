// A per-sample operator in the engine's chain, rendered offline: the call
// operator runs once per frame, and a signal into an attribute-bound inlet
// sets the attribute before each frame, seen only after the next set-up.
#include "externals/framework/kel/device_fixture.h"

#include <cmath>

namespace {

constexpr long kVs = 8;

class min_sample_operator : public zov_test::device_test {
protected:
    void SetUp() override
    {
        zov_test::search_path_set({zov_test::min_fixtures()});
        open(48000, kVs);
        op = box("zovtest.min.sampleop~");
        ASSERT_NE(op, nullptr);
        connect(box("zovtest.in~ 1"), 0, op, 0);
        connect(box("zovtest.in~ 2"), 0, op, 1);
        connect(op, 0, box("dac~ 1"), 0);
    }
    std::vector<double> render(const std::vector<double> &x, const std::vector<double> &y,
                               const std::vector<double> &gain)
    {
        return device_test::render(1, {x, y, gain})[0];
    }
    void send_gain(double v)
    {
        t_atom a;
        atom_setfloat(&a, v);
        object_attr_setvalueof(object_of(op), gensym("gain"), 1, &a);
    }
    static std::vector<double> ramp(double start, double step)
    {
        std::vector<double> v(kVs);
        for (long i = 0; i < kVs; ++i)
            v[static_cast<size_t>(i)] = start + step * static_cast<double>(i);
        return v;
    }
    t_object *op = nullptr;
};

TEST_F(min_sample_operator, without_a_gain_signal_each_frame_is_one_plain_call)
{
    zovaudio_start();
    send_gain(0.5);
    const auto x = ramp(1.0, 1.0), y = ramp(-0.25, 0.125);
    const auto out = render(x, y, ramp(3.0, 0.0));
    for (size_t i = 0; i < kVs; ++i)
        EXPECT_DOUBLE_EQ(out[i], x[i] * 0.5 + y[i]) << i;
}

TEST_F(min_sample_operator, a_gain_signal_sets_the_attribute_before_every_frame_clamped_and_in_single_precision)
{
    connect(box("zovtest.in~ 3"), 0, op, 2);
    zovaudio_start();
    const auto x = ramp(1.0, 0.0), y = ramp(0.0, 0.0);
    const auto gain = std::vector<double>{0.1, -1.0, 2.0, 9.0, -9.0, 0.3, 0.7, 1.0 / 3.0};
    // A number into the same inlet lasts only until the next frame.
    send_gain(0.0);
    const auto out = render(x, y, gain);
    for (size_t i = 0; i < kVs; ++i) {
        const double g = std::fmin(4.0, std::fmax(-4.0, static_cast<double>(static_cast<float>(gain[i]))));
        EXPECT_DOUBLE_EQ(out[i], g) << i;
    }
}

TEST_F(min_sample_operator, a_signal_connected_after_the_set_up_is_seen_at_the_next_one)
{
    zovaudio_start();
    send_gain(2.0);
    connect(box("zovtest.in~ 3"), 0, op, 2);
    const auto ones = ramp(1.0, 0.0), zeros = ramp(0.0, 0.0);
    auto out = render(ones, zeros, ramp(-1.0, 0.0));
    // The engine may rebuild its chain at the connection; either way the
    // frame sees one gain for the whole vector.
    const double first = out[0];
    EXPECT_TRUE(first == 2.0 || first == -1.0) << first;
    zovaudio_stop();
    zovaudio_start();
    out = render(ones, zeros, ramp(-1.0, 0.0));
    for (size_t i = 0; i < kVs; ++i)
        EXPECT_DOUBLE_EQ(out[i], -1.0) << i;
}

} // namespace
