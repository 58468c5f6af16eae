// WAV and AIFF writers of our own that can restart at the first frame of
// their data (loop recording): the frames that follow overwrite the earlier
// ones, and the file keeps the longest length written.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** A writer that can go back to the first frame of its data. */
class LoopRecordWriter : public juce::AudioFormatWriter {
public:
    using juce::AudioFormatWriter::AudioFormatWriter;
    /** Moves the writing position to the first frame; false when the stream cannot seek. */
    virtual bool resetWritePosition() = 0;
};

/** WAV with our writer: 8, 16 and 24 bits are integers, 32 bits floats. */
class LoopWavAudioFormat : public juce::WavAudioFormat {
public:
    juce::AudioFormatWriter *createWriterFor(juce::OutputStream *stream, double sampleRate, unsigned int channels,
                                             int bitsPerSample, const juce::StringPairArray &metadata,
                                             int quality) override;
};

/** AIFF with our writer; floats are written as AIFF-C "fl32". */
class LoopAiffAudioFormat : public juce::AiffAudioFormat {
public:
    juce::AudioFormatWriter *createWriterFor(juce::OutputStream *stream, double sampleRate, unsigned int channels,
                                             int bitsPerSample, const juce::StringPairArray &metadata,
                                             int quality) override;
    /** The float flag matters with 32 bits only. */
    juce::AudioFormatWriter *createWriterForFloat(juce::OutputStream *stream, double sampleRate,
                                                  unsigned int channels, int bitsPerSample,
                                                  const juce::StringPairArray &metadata, int quality,
                                                  bool floatData);
};
