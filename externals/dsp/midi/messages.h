#pragma once

// The messages instrument blocks take: notes carry a note id instead of a
// channel, polyphonic pressure is addressed by note id, and channel-wide
// controls are controllers with negative numbers.

#include <atomic>
#include <cstdint>
#include <variant>

namespace kelmara::midi {

/// The id of a note that has none: all 64 bits set.
inline constexpr std::uint64_t noNoteId = ~std::uint64_t{0};

struct NoteOn {
    int note;
    float velocity; // 0 to 127, not normalised
    std::uint64_t id;
};
struct NoteOff {
    int note;
    float velocity; // release velocity, 0 to 127
    std::uint64_t id;
};
/// controller 0 to 127, or -1 channel pressure, -2 pitch bend (-8192 to 8191).
struct ControlChange {
    int controller;
    float value;
};
/// controller -1: polyphonic pressure of one note.
struct PerNoteControlChange {
    int controller;
    float value;
    std::uint64_t id;
};
struct RealtimeStart {
};
struct RealtimeContinue {
};
struct RealtimeStop {
};
struct RealtimeClock {
};
struct RealtimeReset {
};

using Message = std::variant<NoteOn, NoteOff, ControlChange, PerNoteControlChange, RealtimeStart, RealtimeContinue,
                             RealtimeStop, RealtimeClock, RealtimeReset>;

/// A note id unique in the process, from 1000 up; one atomic step, any thread.
std::uint64_t generateNoteId() noexcept;

namespace detail {

/// Makes generateNoteId count on shared instead of this copy of the
/// library's own counter: each bundle holds a copy, and the ids must stay
/// unique across the process. shared must outlive every later call.
void useNoteIdCounter(std::atomic<std::uint64_t> &shared) noexcept;

} // namespace detail

} // namespace kelmara::midi
