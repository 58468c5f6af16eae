// midiparse on tables of byte streams (what each outlet sends, in firing
// order) and midiformat on tables of inlet values (the bytes and the
// "midievent" it builds), with the edges of running status, pitch bend at
// its three resolutions and the non-negative remainders.
#include "audio/midi/midiparse_objects.h"

#include "objects/control/box_support.h"
#include "zov/attr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;
using lines = std::vector<std::string>;

// Drives midiparse and midiformat through box_object, which records outlet traffic as text lines
// such as "out6 int i1", with i before a long and d before a float. Most tests walk a table, build
// a new box for each row, send it input and compare the recorded lines in firing order. The record
// is shared by all boxes and emptied by take(), so it is cleared before each test and read once
// per step.
class midi_bytes_boxes : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        midiparse_getclass();
        midiformat_getclass();
    }
    void SetUp() override { box_object::take(); }
};

TEST_F(midi_bytes_boxes, midiparse_splits_byte_streams)
{
    struct row {
        const char *label;
        // Selects the bend form: 0 is the coarse byte alone, 1 a float from -1 to 1, 2 an integer
        // from -8192 to 8191.
        long hires;
        // Wider than a byte on purpose, so that rows can send negative values and values above
        // 255.
        std::vector<t_atom_long> bytes;
        lines expected;
    };
    // Outlets fire from the right: the whole event, then the channel, then the outlet for that
    // kind. Fixed bend is fine + 128 * coarse - 8192, so 0 and 64 give 0, and 127 and 127 give
    // 8191. Float bend reaches exactly 1 and -1, so the two halves scale differently, by 8191
    // above the centre and 8192 below.
    const row rows[] = {
        {"running status keeps the note kind", 0, {0x90, 60, 100, 61, 0},
         {"out7 midievent i144 i60 i100", "out6 int i1", "out0 list i60 i100", "out7 midievent i144 i61 i0",
          "out6 int i1", "out0 list i61 i0"}},
        {"a clock byte replaces the running status", 0, {0x90, 60, 0xF8, 100}, {}},
        {"note-off sends velocity 0", 0, {0x80, 60, 64},
         {"out7 midievent i128 i60 i64", "out6 int i1", "out0 list i60 i0"}},
        {"key pressure on channel 3", 0, {0xA2, 60, 5},
         {"out7 midievent i162 i60 i5", "out6 int i3", "out1 list i60 i5"}},
        {"control change on channel 16", 0, {0xBF, 7, 127},
         {"out7 midievent i191 i7 i127", "out6 int i16", "out2 list i7 i127"}},
        {"program change is one data byte and repeats", 0, {0xC1, 5, 6},
         {"out7 midievent i193 i5", "out6 int i2", "out3 int i5", "out7 midievent i193 i6", "out6 int i2",
          "out3 int i6"}},
        {"channel pressure", 0, {0xD0, 99}, {"out7 midievent i208 i99", "out6 int i1", "out4 int i99"}},
        {"bend coarse", 0, {0xE0, 0, 64}, {"out7 midievent i224 i0 i64", "out6 int i1", "out5 int i64"}},
        {"bend fixed centre", 2, {0xE0, 0, 64}, {"out7 midievent i224 i0 i64", "out6 int i1", "out5 int i0"}},
        {"bend float centre", 1, {0xE0, 0, 64}, {"out7 midievent i224 i0 i64", "out6 int i1", "out5 float d0"}},
        {"bend fixed top", 2, {0xE0, 127, 127}, {"out7 midievent i224 i127 i127", "out6 int i1", "out5 int i8191"}},
        {"bend float top", 1, {0xE0, 127, 127},
         {"out7 midievent i224 i127 i127", "out6 int i1", "out5 float d1"}},
        {"bend fixed bottom", 2, {0xE0, 0, 0}, {"out7 midievent i224 i0 i0", "out6 int i1", "out5 int i-8192"}},
        {"bend float bottom", 1, {0xE0, 0, 0}, {"out7 midievent i224 i0 i0", "out6 int i1", "out5 float d-1"}},
        {"no status yet ignores data", 0, {60, 100, 61}, {}},
        {"system status ignores data", 0, {0xF0, 1, 2, 3}, {}},
        {"a negative data byte is taken mod 128", 0, {0xB0, -4, -126},
         {"out7 midievent i176 i124 i2", "out6 int i1", "out2 list i124 i2"}},
        {"a status above 255 keeps its low byte", 0, {0x1C0, 3},
         {"out7 midievent i192 i3", "out6 int i1", "out3 int i3"}},
    };
    for (const row &r : rows) {
        box_object x("midiparse", ("@hires " + std::to_string(r.hires)).c_str());
        ASSERT_NE(x.get(), nullptr) << r.label;
        // One message per byte, so the box itself has to hold the status and first data byte
        // between calls. The output of the whole stream is read together afterwards.
        for (t_atom_long b : r.bytes)
            x.send(0, "int", {L(b)});
        EXPECT_EQ(box_object::take(), r.expected) << r.label;
    }
}

TEST_F(midi_bytes_boxes, midiparse_bang_and_float)
{
    box_object x("midiparse", "");
    x.send(0, "int", {L(0x90)});
    x.send(0, "int", {L(60)});
    // Arrives with a note half received. The 100 that follows would complete it as 60, 100 if the
    // bang had left the state alone.
    x.send(0, "bang");
    x.send(0, "int", {L(100)});
    EXPECT_EQ(box_object::take(), lines{}) << "bang forgets the status and the first byte";
    // Floats are cut toward zero: 176.9 is status 0xB0, 7.9 is 7 and -0.5 is 0. Rounding down
    // would make the last one -1, which is 127 after the remainder.
    x.send(0, "float", {F(176.9)});
    x.send(0, "float", {F(7.9)});
    x.send(0, "float", {F(-0.5)});
    EXPECT_EQ(box_object::take(), (lines{"out7 midievent i176 i7 i0", "out6 int i1", "out2 list i7 i0"}));
}

TEST_F(midi_bytes_boxes, midiformat_builds_bytes_from_inlet_values)
{
    struct row {
        const char *label;
        const char *args;
        // Counted from 0 over the box's own list of inlets; the loop adds one when sending.
        long inlet;
        const char *selector;
        std::vector<t_atom> value;
        lines expected;
    };
    // Builds the expected lines for a message: the complete midievent from outlet 1 first, then
    // the same bytes one at a time from outlet 0.
    auto msg = [](std::vector<int> b) {
        lines out;
        std::string ev = "out1 midievent";
        for (int v : b)
            ev += " i" + std::to_string(v);
        out.push_back(ev);
        for (int v : b)
            out.push_back("out0 int i" + std::to_string(v));
        return out;
    };
    // Only a list of exactly three with velocity 0 becomes a note-off, carrying the third value as
    // release velocity; two or four elements stay note-ons. Note, pressure and controller data
    // wrap mod 128, while bend clamps. Float bend rounds halves away from zero: half a step up
    // gives 8192 + 1, bytes 1 and 64, and half a step down gives 8191, bytes 127 and 63.
    const row rows[] = {
        {"three-element note with release velocity is a note-off", "", 0, "list", {L(60), L(0), L(64)},
         msg({0x80, 60, 64})},
        {"velocity 0 stays a note-on", "", 0, "list", {L(60), L(0)}, msg({0x90, 60, 0})},
        {"note-on", "", 0, "list", {L(60), L(100)}, msg({0x90, 60, 100})},
        {"four elements are a note-on", "", 0, "list", {L(60), L(0), L(64), L(1)}, msg({0x90, 60, 0})},
        {"a lone pitch is ignored", "", 0, "list", {L(60)}, {}},
        {"in1 at any inlet", "", 3, "in1", {L(61), L(9)}, msg({0x90, 61, 9})},
        {"key pressure", "", 1, "list", {L(60), L(5)}, msg({0xA0, 60, 5})},
        {"control change takes data mod 128", "", 2, "list", {L(-4), L(130)}, msg({0xB0, 124, 2})},
        {"program change", "3", 3, "int", {L(7)}, msg({0xC2, 7})},
        {"channel pressure", "", 4, "int", {L(9)}, msg({0xD0, 9})},
        {"box argument 0 is channel 1", "0", 4, "int", {L(9)}, msg({0xD0, 9})},
        {"box argument 18 wraps to channel 2", "18", 4, "int", {L(9)}, msg({0xD1, 9})},
        {"bend coarse clamps", "", 5, "int", {L(200)}, msg({0xE0, 0, 127})},
        {"bend coarse clamps below", "", 5, "int", {L(-3)}, msg({0xE0, 0, 0})},
        {"bend coarse truncates a float", "", 5, "float", {F(64.9)}, msg({0xE0, 0, 64})},
        {"bend fixed", "@hires 2", 5, "int", {L(8191)}, msg({0xE0, 127, 127})},
        {"bend fixed clamps", "@hires 2", 5, "int", {L(-9000)}, msg({0xE0, 0, 0})},
        {"bend fixed centre", "@hires 2", 5, "int", {L(0)}, msg({0xE0, 0, 64})},
        {"bend float -1", "@hires 1", 5, "float", {F(-1.0)}, msg({0xE0, 0, 0})},
        {"bend float 1", "@hires 1", 5, "float", {F(1.0)}, msg({0xE0, 127, 127})},
        {"bend float 0", "@hires 1", 5, "float", {F(0.0)}, msg({0xE0, 0, 64})},
        {"bend float clamps", "@hires 1", 5, "float", {F(3.0)}, msg({0xE0, 127, 127})},
        {"bend float half rounds away from zero", "@hires 1", 5, "float", {F(0.5 / 8191)}, msg({0xE0, 1, 64})},
        {"bend float below a half rounds down", "@hires 1", 5, "float", {F(0.4 / 8191)}, msg({0xE0, 0, 64})},
        {"bend float 1.5 steps rounds to 2", "@hires 1", 5, "float", {F(1.5 / 8191)}, msg({0xE0, 2, 64})},
        {"bend float negative half", "@hires 1", 5, "float", {F(-0.5 / 8192)}, msg({0xE0, 127, 63})},
        {"bend int with hires 1 is a float", "@hires 1", 5, "int", {L(-1)}, msg({0xE0, 0, 0})},
        {"int at the note inlet counts nothing", "", 0, "int", {L(60)}, {}},
        {"float at the note inlet counts nothing", "", 0, "float", {F(60.5)}, {}},
        {"float at the program inlet is truncated", "", 3, "float", {F(7.9)}, msg({0xC0, 7})},
    };
    for (const row &r : rows) {
        box_object x("midiformat", r.args);
        ASSERT_NE(x.get(), nullptr) << r.label;
        // No built-in inlet: inlet 0 is the first of the list.
        x.send(r.inlet + 1, r.selector, r.value);
        EXPECT_EQ(box_object::take(), r.expected) << r.label;
    }
}

TEST_F(midi_bytes_boxes, midiformat_channel_inlet_is_cold_and_wraps)
{
    box_object x("midiformat", "");
    EXPECT_EQ(x.inlets(), 7);
    struct row {
        t_atom_long channel;
        int low;
    };
    // The status nibble is the non-negative remainder of (channel - 1) by 16: 17 gives 0, 0 gives
    // 15, -1 gives 14. The inlet thus differs from the box argument, where 0 means channel 1.
    const row rows[] = {{17, 0}, {0, 15}, {16, 15}, {-1, 14}, {5, 4}};
    for (const row &r : rows) {
        // Sends to the last of the seven inlets. It must only store the channel, so nothing may
        // come out until the program inlet fires below. One box serves all rows, each channel
        // replacing the one before.
        x.send(7, "int", {L(r.channel)});
        EXPECT_EQ(box_object::take(), lines{}) << r.channel;
        x.send(4, "int", {L(1)});
        const lines got = box_object::take();
        // Stops here on empty output, because front() on an empty vector is undefined.
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front(), "out1 midievent i" + std::to_string(0xC0 + r.low) + " i1") << r.channel;
    }
    // The number in "in7" counts inlets from 1 and overrides the inlet it arrives at, so this sets
    // channel 3 and the next note has status 0x90 + 2 = 146.
    x.send(1, "in7", {L(3)});
    x.send(1, "list", {L(60), L(1)});
    EXPECT_EQ(box_object::take().front(), "out1 midievent i146 i60 i1");
}

TEST_F(midi_bytes_boxes, assist_texts_follow_hires)
{
    struct row {
        const char *cls;
        long hires;
        // 1 asks for inlet texts, 2 for outlet texts.
        long side;
        long index;
        const char *text;
    };
    // The bend text is the one that changes with hires: outlet 5 of midiparse, inlet 5 of
    // midiformat. Leading spaces are part of the expected text, and not every entry has one.
    const row rows[] = {
        {"midiparse", 0, 1, 0, " MIDI Message Input"},
        {"midiparse", 0, 2, 0, "Note-on and Note-off (list: Pitch, Velocity)"},
        {"midiparse", 0, 2, 5, "Pitch Bend (0-127)"},
        {"midiparse", 1, 2, 5, "Pitch Bend (-1 to 1)"},
        {"midiparse", 2, 2, 5, "Pitch Bend (-8192 to 8191)"},
        {"midiparse", 0, 2, 7, "midievent Message"},
        {"midiformat", 0, 1, 0, " Note-on or Note-off (list: Pitch, Velocity)"},
        {"midiformat", 0, 1, 4, " After Touch"},
        {"midiformat", 2, 1, 5, "Pitch Bend (-8192 to 8191)"},
        {"midiformat", 0, 1, 6, " Set MIDI Channel"},
        {"midiformat", 0, 2, 0, " MIDI Message Output"},
        {"midiformat", 0, 2, 1, "midievent Message Output"},
    };
    for (const row &r : rows) {
        box_object x(r.cls, ("@hires " + std::to_string(r.hires)).c_str());
        char text[512] = "";
        object_method(x.get(), gensym("assist"), nullptr, reinterpret_cast<void *>(r.side),
                      reinterpret_cast<void *>(r.index), text);
        // Compares characters, not pointers, as both sides are C strings.
        EXPECT_STREQ(text, r.text) << r.cls << " " << r.index;
    }
}

}
