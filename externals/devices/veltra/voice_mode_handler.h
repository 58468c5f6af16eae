#pragma once

// What the voice manager asks of a voice mode: notes in, voices started and
// stopped on the shared voice blocks, one stereo sample out.

#include <cstdint>

#include "externals/dsp/midi/note_data.h"
#include "externals/dsp/stereo_pair.h"

namespace kelmara::blocks::veltra {

class VoiceModeHandler {
  public:
    virtual ~VoiceModeHandler() = default;
    virtual void reset() = 0;
    /// The note slot used (no caller reads it).
    virtual std::uint64_t processNoteOn(const NoteData &note) = 0;
    virtual void processNoteOff(const NoteData &note) = 0;
    virtual bool hasActiveVoices() const = 0;
    virtual void enableSustain(bool on) = 0;
    virtual dsp::StereoPair<float> tick() = 0;
    virtual void setVoiceDepth(float depth) = 0;
    virtual void updateVoiceDetunes() = 0;
    virtual void setVoiceCount(std::uint64_t count) = 0;
};

} // namespace kelmara::blocks::veltra
