// The resonator's note-driven voices and their manager, driven through
// noteOn directly: start values, starting, retriggering, stealing and
// queueing, pitch and per-note bend.
#include "externals/dsp/blocks/morvex/poly.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace kelmara::blocks::morvex;
using kelmara::blocks::NoteData;

namespace {

constexpr float R = 48000.0f / 512.0f;

NoteData note(int n, std::uint64_t id) { return NoteData{n, 0.8f, id}; }

// A manager whose voices release in one frame.
std::unique_ptr<VoiceManager> manager()
{
    auto p = std::make_unique<VoiceManager>(R);
    for (Voice &v : p->voices)
        v.releaseTime = 0.0f;
    return p;
}

int activeNote(const VoiceManager &p, std::size_t i) { return p.active[i]->note; }

} // namespace

TEST(MorvexPolyVoice, starts_idle_at_note_45)
{
    const VoiceManager p(R);
    for (const Voice &v : p.voices) {
        EXPECT_TRUE(v.isIdle());
        EXPECT_EQ(static_cast<int>(v.stage), 6);
        EXPECT_FALSE(v.gate);
        EXPECT_FALSE(v.stolen);
        EXPECT_EQ(v.note, -1);
        EXPECT_EQ(v.noteId, ~std::uint64_t{0});
        EXPECT_EQ(v.currentPitch, 45.0f);
        EXPECT_EQ(v.targetPitch, 45.0f);
        EXPECT_EQ(v.pitchUsed, 45.0f);
        EXPECT_EQ(v.frequency, 1.0f);
        EXPECT_EQ(v.soundingFrequency, 1.0f);
        EXPECT_EQ(v.frameRate, R);
    }
    EXPECT_EQ(p.activeCount, 0u);
    EXPECT_EQ(p.queueCount, 0u);
    EXPECT_EQ(p.maxVoices, 16u);
}

TEST(MorvexPolyVoice, sounds_at_440_times_two_to_the_semitones_from_69)
{
    Voice v(R);
    int fundamentals = 0, assignments = 0;
    int *f = &fundamentals, *a = &assignments;
    v.fundamentalChanged = [f] { ++*f; };
    v.assignmentChanged = [a] { ++*a; };
    for (const int n : {69, 57, 81, 60}) {
        v.noteOn(note(n, 7));
        v.tick();
        EXPECT_NEAR(v.frequency, 440.0 * std::exp2((n - 69) / 12.0), 440.0 * std::exp2((n - 69) / 12.0) * 2e-5) << n;
        EXPECT_EQ(v.soundingFrequency, v.frequency);
        EXPECT_TRUE(v.gate);
    }
    EXPECT_EQ(assignments, 4);
    EXPECT_EQ(fundamentals, 4);
}

TEST(Poly, starts_a_voice_per_note_and_restarts_a_held_one_for_its_note_again)
{
    auto p = manager();
    p->noteOn(note(60, 1));
    p->noteOn(note(64, 2));
    ASSERT_EQ(p->activeCount, 2u);
    EXPECT_EQ(p->active[0], &p->voices[0]);
    EXPECT_EQ(p->active[1], &p->voices[1]);
    EXPECT_EQ(p->lastVelocity, 0.8f);
    // The same note number takes the voice that plays it.
    p->noteOn(note(60, 3));
    EXPECT_EQ(p->activeCount, 2u);
    EXPECT_EQ(p->voices[0].noteId, 3u);
    EXPECT_TRUE(p->cache.isTracked(3));
}

TEST(Poly, a_seventeenth_note_steals_the_oldest_and_waits_until_it_has_released)
{
    auto p = manager();
    for (int i = 0; i < 16; ++i)
        p->noteOn(note(40 + i, 100 + i));
    ASSERT_EQ(p->activeCount, 16u);
    p->noteOn(note(90, 200));
    EXPECT_EQ(p->queueCount, 1u);
    EXPECT_TRUE(p->voices[0].stolen);
    EXPECT_FALSE(p->voices[0].gate);
    EXPECT_EQ(p->voices[0].stage, Voice::Stage::Release);
    EXPECT_EQ(p->activeCount, 16u);
    // The release ends, the voice leaves the active list and the note starts.
    p->tick();
    EXPECT_EQ(p->queueCount, 0u);
    ASSERT_EQ(p->activeCount, 16u);
    EXPECT_EQ(activeNote(*p, 15), 90);
    EXPECT_EQ(activeNote(*p, 0), 41);
    EXPECT_FALSE(p->voices[0].stolen);
}

TEST(Poly, a_released_voice_is_stolen_before_a_held_one)
{
    auto p = manager();
    for (int i = 0; i < 16; ++i)
        p->noteOn(note(40 + i, 100 + i));
    // Voice 5 no longer held but still sounding.
    p->voices[5].gate = false;
    p->voices[5].triggerStage(Voice::Stage::Sustain);
    p->noteOn(note(90, 200));
    EXPECT_TRUE(p->voices[5].stolen);
    EXPECT_FALSE(p->voices[0].stolen);
}

TEST(Poly, with_sixteen_notes_waiting_a_new_one_displaces_the_oldest)
{
    auto p = manager();
    // Voices that never finish their release keep every note waiting.
    for (Voice &v : p->voices)
        v.releaseTime = 1e30f;
    for (int i = 0; i < 16; ++i)
        p->noteOn(note(20 + i, 100 + i));
    for (int i = 0; i < 16; ++i)
        p->noteOn(note(60 + i, 200 + i));
    ASSERT_EQ(p->queueCount, 16u);
    EXPECT_EQ(p->queue[0].note, 75);
    EXPECT_EQ(p->queue[15].note, 60);
    p->noteOn(note(100, 300));
    EXPECT_EQ(p->queueCount, 16u);
    EXPECT_EQ(p->queue[0].note, 100);
    EXPECT_EQ(p->queue[15].note, 61);
    // A waiting note played again leaves the queue; with every voice stolen
    // already no voice can be freed for it, so it is dropped.
    p->noteOn(note(70, 301));
    EXPECT_EQ(p->queueCount, 15u);
    for (std::size_t i = 0; i < p->queueCount; ++i)
        EXPECT_NE(p->queue[i].note, 70);
}

TEST(Poly, a_per_note_bend_of_8192_raises_the_voice_by_48_semitones)
{
    auto p = manager();
    p->cache.startTracking(9);
    p->cache.record({-2, 8192.0f, 9});
    p->noteOn(note(57, 9));
    ASSERT_EQ(p->activeCount, 1u);
    Voice &v = *p->active[0];
    EXPECT_EQ(v.perNoteBend, 1.0f);
    p->tick();
    EXPECT_NEAR(v.soundingFrequency / v.frequency, 16.0, 16.0 * 2e-5);
    EXPECT_NEAR(v.frequency, 220.0, 220.0 * 2e-5);
}
