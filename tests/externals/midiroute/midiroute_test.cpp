// The voice router: each event leaves as "setvalue VOICE midievent BYTES",
// the voice taken from the status byte's channel, MPE mode or not.
#include "midiroute.h"

#include "support/kernel_fixture.h"
#include "support/port_recorder.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/outlet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Sends MIDI events as atom lists to a wv.midiroute box and compares the text of the message that
// leaves its first outlet. Each test gets a fresh router wired to a recording port, while the
// classes are registered once for the suite. The port writes to a log shared by the whole program,
// so route clears it before sending and returns the last entry afterwards.
class MidirouteTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        midiroute_initclass();
    }
    void SetUp() override
    {
        router = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("wv.midiroute"), 0, nullptr));
        ASSERT_NE(router, nullptr);
        receiver = zov_test::port_new("voices", zov_test::PORT_ANYTHING);
        ASSERT_EQ(outlet_add(outlet_nth(router, 0), receiver), 0);
    }
    void TearDown() override
    {
        // The connection is removed before either end is freed, so the outlet never holds a
        // pointer to a dead receiver.
        outlet_rm(outlet_nth(router, 0), receiver);
        object_free(router);
        object_free(receiver);
    }
    std::string route(const std::vector<t_atom> &event)
    {
        zov_test::g_port_log.clear();
        // The call takes a non-const atom pointer, so the event is copied. If the router sends
        // nothing, the result is an empty string, which matches none of the expected lines.
        std::vector<t_atom> atoms = event;
        object_method_typed(router, gensym("midievent"), static_cast<long>(atoms.size()), atoms.data(), nullptr);
        return zov_test::g_port_log.empty() ? "" : zov_test::g_port_log.back();
    }
    t_object *router = nullptr;
    zov_test::port_ob *receiver = nullptr;
};

TEST_F(MidirouteTest, the_channel_picks_the_voice_in_either_mode)
{
    struct row {
        std::vector<t_atom_long> event;
        long mpemode;
        const char *voice;
    };
    // The low four bits of a status from 128 to 239 give the channel: 159 is 144 + 15, so it goes
    // to voice 16 normally and to voice 15 in MPE mode, where counting starts at 0. Statuses below
    // 128 or from 240 up carry no channel and go to voice 0 in both modes.
    const row rows[] = {
        {{144, 60, 100}, 0, "1"},  {{144, 60, 100}, 1, "0"},  {{145, 60, 100}, 1, "1"},
        {{159, 60, 100}, 0, "16"}, {{159, 60, 100}, 1, "15"}, {{128, 60, 0}, 0, "1"},
        {{239, 0, 64}, 0, "16"},   {{248}, 0, "0"},           {{248}, 1, "0"},
        {{127, 1}, 0, "0"},        {{240, 1, 247}, 0, "0"},
    };
    for (const row &r : rows) {
        // All rows share one router, so the mode is set for each of them and never carries over
        // from the row before.
        object_attr_setlong(router, gensym("mpemode"), r.mpemode);
        std::vector<t_atom> event(r.event.size());
        std::string text;
        for (size_t i = 0; i < r.event.size(); ++i) {
            atom_setlong(&event[i], r.event[i]);
            // Each number brings its own leading space, so the text can be appended straight after
            // "midievent".
            text += " " + std::to_string(r.event[i]);
        }
        SCOPED_TRACE(text + (r.mpemode ? " mpe" : ""));
        EXPECT_EQ(route(event), "voices setvalue " + std::string(r.voice) + " midievent" + text);
    }
}

// A status given as a float is read as an integer, like every other
// number; one that is no number at all goes to voice 0.
TEST_F(MidirouteTest, the_status_is_read_as_an_integer)
{
    struct row {
        t_atom status;
        long mpemode;
        const char *voice;
    };
    auto f = [](double v) { t_atom a; atom_setfloat(&a, v); return a; };
    auto s = [](const char *v) { t_atom a; atom_setsym(&a, gensym(v)); return a; };
    // 159.9 is cut to 159, channel 15 and so voice 16; rounding to 160 would give voice 1. The
    // symbol "144" is not parsed as a number and goes to voice 0.
    const row rows[] = {
        {f(144.0), 0, "1"}, {f(144.0), 1, "0"}, {f(145.0), 1, "1"}, {f(159.9), 0, "16"},
        {f(248.0), 0, "0"}, {f(127.0), 0, "0"}, {s("note"), 0, "0"}, {s("144"), 0, "0"},
    };
    for (const row &r : rows) {
        object_attr_setlong(router, gensym("mpemode"), r.mpemode);
        std::vector<t_atom> event{r.status};
        event.push_back({});
        atom_setlong(&event[1], 60);
        const std::string out = route(event);
        SCOPED_TRACE(out + (r.mpemode ? " mpe" : ""));
        // Searching backwards from position 0 can match only at the start, so this tests the
        // prefix and leaves the printed form of the status open.
        EXPECT_EQ(out.rfind("voices setvalue " + std::string(r.voice) + " midievent ", 0), 0u);
    }
    // An empty event is still sent on, to voice 0 and with no bytes after the selector.
    EXPECT_EQ(route({}), "voices setvalue 0 midievent");
}

TEST_F(MidirouteTest, a_long_event_leaves_whole)
{
    // 176 is 11 * 16 + 0, so the channel is 0 and the voice is 1 in the default mode. With the 40
    // values after it, the event has 41 atoms, and none may be cut off.
    std::vector<t_atom_long> values{176};
    for (int i = 0; i < 40; ++i)
        values.push_back(i);
    std::vector<t_atom> event(values.size());
    std::string text;
    for (size_t i = 0; i < values.size(); ++i) {
        atom_setlong(&event[i], values[i]);
        text += " " + std::to_string(values[i]);
    }
    EXPECT_EQ(route(event), "voices setvalue 1 midievent" + text);
}

TEST_F(MidirouteTest, creation_takes_the_mode_attribute)
{
    t_atom args[2];
    atom_setsym(args, gensym("@mpemode"));
    atom_setlong(args + 1, 1);
    // This box is separate from the fixture's router, so the test has to free it itself.
    auto *mpe = static_cast<t_object *>(object_new_typed(gensym("box"), gensym("wv.midiroute"), 2, args));
    ASSERT_NE(mpe, nullptr);
    EXPECT_EQ(object_attr_getlong(mpe, gensym("mpemode")), 1);
    object_free(mpe);
}

}
