#pragma once

// A note as the voice handlers and voice blocks receive it.

#include <cstdint>

namespace kelmara::blocks {

struct NoteData {
    int note = 0;          // MIDI note number
    float velocity = 0.0f; // 0 to 1
    std::uint64_t id = ~std::uint64_t{0}; // all bits set when the note has no id
};
static_assert(sizeof(NoteData) == 16);

} // namespace kelmara::blocks
