/*
 * Decodes up to three raw bytes into one typed message, choosing the type by status byte. Channel
 * statuses are matched on their high four bits first, and system statuses, which have no channel,
 * on the whole byte. Data bytes are masked, not rejected, when their top bit is set.
 */
#include "externals/dsp/midi/io_messages.h"

namespace kelmara::midi::io {

namespace {

std::uint8_t data7(std::uint8_t byte) { return byte & 0x7F; }

// Two data bytes, least significant first: 14 bits.
std::uint16_t data14(std::uint8_t low, std::uint8_t high)
{
    // Low 0x00 and high 0x40 give 0 + 128 * 64 = 8192, the pitch bend centre.
    return static_cast<std::uint16_t>(data7(low) + 128 * data7(high));
}

} // namespace

estd::optional<SysEx> detail::parseSysExMessage(const std::array<std::uint8_t, 3> &bytes)
{
    // The end iterator is one past the match, so F0 12 F7 keeps all three bytes.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == 0xF7)
            return SysEx{{bytes.begin(), bytes.begin() + i + 1}};
    return {};
}

estd::optional<Message> makeMessageFromBytes(const std::array<std::uint8_t, 3> &bytes, bool parseSysEx)
{
    const std::uint8_t status = bytes[0];
    if (status < 0x80)
        return {};
    const std::uint8_t channel = status & 0x0F;
    // Statuses from 0xF0 up match no case here and go on to the second switch.
    switch (status & 0xF0) {
    case 0x80:
        return NoteOff{channel, data7(bytes[1]), data7(bytes[2])};
    case 0x90:
        return NoteOn{channel, data7(bytes[1]), data7(bytes[2])};
    case 0xA0:
        return Aftertouch{channel, data7(bytes[1]), data7(bytes[2])};
    case 0xB0:
        return ControlChange{channel, data7(bytes[1]), data7(bytes[2])};
    case 0xC0:
        return ProgramChange{channel, data7(bytes[1])};
    case 0xD0:
        return ChannelPressure{channel, data7(bytes[1])};
    case 0xE0:
        return PitchBend{channel, data14(bytes[1], bytes[2])};
    default:
        break;
    }
    switch (status) {
    case 0xF1:
        // A data byte of 0x35 gives message type 3 and value 5.
        return CommonMTCQuarterFrame{static_cast<std::uint8_t>((bytes[1] >> 4) & 7),
                                     static_cast<std::uint8_t>(bytes[1] & 0x0F)};
    case 0xF2:
        return CommonSongPosition{data14(bytes[1], bytes[2])};
    case 0xF3:
        return CommonSongSelect{data7(bytes[1])};
    case 0xF6:
        return CommonTuneRequest{};
    case 0xF8:
        return RealtimeMessage<(unsigned char)248>{};
    case 0xFA:
        return RealtimeMessage<(unsigned char)250>{};
    case 0xFB:
        return RealtimeMessage<(unsigned char)251>{};
    case 0xFC:
        return RealtimeMessage<(unsigned char)252>{};
    case 0xFF:
        return RealtimeMessage<(unsigned char)255>{};
    default:
        // 0xF0, 0xF4, 0xF5, 0xF7, 0xF9, 0xFD, 0xFE.
        if (!parseSysEx)
            return {};
        // Exclusive data must end within these three bytes; otherwise the result is empty.
        if (auto sysEx = detail::parseSysExMessage(bytes))
            return Message(std::move(*sysEx));
        return {};
    }
}

} // namespace kelmara::midi::io
