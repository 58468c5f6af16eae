/*
 * A note-on picks voices, wakes their block if it was silent, opens the gates and records the note
 * id; tick then sums the blocks and shapes the lanes into a stereo pair. Poly, stereo and unison
 * leave the choice of slot to PolyNoteAllocator and override its hooks for starting, stopping and
 * inspecting voices, while mono keeps its own stack of held notes. All modes write to the same
 * blocks, note ids and glide setting, so a handler's reset must put back the detunes and glide
 * that another mode may have left.
 */
#pragma once

// The four voice modes over the manager's eight voice blocks: poly (a voice
// per note), stereo (two per note, spread by depth), unison (a whole block
// per note, detuned and panned) and mono (one note on block 0's four lanes,
// with sub-octave lanes and last-note priority).

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "externals/devices/veltra/note_allocator.h"
#include "externals/devices/veltra/state.h"
#include "externals/devices/veltra/voice_block.h"
#include "externals/devices/veltra/voice_mode_handler.h"

namespace kelmara::blocks::veltra {

using VoiceNoteIds = std::array<std::uint64_t, 32>;

namespace detail {

/// The four-lane sum of every block: ticked when it sounds, else only its LFO moves.
template <typename Blocks> Vec4 sumBlocks(Blocks &blocks)
{
    // Lanes stay separate: lane k of the result adds lane k of every block. Stereo and unison can
    // therefore pan once after the sum, since a note's voices take fixed lane positions.
    Vec4 s(0.0f);
    for (auto &b : blocks)
        s = s + (b.hasActiveVoices() ? b.tick() : b.tickInactive());
    return s;
}
inline float sumLanes(const Vec4 &s) noexcept { return s[0] + s[1] + s[2] + s[3]; }

template <typename Blocks> bool anyActive(const Blocks &blocks)
{
    for (const auto &b : blocks)
        if (b.hasActiveVoices())
            return true;
    return false;
}
template <typename Blocks> void setModeDetunes(Blocks &blocks, const Vec4 &r)
{
    for (auto &b : blocks)
        b.setVoiceModeDetunes(r);
}

} // namespace detail

/// The part the poly, stereo and unison modes share: K voices per note slot.
template <typename Blocks, std::size_t N, std::size_t K>
class AllocatingVoiceModeHandler : public VoiceModeHandler, public PolyNoteAllocator<N, K> {
  public:
    using Allocator = PolyNoteAllocator<N, K>;
    // Slot s owns the K voices from K * s on. As K is 1, 2 or 4, a slot never straddles two
    // blocks: with K = 2, slot 5 is voices 10 and 11, lanes 2 and 3 of block 2.
    static constexpr std::size_t kSlots = Allocator::kSlots;

    AllocatingVoiceModeHandler(State &s, Blocks &b, VoiceNoteIds &ids) : state(s), blocks(b), voiceNoteIds(ids) {}

    std::uint64_t processNoteOn(const NoteData &note) override
    {
        const std::size_t slot = this->findOrMakeNoteIndex(static_cast<std::uint32_t>(note.note));
        // A slot taken again while the pedal was holding it counts as a held key once more.
        this->sustained[slot] = false;
        for (std::size_t k = 0; k < K; ++k)
            startVoiceAtIndex(K * slot + k, note);
        return K * slot;
    }
    // Both bases have a function of this name; this override passes the interface's call on to the
    // allocator.
    void processNoteOff(const NoteData &note) override { Allocator::processNoteOff(note); }
    void enableSustain(bool on) override { Allocator::enableSustain(on); }
    bool hasActiveVoices() const override { return detail::anyActive(blocks); }
    void setVoiceCount(std::uint64_t count) override
    {
        // The count is in voices and the capacity in slots: 32 voices give 16 stereo notes or 8
        // unison notes.
        this->capacity = std::min<std::uint64_t>(count / K, kSlots);
    }
    void setVoiceDepth(float) override {}
    // Writes a ratio of 1 to every block, which clears the detunes unison leaves there.
    void updateVoiceDetunes() override { detail::setModeDetunes(blocks, Vec4(1.0f)); }
    void reset() override
    {
        this->clearAllocator();
        state.global.enableGlide(false);
        updateVoiceDetunes();
    }

  protected:
    void startVoiceAtIndex(std::uint64_t voice, const NoteData &note) override
    {
        auto &b = blocks[voice / 4];
        // The wake-up acts on the block's whole filter, so it is skipped while any of the four
        // lanes still sounds. The test must come before this voice's gate opens.
        if (!b.hasActiveVoices())
            b.wakeup();
        b.processGateOn(voice % 4, note);
        // The id stays after the gate closes, so per-note controllers still reach a voice in its
        // release.
        voiceNoteIds[voice] = note.id;
    }
    void stopVoiceAtIndex(std::uint64_t voice) override { blocks[voice / 4].setVoiceGate(voice % 4, false); }
    std::array<bool, kSlots> buildNoteActivityVector() override
    {
        std::array<bool, kSlots> out{};
        for (std::size_t s = 0; s < kSlots; ++s) {
            // The first voice speaks for the whole slot, because all K start together on the same
            // note.
            const std::size_t v = K * s;
            out[s] = blocks[v / 4].voiceActivity()[static_cast<int>(v % 4)] != 0;
        }
        return out;
    }

    State &state;
    Blocks &blocks;
    VoiceNoteIds &voiceNoteIds;
};

template <typename Blocks, std::size_t N> class PolyVoiceModeHandler : public AllocatingVoiceModeHandler<Blocks, N, 1> {
  public:
    using AllocatingVoiceModeHandler<Blocks, N, 1>::AllocatingVoiceModeHandler;
    dsp::StereoPair<float> tick() override
    {
        const float s = detail::sumLanes(detail::sumBlocks(this->blocks));
        return {s, s};
    }
};

template <typename Blocks, std::size_t N>
class StereoVoiceModeHandler : public AllocatingVoiceModeHandler<Blocks, N, 2> {
  public:
    using AllocatingVoiceModeHandler<Blocks, N, 2>::AllocatingVoiceModeHandler;
    dsp::StereoPair<float> tick() override
    {
        const Vec4 s = detail::sumBlocks(this->blocks);
        const float even = s[0] + s[2];
        const float odd = s[1] + s[3];
        // Even lanes hold each note's first voice and odd lanes its second. Depth 0 sends the same
        // signal to both sides; depth 1 puts even fully left and odd fully right. With even 0.6,
        // odd 0.2 and depth 0.5, mid is 0.4 and side 0.1, giving 0.5 and 0.3.
        const float mid = (even + odd) * 0.5f;
        const float side = (even - odd) * 0.5f * depth;
        return {mid + side, mid - side};
    }
    void setVoiceDepth(float d) override { depth = d; }

    float depth = 0.0f; // until its setter runs
};

template <typename Blocks, std::size_t N>
class UnisonVoiceModeHandler : public AllocatingVoiceModeHandler<Blocks, N, 4> {
  public:
    struct Statics {
        float modeGain;
        std::array<std::array<float, 2>, 4> panningGains;
        std::array<float, 4> sZezDetuneFactors;
    };
    static const Statics &statics()
    {
        // Built once, on the first call. The pan pairs follow an equal-power curve at 0, 22.5,
        // 67.5 and 90 degrees, and the detune ratios are about 42 and 21 cents up, then 21 and 42
        // cents down.
        static const Statics s = [] {
            const float g = dsp::fastDbToAmp<float>(-6.5f);
            return Statics{g,
                           {{{1.0000018f * g, 0.0f},
                             {0.923878074f * g, 0.382683575f * g},
                             {0.382683575f * g, 0.923878074f * g},
                             {0.0f, 1.0000018f * g}}},
                           {1.02455461f, 1.0122025f, 0.987944603f, 0.976033866f}};
        }();
        return s;
    }

    UnisonVoiceModeHandler(State &s, Blocks &b, VoiceNoteIds &ids) : AllocatingVoiceModeHandler<Blocks, N, 4>(s, b, ids)
    {
        // pairGains starts at zero, so without this call unison would be silent until a depth is
        // set.
        setPairGains(0.0f); // as at depth 0 until its setter runs
    }
    dsp::StereoPair<float> tick() override
    {
        const Vec4 s = detail::sumBlocks(this->blocks);
        float left = 0.0f, right = 0.0f;
        for (int k = 0; k < 4; ++k) {
            left += s[k] * pairGains[static_cast<std::size_t>(k)][0];
            right += s[k] * pairGains[static_cast<std::size_t>(k)][1];
        }
        return {left, right};
    }
    void setVoiceDepth(float d) override
    {
        setPairGains(d);
        const Statics &st = statics();
        // Each ratio is blended linearly with 1: at depth 0.5 lane 0 gets about 1.0123. The blocks
        // receive the new ratios only when updateVoiceDetunes runs.
        for (int k = 0; k < 4; ++k)
            detunes.loadAtIndex(st.sZezDetuneFactors[static_cast<std::size_t>(k)] * d + (1.0f - d), k);
    }
    void updateVoiceDetunes() override { detail::setModeDetunes(this->blocks, detunes); }
    void reset() override
    {
        this->clearAllocator();
        this->state.global.enableGlide(false);
        updateVoiceDetunes();
    }

    std::array<std::array<float, 2>, 4> pairGains{};
    Vec4 detunes{1.0f};

  private:
    void setPairGains(float d)
    {
        const Statics &st = statics();
        // At depth 0 every lane feeds both sides at modeGain; at depth 1 the lanes sit at their
        // full pan positions.
        for (std::size_t k = 0; k < 4; ++k)
            for (std::size_t c = 0; c < 2; ++c)
                pairGains[k][c] = st.panningGains[k][c] * d + (1.0f - d) * st.modeGain;
    }
};

// noteStack lists the held keys, oldest first, and currentNote is the key that sounds.
template <typename Blocks> class MonoVoiceModeHandler : public VoiceModeHandler {
  public:
    // Semitones per lane: key 60 starts the lanes at 60, 48, 48 and 36.
    static constexpr std::array<int, 4> noteTranspose{0, -12, -12, -24};
    static constexpr float modeGain = 0.8912506f; // -1 dB

    MonoVoiceModeHandler(State &s, Blocks &b, VoiceNoteIds &ids) : state(s), blocks(b), voiceNoteIds(ids) {}

    std::uint64_t processNoteOn(const NoteData &note) override
    {
        // With 32 keys stacked a further one still sounds, but it is not remembered as a key to
        // return to.
        if (noteCount <= 31)
            noteStack[noteCount++] = note;
        // Glide needs an overlap: a key played alone starts without it.
        state.global.enableGlide(noteCount >= 2);
        startVoices(note);
        return 0;
    }
    void processNoteOff(const NoteData &note) override
    {
        // Compacts the stack in place and keeps its order, dropping every entry with this note
        // number: 60, 64, 67 without 64 becomes 60, 67.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < noteCount; ++i)
            if (noteStack[i].note != note.note)
                noteStack[kept++] = noteStack[i];
        noteCount = kept;
        // Releasing a key that is held but not sounding changes only the stack.
        if (note.note != currentNote)
            return;
        // Falls back to the newest key still held: with 60 and then 64 down, releasing 64 restarts
        // 60.
        if (noteCount > 0) {
            blocks[0].clearGates();
            startVoices(noteStack[noteCount - 1]);
            state.global.enableGlide(true);
        } else if (!sustainOn) {
            blocks[0].clearGates();
            state.global.enableGlide(false);
        }
    }
    bool hasActiveVoices() const override { return blocks[0].hasActiveVoices(); }
    void enableSustain(bool on) override
    {
        sustainOn = on;
        // Ends a note that only the pedal was holding; while a key is down, lifting the pedal
        // changes nothing.
        if (!on && noteCount == 0) {
            blocks[0].clearGates();
            state.global.enableGlide(false);
        }
    }
    dsp::StereoPair<float> tick() override
    {
        auto &b = blocks[0];
        // Only block 0 runs in this mode; the other seven do not even advance their LFOs.
        const Vec4 lanes = b.hasActiveVoices() ? b.tick() : b.tickInactive();
        const float s = detail::sumLanes(lanes * laneGains);
        return {s, s};
    }
    void setVoiceDepth(float d) override
    {
        // The sub lanes enter one after another, each over a third of the depth range. At depth
        // 0.5 lane 1 is at full gain, lane 2 at half and lane 3 silent.
        const auto fade = [](float x) { return std::clamp(x, 0.0f, 1.0f); };
        laneGains.loadAtIndex(modeGain, 0);
        laneGains.loadAtIndex(modeGain * fade(3.0f * d), 1);
        laneGains.loadAtIndex(modeGain * fade(3.0f * d - 1.0f), 2);
        laneGains.loadAtIndex(modeGain * fade(3.0f * d - 2.0f), 3);
    }
    void updateVoiceDetunes() override { detail::setModeDetunes(blocks, Vec4(1.0f)); }
    void setVoiceCount(std::uint64_t) override {}
    // The gates are left alone here; the manager resets the blocks before it calls this.
    void reset() override
    {
        noteCount = 0;
        currentNote = 0;
        state.global.enableGlide(false);
        updateVoiceDetunes();
    }

    int currentNote = 0;
    std::array<NoteData, 32> noteStack{};
    std::uint64_t noteCount = 0;
    Vec4 laneGains{1.0f};
    bool sustainOn = false;

  private:
    void startVoices(const NoteData &note)
    {
        auto &b = blocks[0];
        for (std::size_t lane = 0; lane < 4; ++lane) {
            NoteData copy = note;
            copy.note += noteTranspose[lane];
            if (!b.hasActiveVoices())
                b.wakeup();
            b.processGateOn(lane, copy);
            voiceNoteIds[lane] = note.id;
        }
        // Keeps the untransposed number, which is what a note-off is compared with.
        currentNote = note.note;
    }

    State &state;
    Blocks &blocks;
    VoiceNoteIds &voiceNoteIds;
};

} // namespace kelmara::blocks::veltra
