/*
 * Runs byte triples through makeMessageFromBytes and then the converter, and compares the extended
 * messages handed to the callback as lines of text. Generated note ids differ from run to run of
 * the counter, so the fixture replaces them with letters. The converter and the letters live as
 * long as one test, so successive feed calls build on the notes still held and a later line can
 * refer to an earlier "a". The tests cover how notes are held, renewed, ended and forgotten, then
 * how the other messages are mapped or dropped.
 */
#include "externals/dsp/midi/io_to_extended_converter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

using namespace kelmara::midi;

namespace {

using Bytes = std::array<std::uint8_t, 3>;

// Feeds byte triples through the converter and writes what comes out as
// text; note ids are named a, b, c... in the order they first appear, and
// the ids themselves are kept in that order.
class Converter : public testing::Test {
  protected:
    // Returns only the lines of this call, while held notes and names carry over to the next one.
    std::vector<std::string> feed(std::initializer_list<Bytes> messages)
    {
        std::vector<std::string> out;
        for (const Bytes &bytes : messages) {
            // Exclusive messages are requested so that they reach the converter too; triples that
            // make no message are skipped.
            const auto m = io::makeMessageFromBytes(bytes, true);
            if (m)
                converter.process(*m, [&](const Message &e) { out.push_back(describe(e)); });
        }
        return out;
    }

    std::vector<std::uint64_t> ids;
    // The capacity of 64 is what the full-map test below counts on.
    IoToExtendedMessageConverter<64> converter;

  private:
    std::string name(std::uint64_t id)
    {
        // The reserved value uses up no letter and is not recorded in ids.
        if (id == noNoteId)
            return "none";
        if (!names.count(id)) {
            // The right side is evaluated before names[id] inserts its entry, so the first id sees
            // size 0 and becomes "a". From the 27th on the size is appended to keep names
            // distinct: "a26", "b27".
            names[id] = std::string(1, char('a' + names.size() % 26)) + (names.size() >= 26 ? std::to_string(names.size()) : "");
            ids.push_back(id);
        }
        return names[id];
    }

    std::string number(float v)
    {
        // Whole values print without decimals, 64.0 as "64", so that expected lines stay short; a
        // fraction would show up as "0.500000".
        return v == std::floor(v) ? std::to_string(int(v)) : std::to_string(v);
    }

    std::string describe(const Message &m)
    {
        return std::visit(
            [this](const auto &v) -> std::string {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, NoteOn>)
                    return "NoteOn " + std::to_string(v.note) + " " + number(v.velocity) + " " + name(v.id);
                else if constexpr (std::is_same_v<T, NoteOff>)
                    return "NoteOff " + std::to_string(v.note) + " " + number(v.velocity) + " " + name(v.id);
                else if constexpr (std::is_same_v<T, ControlChange>)
                    return "ControlChange " + std::to_string(v.controller) + " " + number(v.value);
                else if constexpr (std::is_same_v<T, PerNoteControlChange>)
                    return "PerNoteControlChange " + std::to_string(v.controller) + " " + number(v.value) + " " +
                           name(v.id);
                else if constexpr (std::is_same_v<T, RealtimeStart>)
                    return "Start";
                else if constexpr (std::is_same_v<T, RealtimeContinue>)
                    return "Continue";
                else if constexpr (std::is_same_v<T, RealtimeStop>)
                    return "Stop";
                else if constexpr (std::is_same_v<T, RealtimeClock>)
                    return "Clock";
                else
                    return "Reset";
            },
            m);
    }

    std::map<std::uint64_t, std::string> names;
};

using Lines = std::vector<std::string>;

} // namespace

TEST_F(Converter, a_repeated_note_on_ends_the_sounding_note_and_takes_a_new_id)
{
    // The second note on yields two messages, the end of a with velocity 64 and then the start of
    // b. The note off that follows belongs to b, and a second one finds nothing held.
    EXPECT_EQ(feed({{0x90, 60, 100}}), (Lines{"NoteOn 60 100 a"}));
    EXPECT_EQ(feed({{0x90, 60, 90}}), (Lines{"NoteOff 60 64 a", "NoteOn 60 90 b"}));
    // Guards the indexing on the next line.
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_GT(ids[1], ids[0]);
    EXPECT_EQ(feed({{0x80, 60, 30}}), (Lines{"NoteOff 60 30 b"}));
    EXPECT_EQ(feed({{0x80, 60, 30}}), Lines{});
}

TEST_F(Converter, the_same_note_on_two_channels_has_two_ids)
{
    // Notes are held by channel and note number together, so ending channel 1 leaves the note on
    // channel 0 sounding.
    EXPECT_EQ(feed({{0x90, 60, 100}, {0x91, 60, 100}}), (Lines{"NoteOn 60 100 a", "NoteOn 60 100 b"}));
    EXPECT_EQ(feed({{0x81, 60, 0}}), (Lines{"NoteOff 60 0 b"}));
    EXPECT_EQ(feed({{0x80, 60, 0}}), (Lines{"NoteOff 60 0 a"}));
}

TEST_F(Converter, note_ends_without_a_held_note_give_nothing)
{
    EXPECT_EQ(feed({{0x80, 61, 64}, {0x90, 61, 0}, {0xA0, 61, 5}}), Lines{});
}

TEST_F(Converter, a_note_on_of_velocity_zero_ends_the_note_at_64)
{
    EXPECT_EQ(feed({{0x90, 62, 100}, {0x90, 62, 0}, {0x90, 62, 0}}), (Lines{"NoteOn 62 100 a", "NoteOff 62 64 a"}));
    EXPECT_EQ(feed({{0x80, 62, 64}}), Lines{});
}

TEST_F(Converter, ends_in_any_order_keep_every_held_note_its_id)
{
    // Erasing moves the last held note into the gap; every later end must
    // still find its own note.
    feed({{0x90, 1, 1}, {0x90, 2, 2}, {0x90, 3, 3}, {0x90, 4, 4}});
    // Note 4 was taken last and is ended right after note 2, so the entry just moved is the first
    // one looked up.
    EXPECT_EQ(feed({{0x80, 2, 0}, {0x80, 4, 0}, {0x80, 1, 0}, {0x80, 3, 0}}),
              (Lines{"NoteOff 2 0 b", "NoteOff 4 0 d", "NoteOff 1 0 a", "NoteOff 3 0 c"}));
}

TEST_F(Converter, a_full_map_drops_new_notes_and_their_ends)
{
    for (int note = 0; note < 64; ++note)
        ASSERT_EQ(feed({{0x90, std::uint8_t(note), 100}}).size(), 1u) << note;
    // With 64 notes held the new one is dropped without a message, and its note off must then find
    // nothing.
    EXPECT_EQ(feed({{0x90, 64, 100}}), Lines{});
    EXPECT_EQ(feed({{0x80, 64, 100}}), Lines{});
    // A held note still renews and ends.
    EXPECT_EQ(feed({{0x90, 10, 50}}).size(), 2u);
    EXPECT_EQ(feed({{0x80, 10, 0}}).size(), 1u);
    // Ending note 10 has freed a place, so the note refused before now gets in.
    EXPECT_EQ(feed({{0x90, 64, 100}}).size(), 1u);
}

TEST_F(Converter, all_sound_off_and_all_notes_off_forget_the_held_notes_silently)
{
    for (std::uint8_t controller : {120, 123}) {
        SCOPED_TRACE(int(controller));
        // The third note sits on channel 2 while the controller arrives on channel 0: the held
        // notes of other channels are forgotten as well.
        feed({{0x90, 60, 100}, {0x90, 61, 100}, {0x92, 62, 100}});
        // The control change itself still passes, but no note offs come with it.
        EXPECT_EQ(feed({{0xB0, controller, 0}}), (Lines{"ControlChange " + std::to_string(controller) + " 0"}));
        EXPECT_EQ(feed({{0x80, 60, 0}, {0x80, 61, 0}, {0x82, 62, 0}}), Lines{});
    }
    feed({{0x90, 70, 100}});
    // Controller 121 leaves notes held: the two lines are the control change and the note off.
    EXPECT_EQ(feed({{0xB0, 121, 0}, {0x80, 70, 0}}).size(), 2u);
}

TEST_F(Converter, channel_controls_become_controllers)
{
    // Channel pressure becomes controller -1 and pitch bend controller -2, with the centre moved
    // to zero: 16383 - 8192 = 8191, and 0 - 8192 = -8192.
    EXPECT_EQ(feed({{0xB3, 7, 99}, {0xD0, 77, 0}, {0xE0, 0x00, 0x40}, {0xE0, 0x7F, 0x7F}, {0xE5, 0x00, 0x00}}),
              (Lines{"ControlChange 7 99", "ControlChange -1 77", "ControlChange -2 0", "ControlChange -2 8191",
                     "ControlChange -2 -8192"}));
}

TEST_F(Converter, polyphonic_pressure_reaches_the_held_note_by_id)
{
    // Of the three pressures only the first matches both channel and note of the held one.
    EXPECT_EQ(feed({{0x90, 60, 100}, {0xA0, 60, 33}, {0xA0, 61, 33}, {0xA1, 60, 33}}),
              (Lines{"NoteOn 60 100 a", "PerNoteControlChange -1 33 a"}));
    EXPECT_EQ(feed({{0x80, 60, 0}}), (Lines{"NoteOff 60 0 a"}));
}

TEST_F(Converter, realtime_messages_pass_and_the_rest_give_nothing)
{
    EXPECT_EQ(feed({{0xFA, 0, 0}, {0xFB, 0, 0}, {0xFC, 0, 0}, {0xF8, 0, 0}, {0xFF, 0, 0}}),
              (Lines{"Start", "Continue", "Stop", "Clock", "Reset"}));
    // The last triple does make a SysEx message in feed; it is the converter that drops it.
    EXPECT_EQ(feed({{0xC0, 5, 0}, {0xF1, 0x12, 0}, {0xF2, 1, 2}, {0xF3, 4, 0}, {0xF6, 0, 0}, {0xF0, 0x01, 0xF7}}),
              Lines{});
}
