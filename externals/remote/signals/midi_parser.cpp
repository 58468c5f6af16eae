/*
 * Collects a byte stream in a three-byte buffer and hands out a message once it is whole.
 * process() stores a byte and then asks ready(), which judges by the first stored byte, or inside
 * system-exclusive data by the count and an 0xF7 end byte. ready() also changes the shared state,
 * so process() calls it once per stored byte.
 */
#include "midi_parser.h"

namespace Pexo {

void MidiStreamParser::process(std::uint8_t b, const Callback &done)
{
    switch (b) {
    case 0xF8:
    case 0xFA:
    case 0xFB:
    case 0xFC:
    case 0xFE:
    case 0xFF:
        done(&b, 1);
        return;
    default:
        break;
    }
    // A full buffer here is a system-exclusive piece already handed out.
    if (count_ == 3)
        count_ = 0;
    if (b >= 0x80 && b != 0xF7) {
        buffer_[0] = b;
        count_ = 1;
        in_sysex_ = false;
    } else {
        buffer_[count_++] = b;
    }
    if (ready()) {
        done(buffer_, count_);
        // The status byte stays stored: 0x90 0x3C 0x64 0x3E 0x00 gives 0x90 0x3C 0x64, then 0x90
        // 0x3E 0x00.
        if (!in_sysex_)
            count_ = 1; // running status
    }
}

bool MidiStreamParser::ready()
{
    if (in_sysex_) {
        if (count_ == 0)
            return false;
        if (buffer_[count_ - 1] == 0xF7) {
            in_sysex_ = false;
            return true;
        }
        return count_ == 3;
    }
    if (count_ == 0)
        return false;
    const std::uint8_t status = buffer_[0];
    if (status < 0x80) {
        count_ = 0;
        return false;
    }
    if (status <= 0xBF || (status >= 0xE0 && status <= 0xEF)) {
        if (count_ < 3)
            return false;
        buffer_[1] &= 0x7F;
        buffer_[2] &= 0x7F;
        return true;
    }
    if (status <= 0xDF) {
        if (count_ < 2)
            return false;
        buffer_[1] &= 0x7F;
        return true;
    }
    switch (status) {
    case 0xF0:
        in_sysex_ = true;
        if (buffer_[count_ - 1] == 0xF7) {
            in_sysex_ = false;
            return true;
        }
        return false;
    case 0xF1:
    case 0xF3:
        return count_ >= 2;
    case 0xF2:
        return count_ >= 3;
    case 0xF7:
        count_ = 0;
        return false;
    default:
        return true;
    }
}

} // namespace Pexo
