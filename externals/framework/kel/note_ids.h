// Points this bundle's copy of the DSP library at the process's note-id
// counter, so that ids stay unique across bundles.
#pragma once

#include "externals/dsp/midi/messages.h"

#include "zov/external.h"

#include <atomic>
#include <cstdint>

namespace orv::kel {

inline void share_note_ids() noexcept
{
    kelmara::midi::detail::useNoteIdCounter(*static_cast<std::atomic<std::uint64_t> *>(zov_note_id_counter()));
}

} // namespace orv::kel
