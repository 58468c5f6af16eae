// The MIDI boxes' common services over two probe classes (an input and an
// output box): box arguments naming ports by name, part of a name, letter
// or placeholder, the channel through the ports' offsets, "none"/"all",
// "matchport", the "port" message, the "name" attribute and re-attaching
// by letter when a port goes.
#include "audio/midi/midicommon.h"

#include "core/object/messages/dispatch.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/zovloopmidi.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Runs the shared set-up of the MIDI boxes through two small classes whose instances are bare
// t_midicommon structs, so the tests can read port, mode, channel and letter straight from the
// fields. Atoms go to getmidiargs, which parses them and builds the box through probe_new;
// probe_new learns the class from s_making, so that has to be set first. The fixture registers
// both classes once for the suite, builds the same four loopback ports before each test and frees
// the collected boxes after it.
t_class *s_in = nullptr;
t_class *s_out = nullptr;
t_class *s_making = nullptr;

// Serves both classes: object_alloc takes whichever s_making names, and comparing it with s_in
// gives the input flag for midicommon_setup. Two of the parsed values are left unnamed, as the
// set-up has no use for them. A failed allocation is passed on as null.
void *probe_new(t_atom_long portid, t_atom_long n1, t_atom_long, long, long abbrev, long found)
{
    auto *x = static_cast<t_midicommon *>(object_alloc(s_making));
    if (x)
        midicommon_setup(x, portid, static_cast<long>(n1), abbrev, found, s_making == s_in);
    return x;
}

t_class *probe_class(const char *name, long input)
{
    // No constructor is given, so instances come from object_alloc in probe_new and not from
    // creating an object by class name.
    t_class *c = class_new(name, nullptr, nullptr, sizeof(t_midicommon), nullptr, 0);
    midicommon_addmethods(c, input);
    class_register(gensym("box"), c);
    return c;
}

t_midicommon *make(bool input, std::vector<t_atom> args)
{
    // Has to come before getmidiargs, because probe_new reads s_making while that call runs.
    s_making = input ? s_in : s_out;
    return static_cast<t_midicommon *>(getmidiargs(probe_new, input, gensym(input ? "probein" : "probeout"),
                                                   static_cast<long>(args.size()), args.data()));
}

class midicommon : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        zovloopmidi_ensure();
        s_in = probe_class("probein", 1);
        s_out = probe_class("probeout", 0);
    }

    void SetUp() override
    {
        // The driver's ports outlast a test, so both directions are emptied before the four are
        // made again.
        zovloopmidi_removeall(1);
        zovloopmidi_removeall(0);
        keys = zovloopmidi_port("Keyboard", 1);
        pads = zovloopmidi_port("Pads", 1);
        synth = zovloopmidi_port("Synth", 0);
        drums = zovloopmidi_port("Drums", 0);
        // Letters are stored as numbers, 1 for a and 2 for b. The offset of 16 puts channel 3 of
        // Pads at 19.
        keys->abbrev = 1;
        pads->abbrev = 2;
        pads->offset = 16;
        drums->offset = 16;
    }

    void TearDown() override
    {
        for (t_midicommon *x : made)
            object_free(x);
    }

    // The fixture owns the box: a test that freed it too would have it freed twice by TearDown.
    t_midicommon *in(std::vector<t_atom> args)
    {
        made.push_back(make(true, std::move(args)));
        return made.back();
    }

    t_midicommon *out(std::vector<t_atom> args)
    {
        made.push_back(make(false, std::move(args)));
        return made.back();
    }

    std::string name_of(t_midicommon *x)
    {
        t_symbol *s = object_attr_getsym(x, gensym("name"));
        return s ? s->s_name : "";
    }

public:
    // Public because each test is a derived class, and forming &midicommon::pads there would fail
    // on a protected member.
    std::vector<t_midicommon *> made;
    t_midiportinfo *keys = nullptr, *pads = nullptr, *synth = nullptr, *drums = nullptr;
};

TEST_F(midicommon, box_arguments_choose_port_mode_and_channel)
{
    struct row {
        const char *label;
        bool input;
        std::vector<t_atom> args;
        t_midiportinfo *midicommon::*port;
        long mode, channel, abbrev, savedabbrev;
        const char *name;
    };
    // A null port means the box ends up without one; the mode then tells all (1) from none (0),
    // and a port gives -1. The letter q is the 17th and no port has it, so the box listens to all,
    // yet 17 is kept in m_savedabbrev. A full name brings the port's letter into m_abbrev but not
    // into m_savedabbrev, as no letter was typed; part of a name brings neither.
    const row rows[] = {
        {"no argument listens to all", true, {}, nullptr, 1, 0, 0, 0, "all"},
        {"a letter", true, {S("b")}, &midicommon::pads, -1, 0, 2, 2, "Pads"},
        {"a letter and a channel", true, {S("b"), L(3)}, &midicommon::pads, -1, 19, 2, 2, "Pads"},
        {"a name", true, {S("Keyboard"), L(5)}, &midicommon::keys, -1, 5, 1, 0, "Keyboard"},
        {"part of a name, any case", true, {S("eyb")}, &midicommon::keys, -1, 0, 0, 0, "Keyboard"},
        {"a letter no port has", true, {S("q")}, nullptr, 1, 0, 0, 17, "all"},
        {"all", true, {S("all")}, nullptr, 1, 0, 0, 0, "all"},
        {"none", true, {S("none")}, nullptr, 0, 0, 0, 0, "none"},
        {"a channel past the ports", true, {S("Keyboard"), L(40)}, &midicommon::keys, -1, 0, 1, 0, "Keyboard"},
        {"a placeholder port", true, {S("#1"), L(2), L(3)}, nullptr, 1, 2, 0, 0, "all"},
        {"matchport and no exact name", true, {S("eyb"), S("@matchport"), L(1)}, nullptr, 0, 0, 0, 0, "none"},
        {"an output without arguments", false, {}, &midicommon::synth, -1, 0, 0, 0, "Synth"},
        {"an output's channel block", false, {L(1)}, &midicommon::drums, -1, 1, 0, 0, "Drums"},
    };
    for (const row &r : rows) {
        t_midicommon *x = r.input ? in(r.args) : out(r.args);
        ASSERT_NE(x, nullptr) << r.label;
        // The member pointer is resolved only here, against the ports SetUp made for this test.
        EXPECT_EQ(x->m_port, r.port ? this->*r.port : nullptr) << r.label;
        EXPECT_EQ(x->m_mode, r.mode) << r.label;
        EXPECT_EQ(x->m_channel, r.channel) << r.label;
        EXPECT_EQ(x->m_abbrev, r.abbrev) << r.label;
        EXPECT_EQ(x->m_savedabbrev, r.savedabbrev) << r.label;
        EXPECT_EQ(x->m_enabled, 1) << r.label;
        EXPECT_EQ(name_of(x), r.name) << r.label;
    }
}

TEST_F(midicommon, a_bad_argument_makes_no_box)
{
    console_capture console;
    // Calls make and not in, so the null result never enters the list that TearDown frees.
    EXPECT_EQ(make(true, {S("b"), F(1.5)}), nullptr);
    EXPECT_EQ(make(true, {L(1), S("x")}), nullptr);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"probein: bad argument", "probein: bad argument"}));
}

TEST_F(midicommon, the_port_message_and_the_name_attribute)
{
    t_midicommon *x = in({});
    object_method(x, gensym("port"), gensym("Pads"));
    EXPECT_EQ(x->m_port, pads);
    // The message leaves the mode at 0 with a port set, where a name among the box arguments gives
    // -1. Mode 0 alone therefore doesn't mean none; m_port has to be looked at as well.
    EXPECT_EQ(x->m_mode, 0);
    EXPECT_EQ(x->m_chosenport, pads->id + 1);
    // A name can also be sent as the message itself, without arguments; "None" below goes the same
    // way and is taken in spite of its capital.
    object_method_typed(x, gensym("nosuchport"), 0, nullptr, nullptr);
    EXPECT_EQ(x->m_port, pads); // unknown names change nothing
    object_method(x, gensym("port"), gensym("all"));
    EXPECT_EQ(x->m_port, nullptr);
    EXPECT_EQ(x->m_mode, 1);
    object_method_typed(x, gensym("None"), 0, nullptr, nullptr);
    EXPECT_EQ(x->m_mode, 0);
    object_attr_setsym(x, gensym("name"), gensym("keyb"));
    EXPECT_EQ(x->m_port, keys);
    // Part of a name set through the attribute brings the port's letter along, while the same kind
    // of match among box arguments leaves m_abbrev at 0.
    EXPECT_EQ(x->m_abbrev, 1);
    object_attr_setsym(x, gensym("name"), gensym("zzz"));
    EXPECT_EQ(x->m_port, keys);
    object_method(x, gensym("enable"), reinterpret_cast<void *>(0L));
    EXPECT_EQ(x->m_enabled, 0);
}

TEST_F(midicommon, boxes_follow_their_letter_when_ports_change)
{
    t_midicommon *byletter = in({S("b")});
    t_midicommon *byname = in({S("Keyboard")});
    ASSERT_EQ(byletter->m_port, pads);
    t_midiportinfo *more = zovloopmidi_port("More", 1);
    // The letter moves: the box goes with it.
    pads->abbrev = 0;
    more->abbrev = 2;
    // The box is also sent the message directly below, so the check doesn't rest on this call
    // reaching it.
    sysmidi_updateobjects(more, 1);
    object_method(byletter, gensym("inportupdate"), more);
    EXPECT_EQ(byletter->m_port, more);
    // Its port goes: the first port, when no other has the letter.
    more->deleted = 1;
    sysmidi_deletemarked(1);
    object_method(byletter, gensym("inportdeleted"), more);
    EXPECT_EQ(byletter->m_port, keys);
    // A box chosen by name without a letter ignores other ports' changes.
    byname->m_abbrev = 0;
    // The full name had given this box Keyboard's letter 1, which is why it was cleared by hand
    // first.
    object_method(byname, gensym("inportupdate"), pads);
    EXPECT_EQ(byname->m_port, keys);
}

}
