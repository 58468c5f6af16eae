/*
 * Checks which slot the allocator gives a note, when it steals one, and which voices it starts and
 * stops. The local Allocator supplies the voice side behind the virtual methods of
 * PolyNoteAllocator: sounding tells which slots are busy, and calls records starts and stops in
 * order. Tests strike notes with play, send note-offs with release, and end the sound itself with
 * silence. Slot s owns the K voices from K * s upward.
 */
#include "externals/devices/veltra/note_allocator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using kelmara::blocks::NoteData;
using kelmara::blocks::veltra::PolyNoteAllocator;

namespace {

// Slots sound while their first voice does; starts and stops are logged.
template <std::size_t K> struct Allocator : PolyNoteAllocator<32, K> {
    using Base = PolyNoteAllocator<32, K>;
    std::array<bool, 32> sounding{};
    std::vector<std::string> calls;

    std::size_t play(int note)
    {
        const std::size_t s = this->findOrMakeNoteIndex(static_cast<std::uint32_t>(note));
        // Clears a mark left by an earlier release under the pedal; otherwise lifting the pedal
        // could stop the note just struck.
        this->sustained[s] = false;
        for (std::size_t k = 0; k < K; ++k)
            startVoiceAtIndex(K * s + k, NoteData{note, 1.0f, 0});
        return s;
    }
    void release(int note) { Base::processNoteOff(NoteData{note, 1.0f, ~0ull}); }
    void silence(std::size_t slot) { sounding[K * slot] = false; }

    std::array<bool, Base::kSlots> buildNoteActivityVector() override
    {
        std::array<bool, Base::kSlots> out{};
        for (std::size_t s = 0; s < Base::kSlots; ++s)
            out[s] = sounding[K * s];
        return out;
    }
    void startVoiceAtIndex(std::uint64_t v, const NoteData &n) override
    {
        sounding[v] = true;
        calls.push_back("start " + std::to_string(v) + " " + std::to_string(n.note));
    }
    // Logs without clearing sounding, so a stopped slot still counts as busy, like a voice fading
    // out, until a test calls silence.
    void stopVoiceAtIndex(std::uint64_t v) override { calls.push_back("stop " + std::to_string(v)); }
};

TEST(NoteAllocator, a_full_set_of_slots_is_stolen_oldest_first)
{
    Allocator<1> a;
    a.capacity = 8;
    for (int n = 60; n < 68; ++n)
        EXPECT_EQ(a.play(n), static_cast<std::size_t>(n - 60));
    // Every allowed slot is busy, so the oldest goes first. Note 68 makes slot 0 the youngest, and
    // 69 therefore takes slot 1.
    EXPECT_EQ(a.play(68), 0u) << "note 60's slot";
    EXPECT_EQ(a.play(69), 1u) << "note 61's slot";
    EXPECT_EQ(a.noteKeys[0], 68u);
}

TEST(NoteAllocator, a_restruck_note_keeps_its_slot_and_its_age)
{
    Allocator<16> a; // two slots
    EXPECT_EQ(a.play(60), 0u);
    EXPECT_EQ(a.play(62), 1u);
    EXPECT_EQ(a.play(60), 0u);
    EXPECT_EQ(a.orderCounter, 2u) << "a restart is no new allocation";
    // Had the restrike renewed the age of slot 0, note 62 would now be the oldest and 64 would
    // take slot 1.
    EXPECT_EQ(a.play(64), 0u) << "60 started first";
}

TEST(NoteAllocator, the_search_begins_at_the_slot_taken_last)
{
    Allocator<1> a;
    a.play(60);
    a.play(61);
    a.silence(0);
    a.silence(1);
    EXPECT_EQ(a.play(62), 1u) << "the slot used last, not the next one";
    a.silence(1);
    a.play(63); // slot 1 again
    // Slot 0 is free as well, but the search runs forward from the busy slot 1 and meets slot 2
    // first.
    EXPECT_EQ(a.play(64), 2u) << "then onward, cyclically";
}

TEST(NoteAllocator, notes_above_a_lowered_capacity_sound_on_and_are_found)
{
    Allocator<1> a;
    for (int n = 60; n < 70; ++n)
        a.play(n);
    // The capacity limits where new notes may go, not where sounding ones are looked up: 69 keeps
    // slot 9, while 80 steals slot 0, the oldest of the four allowed.
    a.capacity = 4;
    EXPECT_EQ(a.findNoteIndex(69), std::optional<std::size_t>(9));
    EXPECT_EQ(a.play(69), 9u) << "step 2 looks at every slot";
    EXPECT_EQ(a.play(80), 0u) << "new notes stay below the capacity";
    a.calls.clear();
    a.release(69);
    EXPECT_EQ(a.calls, std::vector<std::string>{"stop 9"});
}

TEST(NoteAllocator, slots_own_k_voices_started_and_stopped_in_ascending_order)
{
    Allocator<2> stereo;
    stereo.capacity = 4; // 8 voices
    for (int n = 0; n < 3; ++n)
        stereo.play(60 + n);
    stereo.calls.clear();
    // Slot 3 owns voices 2 * 3 = 6 and 7.
    EXPECT_EQ(stereo.play(63), 3u);
    EXPECT_EQ(stereo.calls, (std::vector<std::string>{"start 6 63", "start 7 63"}));

    Allocator<4> unison;
    unison.capacity = 1;
    EXPECT_EQ(unison.play(60), 0u);
    EXPECT_EQ(unison.play(60), 0u);
    EXPECT_EQ(unison.play(61), 0u) << "one slot: every other note steals it";
    unison.calls.clear();
    unison.release(61);
    EXPECT_EQ(unison.calls, (std::vector<std::string>{"stop 0", "stop 1", "stop 2", "stop 3"}));
}

TEST(NoteAllocator, the_pedal_holds_released_notes_until_it_lifts)
{
    Allocator<1> a;
    a.play(60);
    a.play(62);
    a.enableSustain(true);
    a.release(60);
    // The two logged calls are the starts of 60 and 62.
    EXPECT_TRUE(a.calls.size() == 2u) << "no stop while the pedal is down";
    a.enableSustain(true); // pressed again: still held
    a.play(62);            // restruck: no longer waiting for the pedal
    a.release(64);         // no slot: nothing
    a.calls.clear();
    // The key of slot 1 is still down when the pedal lifts, so only slot 0 is stopped; the later
    // note-off of 62 stops its voice at once.
    a.enableSustain(false);
    EXPECT_EQ(a.calls, std::vector<std::string>{"stop 0"});
    a.calls.clear();
    a.release(62);
    EXPECT_EQ(a.calls, std::vector<std::string>{"stop 1"});
}

TEST(NoteAllocator, a_slot_keyed_by_note_number_alone_and_silent_slots_are_never_found)
{
    Allocator<1> a;
    EXPECT_EQ(a.play(60), 0u);
    EXPECT_EQ(a.play(60), 0u) << "the same note on another channel";
    EXPECT_NE(a.play(61), 0u);
    a.silence(0);
    // Slot 0 was last given note 60, but a matching key is not enough once the slot has fallen
    // silent.
    EXPECT_FALSE(a.findNoteIndex(60).has_value());
    a.clearAllocator();
    EXPECT_EQ(a.lastSlot, 0u);
    EXPECT_EQ(a.orderCounter, 0u);
    EXPECT_EQ(a.capacity, 32u) << "clearing keeps the capacity";
}

} // namespace
