/*
 * Packs 32-bit words into WAV or AIFF samples and keeps the header in step with them. A derived
 * constructor writes a header and records dataStart, write() adds frames there, and the derived
 * destructor writes the header again from byte 0. Both headers must have the same length, or the
 * second would run into the samples. A rewind clears the count of the current pass but not the
 * longest one, from which the final sizes come. This needs a stream that can seek.
 */
#include "audio/soundfiles/loop_writers.h"

#include <cmath>
#include <cstring>

namespace {

// The header is written with empty sizes first and patched when the writer
// goes, from the longest run of frames written.
class ChunkedWriter : public LoopRecordWriter {
public:
    ChunkedWriter(juce::OutputStream *stream, const juce::String &name, double rate, unsigned int channels,
                  unsigned int bits, bool floatData, bool littleEndian)
        : LoopRecordWriter(stream, name, rate, channels, bits), little(littleEndian)
    {
        // isFloatingPoint() reports this flag, and jsoundfile_writemorefloats uses it to choose
        // between float bit patterns and integer words.
        usesFloatingPointData = floatData;
    }

    bool write(const int **source, int count) override
    {
        const int bytes = static_cast<int>(bitsPerSample / 8);
        const int channels = static_cast<int>(numChannels);
        const size_t size = static_cast<size_t>(juce::jmax(0, count)) * static_cast<size_t>(channels * bytes);
        // The buffer only grows, so blocks of equal size allocate once. Its old contents don't
        // matter, as each block fills what it writes.
        if (size > packedSize) {
            packed.realloc(size);
            packedSize = size;
        }
        auto *out = reinterpret_cast<unsigned char *>(packed.get());
        for (int c = 0; c < channels; ++c) {
            const int *s = source[c];
            // Channel c starts c samples into the frame and steps a whole frame: in 16-bit stereo
            // the second channel fills bytes 2, 6, 10 and so on.
            unsigned char *p = out + c * bytes;
            for (int i = 0; i < count; ++i, p += channels * bytes)
                pack(p, s ? s[i] : 0, bytes);
        }
        // With no frames the buffer may never have been allocated, so the stream gets a valid
        // address to go with size 0.
        static const unsigned char none = 0;
        if (!output->write(size ? out : &none, size))
            return false;
        // Counted only after a successful write. Writing 1000 frames, rewinding and writing 300
        // leaves written at 300 and longest at 1000.
        written += count;
        longest = juce::jmax(longest, written);
        return true;
    }

    bool resetWritePosition() override
    {
        if (!output->setPosition(dataStart))
            return false;
        written = 0;
        return true;
    }

protected:
    juce::int64 dataBytes() const { return longest * numChannels * (bitsPerSample / 8); }

    // Leaves the stream at the end of the data, its pad byte written.
    void endData()
    {
        // After a rewind the stream may stand in the middle of the data, so the end is sought from
        // the longest pass. Five mono 8-bit frames are 5 bytes and get a pad byte, as chunks take
        // an even number of bytes.
        output->setPosition(dataStart + dataBytes());
        if (dataBytes() & 1)
            output->writeByte(0);
    }

    // Set by the derived constructors once their header is out; resetWritePosition() and endData()
    // rely on it.
    juce::int64 dataStart = 0;
    juce::int64 longest = 0;

private:
    void pack(unsigned char *p, int word, int bytes) const
    {
        // Keeps the top bytes and cuts the rest: 0x12345678 in 2 bytes becomes 0x1234, stored as
        // 34 12 when little, else 12 34. With 4 bytes the shift is 0, so float patterns pass
        // unchanged.
        uint32_t v = static_cast<uint32_t>(word) >> (32 - 8 * bytes);
        // 8-bit WAV samples are unsigned.
        if (bytes == 1 && little)
            v ^= 0x80;
        for (int i = 0; i < bytes; ++i)
            p[little ? i : bytes - 1 - i] = static_cast<unsigned char>(v >> (8 * i));
    }

    bool little;
    juce::int64 written = 0;
    juce::HeapBlock<char> packed;
    size_t packedSize = 0;
};

class WavWriter : public ChunkedWriter {
public:
    WavWriter(juce::OutputStream *stream, double rate, unsigned int channels, unsigned int bits)
        : ChunkedWriter(stream, "WAV file", rate, channels, bits, bits == 32, true)
    {
        writeHeader();
        dataStart = output->getPosition();
    }

    // This has to happen in the derived destructor: writeHeader() belongs to this class, and the
    // JUCE base deletes the stream afterwards.
    ~WavWriter() override
    {
        endData();
        output->setPosition(0);
        writeHeader();
        output->flush();
    }

private:
    void writeHeader()
    {
        const auto data = static_cast<uint32_t>(dataBytes());
        const unsigned int frame = numChannels * (bitsPerSample / 8);
        output->write("RIFF", 4);
        // 36 is "WAVE" (4), the fmt chunk (8 + 16) and the data chunk's header (8). The pad byte
        // counts here but not in the data size: 5 data bytes give 42 here and 5 below.
        output->writeInt(static_cast<int>(36 + data + (data & 1)));
        output->write("WAVEfmt ", 8);
        output->writeInt(16);
        // Format tag 3 is IEEE float, 1 is integer PCM.
        output->writeShort(usesFloatingPointData ? 3 : 1);
        output->writeShort(static_cast<short>(numChannels));
        output->writeInt(static_cast<int>(sampleRate));
        output->writeInt(static_cast<int>(static_cast<unsigned int>(sampleRate) * frame));
        output->writeShort(static_cast<short>(frame));
        output->writeShort(static_cast<short>(bitsPerSample));
        output->write("data", 4);
        output->writeInt(static_cast<int>(data));
    }
};

// The 80-bit extended rate of the COMM chunk.
void writeExtended(juce::OutputStream &out, double rate)
{
    unsigned char e[10] = {};
    if (rate > 0) {
        int exponent = 0;
        const double mantissa = std::frexp(rate, &exponent); // in [0.5, 1)
        const auto bits = static_cast<uint64_t>(std::ldexp(mantissa, 64));
        // The extended format stores its leading 1 explicitly, with a mantissa in [1, 2), so the
        // exponent from frexp drops by one. For 44100 it is 16, giving 16398, and the bytes are 40
        // 0E AC 44 and six zeros. A rate of zero or less leaves ten zero bytes.
        const int biased = exponent - 1 + 16383;
        e[0] = static_cast<unsigned char>(biased >> 8);
        e[1] = static_cast<unsigned char>(biased);
        for (int i = 0; i < 8; ++i)
            e[2 + i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
    }
    out.write(e, 10);
}

class AiffWriter : public ChunkedWriter {
public:
    // Floats need both the flag and 32 bits. Unlike in the WAV writer, 32 bits without the flag
    // stay integers.
    AiffWriter(juce::OutputStream *stream, double rate, unsigned int channels, unsigned int bits, bool floatData)
        : ChunkedWriter(stream, "AIFF file", rate, channels, bits, floatData && bits == 32, false)
    {
        writeHeader();
        dataStart = output->getPosition();
    }

    ~AiffWriter() override
    {
        endData();
        output->setPosition(0);
        writeHeader();
        output->flush();
    }

private:
    void writeHeader()
    {
        const bool aifc = usesFloatingPointData;
        const auto data = static_cast<uint32_t>(dataBytes());
        // "fl32" with its name "32-bit float" (a length byte, 12 characters, a pad).
        const int comm = aifc ? 18 + 4 + 14 : 18;
        // Adds the form type, FVER when present, COMM with its header, the SSND header, the two
        // SSND fields and the padded data. Plain AIFF comes to 46 + data, so its samples start at
        // byte 54.
        const int form = 4 + (aifc ? 12 : 0) + 8 + comm + 8 + 8 + static_cast<int>(data + (data & 1));
        output->write("FORM", 4);
        output->writeIntBigEndian(form);
        output->write(aifc ? "AIFC" : "AIFF", 4);
        if (aifc) {
            output->write("FVER", 4);
            output->writeIntBigEndian(4);
            output->writeIntBigEndian(static_cast<int>(0xA2805140u));
        }
        output->write("COMM", 4);
        output->writeIntBigEndian(comm);
        output->writeShortBigEndian(static_cast<short>(numChannels));
        output->writeIntBigEndian(static_cast<int>(longest));
        output->writeShortBigEndian(static_cast<short>(bitsPerSample));
        writeExtended(*output, sampleRate);
        if (aifc) {
            output->write("fl32", 4);
            output->writeByte(12);
            output->write("32-bit float", 12);
            output->writeByte(0);
        }
        output->write("SSND", 4);
        // The 8 extra bytes are the offset and block size fields that follow, both zero; the pad
        // byte is left out.
        output->writeIntBigEndian(static_cast<int>(data + 8));
        output->writeIntBigEndian(0);
        output->writeIntBigEndian(0);
    }
};

bool depthAllowed(int bits)
{
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

} // namespace

juce::AudioFormatWriter *LoopWavAudioFormat::createWriterFor(juce::OutputStream *stream, double sampleRate,
                                                             unsigned int channels, int bitsPerSample,
                                                             const juce::StringPairArray &, int)
{
    // The channel count must fit the header's 16-bit field. On a null return the stream has not
    // been taken over and still belongs to the caller.
    if (!stream || channels == 0 || channels > 65535 || !depthAllowed(bitsPerSample))
        return nullptr;
    return new WavWriter(stream, sampleRate, channels, static_cast<unsigned int>(bitsPerSample));
}

juce::AudioFormatWriter *LoopAiffAudioFormat::createWriterFor(juce::OutputStream *stream, double sampleRate,
                                                              unsigned int channels, int bitsPerSample,
                                                              const juce::StringPairArray &metadata, int quality)
{
    return createWriterForFloat(stream, sampleRate, channels, bitsPerSample, metadata, quality, false);
}

juce::AudioFormatWriter *LoopAiffAudioFormat::createWriterForFloat(juce::OutputStream *stream, double sampleRate,
                                                                   unsigned int channels, int bitsPerSample,
                                                                   const juce::StringPairArray &, int,
                                                                   bool floatData)
{
    // The channel field of COMM is signed, which halves the limit of the WAV writer.
    if (!stream || channels == 0 || channels > 32767 || !depthAllowed(bitsPerSample))
        return nullptr;
    return new AiffWriter(stream, sampleRate, channels, static_cast<unsigned int>(bitsPerSample), floatData);
}
