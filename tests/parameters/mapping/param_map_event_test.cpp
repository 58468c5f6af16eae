/*
 * Feeds MIDI and key events to the parameter mappings and checks the values that reach the mapped
 * parameters, as well as the MIDI sent back out as feedback. A test adds parameters, maps source
 * names such as "7.ctrl.0.chan.midi" to them, sends events through the helpers and reads the
 * values back by name. Learning tests give a mapping view a focused box, and the next control sent
 * is mapped to it. The MIDI system is made once and shared by all tests, so each one removes the
 * output ports it added and clears its reaction.
 */
#include "zov/parameter_map.h"

#include "core/object/messages/dispatch.h"
#include "audio/midi/sysmidi.h"
#include "support/mapping_fixture.h"
#include "support/mapping_view.h"
#include "support/sched_driver.h"
#include "support/zovloopmidi.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/eventcontext.h"
#include "zov/jbox.h"
#include "zov/registration.h"
#include "zov/key.h"
#include "zov/outlet.h"
#include "zov/parameter_api.h"
#include "zov/sched.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The leading 3 marks a control change; notes use 1 for on and 0 for off, and a bend uses 6.
// Number and value are cut to one byte, and channels count from 0.
t_midi_eventnotification cc(long number, long value, long channel = 0, t_object *port = nullptr, short index = 0)
{
    return {3, static_cast<unsigned char>(number), static_cast<unsigned char>(value), channel, port, index};
}

void send(t_midi_eventnotification n)
{
    parameter_map_global_midievent(&n);
}

void note(long number, long velocity, bool on = true)
{
    send({static_cast<unsigned char>(on ? 1 : 0), static_cast<unsigned char>(number),
          static_cast<unsigned char>(velocity), 0, nullptr, 0});
}

// Key presses as the key handler hands them to the event notifier.
void press(long character, long keycode, long modifiers = 0, long independent = 0, bool down = true)
{
    if (down)
        zov_unicodekeydown_flags(character, keycode, modifiers, independent, 1);
    else
        zov_unicodekeyup_flags(character, keycode, modifiers, independent);
}

double value_of(t_object *patcher, const char *name)
{
    t_atom a;
    // The API is handed room for one atom on the stack, so there is nothing to free afterwards.
    t_atom *av = &a;
    long ac = 1;
    // A failed read gives NaN, which equals nothing, so a missing parameter fails the comparison
    // instead of passing as 0.
    if (parameter_api_getvalue(patcher, gensym(name), &ac, &av) != ERR_NONE)
        return NAN;
    return atom_getfloat(&a);
}

void set_value(t_object *patcher, const char *name, double v)
{
    t_atom a;
    atom_setfloat(&a, v);
    // A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_EQ(parameter_api_setvalue(patcher, gensym(name), 1, &a), ERR_NONE);
}

// A receiver of the box's outlet that runs what the test gives it: a patch
// reacting to the value a mapping sets.
std::function<void(double)> g_reaction;
// The class is made and registered on the first call and kept for the rest of the process. It has
// no constructor, so instances come straight from object_alloc.
t_class *reactor_class()
{
    static t_class *c = [] {
        t_class *k = class_new("mapreactor", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        class_addmethod(k, fn_cast<method>(+[](t_object *, double v) {
                            if (g_reaction)
                                g_reaction(v);
                        }),
                        "float", ATOM_FLOAT, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Output ports of the loopback driver, on a manager made once.
t_midiportinfo *add_output(const char *name, int16_t offset, long mapping)
{
    t_midiportinfo *p = sysmidi_createport(sysmidi_uniqueid(), nullptr, gensym(name), zov_test::zovloopmidi_driver(),
                                           0, SYSMIDI_PORT_ENABLED);
    if (p) {
        p->offset = offset;
        sysmidi_domappingenable(p, mapping, 0);
    }
    return p;
}

// Marks every port except "loop" and then deletes the marked ones in one pass. Symbols are unique
// per string, so comparing pointers compares names. The array is the caller's to free, but the
// ports in it are not.
void remove_outputs()
{
    t_midiportinfo **ports = nullptr;
    long n = sysmidi_getindexedports(0, &ports);
    for (long i = 0; i < n; ++i)
        if (ports[i]->name != gensym("loop"))
            ports[i]->deleted = 1;
    sysmem_freeptr(ports);
    sysmidi_deletemarked(0);
}

struct EventTest : ::testing::Test, mapping_patcher {
    void SetUp() override
    {
        // The MIDI instance outlives a test, so it and the loopback driver are set up only when
        // none exists yet.
        if (!sysmidi_getinstance()) {
            sysmidi_createinstance();
            zov_test::zovloopmidi_add();
        }
    }
    void TearDown() override
    {
        // The reaction may refer to locals of the test that has just ended, so it must not survive
        // into the next one.
        g_reaction = nullptr;
        remove_outputs();
        if (view)
            mapping_view_free(view);
    }
    // The view is made on the first call and reused after that; later calls only move its focus. A
    // null box takes the focus away.
    mapping_view *focus_on(t_jbox *box)
    {
        if (!view)
            view = mapping_view_new(p.patcher());
        view->focus = box ? &box->b_ob : nullptr;
        return view;
    }
    mapping_view *view = nullptr;
};

// Controls 0 to 31 have their fine half 32 numbers higher, so 7 and 39 form a pair. The coarse
// mapping follows 7 alone and gets 64 / 127, while the pair gives 64 * 128 + 0 = 8192 of 16383.
TEST_F(EventTest, a_14_bit_pair_needs_the_same_port_and_channel)
{
    add("coarse", 0, 1);
    add("fine", 0, 1);
    add("low", 0, 127);
    ASSERT_TRUE(map("midi", "7.ctrl.0.chan.midi", "coarse"));
    ASSERT_TRUE(map("midi", "7.ctrl14.0.chan.midi", "fine"));
    ASSERT_TRUE(map("midi", "39.ctrl.1.chan.midi", "low", 0, 127));
    send(cc(7, 64));
    EXPECT_DOUBLE_EQ(value_of(p.patcher(), "coarse"), 64 / 127.0);
    send(cc(39, 0));
    EXPECT_DOUBLE_EQ(value_of(p.patcher(), "fine"), 8192 / 16383.0);

    // On another channel the second half is a 7-bit control of its own.
    send(cc(7, 10));
    send(cc(39, 5, 1));
    EXPECT_DOUBLE_EQ(value_of(p.patcher(), "low"), 5);
    EXPECT_DOUBLE_EQ(value_of(p.patcher(), "fine"), 8192 / 16383.0);

    // A note between the halves breaks the pair.
    send(cc(7, 10));
    note(60, 100);
    send(cc(39, 9, 1));
    EXPECT_DOUBLE_EQ(value_of(p.patcher(), "low"), 9);
    EXPECT_DOUBLE_EQ(value_of(p.patcher(), "fine"), 8192 / 16383.0);
}

TEST_F(EventTest, bends_notes_and_ports_name_their_controls)
{
    add("bend", 0, 1);
    add("gate", 0, 1);
    add("ported", 0, 127);
    ASSERT_TRUE(map("midi", "bend.0.chan.midi", "bend"));
    t_parameter_mapinfo *gate = map("midi", "60.note.0.chan.midi", "gate");
    ASSERT_TRUE(gate);
    gate->trigger = 1; // momentary
    ASSERT_TRUE(map("midi", "5.ctrl.2.chan.3.port.midi", "ported", 0, 127));
    // The bend's low half comes first: 0 + 64 * 128 = 8192 of 16383.
    send({6, 0, 64, 0, nullptr, 0});
    EXPECT_DOUBLE_EQ(value_of(p.patcher(), "bend"), 8192 / 16383.0);
    note(60, 90);
    EXPECT_DOUBLE_EQ(value_of(p.patcher(), "gate"), 1);
    note(60, 90, false); // a note off is 0 whatever its velocity
    EXPECT_DOUBLE_EQ(value_of(p.patcher(), "gate"), 0);
    // The port index is part of the source name, so the same control and channel on index 0 does
    // not match the mapping.
    send(cc(5, 127, 2, nullptr, 3));
    EXPECT_DOUBLE_EQ(value_of(p.patcher(), "ported"), 127);
    send(cc(5, 0, 2)); // port index 0: another control
    EXPECT_DOUBLE_EQ(value_of(p.patcher(), "ported"), 127);
}

// With 4 steps the input goes to the nearest quarter, halves upward: 0.2 * 4 = 0.8 becomes 1 and
// gives 0.25, as does 0.125. A single step is a switch that any real input turns on, so 0.01 gives
// 1. The scale is an exponent: 0.5 squared times 100 is 25. A range may run downward: 10 to 0 at
// 0.25 gives 7.5. An input as tiny as 1e-17 counts as exactly 0.
TEST_F(EventTest, the_continuous_mapping_quantises_and_shapes)
{
    struct row {
        t_atom_long steps;
        double scale, min, zez, in, out;
    };
    for (const row &r : {row{4, 1, 0, 1, 0.1, 0}, row{4, 1, 0, 1, 0.2, 0.25}, row{4, 1, 0, 1, 0.4, 0.5},
                         row{4, 1, 0, 1, 0.125, 0.25}, row{1, 1, 0, 1, 0, 0}, row{1, 1, 0, 1, 0.01, 1},
                         row{0, 2, 0, 100, 0.5, 25}, row{0, 1, 10, 0, 0.25, 7.5}, row{0, 1, 0, 1, 1e-17, 0}}) {
        t_parameter_mapinfo m{};
        m.steps = r.steps;
        m.scale = r.scale;
        m.min = r.min;
        m.zez = r.zez;
        EXPECT_DOUBLE_EQ(parameter_map_default_mapping(&m, r.in), r.out) << r.steps << " " << r.scale << " " << r.in;
    }
}

// Mode 1 reads the byte as a 7-bit signed number, so 127 is -1 and 122 is -6. Mode 2 counts from
// 64 and mode 3 from 16. Faster turns move further than their count: in mode 2, 66 is 2 and moves
// by 4, and 67 is 3 and moves by 8. From 10, the -6 in mode 1 ends at 0, the bottom of the range.
TEST_F(EventTest, relative_encoders_step_from_the_current_value)
{
    add("pos", 0, 127);
    t_parameter_mapinfo *m = map("midi", "20.ctrl.0.chan.midi", "pos", 0, 127);
    ASSERT_TRUE(m);
    // The flag makes the mapping relative; the mode set in the loop says how the byte is read.
    m->flags = PARAMETER_MAP_FLAG_RELATIVE;
    struct row {
        int mode;
        long n;
        double from, to;
    };
    for (const row &r : {row{2, 66, 10, 14}, row{2, 67, 10, 18}, row{2, 64, 10, 10}, row{2, 63, 10, 9},
                         row{1, 1, 10, 11}, row{1, 127, 10, 9}, row{1, 122, 10, 0},
                         row{3, 17, 10, 11}, row{3, 16, 10, 10}}) {
        m->relative = r.mode;
        // Steps start from the parameter's present value, so each row has to put it back first.
        set_value(p.patcher(), "pos", r.from);
        send(cc(20, r.n));
        EXPECT_DOUBLE_EQ(value_of(p.patcher(), "pos"), r.to) << r.mode << " " << r.n;
    }
    // No span: the step has nowhere to go, and no NaN reaches the parameter.
    m->min = m->zez = 5;
    m->relative = 2;
    send(cc(20, 66));
    EXPECT_DOUBLE_EQ(value_of(p.patcher(), "pos"), 5);
}

// Without a trigger setting a press toggles and the release does nothing, hence each value is seen
// twice. Trigger 1 holds the top value only while the key is down. Trigger 2 moves one step per
// press and wraps, so from 2 the mode goes to 0 and then to 1.
TEST_F(EventTest, keys_toggle_hold_cycle_and_retrigger)
{
    add("onoff", 0, 1);
    add("hold", 0, 1);
    param_test_box *mode = add("mode", 0, 2);
    // As an integer over 0 to 2 the parameter has three values for the key to cycle through.
    object_attr_setlong(param_record(mode), sym("parameter_type"), PARAM_TYPE_INT);
    t_parameter_mapinfo *toggle = map("key", "0.modifiers.0.code.key", "onoff");
    t_parameter_mapinfo *hold = map("key", "0.modifiers.1.code.key", "hold");
    t_parameter_mapinfo *cycle = map("key", "0.modifiers.2.code.key", "mode", 0, 2);
    ASSERT_TRUE(toggle && hold && cycle);
    hold->trigger = 1;
    cycle->trigger = 2;
    std::vector<double> seen;
    for (int i = 0; i < 3; ++i) {
        press('a', 0);
        seen.push_back(value_of(p.patcher(), "onoff"));
        press('a', 0, 0, 0, false);
        seen.push_back(value_of(p.patcher(), "onoff"));
    }
    EXPECT_EQ(seen, (std::vector<double>{1, 1, 0, 0, 1, 1}));
    press('s', 1);
    EXPECT_EQ(value_of(p.patcher(), "hold"), 1);
    press('s', 1, 0, 0, false);
    EXPECT_EQ(value_of(p.patcher(), "hold"), 0);
    set_value(p.patcher(), "mode", 2);
    press('d', 2);
    EXPECT_EQ(value_of(p.patcher(), "mode"), 0);
    press('d', 2);
    EXPECT_EQ(value_of(p.patcher(), "mode"), 1);
    // A press that drives a code mapping does not reach the character.
    add("bychar", 0, 1);
    // 97 is the character 'a'. With code 0 the press belongs to the toggle mapping and stops
    // there; code 50 is mapped to nothing, so the character gets its turn.
    ASSERT_TRUE(map("key", "97.char.key", "bychar"));
    press('a', 0);
    EXPECT_EQ(value_of(p.patcher(), "bychar"), 0);
    press('a', 50);
    EXPECT_EQ(value_of(p.patcher(), "bychar"), 1);
}

// 13 and 64 come to 0.10 and 0.50, far from 0.8, and are ignored. 100 is 0.787, which is still
// below the parameter but near enough to take hold, and from then on the control drives it.
TEST_F(EventTest, pickup_waits_for_the_control_to_reach_the_parameter)
{
    add("vol", 0, 1);
    t_parameter_mapinfo *m = map("midi", "7.ctrl.0.chan.midi", "vol");
    ASSERT_TRUE(m);
    m->pickup = 1;
    set_value(p.patcher(), "vol", 0.8);
    std::vector<double> seen;
    for (long v : {13L, 64L, 100L, 108L}) {
        send(cc(7, v));
        seen.push_back(value_of(p.patcher(), "vol"));
    }
    EXPECT_EQ(seen, (std::vector<double>{0.8, 0.8, 100 / 127.0, 108 / 127.0}));
}

// One mapping belongs to a parameter whose own range is a single value, the other has equal ends
// within a wider parameter. Dividing by either span would be 0 / 0, so both pickup modes are run
// at the bottom, in the middle and at the top of the control.
TEST_F(EventTest, pickup_and_scaling_without_a_span_give_no_nan)
{
    add("flat", 3, 3);
    add("vol", 0, 1);
    t_parameter_mapinfo *flat = map("midi", "1.ctrl.0.chan.midi", "flat", 3, 3);
    t_parameter_mapinfo *same = map("midi", "2.ctrl.0.chan.midi", "vol", 0.5, 0.5);
    ASSERT_TRUE(flat && same);
    for (int mode : {1, 2}) {
        flat->pickup = same->pickup = mode;
        flat->pickup_reset = same->pickup_reset = 1;
        for (long v : {0L, 90L, 127L}) {
            send(cc(1, v));
            send(cc(2, v));
            EXPECT_TRUE(std::isfinite(value_of(p.patcher(), "flat")));
            EXPECT_DOUBLE_EQ(value_of(p.patcher(), "vol"), 0.5) << mode << " " << v;
        }
    }
    // Scale mode moving up from the top of the range.
    t_parameter_mapinfo *top = map("midi", "3.ctrl.0.chan.midi", "vol", 0, 1);
    top->pickup = 2;
    set_value(p.patcher(), "vol", 0.2);
    send(cc(3, 127));
    send(cc(3, 127));
    // The last position is put at the very top by hand, so the next event starts with no room left
    // above it.
    top->last = 1;
    send(cc(3, 126));
    EXPECT_TRUE(std::isfinite(value_of(p.patcher(), "vol")));
}

TEST_F(EventTest, learning_maps_the_focused_parameter_and_backspace_deletes)
{
    t_jbox *box = nullptr;
    add("cutoff", 20, 2000, &box);
    add("other", 0, 1);
    // 127 is also the character of the backspace key, so this mapping shows whether a press was
    // passed on as a character.
    ASSERT_TRUE(map("key", "127.char.key", "other"));
    mapping_view *v = focus_on(box);
    ASSERT_EQ(parameter_map_mappingenabled(p.patcher(), sym("midi"), 1), 0);
    send(cc(7, 10));
    // The learned mapping takes its ends from the parameter's range, 20 to 2000, and is marked
    // relative.
    t_parameter_mapinfo *m = parameter_map_lookup_dst(table(), sym("midi"), sym("cutoff"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->srcname, sym("7.ctrl.0.chan.midi"));
    EXPECT_EQ(m->min, 20);
    EXPECT_EQ(m->zez, 2000);
    EXPECT_EQ(m->flags, PARAMETER_MAP_FLAG_RELATIVE);
    // Read after learning, to show that the 2000 below comes from the next event and was not there
    // already.
    double before = value_of(p.patcher(), "cutoff");

    // The mapped control drives; another one replaces it, keeping the range.
    send(cc(7, 127));
    EXPECT_DOUBLE_EQ(value_of(p.patcher(), "cutoff"), 2000);
    EXPECT_NE(before, 2000);
    m->min = 100;
    m->relative = 2;
    send(cc(8, 0));
    // The mapping is looked up again instead of reusing m, since the replacement need not be the
    // same entry.
    m = parameter_map_lookup_dst(table(), sym("midi"), sym("cutoff"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->srcname, sym("8.ctrl.0.chan.midi"));
    EXPECT_EQ(m->min, 100);
    EXPECT_EQ(m->relative, 2);
    // The event that teaches a new control does not also drive the parameter: control 8 sent 0,
    // yet the value stays.
    EXPECT_DOUBLE_EQ(value_of(p.patcher(), "cutoff"), 2000);

    // The coarse half of a 14-bit mapping is the same control.
    ASSERT_TRUE(map("midi", "9.ctrl14.0.chan.midi", "cutoff", 0, 1000));
    send(cc(9, 127));
    EXPECT_EQ(parameter_map_lookup_dst(table(), sym("midi"), sym("cutoff"))->srcname, sym("9.ctrl14.0.chan.midi"));

    // Backspace deletes the mapping and is not also a character.
    press(127, 51, 0, -7);
    EXPECT_EQ(parameter_map_lookup_dst(table(), sym("midi"), sym("cutoff")), nullptr);
    EXPECT_EQ(value_of(p.patcher(), "other"), 0);
    ASSERT_EQ(parameter_map_mappingenabled(p.patcher(), sym("midi"), 0), 0);
    EXPECT_EQ(v->log->back(), "mappingenabled 0 midi 1 0 0 1");
    // With mapping mode off, the same press is an ordinary character and toggles the other
    // parameter.
    press(127, 51, 0, -7);
    EXPECT_EQ(value_of(p.patcher(), "other"), 1);
}

TEST_F(EventTest, mapping_mode_opens_the_ports_and_tells_the_views)
{
    mapping_view *v = focus_on(nullptr);
    // The drivers open their ports once, at the first switch-on.
    ASSERT_EQ(parameter_map_mappingenabled(p.patcher(), sym("midi"), 1), 0);
    EXPECT_EQ(zov_test::zovloopmidi_openports_count(), 1);
    t_symbol *type = nullptr;
    EXPECT_EQ(parameter_map_ismapping(p.patcher(), &type), 1);
    EXPECT_EQ(type, sym("midi"));
    ASSERT_EQ(parameter_map_mappingenabled(p.patcher(), sym("key"), 1), 0);
    EXPECT_EQ(zov_test::zovloopmidi_openports_count(), 1);
    // An unknown source type is refused and leaves the current mode as it was.
    EXPECT_EQ(parameter_map_mappingenabled(p.patcher(), sym("osc"), 1), -1);
    EXPECT_EQ(parameter_map_ismapping(p.patcher(), &type), 1);
    EXPECT_EQ(type, sym("key"));
    char midi[128];
    double c[4];
    parameter_map_global_getsourcecolor(sym("midi"), c);
    // The expected line is built from the colour the API reports, so the test does not depend on a
    // particular one. The view also gets the on flag and the type.
    std::snprintf(midi, sizeof midi, "mappingenabled 1 midi %g %g %g 1", c[0], c[1], c[2]);
    ASSERT_GE(v->log->size(), 2u);
    EXPECT_EQ((*v->log)[0], midi);
    // One mode is current at a time, the one switched on last. Switching midi off ends mapping
    // even though key was the current type.
    ASSERT_EQ(parameter_map_mappingenabled(p.patcher(), sym("midi"), 0), 0);
    EXPECT_EQ(parameter_map_ismapping(p.patcher(), &type), 0);
    EXPECT_EQ(type, sym(""));

    // The learning focus follows a parameter by name, in mapping mode only.
    t_jbox *box = nullptr;
    add("vol", 0, 1, &box);
    parameter_map_setlearning_forparameter(p.patcher(), sym("vol"));
    EXPECT_EQ(v->focus, nullptr);
    parameter_map_mappingenabled(p.patcher(), sym("midi"), 1);
    parameter_map_setlearning_forparameter(p.patcher(), sym("vol"));
    EXPECT_EQ(v->focus, &box->b_ob);
}

struct FeedbackTest : EventTest {
    // Everything sent to the port so far.
    std::vector<unsigned char> sent(t_midiportinfo *port)
    {
        std::vector<unsigned char> &all = sent_[port];
        std::vector<unsigned char> more = zov_test::zovloopmidi_sent(port);
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }
    std::map<t_midiportinfo *, std::vector<unsigned char>> sent_;
    sched_driver s;
};

// The delay applies to changes that came in by MIDI, so that a control being moved is not answered
// straight away. Of the three ports only the first qualifies: the second has mapping switched off
// and the third covers other channels. 0xB2 is a control change on channel 2.
TEST_F(FeedbackTest, a_midi_change_is_echoed_200_ms_later_and_other_changes_at_once)
{
    add("vol", 0, 100);
    t_parameter_mapinfo *m = map("midi", "7.ctrl.2.chan.midi", "vol", 0, 100);
    ASSERT_TRUE(m);
    t_midiportinfo *on = add_output("a", 0, 1);
    t_midiportinfo *off = add_output("b", 0, 0);
    t_midiportinfo *far = add_output("c", 16, 1);
    send(cc(7, 64, 2));
    ASSERT_TRUE(s.advance(150));
    EXPECT_TRUE(sent(on).empty());
    ASSERT_TRUE(s.advance(260));
    EXPECT_EQ(sent(on), (std::vector<unsigned char>{0xB2, 7, 64}));
    EXPECT_TRUE(sent(off).empty());
    EXPECT_TRUE(sent(far).empty()); // its channels are 16 to 31

    // Scale 2: 25 of 0..100 is 0.5 of the control, 63.5 taken up.
    m->scale = 2;
    set_value(p.patcher(), "vol", 25);
    ASSERT_TRUE(s.advance(270));
    EXPECT_EQ(sent(on), (std::vector<unsigned char>{0xB2, 7, 64, 0xB2, 7, 64}));

    // A scale a file may hold gives no data byte past 127.
    m->scale = -1;
    set_value(p.patcher(), "vol", 50);
    ASSERT_TRUE(s.advance(280));
    std::vector<unsigned char> bytes = sent(on);
    ASSERT_EQ(bytes.size(), 9u);
    EXPECT_LE(bytes[8], 127);
}

TEST_F(FeedbackTest, fourteen_bit_bend_and_note_feedback)
{
    add("fine", 0, 1);
    add("bend", 0, 1);
    add("gate", 0, 1);
    ASSERT_TRUE(map("midi", "1.ctrl14.0.chan.midi", "fine"));
    ASSERT_TRUE(map("midi", "bend.0.chan.midi", "bend"));
    ASSERT_TRUE(map("midi", "60.note.0.chan.midi", "gate"));
    t_midiportinfo *port = add_output("a", 0, 1);
    // These changes do not come from MIDI, so a short advance is enough and no echo delay applies.
    // The messages go out in the order the values are set.
    set_value(p.patcher(), "fine", 0.5);
    set_value(p.patcher(), "bend", 1);
    set_value(p.patcher(), "gate", 1);
    ASSERT_TRUE(s.advance(10));
    // 0.5 of 16383 is 8191.5, taken up to 8192.
    EXPECT_EQ(sent(port), (std::vector<unsigned char>{0xB0, 1, 64, 0xB0, 33, 0, 0xE0, 127, 127, 0x90, 60, 64}));
}

TEST_F(EventTest, a_patch_reacting_to_a_mapped_value_may_change_the_mappings)
{
    t_jbox *box = nullptr;
    param_test_box *x = add("vol", 0, 1, &box);
    ASSERT_TRUE(map("midi", "7.ctrl.0.chan.midi", "vol"));
    t_object *reactor = static_cast<t_object *>(object_alloc(reactor_class()));
    outlet_add(x->outlet, reactor);
    // The rename runs while the mapping is still delivering its value, so the table of mappings
    // changes in the middle of the event. The mapping has to follow the parameter to its new name.
    g_reaction = [&](double) { object_attr_setsym(param_record(x), sym("parameter_longname"), sym("renamed")); };
    send(cc(7, 127));
    g_reaction = nullptr;
    EXPECT_NE(parameter_map_lookup_dst(table(), sym("midi"), sym("renamed")), nullptr);
    // The receiver is taken off the outlet before it is freed, or the outlet would be left
    // pointing at it.
    outlet_rm(x->outlet, reactor);
    object_free(reactor);
}

// What a patch reacting to a mapped value finds about the event that drove it.
TEST_F(EventTest, a_mapped_value_is_set_inside_a_context_carrying_its_event)
{
    param_test_box *x = add("vol", 0, 1);
    ASSERT_TRUE(map("midi", "7.ctrl.0.chan.midi", "vol"));
    ASSERT_TRUE(map("key", "0.modifiers.65.code.key", "vol"));
    t_object *reactor = static_cast<t_object *>(object_alloc(reactor_class()));
    outlet_add(x->outlet, reactor);
    // The values of -1 stay in place if the reaction never runs or finds no context, so the checks
    // after each event catch that too.
    struct seen {
        t_atom_long ec_class = -1, variant = -1;
        t_symbol *srctype = nullptr, *srcname = nullptr;
    } got;
    g_reaction = [&](double) {
        // The parameter's own set opens contexts inside the mapping's.
        t_eventcontext *ec = eventcontext_get();
        while (ec && ec->ec_class != EVENTCONTEXT_CLASS_MAPPING)
            ec = ec->ec_previous;
        // An assertion in the lambda leaves only the lambda, so the test itself goes on to compare
        // what was recorded.
        ASSERT_NE(ec, nullptr);
        got.ec_class = ec->ec_class;
        got.variant = ec->ec_variant;
        auto *ev = reinterpret_cast<t_parameter_map_sourceevent *>(ec->ec_object);
        ASSERT_NE(ev, nullptr);
        // The fields are copied out because the event is looked at only while the reaction runs.
        got.srctype = ev->srctype;
        got.srcname = ev->srcname;
    };
    // The variant tells the two kinds of source apart, while the context's class is the same for
    // both.
    struct {
        std::function<void()> drive;
        long variant;
        const char *srctype, *srcname;
    } cases[] = {
        {[] { send(cc(7, 100)); }, 2817, "midi", "7.ctrl.0.chan.midi"},
        {[] { press('a', 65); }, 2818, "key", "0.modifiers.65.code.key"},
    };
    for (auto &c : cases) {
        got = {};
        c.drive();
        EXPECT_EQ(got.ec_class, EVENTCONTEXT_CLASS_MAPPING) << c.srctype;
        EXPECT_EQ(got.variant, c.variant) << c.srctype;
        EXPECT_EQ(got.srctype, sym(c.srctype));
        EXPECT_EQ(got.srcname, sym(c.srcname));
    }
    g_reaction = nullptr;
    outlet_rm(x->outlet, reactor);
    object_free(reactor);
}

// The main thread keeps adding and deleting mappings of b while events arrive for a. On odd rounds
// b shares its source with a, so deleting b's mapping must leave a's entry alone. Sending 39 after
// 7 also exercises the 14-bit pairing.
TEST_F(EventTest, midi_on_another_thread_while_the_main_thread_edits)
{
    add("a", 0, 1);
    add("b", 0, 1);
    ASSERT_TRUE(map("midi", "7.ctrl.0.chan.midi", "a"));
    std::atomic<bool> stop{false};
    std::thread midi([&] {
        for (int i = 0; !stop.load(); ++i) {
            send(cc(7, i % 128));
            send(cc(39, i % 128));
        }
    });
    for (int i = 0; i < 300; ++i) {
        map("midi", i % 2 ? "7.ctrl.0.chan.midi" : "8.ctrl.0.chan.midi", "b");
        parameter_map_deletemap_forsource(p.patcher(), sym("midi"), sym("b"));
    }
    stop = true;
    // Joined before the lookup, so nothing else uses the table when it is checked.
    midi.join();
    EXPECT_NE(parameter_map_lookup_dst(table(), sym("midi"), sym("a")), nullptr);
}

}

namespace {

TEST_F(EventTest, learning_on_the_midi_thread_applies_at_once)
{
    t_jbox *box = nullptr;
    add("cutoff", 0, 10, &box);
    focus_on(box);
    ASSERT_EQ(parameter_map_mappingenabled(p.patcher(), sym("midi"), 1), 0);
    std::thread midi([] { send(cc(21, 5)); });
    // The scheduler has not been driven yet, so a mapping found after the join must have been made
    // on the MIDI thread itself.
    midi.join();
    t_parameter_mapinfo *m = parameter_map_lookup_dst(table(), sym("midi"), sym("cutoff"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->srcname, sym("21.ctrl.0.chan.midi"));
    EXPECT_EQ(m->zez, 10);
    // The undo step queued for the main thread records without applying again.
    sched_driver s;
    ASSERT_TRUE(s.advance(10));
    // Running the queued step must leave a single mapping; applying it again could add or replace
    // one.
    EXPECT_EQ(parameter_map_mapcount_forsource(p.patcher(), sym("midi")), 1);
}

TEST_F(EventTest, a_replaced_parameter_keeps_its_mappings)
{
    t_jbox *box = nullptr;
    param_test_box *x = add("vol", 0, 1, &box);
    ASSERT_TRUE(map("midi", "7.ctrl.0.chan.midi", "vol"));
    // The record that takes the name over, then the old one going as replaced.
    param_test_box *y = add("vol2", 0, 1);
    // This attribute is set on the old record before the name passes to the new one, so that its
    // going counts as a replacement.
    object_attr_setlong(param_record(x), sym("parameter_bogus"), 3);
    object_attr_setsym(param_record(y), sym("parameter_longname"), sym("vol"));
    // Only the free notification is sent; the record itself is not freed here. The mapping stays
    // because another record now answers to its name.
    object_notify(param_record(x), _sym_free, nullptr);
    EXPECT_NE(parameter_map_lookup_dst(table(), sym("midi"), sym("vol")), nullptr);
    // Without a record taking the name over, the free removes the mapping.
    param_test_box *z = add("other", 0, 1);
    ASSERT_TRUE(map("midi", "10.ctrl.0.chan.midi", "other"));
    object_notify(param_record(z), _sym_free, nullptr);
    EXPECT_EQ(parameter_map_lookup_dst(table(), sym("midi"), sym("other")), nullptr);
}

}
