#pragma once
// Turns the bytes arriving at a link box's MIDI input into whole messages:
// running status, real-time bytes passed on alone, system-exclusive data in
// pieces of up to three bytes.

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Pexo {

class MidiStreamParser {
public:
    using Callback = std::function<void(const std::uint8_t *bytes, std::size_t count)>;

    /// Feeds one byte; calls `done` once for each complete message.
    void process(std::uint8_t byte, const Callback &done);
    /// True when the buffer holds a complete message (may clear the buffer or the sysex flag).
    bool ready();

private:
    std::uint8_t buffer_[3] = {};
    std::size_t count_ = 0;
    bool in_sysex_ = false;
};

} // namespace Pexo
