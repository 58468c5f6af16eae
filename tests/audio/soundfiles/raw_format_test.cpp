// The raw format's reader and writer, byte by byte.
#include "audio/soundfiles/raw_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

// Opens the bytes as a raw stream, then overwrites the layout fields that the raw data itself
// can't supply. The length is worked out again from the bytes after the header, so a test that
// wants another length sets it afterwards. Needs at least 8 bits and one channel, or the frame
// size is zero and the division fails.
std::unique_ptr<ORVRawAudioFormatReader> reader_on(const bytes &b, unsigned int bits, unsigned int channels,
                                                   bool little = false, juce::int64 header = 0)
{
    // The last argument makes the stream keep its own copy, so the reader outlives the vector it
    // was made from.
    auto *stream = new juce::MemoryInputStream(b.data(), b.size(), true);
    std::unique_ptr<juce::AudioFormatReader> r(ORVRawAudioFormat().createReaderFor(stream, true));
    auto raw = std::unique_ptr<ORVRawAudioFormatReader>(dynamic_cast<ORVRawAudioFormatReader *>(r.release()));
    raw->bitsPerSample = bits;
    raw->numChannels = channels;
    raw->littleEndian = little;
    raw->headerSize = header;
    // Bytes in one frame: 24 bits and 2 channels give 6. It is signed so that a header longer than
    // the data gives a negative length and not a huge one.
    const juce::int64 frame = bits / 8 * channels;
    // Integer division drops a trailing partial frame: 400 bytes at 2 bytes a frame are 200
    // frames.
    raw->lengthInSamples = (juce::int64(b.size()) - header) / frame;
    return raw;
}

// Reads all the channels asked for but returns just one, which lets a test look at a high channel
// of a wide frame.
std::vector<int32_t> read_channel(ORVRawAudioFormatReader &r, juce::int64 start, int count, int channel = 0,
                                  int channels = 1)
{
    // The fill value 77 exposes words the reader never wrote; with zeros they would pass for
    // silence.
    std::vector<std::vector<int32_t>> d(size_t(channels), std::vector<int32_t>(size_t(count), 77));
    std::vector<int *> p;
    for (auto &c : d)
        p.push_back(reinterpret_cast<int *>(c.data()));
    EXPECT_TRUE(r.readSamples(p.data(), channels, 0, start, count));
    return d[size_t(channel)];
}

// Runs the source words through a raw writer into memory and returns the bytes it produced. The
// first channel sets the frame count, so any other non-empty channel must be at least as long.
bytes written(unsigned int bits, unsigned int channels, const std::vector<std::vector<int32_t>> &source,
              bool little = false, bool floats = false)
{
    juce::MemoryBlock block;
    // With false the stream starts the block afresh and doesn't append to it.
    auto *stream = new juce::MemoryOutputStream(block, false);
    std::unique_ptr<juce::AudioFormatWriter> w(
        ORVRawAudioFormat().createWriterForFloat(stream, 44100, channels, int(bits), {}, 0, floats));
    EXPECT_NE(w, nullptr);
    // The byte order has to be set before the first write, as the bytes are laid down then.
    dynamic_cast<ORVRawAudioFormatWriter *>(w.get())->littleEndian = little;
    // An empty source channel is handed over as a null pointer, which stands for a missing
    // channel.
    std::vector<const int *> p;
    for (auto &c : source)
        p.push_back(c.empty() ? nullptr : reinterpret_cast<const int *>(c.data()));
    const int frames = source.empty() || source[0].empty() ? 0 : int(source[0].size());
    EXPECT_TRUE(w->write(p.data(), frames));
    // The stream may grow the block beyond what was written and trims it when destroyed, so the
    // writer must go before the size is read.
    w.reset();
    auto *data = static_cast<const unsigned char *>(block.getData());
    return bytes(data, data + block.getSize());
}

TEST(RawFormatTest, describes_itself_as_the_part_of_the_manager_that_takes_anything)
{
    ORVRawAudioFormat f;
    EXPECT_EQ(f.getFormatName(), "ORV Raw file");
    EXPECT_EQ(f.getFileExtensions(), juce::StringArray(".data", ".raw"));
    EXPECT_EQ(f.getPossibleSampleRates(), (juce::Array<int>{22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000}));
    EXPECT_EQ(f.getPossibleBitDepths(), (juce::Array<int>{8, 16, 24, 32}));
    const bytes none;
    std::unique_ptr<juce::AudioFormatReader> r(
        f.createReaderFor(new juce::MemoryInputStream(none.data(), 0, false), true));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->sampleRate, 44100.0);
    EXPECT_EQ(r->bitsPerSample, 32u);
    EXPECT_EQ(r->numChannels, 1u);
    EXPECT_EQ(r->lengthInSamples, 0);
    EXPECT_FALSE(r->usesFloatingPointData);
    EXPECT_EQ(r->getFormatName(), "ORV Raw file");
    // Unsupported depths and missing streams make no writer.
    juce::MemoryBlock block;
    // When no writer is made the stream still belongs to the caller, hence the delete below.
    auto *stream = new juce::MemoryOutputStream(block, false);
    EXPECT_EQ(f.createWriterFor(stream, 44100, 1, 12, {}, 0), nullptr);
    delete stream;
    EXPECT_EQ(f.createWriterFor(nullptr, 44100, 1, 16, {}, 0), nullptr);
}

TEST(RawFormatTest, samples_become_left_justified_words_in_either_byte_order)
{
    // Each row is checked in both directions. The sample fills the top bits of the word: 0x1234 at
    // 16 bits becomes 0x12340000. Eight-bit data is signed, so 0x80 is the most negative value and
    // 0x00 is silence.
    const struct {
        bytes data;
        unsigned int bits;
        bool little;
        int32_t word;
    } cases[] = {
        {{0x80}, 8, false, INT32_MIN},
        {{0x7f}, 8, false, 0x7f000000},
        {{0x00}, 8, false, 0},
        {{0x12, 0x34}, 16, false, 0x12340000},
        {{0x34, 0x12}, 16, true, 0x12340000},
        {{0x12, 0x34, 0x56}, 24, false, 0x12345600},
        {{0x56, 0x34, 0x12}, 24, true, 0x12345600},
        {{0xfe, 0xdc, 0xba, 0x98}, 32, false, int32_t(0xfedcba98)},
        {{0x98, 0xba, 0xdc, 0xfe}, 32, true, int32_t(0xfedcba98)},
    };
    for (const auto &c : cases) {
        auto r = reader_on(c.data, c.bits, 1, c.little);
        EXPECT_EQ(read_channel(*r, 0, 1), std::vector<int32_t>{c.word}) << c.bits << " " << c.little;
        // And back: the same bytes.
        EXPECT_EQ(written(c.bits, 1, {{c.word}}, c.little), c.data) << c.bits << " " << c.little;
    }
}

TEST(RawFormatTest, reads_past_the_end_or_the_header_as_silence)
{
    // 200 big-endian frames whose high byte is the frame number plus one and whose low byte is
    // zero: frame 0 holds 1, frame 199 holds 200. No two frames are equal, so a wrong offset
    // shows.
    bytes b(200 * 2);
    for (size_t i = 0; i < b.size(); i += 2)
        b[i] = uint8_t(1 + i / 2);
    auto r = reader_on(b, 16, 1);
    // Frames 190 to 289 are asked for, but only 190 to 199 exist. The first ten carry 191 to 200
    // in the top byte and the other ninety must be zero, not 77.
    std::vector<int32_t> v = read_channel(*r, 190, 100);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(v[size_t(i)], int32_t(uint32_t(uint8_t(191 + i)) << 24)) << i;
    for (int i = 10; i < 100; ++i)
        ASSERT_EQ(v[size_t(i)], 0) << i;

    // A length past the data (a short file): the missing bytes are silence.
    r->lengthInSamples = 300;
    // Frame 199 is the last with data. Frames 200 and 201 lie inside the claimed length but have
    // no bytes.
    v = read_channel(*r, 199, 3);
    EXPECT_EQ(v, (std::vector<int32_t>{int32_t(uint32_t(200) << 24), 0, 0}));

    // A 1,000-byte header on 400 bytes makes the computed length (400 - 1000) / 2 = -300. It is
    // replaced by 5 so that the read is within the length yet wholly past the data.
    auto past = reader_on(b, 16, 1, false, 1000);
    past->lengthInSamples = 5;
    EXPECT_EQ(read_channel(*past, 0, 5), std::vector<int32_t>(5, 0));
}

TEST(RawFormatTest, extra_destination_channels_are_cleared_and_null_ones_left_alone)
{
    const bytes b{0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00}; // 2 channels, 2 frames
    auto r = reader_on(b, 16, 2);
    std::vector<int32_t> a(2, 77), skip(2, 77), extra(2, 77);
    // The file has two channels. Slot 1 is null and must be skipped, while slot 2 has no source
    // channel and must be zeroed.
    int *dest[] = {reinterpret_cast<int *>(a.data()), nullptr, reinterpret_cast<int *>(extra.data())};
    ASSERT_TRUE(r->readSamples(dest, 3, 0, 0, 2));
    EXPECT_EQ(a, (std::vector<int32_t>{0x01000000, 0x03000000}));
    EXPECT_EQ(skip, (std::vector<int32_t>{77, 77}));
    EXPECT_EQ(extra, (std::vector<int32_t>{0, 0}));
}

TEST(RawFormatTest, frames_past_the_chunk_buffer_are_read_one_at_a_time)
{
    // 2,000 channels of 32 bits: 8,000 bytes a frame.
    const unsigned int channels = 2000;
    bytes b(size_t(channels) * 4 * 3);
    // Marks only the last channel of each frame, at byte 7,996 of its 8,000. A slip in the frame
    // stride or channel offset would read a zero instead.
    for (size_t f = 0; f < 3; ++f)
        b[f * channels * 4 + 4 * 1999] = uint8_t(10 + f);
    auto r = reader_on(b, 32, channels);
    EXPECT_EQ(r->lengthInSamples, 3);
    EXPECT_EQ(read_channel(*r, 0, 3, 1999, int(channels)),
              (std::vector<int32_t>{10 << 24, 11 << 24, 12 << 24}));
}

TEST(RawFormatTest, writes_interleaved_frames_with_silence_for_missing_channels)
{
    // The second channel is missing, so two zero bytes follow each sample of the first and the
    // frames keep their width.
    EXPECT_EQ(written(16, 2, {{0x11110000, 0x22220000}, {}}), (bytes{0x11, 0x11, 0, 0, 0x22, 0x22, 0, 0}));
    // At 24 bits the lowest byte is cut off, not rounded: 0x11223344 leaves 11 22 33, stored in
    // reverse for little-endian.
    EXPECT_EQ(written(24, 2, {{0x11223344}, {int32_t(0x99887766)}}, true),
              (bytes{0x33, 0x22, 0x11, 0x77, 0x88, 0x99}));
    // Float bit patterns pass whole at 32 bits.
    float half = 0.5f;
    int32_t bits;
    // Copies the bit pattern of 0.5, 0x3f000000, without converting the value to an integer.
    std::memcpy(&bits, &half, 4);
    EXPECT_EQ(written(32, 1, {{bits}}, false, true), (bytes{0x3f, 0x00, 0x00, 0x00}));
    EXPECT_EQ(written(16, 1, {{}}), bytes{});
}

} // namespace
