#pragma once

// Which note slot a note takes: a note still sounding restarts its own
// slot, otherwise the first silent slot from the one taken last, otherwise
// the slot whose note started longest ago. A slot owns K voices; the
// handler that derives from this says which slots sound and starts and
// stops the voices.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "externals/dsp/midi/note_data.h"

namespace kelmara::blocks::veltra {

template <std::size_t NumVoices, std::size_t VoicesPerNote> class PolyNoteAllocator {
  public:
    static constexpr std::size_t kSlots = NumVoices / VoicesPerNote;
    static_assert(kSlots > 0);

    virtual ~PolyNoteAllocator() = default;

    /// The slot for a new note-on.
    std::size_t findOrMakeNoteIndex(std::uint32_t note)
    {
        const std::array<bool, kSlots> active = buildNoteActivityVector();
        // Every slot: a note started before the voice count fell still counts.
        for (std::size_t s = 0; s < kSlots; ++s)
            if (active[s] && noteKeys[s] == note)
                return s;
        for (std::size_t n = 0; n < capacity; ++n) {
            const std::size_t s = (lastSlot + n) % capacity;
            if (!active[s])
                return take(s, note);
        }
        std::size_t oldest = 0;
        for (std::size_t s = 1; s < capacity; ++s)
            if (startOrder[s] < startOrder[oldest])
                oldest = s;
        return take(oldest, note);
    }

    /// The sounding slot that holds the note, if any.
    std::optional<std::size_t> findNoteIndex(std::uint32_t note)
    {
        const std::array<bool, kSlots> active = buildNoteActivityVector();
        for (std::size_t s = 0; s < kSlots; ++s)
            if (active[s] && noteKeys[s] == note)
                return s;
        return std::nullopt;
    }

    void processNoteOff(const NoteData &note)
    {
        const auto s = findNoteIndex(static_cast<std::uint32_t>(note.note));
        if (!s)
            return;
        if (sustainOn) {
            sustained[*s] = true;
            return;
        }
        stopSlot(*s);
    }

    /// Lifting the pedal releases the slots released while it was down.
    void enableSustain(bool on)
    {
        // Pressing it again keeps the flags: those notes still wait for it.
        if (!on) {
            for (std::size_t s = 0; s < kSlots; ++s)
                if (sustained[s])
                    stopSlot(s);
            sustained.fill(false);
        }
        sustainOn = on;
    }

    /// Capacity and pedal stay.
    void clearAllocator() noexcept
    {
        noteKeys.fill(0);
        startOrder.fill(0);
        sustained.fill(false);
        lastSlot = 0;
        orderCounter = 0;
    }

    std::array<std::uint32_t, kSlots> noteKeys{};
    std::array<std::uint64_t, kSlots> startOrder{};
    std::array<bool, kSlots> sustained{};
    std::uint64_t lastSlot = 0;
    std::uint64_t capacity = kSlots;
    std::uint64_t orderCounter = 0;
    bool sustainOn = false;

  protected:
    virtual std::array<bool, kSlots> buildNoteActivityVector() = 0;
    virtual void startVoiceAtIndex(std::uint64_t voice, const NoteData &note) = 0;
    virtual void stopVoiceAtIndex(std::uint64_t voice) = 0;

    void stopSlot(std::size_t s)
    {
        for (std::size_t k = 0; k < VoicesPerNote; ++k)
            stopVoiceAtIndex(VoicesPerNote * s + k);
    }

  private:
    std::size_t take(std::size_t s, std::uint32_t note) noexcept
    {
        lastSlot = s;
        noteKeys[s] = note;
        startOrder[s] = orderCounter++;
        return s;
    }
};

} // namespace kelmara::blocks::veltra
