// The MIDI input stage of an instrument: one byte per call, collected into
// a three-byte message, typed, then turned into messages with note ids.
// Running status holds after every complete message but an exclusive one;
// clock, start, continue, stop, active sensing and reset are skipped
// without disturbing a message in progress; exclusive data is dropped.
// Kernel-free, one thread at a time.
#pragma once

#include "externals/dsp/estd.h"
#include "externals/dsp/midi/io_messages.h"
#include "externals/dsp/midi/io_to_extended_converter.h"
#include "externals/dsp/midi/messages.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace orv::kel {

template <std::size_t N> class MidiParser {
public:
    /// Calls callback with each message the byte completes (none, one or
    /// two), before it returns; the result is always empty.
    template <typename Callback>
    kelmara::estd::optional<kelmara::midi::Message> process(std::uint8_t b, Callback &&callback)
    {
        switch (b) {
        case 0xF8: case 0xFA: case 0xFB: case 0xFC: case 0xFE: case 0xFF: return {};
        default: break;
        }
        if (count >= 3)
            count = 0;
        if ((b & 0x80) && b != 0xF7) {
            bytes[0] = b;
            inSysEx = false;
            count = 1;
        } else {
            bytes[count++] = b;
        }
        if (!ready())
            return {};
        const auto m = kelmara::midi::io::makeMessageFromBytes(bytes, false);
        if (!inSysEx)
            count = 1; // running status
        if (m)
            converter.process(*m, callback);
        return {};
    }

private:
    // Whether bytes hold a complete message; masks data bytes to seven
    // bits, and drops stray data bytes.
    bool ready()
    {
        if (inSysEx) {
            if (count == 0)
                return false;
            if (bytes[count - 1] == 0xF7) {
                inSysEx = false;
                return true;
            }
            return count == 3; // a full window of exclusive data
        }
        const std::uint8_t s = bytes[0];
        if (s < 0x80) {
            count = 0;
            return false;
        }
        if (s < 0xC0 || (s >= 0xE0 && s < 0xF0)) {
            if (count != 3)
                return false;
            bytes[1] &= 0x7F;
            bytes[2] &= 0x7F;
            return true;
        }
        if (s < 0xE0) {
            if (count != 2)
                return false;
            bytes[1] &= 0x7F;
            return true;
        }
        switch (s) {
        case 0xF0: {
            const bool done = bytes[count - 1] == 0xF7;
            inSysEx = !done;
            return done;
        }
        case 0xF1: case 0xF3: return count == 2;
        case 0xF2: return count == 3;
        case 0xF7: count = 0; return false;
        default: return true;
        }
    }

    std::array<std::uint8_t, 3> bytes{};
    std::size_t count = 0;
    bool inSysEx = false;
    kelmara::midi::IoToExtendedMessageConverter<N> converter;
};

} // namespace orv::kel
