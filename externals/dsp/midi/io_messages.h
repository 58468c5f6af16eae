#pragma once

// Typed MIDI 1.0 messages, one type per status, built from the bytes of one
// message. Data fields hold seven bits.

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "externals/dsp/estd.h"

namespace kelmara::midi::io {

struct NoteOn {
    std::uint8_t channel;
    std::uint8_t note;
    std::uint8_t velocity;
};
struct NoteOff {
    std::uint8_t channel;
    std::uint8_t note;
    std::uint8_t velocity;
};
/// Polyphonic key pressure.
struct Aftertouch {
    std::uint8_t channel;
    std::uint8_t note;
    std::uint8_t pressure;
};
struct ControlChange {
    std::uint8_t channel;
    std::uint8_t controller;
    std::uint8_t value;
};
struct ProgramChange {
    std::uint8_t channel;
    std::uint8_t program;
};
struct ChannelPressure {
    std::uint8_t channel;
    std::uint8_t pressure;
};
/// 0 to 16383, 8192 at the centre.
struct PitchBend {
    std::uint8_t channel;
    std::uint16_t value;
};
struct CommonMTCQuarterFrame {
    std::uint8_t messageType; // 0 to 7
    std::uint8_t value;       // 0 to 15
};
struct CommonSongPosition {
    std::uint16_t position;
};
struct CommonSongSelect {
    std::uint8_t song;
};
struct CommonTuneRequest {
};
struct SysEx {
    std::vector<std::uint8_t> bytes;
};
template <unsigned char Status> struct RealtimeMessage {
};

using Message = std::variant<NoteOn, NoteOff, Aftertouch, ControlChange, ProgramChange, ChannelPressure, PitchBend,
                             CommonMTCQuarterFrame, CommonSongPosition, CommonSongSelect, CommonTuneRequest, SysEx,
                             RealtimeMessage<(unsigned char)250>, RealtimeMessage<(unsigned char)251>,
                             RealtimeMessage<(unsigned char)252>, RealtimeMessage<(unsigned char)248>,
                             RealtimeMessage<(unsigned char)255>>;

/// The message of bytes, whose first is a status byte; the others are read
/// as that status needs them. Empty for a data byte first, and for exclusive
/// and undefined statuses unless parseSysEx asks for them. A note on of
/// velocity 0 stays a note on.
estd::optional<Message> makeMessageFromBytes(const std::array<std::uint8_t, 3> &bytes, bool parseSysEx);

namespace detail {

/// The bytes up to and including the first 0xF7 among the three, or empty
/// when none is 0xF7.
estd::optional<SysEx> parseSysExMessage(const std::array<std::uint8_t, 3> &bytes);

} // namespace detail

} // namespace kelmara::midi::io
