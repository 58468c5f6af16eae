/*
 * Converts between interleaved samples without a header and left-justified 32-bit words, in either
 * byte order. The format object makes readers and writers whose public fields the caller then
 * sets. Reading fetches chunks and spreads them over the channel buffers; writing packs a whole
 * block and sends it out at once. Byte order is a template parameter, so it is chosen once per
 * block instead of once per sample.
 */
#include "audio/soundfiles/raw_format.h"

#include <cstring>

namespace {

const char *const k_name = "ORV Raw file";
// Bytes fetched by one read, on the stack: 1440 frames of 16-bit stereo.
constexpr int k_chunk_bytes = 5760;

// One sample of b bytes from the file's byte order to a left-justified word.
template <bool Little>
int32_t unpack(const unsigned char *p, int bytes)
{
    // Bytes 34 12 read as little-endian give 0x1234, then 0x12340000. The size must be 1 to 4
    // bytes, since 0 would shift by 32, which is undefined. Four bytes pass unshifted, which keeps
    // float patterns intact.
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v = (v << 8) | p[Little ? bytes - 1 - i : i];
    return static_cast<int32_t>(v << (32 - 8 * bytes));
}

template <bool Little>
void pack(unsigned char *p, int32_t word, int bytes)
{
    // The reverse of unpack, except that low bits which don't fit are cut without rounding.
    uint32_t v = static_cast<uint32_t>(word) >> (32 - 8 * bytes);
    for (int i = 0; i < bytes; ++i)
        p[Little ? i : bytes - 1 - i] = static_cast<unsigned char>(v >> (8 * i));
}

template <bool Little>
void convert(const unsigned char *chunk, int frames, int fileChannels, int bytes, int *const *dest,
             int destChannels, int offset)
{
    for (int c = 0; c < destChannels; ++c) {
        int *d = dest[c];
        if (!d)
            continue;
        // A destination channel the file doesn't have is filled with silence, so no old samples
        // remain in it.
        if (c >= fileChannels) {
            std::memset(d + offset, 0, sizeof(int) * static_cast<size_t>(frames));
            continue;
        }
        const unsigned char *p = chunk + c * bytes;
        for (int i = 0; i < frames; ++i, p += fileChannels * bytes)
            d[offset + i] = unpack<Little>(p, bytes);
    }
}

template <bool Little>
void packAll(unsigned char *out, const int **source, int count, int channels, int bytes)
{
    for (int c = 0; c < channels; ++c) {
        const int *s = source[c];
        unsigned char *p = out + c * bytes;
        // A null source channel is packed as zeros, which keeps the frame layout whole.
        for (int i = 0; i < count; ++i, p += channels * bytes)
            pack<Little>(p, s ? s[i] : 0, bytes);
    }
}

} // namespace

ORVRawAudioFormat::ORVRawAudioFormat() : juce::AudioFormat(juce::String(k_name), juce::StringArray(".data", ".raw")) {}

juce::Array<int> ORVRawAudioFormat::getPossibleSampleRates()
{
    return {22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000};
}

juce::Array<int> ORVRawAudioFormat::getPossibleBitDepths()
{
    return {8, 16, 24, 32};
}

juce::AudioFormatReader *ORVRawAudioFormat::createReaderFor(juce::InputStream *stream, bool)
{
    return stream ? new ORVRawAudioFormatReader(stream) : nullptr;
}

juce::AudioFormatWriter *ORVRawAudioFormat::createWriterFor(juce::OutputStream *stream, double sampleRate,
                                                            unsigned int channels, int bitsPerSample,
                                                            const juce::StringPairArray &metadata, int quality)
{
    return createWriterForFloat(stream, sampleRate, channels, bitsPerSample, metadata, quality, false);
}

juce::AudioFormatWriter *ORVRawAudioFormat::createWriterForFloat(juce::OutputStream *stream, double sampleRate,
                                                                 unsigned int channels, int bitsPerSample,
                                                                 const juce::StringPairArray &, int, bool floatData)
{
    // A null return leaves the stream with the caller.
    if (!stream || !getPossibleBitDepths().contains(bitsPerSample))
        return nullptr;
    return new ORVRawAudioFormatWriter(stream, sampleRate, channels, static_cast<unsigned int>(bitsPerSample),
                                       floatData);
}

ORVRawAudioFormatReader::ORVRawAudioFormatReader(juce::InputStream *stream) : juce::AudioFormatReader(stream, k_name)
{
    // Start values until the caller describes the layout. While lengthInSamples is 0, a read from
    // frame 0 on gives only silence.
    sampleRate = 44100.0;
    bitsPerSample = 32;
    lengthInSamples = 0;
    numChannels = 1;
    usesFloatingPointData = false;
}

bool ORVRawAudioFormatReader::readSamples(int *const *dest, int destChannels, int destOffset, juce::int64 start,
                                          int count)
{
    // A request past the end is first cleared in full, then shortened to the frames that exist.
    // With 100 frames, reading 32 from frame 90 clears 32 and fetches 10; starting at or past the
    // end fetches none.
    if (start + count > lengthInSamples) {
        for (int c = 0; c < destChannels; ++c)
            if (dest[c])
                std::memset(dest[c] + destOffset, 0, sizeof(int) * static_cast<size_t>(count));
        count = static_cast<int>(juce::jmax<juce::int64>(0, lengthInSamples - start));
    }
    const int bytes = static_cast<int>(bitsPerSample / 8);
    const int frameBytes = bytes * static_cast<int>(numChannels);
    if (count <= 0 || frameBytes <= 0)
        return true;
    input->setPosition(headerSize + start * frameBytes);

    alignas(4) unsigned char fixed[k_chunk_bytes];
    unsigned char *chunk = fixed;
    int perChunk = k_chunk_bytes / frameBytes;
    // A frame larger than the chunk is read alone through bigFrame: 2000 channels of 32 bits take
    // 8000 bytes, and 5760 / 8000 is 0.
    if (perChunk == 0) {
        bigFrame.resize(static_cast<size_t>(frameBytes));
        chunk = reinterpret_cast<unsigned char *>(bigFrame.data());
        perChunk = 1;
    }
    while (count > 0) {
        const int frames = juce::jmin(count, perChunk);
        const int want = frames * frameBytes;
        // A failed read counts as 0 bytes. Whatever is missing is zeroed, so the loop still fills
        // every requested frame and the call returns true.
        const int got = juce::jmax(0, input->read(chunk, want));
        if (got < want)
            std::memset(chunk + got, 0, static_cast<size_t>(want - got));
        if (littleEndian)
            convert<true>(chunk, frames, static_cast<int>(numChannels), bytes, dest, destChannels, destOffset);
        else
            convert<false>(chunk, frames, static_cast<int>(numChannels), bytes, dest, destChannels, destOffset);
        destOffset += frames;
        count -= frames;
    }
    return true;
}

ORVRawAudioFormatWriter::ORVRawAudioFormatWriter(juce::OutputStream *stream, double rate, unsigned int channels,
                                                 unsigned int bits, bool floatData)
    : juce::AudioFormatWriter(stream, k_name, rate, channels, bits)
{
    // Only tells callers what to pass in; packing moves the same bytes either way.
    usesFloatingPointData = floatData;
}

bool ORVRawAudioFormatWriter::write(const int **source, int count)
{
    const int bytes = static_cast<int>(bitsPerSample / 8);
    const int channels = static_cast<int>(numChannels);
    const size_t size = static_cast<size_t>(juce::jmax(0, count)) * static_cast<size_t>(channels * bytes);
    if (size > packedSize) {
        packed.realloc(size);
        packedSize = size;
    }
    auto *out = reinterpret_cast<unsigned char *>(packed.get());
    // The flag is looked at for each block, so it must be set before the first one and then left
    // alone.
    if (littleEndian)
        packAll<true>(out, source, count, channels, bytes);
    else
        packAll<false>(out, source, count, channels, bytes);
    return output->write(out, size);
}
