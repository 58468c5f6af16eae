// The MIDI byte parser: byte sequences in, the messages with note ids its
// converter makes out; realtime bytes skipped, running status, exclusive
// data dropped, stray data bytes ignored.
#include "externals/framework/kel/midi_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace {

using namespace kelmara::midi;

std::string text(const Message &m)
{
    return std::visit(
        [](const auto &x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, NoteOn>)
                return "on " + std::to_string(x.note) + " " + std::to_string(static_cast<int>(x.velocity));
            else if constexpr (std::is_same_v<T, NoteOff>)
                return "off " + std::to_string(x.note) + " " + std::to_string(static_cast<int>(x.velocity));
            else if constexpr (std::is_same_v<T, ControlChange>)
                return "cc " + std::to_string(x.controller) + " " + std::to_string(static_cast<int>(x.value));
            else if constexpr (std::is_same_v<T, PerNoteControlChange>)
                return "pn " + std::to_string(x.controller) + " " + std::to_string(static_cast<int>(x.value));
            else if constexpr (std::is_same_v<T, RealtimeStart>)
                return "start";
            else
                return "realtime";
        },
        m);
}

std::vector<std::string> parse(const std::vector<int> &bytes)
{
    orv::kel::MidiParser<64> parser;
    std::vector<std::string> out;
    for (int b : bytes) {
        const auto r = parser.process(static_cast<std::uint8_t>(b), [&](const Message &m) { out.push_back(text(m)); });
        EXPECT_FALSE(r.has_value());
    }
    return out;
}

TEST(MidiParser, byte_sequences_make_their_messages)
{
    const struct {
        std::vector<int> bytes;
        std::vector<std::string> expected;
    } rows[] = {
        {{0x90, 0x3C, 0x64}, {"on 60 100"}},
        {{0x90, 0x3C, 0x64, 0x3E, 0x64}, {"on 60 100", "on 62 100"}}, // running status
        {{0x90, 0x3C, 0xF8, 0x64}, {"on 60 100"}},                    // a clock byte skipped
        {{0x90, 0x3C, 0xFA, 0xFB, 0xFC, 0xFE, 0xFF, 0x64}, {"on 60 100"}},
        {{0x90, 0x3C, 0x90, 0x3E, 0x64}, {"on 62 100"}}, // a status byte discards the partial message
        {{0x3C, 0x64}, {}},                              // no status byte
        {{0xC5, 0x07}, {}},                              // a program change, which the converter drops
        {{0xF1, 0x25}, {}},
        {{0xF6}, {}},
        {{0xF0, 0x01, 0x02, 0x03, 0x04, 0x05, 0xF7, 0x80, 0x3C, 0x00}, {}}, // the note off finds no note
        {{0x90, 0x3C, 0x64, 0xF0, 0x01, 0x02, 0x03, 0x04, 0x05, 0xF7, 0x80, 0x3C, 0x00}, {"on 60 100", "off 60 0"}},
        {{0x90, 0x3C, 0xF9, 0x3E, 0x64}, {}},            // 0xF9 is a status byte
        {{0x90, 0x3C, 0xFD, 0x64, 0x90, 0x3E, 0x64}, {"on 62 100"}},
        {{0x90, 0x3C, 0xF7}, {"on 60 119"}},             // 0xF7 as data reads 0x77
        {{0xB0, 0x07, 0x40, 0x08, 0x41}, {"cc 7 64", "cc 8 65"}},
        {{0xD0, 0x30, 0x31}, {"cc -1 48", "cc -1 49"}},
        {{0xE0, 0x00, 0x40}, {"cc -2 0"}},
        {{0x90, 0x3C, 0x64, 0xA0, 0x3C, 0x22}, {"on 60 100", "pn -1 34"}},
        {{0x90, 0x3C, 0x64, 0x3C, 0x50}, {"on 60 100", "off 60 64", "on 60 80"}}, // a note renewed
        // After a short exclusive message, a data byte starts skipping again.
        {{0xF0, 0xF7, 0x01, 0x02, 0x03, 0x90, 0x3C, 0x64}, {"on 60 100"}},
        {{0xF0, 0x01, 0x02, 0xF7, 0x3C, 0x64}, {}},
    };
    for (const auto &r : rows)
        EXPECT_EQ(parse(r.bytes), r.expected) << testing::PrintToString(r.bytes);
}

TEST(MidiParser, a_renewed_note_ends_the_old_id_and_takes_a_new_one)
{
    orv::kel::MidiParser<64> parser;
    std::vector<Message> out;
    for (int b : {0x90, 0x3C, 0x64, 0x3C, 0x50, 0x3C, 0x00})
        parser.process(static_cast<std::uint8_t>(b), [&](const Message &m) { out.push_back(m); });
    ASSERT_EQ(out.size(), 4u);
    const auto first = std::get<NoteOn>(out[0]).id;
    EXPECT_EQ(std::get<NoteOff>(out[1]).id, first);
    const auto second = std::get<NoteOn>(out[2]).id;
    EXPECT_GT(second, first);
    EXPECT_EQ(std::get<NoteOff>(out[3]).id, second);
}

} // namespace
