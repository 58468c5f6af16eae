#pragma once

// A voice's pitch record and the note-dependent laws: the tuning skew, the
// loudness compensation and the per-sample pitch with glide.

#include "externals/devices/veltra/state.h"

namespace kelmara::blocks::veltra {

struct VoiceState {
    Vec4 note{69.0f}; // fractional MIDI note, tuning skew included
    Vec4 glidedNote{69.0f};
    Vec4 targetFrequency{440.0f};
    Vec4 glidedFrequency{440.0f};
    Vec4 phaseIncrement{0.01f};
    Vec4 oscillator1RandomRatio{1.0f};
    Vec4 voiceModeRatio{1.0f};
    Vec4 oscillator2RandomRatio{1.0f};
    Vec4 globalBendRatio{1.0f};
    Vec4 noteBendRatio{1.0f};
    Vec4 oscillator1Ratio{1.0f}; // oscillator1RandomRatio * voiceModeRatio
    Vec4 oscillator2Ratio{1.0f}; // voiceModeRatio * oscillator2RandomRatio
    Vec4 bendRatio{1.0f};        // noteBendRatio * globalBendRatio
};

/// The frequency factor that moves an equal-tempered note toward the skewed
/// table at depth (notes 24 to 83; 1 for every other note).
float calcSkewFactor(int note, float depth) noexcept;
/// The note gain: the 40-phon contour relative to its level at 20 Hz, a hundredth in dB.
float computeNoteGain(float frequency) noexcept;
/// The level of the 40-phon equal-loudness contour at frequency, in dB.
float computePhon40EqualLoudness(float frequency) noexcept;

namespace detail {

/// Glide, then bend and transposition on the frequency: the base phase step.
void updateBasePhasor(VoiceState &voice, const State &state) noexcept;

} // namespace detail

} // namespace kelmara::blocks::veltra
