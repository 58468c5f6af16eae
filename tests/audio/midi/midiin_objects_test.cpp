// The MIDI input boxes fed through the loopback driver's input ports
// ("loop" with offset 0 and "two" with offset 16) and the scheduler's
// poll: what each box sends from which outlet, right to left, by port and
// channel; the raw boxes' bytes and xmidiin's port names.
#include "audio/midi/midi_objects.h"
#include "audio/midi/midicommon.h"

#include "core/object/messages/dispatch.h"
#include "core/sched/timing/sched_midi.h"
#include "support/atom_builders.h"
#include "support/forwarding_core_interface.h"
#include "support/kernel_fixture.h"
#include "support/port_recorder.h"
#include "support/refpage_lookup.h"
#include "support/sched_driver.h"
#include "support/zovloopmidi.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/parameter_map.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zov_test;
using bytes = std::vector<unsigned char>;

// Feeds raw MIDI bytes into loopback ports, lets the scheduler's poll carry them to real input
// boxes, or calls a box's entry method directly, and compares what leaves the outlets with
// expected lines. The method box makes an object and puts a recorder on its outlets; the recorders
// share g_port_log, so the order of its lines is the order of output across outlets. A box has to
// exist before play sends to it, and it goes on listening until TearDown unless it is disabled.
// Tests that want the output of a single message clear the log themselves.
class midiin_objects : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        zovloopmidi_ensure();
        zov_internals_midi_init();
    }

    void SetUp() override
    {
        driver = std::make_unique<sched_driver>();
        sched_setmidiinput(nullptr);
        zovloopmidi_removeall(1);
        zovloopmidi_removeall(0);
        loop = zovloopmidi_port("loop", 1);
        two = zovloopmidi_port("two", 1);
        // Channels on this port are reported 16 higher, so its channel 2 comes out as 18. The
        // letter number 2 is b.
        two->offset = 16;
        two->abbrev = 2;
        // The log is global, so lines from the test before would otherwise still be in it.
        g_port_log.clear();
    }

    void TearDown() override
    {
        // Boxes go before the recorders, so no box is left connected to a recorder already freed.
        for (t_object *x : made)
            object_free(x);
        for (port_ob *r : recorders)
            object_free(r);
        driver.reset();
    }

    // The box with a recorder on each outlet: "o0" the leftmost.
    t_object *box(const char *cls, std::vector<t_atom> args)
    {
        // A null result isn't stored, and the tests that use the box check for it.
        auto *x = static_cast<t_object *>(
            object_new_typed(gensym("box"), gensym(cls), static_cast<long>(args.size()), args.data()));
        if (!x)
            return nullptr;
        made.push_back(x);
        static const char *const names[] = {"o0", "o1", "o2"};
        // Stops at three because names has no more entries; an outlet beyond that would go
        // unrecorded.
        for (long i = 0; i < outlet_count(x) && i < 3; ++i) {
            port_ob *r = port_new(names[i], PORT_ALL);
            recorders.push_back(r);
            outlet_add(outlet_nth(x, i), r);
        }
        return x;
    }

    // Stamps each message 10 later than the one before and then polls just past its time: the
    // first is injected at t0 + 10 and polled with 11, the second at t0 + 20 and polled with 21.
    // The count rises inside the first line, so the polls already use the new value.
    void play(t_midiportinfo *port, const bytes &b)
    {
        zovloopmidi_inject_at(port, b, driver->t0() + 10 * ++played);
        for (int i = 0; i < 4; ++i)
            driver->poll(10.0 * played + 1);
    }

public:
    std::unique_ptr<sched_driver> driver;
    std::vector<t_object *> made;
    std::vector<port_ob *> recorders;
    t_midiportinfo *loop = nullptr, *two = nullptr;
    int played = 0;
};

using log = std::vector<std::string>;

TEST_F(midiin_objects, notein_without_a_channel_hears_every_port)
{
    box("notein", {});
    play(loop, {0x90, 60, 100});
    play(loop, {0x80, 60, 30});
    play(two, {0x91, 61, 5});
    // The note-off's own velocity of 30 isn't passed on; it comes out as 0. Status 0x91 is channel
    // 2, and the offset of 16 makes it 18.
    EXPECT_EQ(g_port_log, (log{"o2 int 1", "o1 int 100", "o0 int 60", "o2 int 1", "o1 int 0", "o0 int 60",
                               "o2 int 18", "o1 int 5", "o0 int 61"}));
}

TEST_F(midiin_objects, channels_select_through_the_offsets)
{
    struct row {
        const char *label;
        const char *cls;
        std::vector<t_atom> args;
        t_midiportinfo *midiin_objects::*port;
        bytes message;
        log heard;
    };
    // The low half of a status byte is the channel less one, so 0x92 is channel 3, which is 19 on
    // the second port. A value fixed by an argument loses its outlet and the rest close up: notein
    // 3 has no channel outlet, and ctlin 7 19 is left with the value alone. For bendin the first
    // data byte, 0x7F, is dropped and the second, 64, is sent.
    const row rows[] = {
        {"notein on channel 3 of the first port", "notein", {L(3)}, &midiin_objects::loop, {0x92, 1, 2},
         {"o1 int 2", "o0 int 1"}},
        {"notein on channel 3: not channel 4", "notein", {L(3)}, &midiin_objects::loop, {0x93, 1, 2}, {}},
        {"notein on channel 3: not the second port", "notein", {L(3)}, &midiin_objects::two, {0x92, 1, 2}, {}},
        {"ctlin 7 on channel 19", "ctlin", {L(7), L(19)}, &midiin_objects::two, {0xB2, 7, 99}, {"o0 int 99"}},
        {"ctlin 7 on channel 19: not the first port", "ctlin", {L(7), L(19)}, &midiin_objects::loop,
         {0xB2, 7, 99}, {}},
        {"ctlin 7 on channel 19: not controller 8", "ctlin", {L(7), L(19)}, &midiin_objects::two, {0xB2, 8, 99}, {}},
        {"ctlin by letter and channel", "ctlin", {S("b"), L(0), L(3)}, &midiin_objects::two, {0xB2, 0, 5},
         {"o0 int 5"}},
        {"ctlin with every controller", "ctlin", {}, &midiin_objects::loop, {0xB0, 7, 64},
         {"o2 int 1", "o1 int 7", "o0 int 64"}},
        {"bendin gives the coarse byte", "bendin", {}, &midiin_objects::loop, {0xE0, 0x7F, 64},
         {"o1 int 1", "o0 int 64"}},
        {"pgmin counts from 1", "pgmin", {}, &midiin_objects::loop, {0xC0, 0}, {"o1 int 1", "o0 int 1"}},
        {"pgmin zero-based", "pgmin", {S("@zerobased"), L(1)}, &midiin_objects::loop, {0xC0, 0},
         {"o1 int 1", "o0 int 0"}},
        {"touchin", "touchin", {}, &midiin_objects::two, {0xD1, 9}, {"o1 int 18", "o0 int 9"}},
        {"polyin with a key", "polyin", {L(60)}, &midiin_objects::loop, {0xA0, 60, 3}, {"o1 int 1", "o0 int 3"}},
        {"none hears nothing", "notein", {S("none")}, &midiin_objects::loop, {0x90, 1, 1}, {}},
    };
    for (const row &r : rows) {
        t_object *x = box(r.cls, r.args);
        ASSERT_NE(x, nullptr) << r.label;
        // Cleared after the box is made, so that only the output of this row's message is
        // compared.
        g_port_log.clear();
        play(this->*r.port, r.message);
        EXPECT_EQ(g_port_log, r.heard) << r.label;
        // The box lives until TearDown and would answer the messages of later rows as well, so it
        // is switched off here.
        object_method_typed(x, gensym("enable"), 1, std::vector<t_atom>{L(0)}.data(), nullptr);
    }
}

// The direct entries take the values a binding's "input" carries in atoms;
// "input2" belongs to the boxes with two values.
TEST_F(midiin_objects, the_direct_entries_deliver_as_input_does)
{
    // Looks the entry up and calls it with its real argument types, chosen by the number of
    // values: two go to the form with one value and a channel, three to the form with two. A
    // failed ASSERT leaves only the lambda, and the loop goes on.
    const auto call = [](t_object *x, const char *entry, std::vector<t_atom_long> v, t_midiportinfo *port) {
        method m = zgetfn(x, gensym(entry));
        ASSERT_NE(m, nullptr) << entry;
        if (v.size() == 2)
            fn_cast<void (*)(t_object *, t_midiportinfo *, t_atom_long, t_atom_long)>(m)(x, port, v[0], v[1]);
        else
            fn_cast<void (*)(t_object *, t_midiportinfo *, t_atom_long, t_atom_long, t_atom_long)>(m)(x, port, v[0],
                                                                                                   v[1], v[2]);
    };
    // Channels are passed as they should come out, with no status byte to decode, while pgmin
    // still adds one to the program: 0 is sent as 1. In the last row notein gets a single value,
    // so its velocity outlet stays silent.
    const struct {
        const char *cls, *entry;
        std::vector<t_atom_long> values; // then the channel
        bool two; // has "input2"
        log sent;
    } rows[] = {
        {"notein", "input2", {60, 100, 1}, true, {"o2 int 1", "o1 int 100", "o0 int 60"}},
        {"ctlin", "input2", {7, 64, 2}, true, {"o2 int 2", "o1 int 7", "o0 int 64"}},
        {"polyin", "input2", {60, 9, 3}, true, {"o2 int 3", "o1 int 60", "o0 int 9"}},
        {"bendin", "input1", {90, 4}, false, {"o1 int 4", "o0 int 90"}},
        {"pgmin", "input1", {0, 5}, false, {"o1 int 5", "o0 int 1"}},
        {"notein", "input1", {61, 6}, true, {"o2 int 6", "o0 int 61"}},
    };
    for (const auto &r : rows) {
        t_object *x = box(r.cls, {});
        ASSERT_NE(x, nullptr) << r.cls;
        EXPECT_EQ(zgetfn(x, gensym("input2")) != nullptr, r.two) << r.cls;
        g_port_log.clear();
        // The boxes of earlier rows can stay enabled, since a direct call reaches this one alone.
        call(x, r.entry, r.values, loop);
        EXPECT_EQ(g_port_log, r.sent) << r.cls << " " << r.entry;
    }

    // Raw boxes take the port, the bytes and their count.
    t_object *raw = box("xmidiin", {});
    method m = zgetfn(raw, gensym("input1"));
    ASSERT_NE(m, nullptr);
    unsigned char b[] = {0x90, 1, 2};
    g_port_log.clear();
    fn_cast<void (*)(t_object *, t_midiportinfo *, unsigned char *, t_atom_long)>(m)(raw, two, b, 3);
    // The port's name comes first, then the bytes as they are: 0x90 is 144, and the port's offset
    // of 16 isn't added to it.
    EXPECT_EQ(g_port_log, (log{"o1 port two", "o0 int 144", "o0 int 1", "o0 int 2"}));
    // Not a message a patcher can send.
    g_port_log.clear();
    t_atom a[3];
    atom_setlong(a, 1);
    atom_setlong(a + 1, 2);
    atom_setlong(a + 2, 3);
    // The entry expects pointers, so integers that got through to it from a patcher would be used
    // as addresses. The message has to end without any output.
    object_method_typed(raw, gensym("input1"), 3, a, nullptr);
    EXPECT_EQ(g_port_log, log{});
}

TEST_F(midiin_objects, xmidiin_names_its_own_reference_page_through_the_lookup)
{
    EXPECT_EQ(zov_test::refpage_through_lookup(box("xmidiin", {})), "xmidiin");
}

TEST_F(midiin_objects, raw_boxes_hear_bytes_and_port_names)
{
    box("xmidiin", {});
    play(loop, {0x90, 1, 2});
    play(two, {0xF8}); // real-time bytes are rtin's alone
    play(two, {0xB0, 3, 4});
    play(loop, {0xC0, 5});
    // The name is sent only when the port differs from that of the last message. The real-time
    // byte from the second port gives nothing, not even a name, and the name appears with the
    // message after it.
    EXPECT_EQ(g_port_log, (log{"o1 port loop", "o0 int 144", "o0 int 1", "o0 int 2", "o1 port two", "o0 int 176",
                               "o0 int 3", "o0 int 4", "o1 port loop", "o0 int 192", "o0 int 5"}));
    g_port_log.clear();
    // Asks for the name again without any new input; made.back() is the box created above.
    object_method_typed(made.back(), gensym("lastport"), 0, nullptr, nullptr);
    EXPECT_EQ(g_port_log, log{"o1 port loop"});
}

TEST_F(midiin_objects, sysex_and_realtime_reach_their_boxes)
{
    t_object *sysex = box("sysexin", {});
    ASSERT_NE(sysex, nullptr);
    play(loop, {0xF0, 1, 2, 0xF7});
    // The bytes that open and close the message, 240 and 247, are sent along with its contents.
    EXPECT_EQ(g_port_log, (log{"o0 int 240", "o0 int 1", "o0 int 2", "o0 int 247"}));
    g_port_log.clear();
    // The sysexin box is still listening, so the log below also shows that real-time bytes bring
    // nothing out of it.
    box("rtin", {});
    play(loop, {0xF8, 0xFA});
    EXPECT_EQ(g_port_log, (log{"o0 int 248", "o0 int 250"}));
}

TEST_F(midiin_objects, sysex_split_over_packets_arrives_whole_in_order)
{
    box("sysexin", {});
    // The second packet has neither a start nor an end byte, and each packet is polled before the
    // next is injected. The message therefore has to stay open from one poll to the next.
    play(loop, {0xF0, 1, 2});
    play(loop, {3, 4});
    play(loop, {5, 0xF7});
    EXPECT_EQ(g_port_log, (log{"o0 int 240", "o0 int 1", "o0 int 2", "o0 int 3", "o0 int 4", "o0 int 5",
                               "o0 int 247"}));
}

TEST_F(midiin_objects, ctlin_set_chooses_the_controller_heard)
{
    struct row {
        const char *label;
        t_atom_long set;
        bytes message;
        log heard;
    };
    // "ctlin 7" has no controller-number outlet: 'set -1' leaves it on 7.
    const row rows[] = {
        {"set 10 hears controller 10", 10, {0xB0, 10, 5}, {"o1 int 1", "o0 int 5"}},
        {"set 10 no longer hears 7", 10, {0xB0, 7, 5}, {}},
        {"set above 127 is 127", 300, {0xB0, 127, 6}, {"o1 int 1", "o0 int 6"}},
        {"set -1 keeps the controller without its outlet", -1, {0xB0, 127, 7}, {"o1 int 1", "o0 int 7"}},
    };
    // One box goes through all the rows, so their order matters: 300 is cut to 127, and the -1
    // after it leaves 127 in place, which is why the last message is again for controller 127.
    t_object *x = box("ctlin", {L(7)});
    ASSERT_NE(x, nullptr);
    for (const row &r : rows) {
        object_method_typed(x, gensym("set"), 1, std::vector<t_atom>{L(r.set)}.data(), nullptr);
        g_port_log.clear();
        play(loop, r.message);
        EXPECT_EQ(g_port_log, r.heard) << r.label;
    }
}

TEST_F(midiin_objects, inlets_and_outlets_describe_themselves)
{
    struct row {
        const char *cls;
        std::vector<t_atom> args;
        std::vector<std::string> outlets;
    };
    // An argument that fixes a value removes its outlet, and the texts move up with the outlets:
    // after ctlin 7 the second outlet is the channel and not the controller number.
    const row rows[] = {
        {"notein", {}, {" Pitch", " Velocity", " MIDI Channel"}},
        {"notein", {L(1)}, {" Pitch", " Velocity"}},
        {"ctlin", {}, {" Controller Value", " Controller Number", " MIDI Channel"}},
        {"ctlin", {L(7)}, {" Controller Value", " MIDI Channel"}},
        {"bendin", {}, {" Pitch Bend Amount", " MIDI Channel"}},
        {"pgmin", {}, {" Program Change", " MIDI Channel"}},
    };
    // Side 1 asks about an inlet and side 2 about an outlet. The buffer starts out empty, so an
    // index for which nothing is written gives an empty string.
    auto assist = [](t_object *x, long side, long index) {
        char text[512] = "";
        object_method(x, gensym("assist"), nullptr, reinterpret_cast<void *>(side), reinterpret_cast<void *>(index),
                      text);
        return std::string(text);
    };
    for (const row &r : rows) {
        t_object *x = box(r.cls, r.args);
        ASSERT_NE(x, nullptr) << r.cls;
        EXPECT_EQ(assist(x, 1, 0), " port Message Sets MIDI Input Port/Device") << r.cls;
        for (size_t i = 0; i < r.outlets.size(); ++i)
            EXPECT_EQ(assist(x, 2, static_cast<long>(i)), r.outlets[i]) << r.cls << " " << i;
        // One past the last outlet has to give no text, which also confirms that the row names
        // every outlet.
        EXPECT_EQ(assist(x, 2, static_cast<long>(r.outlets.size())), "") << r.cls;
    }
}

// What the parameter mappings are handed.
struct mapping_listener : forwarding_core_interface {
    // Keeps a copy of the notification, because the pointer is only certain to be valid during the
    // call.
    void parameter_map_global_midievent(_midi_eventnotification *e) override
    {
        heard.push_back(*e);
    }
    std::vector<t_midi_eventnotification> heard;
};

TEST_F(midiin_objects, mapped_ports_feed_the_parameter_mappings)
{
    // Has to exist before the first message is played. It is passed to nothing here; constructing
    // it is enough for it to be called.
    mapping_listener listener;
    play(two, {0xB1, 7, 64});  // control change, mapped
    play(two, {0xC1, 3});      // program change: not for the mappings
    play(two, {0x91, 60, 0});  // note-on
    two->mapping = 0;
    play(two, {0xB1, 8, 1});   // the switch is off
    two->mapping = 1;
    // An ASSERT, because both entries are indexed below. Of the four messages, the program change
    // and the one played with the port's mapping off are missing.
    ASSERT_EQ(listener.heard.size(), 2u);
    const t_midi_eventnotification &e = listener.heard[0];
    // The channel counts from 0 here: 0xB1 carries 1, and the offset of 16 makes it 17, where the
    // outlet of a box would give 18.
    EXPECT_EQ((std::vector<long>{e.kind, e.data1, e.data2, static_cast<long>(e.channel), e.portindex}),
              (std::vector<long>{3, 7, 64, 17, 2}));
    // The field is typed as an object but holds the symbol of the port's name. Comparing addresses
    // works because gensym returns the same symbol for the same name.
    EXPECT_EQ(e.port, reinterpret_cast<t_object *>(gensym("two")));
    // The note-on with velocity 0 is still handed over as a note-on and isn't turned into another
    // kind.
    EXPECT_EQ(listener.heard[1].kind, 1);
}

}
