// A framework audio class in the engine's chain, rendered offline: its
// set-up sees the rate, vector size and connections, its call operator
// the signals.
#include "externals/framework/min_fixture.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "platform/audio/zovaudio_offline.h"
#include "support/patcher_fixture.h"
#include "ui/newobj/jnewobj.h"
#include "zov/audio.h"
#include "zov/dispatch.h"

namespace {

using zov_test::console_capture;

// Builds small signal chains from boxes in a patcher, starts the engine on the offline driver and
// compares one rendered vector, and the line printed at the set-up, with expected values. The
// fixture opens the driver before each test and stops the engine before the base fixture tears
// down. Each chain is put together in the same order, boxes, cords, start, render, because the
// set-up reports the connections it finds when the engine starts.
constexpr long kVs = 16;

class min_audio : public zov_test::min_test {
protected:
    static void SetUpTestSuite()
    {
        min_test::SetUpTestSuite();
        z_sysinit(0);
        zovaudio_offline_register_testclasses();
        jnewobj_initclass();
    }
    void SetUp() override
    {
        min_test::SetUp();
        // Two input channels and one output channel: render passes exactly that many pointers, so
        // the two must change together.
        ASSERT_EQ(zovaudio_offline_open(32000, kVs, 2, 1), 0);
    }
    void TearDown() override
    {
        zovaudio_stop();
        min_test::TearDown();
    }
    t_object *box(const std::string &text)
    {
        return newobject_sprintf(p.patcher(), "@zovclass newobj @text \"%s\" @patching_rect 0 0 80 20", text.c_str());
    }
    void connect(t_object *from, long outlet, t_object *to, long inlet)
    {
        t_atom av[4];
        atom_setobj(av, from);
        atom_setlong(av + 1, outlet);
        atom_setobj(av + 2, to);
        atom_setlong(av + 3, inlet);
        t_atom rv;
        object_method_typed(p.patcher(), gensym("connect"), 4, av, &rv);
    }
    std::vector<double> render(const std::vector<double> &a, const std::vector<double> &b)
    {
        // No sample expected in these tests equals -1, so one the driver left unwritten fails the
        // comparison.
        std::vector<double> out(kVs, -1.0);
        const double *ins[] = {a.data(), b.data()};
        double *outs[] = {out.data()};
        EXPECT_EQ(zovaudio_offline_render(ins, outs, kVs), kVs);
        return out;
    }
    zov_test::patcher_fixture p;
};

TEST_F(min_audio, the_sum_of_two_signals_is_rendered_sample_by_sample)
{
    t_object *a = box("zovtest.in~ 1"), *b = box("zovtest.in~ 2"), *add = box("zovtest.min.add~"),
             *dac = box("dac~ 1");
    connect(a, 0, add, 0);
    connect(b, 0, add, 1);
    connect(add, 0, dac, 0);
    testing::internal::CaptureStdout();
    zovaudio_start();
    std::vector<double> x(kVs), y(kVs), expected(kVs);
    for (long i = 0; i < kVs; ++i) {
        x[static_cast<size_t>(i)] = 0.25 * static_cast<double>(i);
        // The second input falls from 0 towards -1 while the first rises by 0.25, so no two
        // samples of either are alike. Sample 1 expects 0.25 + (-0.5) = -0.25.
        y[static_cast<size_t>(i)] = -1.0 + 1.0 / static_cast<double>(i + 1);
        expected[static_cast<size_t>(i)] = x[static_cast<size_t>(i)] + y[static_cast<size_t>(i)];
    }
    const std::vector<double> out = render(x, y);
    // The flags stand for first inlet, second inlet and outlet; all three have a cord here.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "dspsetup 32000 16 111\n");
    for (long i = 0; i < kVs; ++i)
        EXPECT_NEAR(out[static_cast<size_t>(i)], expected[static_cast<size_t>(i)], 1e-12) << i;
}

TEST_F(min_audio, connection_flags_follow_each_port)
{
    t_object *a = box("zovtest.in~ 1"), *add = box("zovtest.min.add~");
    connect(a, 0, add, 1);
    testing::internal::CaptureStdout();
    zovaudio_start();
    render(std::vector<double>(kVs), std::vector<double>(kVs));
    // The only cord goes to the second inlet, so the middle flag alone is set.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "dspsetup 32000 16 010\n");
}

// The object had joined the audio engine when its set-up failed: it leaves
// it again, and the chain plays on without it.
TEST_F(min_audio, a_creation_failing_after_joining_the_engine_leaves_nothing_behind)
{
    console_capture console;
    t_atom no;
    atom_setsym(&no, gensym("fail"));
    testing::internal::CaptureStdout();
    EXPECT_EQ(make("zovtest.min.add~", {no}), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "destroyed\n");
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"not this time", "destroyed"}));
    t_object *a = box("zovtest.in~ 1"), *dac = box("dac~ 1");
    connect(a, 0, dac, 0);
    zovaudio_start();
    std::vector<double> ones(kVs, 1.0);
    // Both inputs carry ones, but only the first is wired to the output, which must pass it on
    // unchanged.
    EXPECT_EQ(render(ones, ones), ones);
}

}
