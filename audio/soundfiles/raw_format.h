// Headerless sample data: everything about the layout (rate, channels,
// sample type, byte order, bytes before the first frame, frame count) comes
// from the caller, which sets the reader's fields after making it.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <vector>

/** The raw format: ".data" and ".raw", recognised by extension only. */
class ORVRawAudioFormat : public juce::AudioFormat {
public:
    ORVRawAudioFormat();

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }

    /** Always a reader, with 44,100 Hz mono 32-bit big-endian integers; it owns the stream. */
    juce::AudioFormatReader *createReaderFor(juce::InputStream *stream, bool deleteStreamIfOpeningFails) override;
    juce::AudioFormatWriter *createWriterFor(juce::OutputStream *stream, double sampleRate, unsigned int channels,
                                             int bitsPerSample, const juce::StringPairArray &metadata,
                                             int quality) override;
    /** No writer without a stream or for a bit depth other than 8, 16, 24 or 32. */
    juce::AudioFormatWriter *createWriterForFloat(juce::OutputStream *stream, double sampleRate,
                                                  unsigned int channels, int bitsPerSample,
                                                  const juce::StringPairArray &metadata, int quality,
                                                  bool floatData);
};

/** Reads interleaved frames from the header size on; missing bytes read as silence. */
class ORVRawAudioFormatReader : public juce::AudioFormatReader {
public:
    explicit ORVRawAudioFormatReader(juce::InputStream *stream);

    bool readSamples(int *const *dest, int destChannels, int destOffset, juce::int64 start, int count) override;

    juce::int64 headerSize = 0;
    juce::int64 lengthLimit = 0; ///< largest frame count to report, 0 for none
    bool littleEndian = false;

private:
    std::vector<char> bigFrame; // one frame, for frames past the fixed chunk
};

/** Packs left-justified 32-bit words (or float bit patterns) into samples. */
class ORVRawAudioFormatWriter : public juce::AudioFormatWriter {
public:
    ORVRawAudioFormatWriter(juce::OutputStream *stream, double sampleRate, unsigned int channels,
                            unsigned int bits, bool floatData);

    bool write(const int **source, int count) override;

    bool littleEndian = false;

private:
    juce::HeapBlock<char> packed;
    size_t packedSize = 0;
};
