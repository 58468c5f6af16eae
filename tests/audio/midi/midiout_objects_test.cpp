// The MIDI output boxes over two loopback output ports ("Synth" with
// offset 0, "Drums" with offset 16): the bytes each box sends, the port its
// channel picks, the clamps, and the boxes that send nothing.
#include "audio/midi/midi_objects.h"
#include "audio/midi/midicommon.h"

#include "core/object/messages/dispatch.h"
#include "support/atom_builders.h"
#include "support/kernel_fixture.h"
#include "support/zovloopmidi.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;
using bytes = std::vector<unsigned char>;

// Checks the bytes of the MIDI output boxes at the driver's edge: a test makes boxes by class
// name, sends them messages and compares what each of two ports recorded. The suite set-up starts
// the kernel and driver once; each test then gets fresh ports, Synth and Drums, told apart by
// offset and letter. Reading a port's record must also empty it, since later expectations hold
// only the bytes sent after the last read. Boxes made through the helper live until the test ends,
// so several can exist at once.
class midiout_objects : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        zovloopmidi_ensure();
        zov_internals_midi_init();
    }

    void SetUp() override
    {
        // Loopback is a driver-wide switch, so it is turned off here for these tests and TearDown
        // has to turn it on again.
        zovloopmidi_setloopback(false);
        zovloopmidi_removeall(1);
        zovloopmidi_removeall(0);
        synth = zovloopmidi_port("Synth", 0);
        drums = zovloopmidi_port("Drums", 0);
        // With offset 16, Drums takes channels 17 to 32: channel 19 becomes its third channel,
        // status nibble 2. The abbrev of 2 is what makes the letter "b" name this port.
        drums->offset = 16;
        drums->abbrev = 2;
    }

    void TearDown() override
    {
        // gtest runs TearDown after a failed ASSERT too, so boxes are freed here and not at the
        // end of each test.
        for (t_object *x : made)
            object_free(x);
        zovloopmidi_setloopback(true);
    }

    // Returns null when the box can't be made, and the caller must check. Only boxes that exist
    // are put on the list to free, so callers must not free the result themselves.
    t_object *box(const char *cls, std::vector<t_atom> args)
    {
        auto *x = static_cast<t_object *>(
            object_new_typed(gensym("box"), gensym(cls), static_cast<long>(args.size()), args.data()));
        if (x)
            made.push_back(x);
        return x;
    }

    static void send(t_object *x, const char *msg, t_atom a)
    {
        object_method_typed(x, gensym(msg), 1, &a, nullptr);
    }

    std::vector<t_object *> made;
    t_midiportinfo *synth = nullptr, *drums = nullptr;
};

TEST_F(midiout_objects, channel_messages_have_their_status_and_byte_order)
{
    struct row {
        const char *label;
        const char *cls;
        std::vector<t_atom> args;
        // Sent in order to one box. Values for the other inlets come first, because the int is
        // what makes the box send.
        std::vector<std::pair<const char *, t_atom>> messages;
        // Both ports are compared in every row, so bytes that reach the wrong port fail as surely
        // as missing ones.
        bytes synth, drums;
    };
    // Channels choose the port, then the low status nibble: 19 - 16 = 3 gives 0x92 on Drums, and
    // 99 is held to 32, giving 0x9F. With a port letter the channel counts inside that port, so
    // "b" with channel 3 gives 0xB2 on Drums. Program numbers drop by one but not below 0, so 1, 0
    // and 1.7 all send 0.
    const row rows[] = {
        {"noteout without velocity sends 0", "noteout", {}, {{"int", L(60)}}, {0x90, 60, 0}, {}},
        {"noteout on channel 19 goes to the second port", "noteout", {L(19)},
         {{"in1", L(100)}, {"int", L(60)}}, {}, {0x92, 60, 100}},
        {"noteout moved to channel 5", "noteout", {L(19)}, {{"in2", L(5)}, {"in1", L(1)}, {"int", L(61)}},
         {0x94, 61, 1}, {}},
        {"noteout above the highest channel", "noteout", {L(99)}, {{"int", L(1)}}, {}, {0x9F, 1, 0}},
        {"noteout below 2 is channel 1", "noteout", {L(-4)}, {{"int", L(200)}}, {0x90, 127, 0}, {}},
        {"ctlout without numbers is controller 1", "ctlout", {}, {{"int", L(64)}}, {0xB0, 1, 64}, {}},
        {"ctlout's controller clamped", "ctlout", {L(7), L(2)}, {{"in1", L(200)}, {"int", L(-3)}}, {0xB1, 127, 0},
         {}},
        {"polyout with key 60", "polyout", {L(60)}, {{"int", L(99)}}, {0xA0, 60, 99}, {}},
        {"bendout sends 0 as the fine byte", "bendout", {}, {{"int", L(64)}}, {0xE0, 0, 64}, {}},
        {"touchout", "touchout", {L(3)}, {{"int", L(5)}}, {0xD2, 5}, {}},
        {"pgmout counts from 1", "pgmout", {}, {{"int", L(1)}, {"int", L(0)}, {"float", F(1.7)}},
         {0xC0, 0, 0xC0, 0, 0xC0, 0}, {}},
        {"pgmout zero-based", "pgmout", {S("@zerobased"), L(1)}, {{"int", L(1)}}, {0xC0, 1}, {}},
        {"a port named by letter", "ctlout", {S("b"), L(7), L(3)}, {{"int", L(9)}}, {}, {0xB2, 7, 9}},
        {"none sends nothing", "noteout", {S("none")}, {{"int", L(60)}}, {}, {}},
        {"matchport without a match sends nothing", "noteout", {S("Syn"), S("@matchport"), L(1)},
         {{"int", L(60)}}, {}, {}},
        {"disabled sends nothing", "noteout", {}, {{"enable", L(0)}, {"int", L(60)}}, {}, {}},
    };
    for (const row &r : rows) {
        t_object *x = box(r.cls, r.args);
        ASSERT_NE(x, nullptr) << r.label;
        for (const auto &[msg, a] : r.messages)
            send(x, msg, a);
        EXPECT_EQ(zovloopmidi_sent(synth), r.synth) << r.label;
        EXPECT_EQ(zovloopmidi_sent(drums), r.drums) << r.label;
    }
}

TEST_F(midiout_objects, midiout_sends_each_long_as_one_unclamped_byte)
{
    t_object *x = box("midiout", {});
    ASSERT_NE(x, nullptr);
    std::vector<t_atom> list = {L(0x90), L(60), F(1.5), S("x"), L(100)};
    // The list goes in directly because the send helper carries a single atom. Only the longs in
    // it count: 1.5 and the symbol are skipped, while a float message of its own is truncated, 7.9
    // to 7.
    object_method_typed(x, gensym("list"), static_cast<long>(list.size()), list.data(), nullptr);
    // 0x1F8 keeps only its low byte, 0xF8, where a clamp would have given another value.
    send(x, "int", L(0x1F8));
    send(x, "float", F(7.9));
    EXPECT_EQ(zovloopmidi_sent(synth), (bytes{0x90, 60, 100, 0xF8, 7}));
    // By its argument: the port whose offset is 16 times it; never by channel.
    t_object *second = box("midiout", {L(1)});
    send(second, "int", L(0xFA));
    EXPECT_EQ(zovloopmidi_sent(drums), bytes{0xFA});
    t_object *none = box("midiout", {S("none")});
    send(none, "int", L(1));
    EXPECT_TRUE(zovloopmidi_sent(synth).empty());
}

TEST_F(midiout_objects, a_port_going_away_moves_the_box_to_its_letter)
{
    t_object *x = box("noteout", {S("b")});
    ASSERT_NE(x, nullptr);
    t_midiportinfo *other = zovloopmidi_port("Other", 0);
    // The order matters: the port is marked and swept first, then the box is told. The letter
    // moves to Other before the update message, so that the box finds it there.
    drums->deleted = 1;
    sysmidi_deletemarked(0);
    object_method(x, gensym("outportdeleted"), drums);
    other->abbrev = 2;
    object_method(x, gensym("outportupdate"), other);
    send(x, "int", L(60));
    EXPECT_EQ(zovloopmidi_sent(other), (bytes{0x90, 60, 0}));
}

TEST_F(midiout_objects, inlets_describe_themselves)
{
    struct row {
        const char *cls;
        std::vector<std::string> inlets;
    };
    const row rows[] = {
        {"noteout", {" Pitch", " Velocity (0 for Note-off)", " MIDI Channel"}},
        {"ctlout", {" Controller Value", " Controller Number", " MIDI Channel"}},
        {"bendout", {" Pitch Bend Amount", " MIDI Channel"}},
        {"midiout", {" Raw MIDI Messages"}},
    };
    for (const row &r : rows) {
        t_object *x = box(r.cls, {});
        for (size_t i = 0; i < r.inlets.size(); ++i) {
            char text[512] = "";
            // The untyped call passes side and index as pointer-sized values; side 1 asks for
            // inlet texts. The buffer starts empty, so a box that writes nothing fails the
            // comparison.
            object_method(x, gensym("assist"), nullptr, reinterpret_cast<void *>(1L),
                          reinterpret_cast<void *>(static_cast<long>(i)), text);
            EXPECT_EQ(text, r.inlets[i]) << r.cls << " " << i;
        }
    }
}

}
