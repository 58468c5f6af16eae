/*
 * Feeds three-byte MIDI messages to makeMessageFromBytes and compares the result, written out as
 * text by describe, with tables of expected lines. Text lets one comparison check the message
 * type, its fields and their order, and an empty result reads "none". The first table covers the
 * ordinary statuses, the second the statuses that yield a message only when exclusive data is
 * asked for. The last test pins the position of the alternatives inside the variant, which the
 * text can't show.
 */
#include "externals/dsp/midi/io_messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <type_traits>

using namespace kelmara::midi::io;

namespace {

// Two digits and the terminator fit the buffer for a byte; snprintf would cut a larger value short
// instead of overrunning.
std::string hex(unsigned int byte)
{
    char text[4];
    std::snprintf(text, sizeof text, "%02X", byte);
    return text;
}

// A message as text: its type and fields in order.
std::string describe(const kelmara::estd::optional<Message> &m)
{
    // The empty case has to go first, because the visit below dereferences the optional.
    if (!m)
        return "none";
    return std::visit(
        [](const auto &v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            // Taking an unsigned int makes byte-sized fields print as numbers, and the leading
            // space lets the calls be chained straight after the type name.
            const auto n = [](unsigned int x) { return " " + std::to_string(x); };
            // Branches not taken are discarded at compile time, so a branch may name fields that
            // only its own type has. A type without a branch ends up in the last else and reads
            // "Reset", so a new alternative needs its own line here.
            if constexpr (std::is_same_v<T, NoteOn>)
                return "NoteOn" + n(v.channel) + n(v.note) + n(v.velocity);
            else if constexpr (std::is_same_v<T, NoteOff>)
                return "NoteOff" + n(v.channel) + n(v.note) + n(v.velocity);
            else if constexpr (std::is_same_v<T, Aftertouch>)
                return "Aftertouch" + n(v.channel) + n(v.note) + n(v.pressure);
            else if constexpr (std::is_same_v<T, ControlChange>)
                return "ControlChange" + n(v.channel) + n(v.controller) + n(v.value);
            else if constexpr (std::is_same_v<T, ProgramChange>)
                return "ProgramChange" + n(v.channel) + n(v.program);
            else if constexpr (std::is_same_v<T, ChannelPressure>)
                return "ChannelPressure" + n(v.channel) + n(v.pressure);
            else if constexpr (std::is_same_v<T, PitchBend>)
                return "PitchBend" + n(v.channel) + n(v.value);
            else if constexpr (std::is_same_v<T, CommonMTCQuarterFrame>)
                return "MTCQuarterFrame" + n(v.messageType) + n(v.value);
            else if constexpr (std::is_same_v<T, CommonSongPosition>)
                return "SongPosition" + n(v.position);
            else if constexpr (std::is_same_v<T, CommonSongSelect>)
                return "SongSelect" + n(v.song);
            else if constexpr (std::is_same_v<T, CommonTuneRequest>)
                return "TuneRequest";
            else if constexpr (std::is_same_v<T, SysEx>) {
                // The stored bytes include the leading status and the closing F7, so both appear
                // in the expected text.
                std::string text = "SysEx";
                for (unsigned int b : v.bytes)
                    text += " " + hex(b);
                return text;
            } else if constexpr (std::is_same_v<T, RealtimeMessage<(unsigned char)250>>)
                return "Start";
            else if constexpr (std::is_same_v<T, RealtimeMessage<(unsigned char)251>>)
                return "Continue";
            else if constexpr (std::is_same_v<T, RealtimeMessage<(unsigned char)252>>)
                return "Stop";
            else if constexpr (std::is_same_v<T, RealtimeMessage<(unsigned char)248>>)
                return "Clock";
            else
                return "Reset";
        },
        *m);
}

} // namespace

TEST(MakeMessageFromBytes, each_status_gives_its_message_with_seven_bit_data)
{
    // Data bytes lose their top bit: 0xBC reads 60 and 0xE4 reads 100. Two-byte values come low
    // half first: 0x2C, 0x02 is 44 + 2 * 128 = 300, and a pitch bend of 0x00, 0x40 is 64 * 128 =
    // 8192, the centre. The quarter frame splits one byte, 0x35 into 3 and 5. A first byte below
    // 0x80 gives nothing, even with parseSysEx set, and a note on of velocity 0 stays a NoteOn at
    // this level.
    struct Case {
        std::array<std::uint8_t, 3> bytes;
        bool parseSysEx;
        const char *expected;
    } cases[] = {
        {{0x00, 60, 100}, false, "none"},
        {{0x7F, 60, 100}, true, "none"},
        {{0x90, 60, 100}, false, "NoteOn 0 60 100"},
        {{0x9F, 0xBC, 0xE4}, false, "NoteOn 15 60 100"},
        {{0x95, 60, 0}, false, "NoteOn 5 60 0"},
        {{0x80, 60, 64}, false, "NoteOff 0 60 64"},
        {{0x8A, 0xFF, 0x80}, false, "NoteOff 10 127 0"},
        {{0xA3, 61, 20}, false, "Aftertouch 3 61 20"},
        {{0xB1, 7, 127}, false, "ControlChange 1 7 127"},
        {{0xC2, 5, 99}, false, "ProgramChange 2 5"},
        {{0xD4, 0x85, 0}, false, "ChannelPressure 4 5"},
        {{0xE0, 0x00, 0x40}, false, "PitchBend 0 8192"},
        {{0xE0, 0x7F, 0x7F}, false, "PitchBend 0 16383"},
        {{0xE7, 0x00, 0x00}, false, "PitchBend 7 0"},
        {{0xE0, 0xFF, 0x80}, false, "PitchBend 0 127"},
        {{0xF1, 0x35, 0}, false, "MTCQuarterFrame 3 5"},
        {{0xF1, 0xFF, 0}, false, "MTCQuarterFrame 7 15"},
        {{0xF2, 0x2C, 0x02}, false, "SongPosition 300"},
        {{0xF2, 0xFF, 0xFF}, false, "SongPosition 16383"},
        {{0xF3, 0x85, 0}, false, "SongSelect 5"},
        {{0xF6, 0, 0}, false, "TuneRequest"},
        {{0xFA, 0, 0}, false, "Start"},
        {{0xFB, 0, 0}, false, "Continue"},
        {{0xFC, 0, 0}, false, "Stop"},
        {{0xF8, 0, 0}, false, "Clock"},
        {{0xFF, 0, 0}, false, "Reset"},
    };
    for (const Case &c : cases) {
        // Several rows share a status, so the trace narrows a failure down and the expected text
        // tells which row it was.
        SCOPED_TRACE(hex(c.bytes[0]));
        EXPECT_EQ(describe(makeMessageFromBytes(c.bytes, c.parseSysEx)), c.expected);
    }
}

TEST(MakeMessageFromBytes, exclusive_and_undefined_statuses_give_a_message_only_on_request)
{
    // On request the message runs from the first byte up to and including the first F7: F0 F7 F7
    // stops after two bytes, and F7 in front is a whole message of one byte. Without an F7 among
    // the three bytes there is no message.
    struct Case {
        std::array<std::uint8_t, 3> bytes;
        const char *withoutRequest;
        const char *onRequest;
    } cases[] = {
        {{0xF0, 0x01, 0xF7}, "none", "SysEx F0 01 F7"},
        {{0xF0, 0x01, 0x02}, "none", "none"},
        {{0xF0, 0xF7, 0xF7}, "none", "SysEx F0 F7"},
        {{0xF7, 0x00, 0x00}, "none", "SysEx F7"},
        {{0xF4, 0xF7, 0x00}, "none", "SysEx F4 F7"},
        {{0xF5, 0x00, 0x00}, "none", "none"},
        {{0xF9, 0x00, 0xF7}, "none", "SysEx F9 00 F7"},
        {{0xFD, 0x00, 0x00}, "none", "none"},
        {{0xFE, 0x00, 0x00}, "none", "none"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(hex(c.bytes[0]));
        EXPECT_EQ(describe(makeMessageFromBytes(c.bytes, false)), c.withoutRequest);
        EXPECT_EQ(describe(makeMessageFromBytes(c.bytes, true)), c.onRequest);
    }
}

TEST(MakeMessageFromBytes, the_variant_keeps_its_order)
{
    // Index 11 is left out of the rows because SysEx needs the request flag; it is checked after
    // the loop.
    struct Case {
        std::uint8_t status;
        std::size_t index;
    } cases[] = {{0x90, 0}, {0x80, 1}, {0xA0, 2}, {0xB0, 3}, {0xC0, 4}, {0xD0, 5}, {0xE0, 6}, {0xF1, 7}, {0xF2, 8},
                 {0xF3, 9}, {0xF6, 10}, {0xFA, 12}, {0xFB, 13}, {0xFC, 14}, {0xF8, 15}, {0xFF, 16}};
    for (const Case &c : cases) {
        const auto m = makeMessageFromBytes({c.status, 0, 0}, false);
        // Must be an ASSERT: it leaves the test before an empty optional is dereferenced on the
        // next line.
        ASSERT_TRUE(m);
        EXPECT_EQ(m->index(), c.index) << hex(c.status);
    }
    EXPECT_EQ(makeMessageFromBytes({0xF0, 0xF7, 0}, true)->index(), 11u);
}
