#pragma once

// The synthesizer's 32 voices as eight voice blocks of four lanes, the four
// voice-mode handlers over them, and the MIDI that reaches them: notes to
// the active handler; bend, pressure, sustain and mod wheel to the voices;
// and the voices' random tuning.

#include <array>
#include <cstddef>
#include <cstdint>

#include "externals/devices/veltra/state.h"
#include "externals/devices/veltra/voice_block.h"
#include "externals/devices/veltra/voice_mode_handlers.h"
#include "externals/dsp/midi/messages.h"

namespace kelmara::blocks::veltra {

template <typename VoiceBlock, std::size_t N> class VeltraVoiceManager;

template <> class VeltraVoiceManager<VeltraVoiceBlock, 32> {
  public:
    using Blocks = std::array<VeltraVoiceBlock, 8>;

    explicit VeltraVoiceManager(State &s);
    VeltraVoiceManager(const VeltraVoiceManager &) = delete;
    VeltraVoiceManager &operator=(const VeltraVoiceManager &) = delete;

    /// Every voice silent; the active handler takes the voice count and the
    /// pedal, then forgets its notes.
    void reset();
    void onMidi(const midi::Message &message);
    /// value: -8192 to 8191.
    void processPitchBend(float value);
    void enableNotePitchBend(bool on);
    void updateRandomTuning();

    /// The handler of the current voice mode (poly for any unknown mode).
    VoiceModeHandler &activeHandler() noexcept;
    dsp::StereoPair<float> tick() { return activeHandler().tick(); }

    State &state;
    Blocks voiceBlocks;
    VoiceModes voiceMode = VoiceModes::Poly;
    std::uint64_t voiceCount = 32;
    PolyVoiceModeHandler<Blocks, 32> polyHandler;
    MonoVoiceModeHandler<Blocks> monoHandler;
    StereoVoiceModeHandler<Blocks, 32> stereoHandler;
    UnisonVoiceModeHandler<Blocks, 32> unisonHandler;
    // Zero until a voice starts: no note id is 0.
    VoiceNoteIds voiceNoteIds{};
    bool sustainPedal = false;

  private:
    void onControlChange(const midi::ControlChange &m);
    void onPerNoteControlChange(const midi::PerNoteControlChange &m);
};

using VoiceManager = VeltraVoiceManager<VeltraVoiceBlock, 32>;

} // namespace kelmara::blocks::veltra
