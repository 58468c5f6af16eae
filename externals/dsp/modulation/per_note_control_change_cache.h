#pragma once

// The current per-note controllers of up to 128 notes, by note id, so that a
// voice started or retriggered for a note gets that note's controllers. No
// heap: the notes and their controllers are stored in place.

#include <array>
#include <cstddef>
#include <cstdint>

#include "externals/dsp/container/static_linear_unordered_map.h"
#include "externals/dsp/midi/messages.h"

namespace kelmara::blocks {

enum class PerNoteControlChangeCacheMode : std::int32_t { ByNoteId = 0 };

/// Up to 130 controllers of one note, one entry per controller.
struct PerNoteControlChangeStorage {
    std::array<midi::PerNoteControlChange, 130> changes{};
    std::size_t count = 0;
};

class PerNoteControlChangeCache {
  public:
    static constexpr std::size_t noteCapacity = 128;

    using Storage = PerNoteControlChangeStorage;

    /// Starts keeping controllers for a note with none yet; a full cache is
    /// emptied first. An already tracked note keeps its controllers.
    void startTracking(std::uint64_t noteId) noexcept
    {
        if (notes.find(noteId))
            return;
        if (notes.full())
            notes.clear();
        static const Storage empty{};
        notes.insert(noteId, empty);
    }

    bool isTracked(std::uint64_t noteId) const noexcept { return notes.find(noteId) != nullptr; }

    /// Keeps change as its note's current value of its controller,
    /// replacing an earlier one; an untracked note's, or a 131st
    /// controller's, is dropped.
    void record(const midi::PerNoteControlChange &change) noexcept
    {
        auto *entry = notes.find(change.id);
        if (!entry)
            return;
        Storage &s = entry->second;
        for (std::size_t i = 0; i < s.count; ++i)
            if (s.changes[i].controller == change.controller) {
                s.changes[i] = change;
                return;
            }
        if (s.count < s.changes.size())
            s.changes[s.count++] = change;
    }

    /// Calls visitor with each stored change of a tracked note.
    template <typename Visitor> void visitCurrentCCsForNoteId(std::uint64_t noteId, Visitor &&visitor) const
    {
        if (const auto *entry = notes.find(noteId))
            for (std::size_t i = 0; i < entry->second.count; ++i)
                visitor(entry->second.changes[i]);
    }

  private:
    container::static_linear_unordered_map<std::uint64_t, Storage, noteCapacity> notes;
};

} // namespace kelmara::blocks
