/*
 * Assigns notes to voices: noteOn first tries to retrigger a voice, then to start a free one, and
 * otherwise queues the note and steals a voice for it. Stealing only sends a voice into release;
 * the waiting note starts in the tick that finds the envelope ended and drops the voice from the
 * active list. That list keeps start order, which is what "oldest" means here. A voice is free
 * when its envelope is at End and its gate is off. Callbacks run inside these calls, and the lists
 * are shared without locking, so noteOn and tick must not overlap.
 */
#pragma once

// The resonator's note-driven voices: up to 16 voices, each an envelope with
// a pitch (gliding when asked) that gives the fundamental of its share of
// the partials, and the manager that starts, retriggers and steals them and
// keeps the notes that wait for a free voice. Everything runs once per
// frame; nothing allocates.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "externals/dsp/fast_math.h"
#include "externals/dsp/function.h"
#include "externals/dsp/midi/note_data.h"
#include "externals/dsp/modulation/adsr_envelope.h"
#include "externals/dsp/modulation/per_note_control_change_cache.h"

namespace kelmara::blocks::morvex {

template <typename T> class MorvexPolyVoice : public AdsrEnvelope<T> {
  public:
    using Envelope = AdsrEnvelope<T>;
    using Stage = typename Envelope::Stage;
    using Callback = dsp::Function<void(), 8>;
    using SlotCallback = dsp::Function<void(std::size_t), 8>;

    // Default callback targets, so the voice can call its callbacks without testing whether one
    // was set.
    static void noopCallback() noexcept {}
    static void noopSlotCallback(std::size_t) noexcept {}

    // Envelope::tick runs once per frame, so the envelope gets the frame rate as its sample rate.
    explicit MorvexPolyVoice(T rate = T(1)) noexcept : frameRate(rate) { this->sampleRate = rate; }

    bool isIdle() const noexcept { return this->stage == Stage::End; }
    /// Not idle, or held.
    bool isSounding() const noexcept { return !isIdle() || this->gate; }

    void noteOn(const NoteData &n)
    {
        note = n.note;
        noteId = n.id;
        // Planned before the callback runs: with a glide time of 0, assignmentChanged already sees
        // the new note's frequency; otherwise the frequencies follow at the next tick.
        planPitch(static_cast<T>(n.note));
        stolen = false;
        this->gateOn();
        assignmentChanged();
    }

    /// The same voice for a new note: the envelope restarts unless legato.
    void noteRetrigger(const NoteData &n, bool legato)
    {
        note = n.note;
        noteId = n.id;
        stolen = false;
        planPitch(static_cast<T>(n.note));
        if (!legato)
            this->gateOn();
        fundamentalChanged();
    }

    /// One frame: the envelope, then the glide and both frequencies.
    void tick()
    {
        Envelope::tick();
        // This frame sounds the pitch from before the step, so a glide's first frame still plays
        // the starting pitch. Each step counts back from the target instead of adding up, so the
        // last one lands on it exactly.
        pitchUsed = currentPitch;
        if (glideStepsLeft > 0) {
            --glideStepsLeft;
            currentPitch = targetPitch - static_cast<T>(glideStepsLeft) * glideStep;
        }
        updateFrequencies(pitchUsed);
        fundamentalChanged();
    }

    /// Bend in -1 to 1 (±48 semitones); the sounding frequency follows.
    void setPerNoteBend(T bend) noexcept
    {
        perNoteBend = bend;
        // Derived from the unbent frequency, so repeated bends do not accumulate. With no offset,
        // a bend of 0.25 is 12 semitones and about doubles the frequency.
        soundingFrequency = frequency * semitones(perNoteBend * T(48) + bendOffset);
    }

    /// A new glide time: a glide in progress is planned again from where it is.
    void setGlideTime(T seconds) noexcept
    {
        glideTime = seconds;
        if (glideStepsLeft > 0)
            planPitch(targetPitch);
    }

    std::size_t slot = 0;
    int note = -1;
    std::uint64_t noteId = ~std::uint64_t{0};
    bool stolen = false;
    T frequency = T(1);
    T soundingFrequency = T(1);
    T perNoteBend = T(0);
    // Read only when soundingFrequency is computed, so a direct write is heard from the next tick
    // or bend.
    T bendOffset = T(0); // semitones
    T currentPitch = T(45);
    T targetPitch = T(45);
    T glideStep = T(0);
    std::size_t glideStepsLeft = 0;
    T glideStepsTotal = T(0);
    T pitchUsed = T(45);
    T glideTime = T(0); // seconds
    T frameRate;
    Callback assignmentChanged = &noopCallback;
    Callback fundamentalChanged = &noopCallback;
    SlotCallback voiceCleared = &noopSlotCallback;

  private:
    static T semitones(T s) noexcept { return dsp::fastExp2(s / T(12)); }

    void updateFrequencies(T pitch) noexcept
    {
        frequency = T(440) * semitones(pitch - T(69));
        setPerNoteBend(perNoteBend);
    }

    void planPitch(T target) noexcept
    {
        targetPitch = target;
        glideStepsTotal = glideTime * frameRate;
        if (glideStepsTotal < T(2) || targetPitch == currentPitch) {
            currentPitch = targetPitch;
            glideStepsLeft = 0;
            if (glideTime == T(0))
                updateFrequencies(currentPitch);
            return;
        }
        // The total is at least 2 here, so the divisor is never below 1. A total of 10 frames from
        // pitch 45 to 54 gives a step of 1 with 9 steps left: ten ticks play 45, 46 and so on up
        // to 54.
        glideStep = (targetPitch - currentPitch) / (glideStepsTotal - T(1));
        glideStepsLeft = static_cast<std::size_t>(glideStepsTotal - T(1));
    }
};

namespace voicestealing {
/// Frees the oldest released voice, else the oldest held one.
struct StealOldest {};
} // namespace voicestealing

template <std::size_t N, typename Voice, typename Stealing> class Poly {
  public:
    using T = decltype(Voice::frameRate);
    using Callback = dsp::Function<void(), 8>;

    static void noopCallback() noexcept {}

    explicit Poly(T frameRate) noexcept
    {
        // Leaves every voice with slot 0 and no-op callbacks, so an owner that needs its own sets
        // them after construction.
        for (Voice &v : voices)
            v = Voice(frameRate);
    }

    void noteOn(const NoteData &n)
    {
        cache.startTracking(n.id);
        // A note that is played again leaves the queue.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < queueCount; ++i)
            if (queue[i].note != n.note)
                queue[kept++] = queue[i];
        queueCount = kept;
        if (!retriggerVoice(n) && !startNewVoice(n))
            addNoteToQueue(n);
        // Set last, so startCallback and retriggerCallback still see the previous note's velocity.
        lastVelocity = n.velocity;
    }

    void tick()
    {
        for (std::size_t i = 0; i < activeCount; ++i)
            active[i]->tick();
        std::size_t kept = 0;
        for (std::size_t i = 0; i < activeCount; ++i) {
            Voice *v = active[i];
            // An ended voice whose gate is still on stays listed. Compacting in place keeps the
            // start order that oldest() relies on.
            if (v->isIdle() && !v->gate) {
                if (v == current)
                    current = nullptr;
                continue;
            }
            active[kept++] = v;
        }
        activeCount = kept;
        // noteOn may put a note back in the queue, so the count taken here bounds the loop. The
        // oldest note is taken from the end, and copied because noteOn rewrites the queue.
        const std::size_t waiting = queueCount;
        for (std::size_t i = 0; i < waiting && queueCount > 0 && activeCount < maxVoices; ++i) {
            const NoteData n = queue[--queueCount];
            noteOn(n);
        }
    }

    bool retriggerVoice(const NoteData &n)
    {
        Voice *found = nullptr;
        for (std::size_t i = activeCount; i-- > 0;) {
            Voice *v = active[i];
            if (v->note == n.note && v->isSounding() && !v->stolen && v->gate) {
                found = v;
                break;
            }
        }
        if (maxVoices == 1 && legato) {
            Voice *v = current ? current : (activeCount > 0 ? active[activeCount - 1] : nullptr);
            if (!v)
                return false;
            addHeld(n);
            retriggerCallback();
            const bool wasReleased = removeFromRelease(v);
            // The envelope carries on only when a different note arrives while the voice is held
            // and not marked for release. Playing the same note again, or catching a released
            // voice, restarts it.
            const bool glides = v->note != n.note && v->isSounding() && v->gate && !wasReleased;
            v->noteRetrigger(n, glides);
        } else {
            // A voice marked for release is left to finish, and the note goes on to startNewVoice.
            if (!found || inRelease(found))
                return false;
            retriggerCallback();
            found->noteRetrigger(n, false);
        }
        applyPerNoteControllers(n.id);
        return true;
    }

    bool startNewVoice(const NoteData &n)
    {
        const bool mono = maxVoices == 1;
        // In mono mode without a current voice, a note may start although older voices still fill
        // the limit, as when maxVoices drops to 1 while others sound.
        if (activeCount >= maxVoices && !(mono && !current))
            return false;
        Voice *v = nullptr;
        for (Voice &candidate : voices)
            if (candidate.isIdle() && !candidate.gate) {
                v = &candidate;
                break;
            }
        if (!v)
            return false;
        startCallback();
        v->noteOn(n);
        if (v->isIdle())
            return false;
        // Listed before the controllers are applied, because applyPerNoteControllers finds voices
        // by searching the active list.
        active[activeCount++] = v;
        if (mono) {
            current = v;
            addHeld(n);
        }
        applyPerNoteControllers(n.id);
        return true;
    }

    /// The note waits, newest first; with 16 waiting the oldest is dropped.
    void addNoteToQueue(const NoteData &n)
    {
        // A full queue makes room by dropping its oldest note and steals nothing more. Otherwise
        // the note waits only if enough voices could be stolen; if not, it is discarded.
        if (queueCount == N) {
            --queueCount;
        } else if (!createASpareVoice()) {
            return;
        }
        for (std::size_t i = queueCount; i > 0; --i)
            queue[i] = queue[i - 1];
        queue[0] = n;
        ++queueCount;
    }

    /// Starts releasing as many voices as the next note needs.
    bool createASpareVoice()
    {
        // Stolen voices count as active until they end, so each waiting note claims a voice of its
        // own. With 16 active and a limit of 16 this is 1; with 8 active and a limit of 4 it is 5.
        const std::size_t needed = activeCount < maxVoices ? 0 : activeCount - maxVoices + 1;
        std::size_t freed = 0;
        for (; freed < needed; ++freed) {
            // Skipping stolen voices keeps one voice from being promised to two notes.
            Voice *v = oldest([](const Voice &c) { return c.isSounding() && !c.stolen && !c.gate; });
            if (!v)
                v = oldest([](const Voice &c) { return c.gate && !c.stolen; });
            if (!v)
                break;
            removeFromRelease(v);
            v->stolen = true;
            // A voice already in release restarts it with a time of 0, while a held voice fades
            // with its own release time.
            if (v->stage == Voice::Stage::Release)
                v->releaseTime = T(0);
            v->gate = false;
            if (!v->isIdle())
                v->triggerStage(Voice::Stage::Release);
            v->voiceCleared(v->slot);
            v->assignmentChanged();
        }
        return freed == needed;
    }

    std::array<Voice, N> voices;
    // Points into voices, in start order; retriggering does not move an entry.
    std::array<Voice *, N> active{};
    std::size_t activeCount = 0;
    Voice *current = nullptr; // mono mode's voice
    std::array<NoteData, N> queue{}; // newest first
    std::size_t queueCount = 0;
    std::array<NoteData, N> held{}; // mono mode's held notes
    std::size_t heldCount = 0;
    std::size_t maxVoices = N;
    float lastVelocity = 0.0f;
    Callback startCallback = &noopCallback;
    Callback retriggerCallback = &noopCallback;
    std::array<Voice *, N> releasing{}; // marked for release
    std::size_t releasingCount = 0;
    bool legato = false;
    PerNoteControlChangeCache cache;

  private:
    template <typename Test> Voice *oldest(Test &&test) noexcept
    {
        // The first match is the oldest, since new voices are appended and removal keeps the
        // order.
        for (std::size_t i = 0; i < activeCount; ++i)
            if (test(*active[i]))
                return active[i];
        return nullptr;
    }

    bool inRelease(const Voice *v) const noexcept
    {
        for (std::size_t i = 0; i < releasingCount; ++i)
            if (releasing[i] == v)
                return true;
        return false;
    }

    bool removeFromRelease(const Voice *v) noexcept
    {
        for (std::size_t i = 0; i < releasingCount; ++i)
            if (releasing[i] == v) {
                for (std::size_t j = i + 1; j < releasingCount; ++j)
                    releasing[j - 1] = releasing[j];
                --releasingCount;
                return true;
            }
        return false;
    }

    void addHeld(const NoteData &n) noexcept
    {
        // A note already held keeps its first entry and position; once N notes are held, further
        // ones are ignored.
        for (std::size_t i = 0; i < heldCount; ++i)
            if (held[i].note == n.note)
                return;
        if (heldCount < N)
            held[heldCount++] = n;
    }

    // The note's bends start over, then its stored controllers apply.
    void applyPerNoteControllers(std::uint64_t id)
    {
        // The reset has to come first, or it would wipe out the bend restored from the cache
        // below.
        for (std::size_t i = 0; i < activeCount; ++i)
            if (active[i]->noteId == id)
                active[i]->setPerNoteBend(T(0));
        cache.visitCurrentCCsForNoteId(id, [&](const midi::PerNoteControlChange &c) {
            if (c.controller != -2)
                return;
            // A value of 4096 becomes a bend of 0.5, which is 24 semitones up.
            for (std::size_t i = 0; i < activeCount; ++i)
                if (active[i]->noteId == id)
                    active[i]->setPerNoteBend(static_cast<T>(c.value) * T(1.0 / 8192.0));
        });
    }
};

using Voice = MorvexPolyVoice<float>;
using VoiceManager = Poly<16, Voice, voicestealing::StealOldest>;

} // namespace kelmara::blocks::morvex
