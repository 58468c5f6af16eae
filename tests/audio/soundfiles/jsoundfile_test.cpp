/*
 * Covers a jsoundfile object's reading and writing of sound files, apart from playback. Reading
 * tests write a file by other means, open it, and compare header getters and samples from
 * readfloats. Writing tests go the other way: an open that fails still names the target, format
 * and sr set it up, preparetowrite opens it, writecallback delivers samples and finishwriting
 * closes it; writefloats and writeraw do the whole job in one call. The results are then read back
 * as bytes or through the support library. Raw files, chunk data, rounding and dither are checked
 * down to single values.
 */
#include "audio/soundfiles/soundfile_fixture.h"

#include "support/console_capture.h"
#include "support/sound_files.h"
#include "zov/path.h"
#include "zov/sysmem.h"

#include <cmath>
#include <cstring>

namespace {

using namespace zov_test;

// Gathers the getters' answers so that one EXPECT_EQ compares them together; the stream operator
// below gives the text of a failure.
struct header {
    long channels, rate, frames, frames_out, bits;
    uint32_t format;
    bool operator==(const header &) const = default;
};

std::ostream &operator<<(std::ostream &os, const header &h)
{
    // The hex setting would stick to the stream, so std::dec puts it back for whatever is printed
    // next.
    return os << h.channels << " ch, " << h.rate << " Hz, " << h.frames << "/" << h.frames_out << " frames, "
              << h.bits << " bits, format " << std::hex << h.format << std::dec;
}

header read_header(void *x)
{
    // None of the files has this length, so it would show a getlength64 that leaves its argument
    // unwritten.
    uint64_t frames = 12345;
    long n = call(x, "getlength64", &frames);
    return {call(x, "getchannelcount"), call(x, "getsr"), n, static_cast<long>(frames), call(x, "getbitspersample"),
            static_cast<uint32_t>(call(x, "getformat"))};
}

using JSoundfileTest = soundfile_test;

TEST_F(JSoundfileTest, reads_the_headers_and_codes_of_each_format)
{
    const struct {
        const char *name;
        int format, channels, rate;
        long frames, bits;
        const char *code;
    } cases[] = {
        {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 1000, 16, "WAVE"},
        {"b.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 48000, 333, 24, "AIFF"},
        {"c.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 3, 96000, 10, 32, "WAVE"},
        {"d.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_S8, 2, 22050, 7, 8, "AIFF"},
        {"e.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000, 64, 8, "WAVE"},
        {"f.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, 500, 16, "FLAC"},
        // Decoded Vorbis is reported as 16-bit floats.
        {"g.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 44100, 4410, 16, "OggS"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(write_sound_file(dir / c.name, c.format, c.channels, c.rate, c.frames)) << c.name;
        ASSERT_EQ(open(file.get(), c.name), 0) << c.name;
        EXPECT_EQ(read_header(file.get()), (header{c.channels, c.rate, c.frames, c.frames, c.bits, code(c.code)}))
            << c.name;
    }
}

TEST_F(JSoundfileTest, files_that_cannot_be_read_give_minus_one_and_an_empty_header)
{
    ASSERT_TRUE(write_sound_file(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 100));
    write_bytes(dir / "noise.wav", {'R', 'I', 'F', 'F', ' ', 'n', 'o', 't', ' ', 'a', ' ', 'f', 'i', 'l', 'e'});
    ASSERT_EQ(open(file.get(), "a.wav"), 0);
    // The full header is not compared here: with no reader, getsr answers with the stored rate,
    // and getformat can still answer from the name, as tests below show.
    for (const char *name : {"missing.wav", "noise.wav", ""}) {
        EXPECT_EQ(open(file.get(), name), -1) << name;
        // Set to 1 so that the 0 below is seen to be written.
        uint64_t frames = 1;
        EXPECT_EQ(call(file.get(), "getlength64", &frames), 0) << name;
        EXPECT_EQ(frames, 0u);
        EXPECT_EQ(call(file.get(), "getchannelcount"), 0) << name;
        EXPECT_EQ(call(file.get(), "getbitspersample"), 0) << name;
    }
}

TEST_F(JSoundfileTest, files_outside_the_path_table_are_read_from_a_memory_copy)
{
    ASSERT_TRUE(write_sound_file(dir / "m.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2, 32000, 250));
    // The default path is process-wide state and is restored on the last line.
    short old = path_getdefault();
    path_setdefault(folder, 0);
    EXPECT_EQ(call(file.get(), "open", short(0), "m.aif", -1L, 0L), 0);
    EXPECT_EQ(read_header(file.get()), (header{2, 32000, 250, 250, 16, code("AIFF")}));
    // Index 21 is frame 10, channel 1, since samples are interleaved: 2 * 10 + 1. The tolerance is
    // one 16-bit step.
    EXPECT_NEAR(read_all(file.get(), 2)[21], ramp_sample(10, 1, 2), 1.0 / 32768);
    // Written files need a folder of the file system.
    EXPECT_EQ(call(file.get(), "preparetowrite", 2L, 16L, char(0)), -1);
    EXPECT_EQ(call(file.get(), "open", short(0), "missing.aif", -1L, 0L), -1);
    // Tried by content: the codecs' formats know their own streams.
    ASSERT_TRUE(write_sound_file(dir / "m.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 22050, 40));
    ASSERT_TRUE(write_sound_file(dir / "m.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050, 4000));
    EXPECT_EQ(call(file.get(), "open", short(0), "m.flac", -1L, 0L), 0);
    EXPECT_EQ(read_header(file.get()), (header{1, 22050, 40, 40, 16, code("FLAC")}));
    EXPECT_EQ(call(file.get(), "open", short(0), "m.ogg", -1L, 0L), 0);
    EXPECT_EQ(read_header(file.get()), (header{1, 22050, 4000, 4000, 16, code("OggS")}));
    path_setdefault(old, 0);
}

TEST_F(JSoundfileTest, reads_floats_interleaved_mixed_down_or_copied)
{
    ASSERT_TRUE(write_sound_file(dir / "s.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100, 300));
    ASSERT_TRUE(write_sound_file(dir / "m.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, 300));
    ASSERT_EQ(open(file.get(), "s.wav"), 0);
    std::vector<float> two = read_all(file.get(), 2);
    std::vector<float> one = read_all(file.get(), 1);
    std::vector<float> three(9, -9.f);
    // Three frames from frame 7, spread over three channels of a stereo file: nine floats in all.
    // The arguments are buffer, first frame, frame count and channel count.
    call<void>(file.get(), "readfloats", three.data(), uint64_t(7), uint64_t(3), 3L);
    for (long i = 0; i < 300; ++i) {
        ASSERT_EQ(two[size_t(2 * i)], ramp_sample(i, 0, 2)) << i;
        ASSERT_EQ(two[size_t(2 * i + 1)], ramp_sample(i, 1, 2)) << i;
        // The mean is taken in double and rounded to float once. The comparison is exact, so
        // adding in float first could differ in the last bit.
        const double mean = (double(ramp_sample(i, 0, 2)) + ramp_sample(i, 1, 2)) / 2;
        ASSERT_EQ(one[size_t(i)], float(mean)) << i;
    }
    // A third channel copies the file's last.
    for (long i = 0; i < 3; ++i)
        EXPECT_EQ(three[size_t(3 * i + 2)], ramp_sample(7 + i, 1, 2));

    ASSERT_EQ(open(file.get(), "m.wav"), 0);
    // A mono file read as two channels gives its one channel twice.
    two = read_all(file.get(), 2);
    for (long i = 0; i < 300; ++i)
        ASSERT_TRUE(two[size_t(2 * i)] == ramp_sample(i, 0, 1) && two[size_t(2 * i + 1)] == ramp_sample(i, 0, 1)) << i;
    // Past the end: silence.
    std::vector<float> tail(20, -9.f);
    // Twenty frames from 290 of a 300-frame file: indexes 0 to 9 are frames 290 to 299, and the
    // other ten must be overwritten with zeros, not left at -9.
    call<void>(file.get(), "readfloats", tail.data(), uint64_t(290), uint64_t(20), 1L);
    EXPECT_EQ(tail[9], ramp_sample(299, 0, 1));
    for (size_t i = 10; i < 20; ++i)
        EXPECT_EQ(tail[i], 0.f) << i;
}

TEST_F(JSoundfileTest, integer_samples_are_scaled_by_two_to_the_minus_31)
{
    // 16-bit sample 0x4000 is the 32-bit word 0x40000000.
    write_bytes(dir / "x.raw", {0x40, 0x00, 0x80, 0x00, 0xff, 0xff});
    t_jsoundfile_rwraw_data raw{44100, 1, gensym("int16"), 0, 0, 0, nullptr};
    ASSERT_EQ(call(file.get(), "openraw", short(folder), "x.raw", &raw), 0);
    // The words are shifted up to 32 bits and divided by 2 to the 31: 0x40000000 gives 0.5,
    // 0x80000000 gives -1, and 0xffff0000, which is -65536, gives -1/32768.
    std::vector<float> v = read_all(file.get(), 1);
    EXPECT_EQ(v, (std::vector<float>{0.5f, -1.f, -1.f / 32768}));
}

TEST_F(JSoundfileTest, raw_files_take_their_layout_from_the_record)
{
    write_bytes(dir / "k.data", std::vector<unsigned char>(1000, 0));
    // The file has 1,000 bytes. Three 16-bit channels after a 10-byte header make 990 / 6 = 165
    // frames; a limit of 100 cuts that to 100, while a limit of 0 means none. Two channels read as
    // 32-bit floats make 1000 / 8 = 125. A header longer than the file still opens, with no
    // frames, but zero channels is an error.
    const struct {
        int32_t channels;
        const char *type;
        int64_t limit, header;
        long result, frames, bits, isfloat;
    } cases[] = {
        {3, "int16", 0, 10, 0, 165, 16, 0},
        {3, "int16", 100, 10, 0, 100, 16, 0},
        {2, "float64", 0, 0, 0, 125, 32, 1}, // unlisted types are 32-bit floats
        {1, "int32", 0, 0, 0, 250, 32, 0},
        {1, "int8", 0, 2000, 0, 0, 8, 0},    // the header passes the end
        {0, "int8", 0, 0, -1, 0, 0, 0},      // no frames without channels
    };
    for (const auto &c : cases) {
        t_jsoundfile_rwraw_data raw{48000, c.channels, gensym(c.type), 1, c.limit, c.header, nullptr};
        EXPECT_EQ(call(file.get(), "openraw", short(folder), "k.data", &raw), c.result) << c.type;
        EXPECT_EQ(call(file.get(), "getlength"), c.frames) << c.type << " " << c.limit;
        EXPECT_EQ(call(file.get(), "getbitspersample"), c.bits) << c.type;
        EXPECT_EQ(call(file.get(), "getisfloatdata"), c.isfloat) << c.type;
        EXPECT_EQ(call(file.get(), "getformat"), c.result ? long(code("DATA")) : long(code("DATA"))) << c.type;
    }
    // Opened by extension, a raw file has the defaults: 32-bit mono.
    ASSERT_EQ(open(file.get(), "k.data"), 0);
    // 1,000 bytes at four bytes a frame are 250 frames.
    EXPECT_EQ(read_header(file.get()), (header{1, 44100, 250, 250, 32, code("DATA")}));
}

TEST_F(JSoundfileTest, the_stored_rate_answers_without_a_reader_truncated)
{
    // Truncated, not rounded: 44100.9 answers 44100.
    call<void>(file.get(), "sr", 44100.9);
    EXPECT_EQ(call(file.get(), "getsr"), 44100);
    ASSERT_TRUE(write_sound_file(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 22050, 10));
    ASSERT_EQ(open(file.get(), "a.wav"), 0);
    EXPECT_EQ(call(file.get(), "getsr"), 22050);
    call<void>(file.get(), "sr", 96000.7);
    // A rate set while a file is open takes over from the file's own 22050, and it stays after the
    // close.
    EXPECT_EQ(call(file.get(), "getsr"), 96000);
    call(file.get(), "close");
    EXPECT_EQ(call(file.get(), "getsr"), 96000);
}

// A request as the asynchronous file thread hands it over.
t_asyncfile_params request_for(float *buffer, t_ptr_uint count, int32_t channels, int32_t restart = 0)
{
    // The braces zero the fields not set below, among them the position. The buffer is borrowed
    // and must outlive the request.
    t_asyncfile_params r{};
    r.buffer = buffer;
    r.requested = count;
    r.extra[0] = channels;
    r.extra[1] = restart;
    // A value no successful callback returns, so a result of 0 shows that the callback wrote it.
    r.result = 99;
    return r;
}

TEST_F(JSoundfileTest, a_new_object_writes_24_bit_flac_to_the_file_it_named)
{
    // The open fails because the file does not exist, yet the object keeps the name as its write
    // target and takes the format from the extension.
    EXPECT_EQ(open(file.get(), "new.flac"), -1);
    EXPECT_EQ(call(file.get(), "getformat"), long(code("FLAC")));
    call<void>(file.get(), "sr", 48000.0);
    // No bit depth is given here; the file read back below shows that FLAC then gets 24 bits.
    ASSERT_EQ(call(file.get(), "preparetowrite", 2L, 0L, char(0)), 0);
    EXPECT_EQ(call(file.get(), "writestatus"), 1);
    EXPECT_EQ(call(file.get(), "writeformatcanloop"), 0);
    std::vector<float> values;
    for (long i = 0; i < 1000; ++i)
        for (int c = 0; c < 2; ++c)
            values.push_back(ramp_sample(i, c, 2));
    // For writing, the request counts floats, not frames: 1,000 stereo frames are 2,000.
    t_asyncfile_params r = request_for(values.data(), values.size(), 2);
    EXPECT_EQ(call(file.get(), "writecallback", &r), 0);
    EXPECT_EQ(r.actual, values.size());
    EXPECT_EQ(r.result, 0);
    // The file is read back only after this call, which ends the write and brings writestatus from
    // 1 to 0.
    EXPECT_EQ(call(file.get(), "finishwriting"), 0);
    EXPECT_EQ(call(file.get(), "writestatus"), 0);

    sound_file back = read_sound_file(dir / "new.flac");
    EXPECT_EQ(back.info.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    EXPECT_EQ(back.info.samplerate, 48000);
    ASSERT_EQ(back.info.frames, 1000);
    // The tolerance is one step of a 24-bit sample.
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_NEAR(back.samples[i], values[i], 1.0 / (1 << 23)) << i;
}

TEST_F(JSoundfileTest, ogg_vorbis_is_written_and_read_through_the_codec_libraries)
{
    std::vector<float> values;
    for (long i = 0; i < 44100; ++i)
        values.push_back(float(0.5 * std::sin(2 * M_PI * double(i) / 100)));
    // The result is ignored: the file does not exist yet, and the call serves to name it.
    open(file.get(), "v.ogg");
    call<void>(file.get(), "format", code("OggS"));
    call<void>(file.get(), "sr", 44100.0);
    ASSERT_EQ(call(file.get(), "preparetowrite", 1L, 16L, char(0)), 0);
    t_asyncfile_params r = request_for(values.data(), values.size(), 1);
    call(file.get(), "writecallback", &r);
    call(file.get(), "finishwriting");
    sound_file back = read_sound_file(dir / "v.ogg");
    EXPECT_EQ(back.info.format, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    EXPECT_EQ(back.info.frames, 44100);

    ASSERT_EQ(open(file.get(), "v.ogg"), 0);
    EXPECT_EQ(call(file.get(), "getformat"), long(code("OggS")));
    std::vector<float> ours = read_all(file.get(), 1);
    ASSERT_EQ(ours.size(), values.size());
    double error = 0;
    // Both ends are left out of the comparison. The limit of 0.05 is a tenth of the sine's
    // amplitude, while the number of frames must match exactly.
    for (size_t i = 1000; i < 40000; ++i)
        error = std::max(error, double(std::abs(ours[i] - values[i])));
    EXPECT_LT(error, 0.05) << "lossy, but the sine";
}

TEST_F(JSoundfileTest, the_read_callback_fills_the_request_as_readfloats_does)
{
    ASSERT_TRUE(write_sound_file(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100, 100));
    ASSERT_EQ(open(file.get(), "a.wav"), 0);
    std::vector<float> buffer(20, -9.f);
    // For reading, the request counts frames, unlike the write request above: 10 here with two
    // channels fills all 20 floats.
    t_asyncfile_params r = request_for(buffer.data(), 10, 2);
    r.position = 5;
    EXPECT_EQ(call(file.get(), "readcallback", &r), 0);
    EXPECT_EQ(r.actual, 10u);
    EXPECT_EQ(r.result, 0);
    for (long i = 0; i < 10; ++i)
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(buffer[size_t(2 * i + c)], ramp_sample(5 + i, c, 2)) << i;
}

// The 32-bit big-endian words of a raw file.
std::vector<int32_t> words_of(const std::string &path)
{
    std::vector<unsigned char> b = file_bytes(path);
    std::vector<int32_t> w;
    // Up to three bytes left over at the end are dropped. The cast to uint32_t comes before the
    // shift because a byte would otherwise be promoted to int, and 24 places could reach its sign
    // bit.
    for (size_t i = 0; i + 4 <= b.size(); i += 4)
        w.push_back(int32_t(uint32_t(b[i]) << 24 | uint32_t(b[i + 1]) << 16 | uint32_t(b[i + 2]) << 8 | b[i + 3]));
    return w;
}

TEST_F(JSoundfileTest, floats_become_limited_32_bit_words_rounded_as_quantization_says)
{
    // Values beyond ±1 are limited first, so 1.5 gives 2147483647 and -1.5 gives the same word as
    // -1, namely -2147483647. The most negative 32-bit word does not occur.
    std::vector<float> values{1.5f, -1.f, -1.5f, 0.5f, -0.5f, 0.25f, 0.f};
    t_jsoundfile_rwraw_data raw{44100, 1, gensym("int32"), 0, long(values.size()), 0, values.data()};
    ASSERT_EQ(call(file.get(), "writeraw", short(folder), "w.raw", &raw), 0);
    // 0.5 × 2147483647 is a tie: to even.
    EXPECT_EQ(words_of(dir / "w.raw"), (std::vector<int32_t>{2147483647, -2147483647, -2147483647, 1073741824,
                                                             -1073741824, 536870912, 0}));
    // With quantization 1 the words round down, towards minus infinity: 1073741823.5 becomes
    // 1073741823, -1073741823.5 becomes -1073741824, and 536870911.75 loses its fraction instead
    // of going up.
    object_attr_setlong(file.get(), gensym("quantization"), 1);
    ASSERT_EQ(call(file.get(), "writeraw", short(folder), "w.raw", &raw), 0);
    EXPECT_EQ(words_of(dir / "w.raw"), (std::vector<int32_t>{2147483647, -2147483647, -2147483647, 1073741823,
                                                             -1073741824, 536870911, 0}));
    // Little-endian, 16 bits: the words' top halves.
    t_jsoundfile_rwraw_data little{44100, 1, gensym("int16"), 1, 2, 0, values.data() + 3};
    // The record starts at the fourth value and takes two, 0.5 and -0.5. Quantization is still 1,
    // so the words are 0x3fffffff and 0xc0000000; their top halves, low byte first, are ff 3f and
    // 00 c0.
    ASSERT_EQ(call(file.get(), "writeraw", short(folder), "w.raw", &little), 0);
    EXPECT_EQ(file_bytes(dir / "w.raw"), (std::vector<unsigned char>{0xff, 0x3f, 0x00, 0xc0}));
}

TEST_F(JSoundfileTest, writing_refusals_post_their_texts)
{
    console_capture console;
    EXPECT_EQ(open(file.get(), "out.wav"), -1);
    // The name still counts as the target, but the unknown code set after it makes the format
    // unusable.
    call<void>(file.get(), "format", code("XXXX"));
    EXPECT_EQ(call(file.get(), "preparetowrite", 2L, 16L, char(0)), -1);
    call<void>(file.get(), "format", code("FLAC"));
    EXPECT_EQ(call(file.get(), "preparetowrite", 2L, 32L, char(0)), -1); // FLAC has 16 and 24 bits
    EXPECT_EQ(open(file.get(), "no/such/folder.wav"), -1);
    EXPECT_EQ(call(file.get(), "preparetowrite", 2L, 16L, char(0)), -1);
    // One text for each refused preparetowrite, in order. The failed opens post nothing, or their
    // texts would be in the list.
    EXPECT_EQ(console.texts(), (std::vector<std::string>{
                                   "jsoundfile_writefloats: bogus format specified",
                                   "jsoundfile_writefloats: bogus format specified",
                                   "jsoundfile_writefloats: could not create output stream. check permissions of "
                                   "output directory.",
                               }));
    // Cleared so that the next check sees just the text of resetwriteposition, which has no open
    // write to act on here.
    console.clear();
    call<void>(file.get(), "resetwriteposition");
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"jsoundfile: could not reset write position"}));
}

TEST_F(JSoundfileTest, writable_types_list_every_format_but_core_audio)
{
    uint32_t *codes = nullptr;
    t_symbol **suffixes = nullptr;
    long count = 0;
    char flag = 0;
    call<void>(file.get(), "getwriteabletypes", &codes, &suffixes, &count, &flag);
    EXPECT_EQ(flag, 1);
    ASSERT_EQ(count, 5);
    // Five 4-byte codes and five 8-byte pointers, on a 64-bit build. The two arrays run in
    // parallel: suffix i belongs to code i.
    EXPECT_EQ(sysmem_ptrsize(codes), 20);
    EXPECT_EQ(sysmem_ptrsize(suffixes), 40);
    const char *names[] = {".wav", ".aiff", ".flac", ".ogg", ".data"};
    const uint32_t expected[] = {code("WAVE"), code("AIFF"), code("FLAC"), code("OggS"), code("DATA")};
    for (long i = 0; i < count; ++i) {
        EXPECT_EQ(codes[i], expected[i]) << i;
        EXPECT_STREQ(suffixes[i]->s_name, names[i]) << i;
    }
    // The caller owns both arrays and frees them. The symbols they point to are not freed.
    sysmem_freeptr(codes);
    sysmem_freeptr(suffixes);
}

std::vector<float> constant(long frames, float v)
{
    return std::vector<float>(size_t(frames), v);
}

TEST_F(JSoundfileTest, wav_and_aiff_writers_restart_at_the_first_frame)
{
    const struct {
        const char *name, *format;
        long bits;
        char isfloat;
        int sf_format;
    } cases[] = {
        {"l.wav", "WAVE", 16, 0, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"l32.wav", "WAVE", 32, 0, SF_FORMAT_WAV | SF_FORMAT_FLOAT}, // 32-bit WAV is float
        {"l.aif", "AIFF", 24, 0, SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        {"lf.aif", "AIFF", 32, 1, SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
        {"l8.wav", "WAVE", 8, 0, SF_FORMAT_WAV | SF_FORMAT_PCM_U8},
    };
    // 101 mono frames make an odd number of data bytes at 8 bits (101) and at 24 bits (303), a
    // length that WAV and AIFF chunks have to pad to even.
    for (const auto &c : cases) {
        open(file.get(), c.name);
        call<void>(file.get(), "format", code(c.format));
        call<void>(file.get(), "sr", 32000.0);
        ASSERT_EQ(call(file.get(), "preparetowrite", 1L, c.bits, c.isfloat), 0) << c.name;
        EXPECT_EQ(call(file.get(), "writeformatcanloop"), 1);
        std::vector<float> a = constant(101, 0.5f), b = constant(50, -0.25f);
        t_asyncfile_params first = request_for(a.data(), a.size(), 1);
        // The final 1 asks for a restart: these 50 frames overwrite frames 0 to 49, and frames 50
        // to 100 of the first request must survive. The file therefore stays 101 frames long.
        t_asyncfile_params again = request_for(b.data(), b.size(), 1, 1);
        call(file.get(), "writecallback", &first);
        call(file.get(), "writecallback", &again);
        call(file.get(), "finishwriting");

        sound_file back = read_sound_file(dir / c.name);
        EXPECT_EQ(back.info.format, c.sf_format) << c.name;
        EXPECT_EQ(back.info.samplerate, 32000) << c.name;
        ASSERT_EQ(back.info.frames, 101) << c.name;
        // Exact comparison works at each depth used here, because 0.5 and -0.25 are whole steps
        // even at 8 bits: 64 and -32 of 128.
        EXPECT_EQ(back.samples[0], -0.25f) << c.name;
        EXPECT_EQ(back.samples[49], -0.25f) << c.name;
        EXPECT_EQ(back.samples[50], 0.5f) << c.name;
        EXPECT_EQ(back.samples[100], 0.5f) << c.name;
        // Read back by the object too.
        ASSERT_EQ(open(file.get(), c.name), 0) << c.name;
        EXPECT_EQ(read_all(file.get(), 1)[100], 0.5f) << c.name;
    }
}

// A big-endian AIFF with markers and an instrument chunk.
std::vector<unsigned char> aiff_with_instrument()
{
    std::vector<unsigned char> b;
    b.reserve(128);
    auto tag = [&](const char *t) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(t[i]));
    };
    auto u32 = [&](uint32_t v) {
        for (int i = 3; i >= 0; --i)
            b.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    };
    tag("FORM");
    // A placeholder for the form's size, filled in at the end once the length is known.
    u32(0);
    tag("AIFF");
    tag("COMM");
    // The 18 bytes are the channel count (2), frame count (4), sample width (2) and the rate as an
    // 80-bit float (10).
    u32(18);
    u16(1);
    u32(4);
    u16(16);
    // The exponent 0x400e less its bias of 16383 is 15, so the top 16 bits of the mantissa,
    // 0xac44, are the whole number 44100.
    const unsigned char rate[10] = {0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0}; // 44100
    b.insert(b.end(), rate, rate + 10);
    tag("MARK");
    // Two bytes of count, then the markers: id, position and a length-prefixed name. The first
    // takes 2 + 4 + 2 = 8 bytes. The second has a name of 1 + 2 bytes, padded to 4, which makes
    // 10.
    u32(2 + 8 + 10);
    u16(2);
    u16(1), u32(100), b.push_back(1), b.push_back('a');              // odd length: no pad
    u16(7), u32(300), b.push_back(2), b.push_back('b'), b.push_back('c'), b.push_back(0);
    tag("INST");
    // Six single bytes, a 2-byte gain and two loops of 6 bytes each: 20.
    u32(20);
    // The second byte, 0xec, is a signed detune of -20. The pitches 200 and 250 lie above 127, so
    // reading them as signed bytes would make them negative.
    const unsigned char bytes[] = {200, 0xec, 10, 250, 1, 127};
    b.insert(b.end(), bytes, bytes + 6);
    u16(uint16_t(-3));
    // The sustain loop: mode 1, from marker 1 to marker 7. The release loop after it has mode 2
    // and runs from marker 7 to marker 1.
    u16(1), u16(1), u16(7);
    u16(2), u16(7), u16(1);
    tag("SSND");
    // Eight bytes for offset and block size, both 0, then four 16-bit samples: 0x1000 is 4096 /
    // 32768 = 0.125, and so on up to 0.5.
    u32(8 + 8);
    u32(0), u32(0);
    u16(0x1000), u16(0x2000), u16(0x3000), u16(0x4000);
    // The size leaves out the first eight bytes, the tag and the size field itself. It is stored
    // high byte first over the placeholder at offset 4.
    const uint32_t form = uint32_t(b.size() - 8);
    for (int i = 0; i < 4; ++i)
        b[4 + size_t(i)] = uint8_t(form >> (8 * (3 - i)));
    return b;
}

TEST_F(JSoundfileTest, aiff_instrument_and_marker_data_are_read)
{
    write_bytes(dir / "i.aif", aiff_with_instrument());
    ASSERT_EQ(open(file.get(), "i.aif"), 0);
    // The loop getters give marker ids, not frames; searchmarkers turns an id into its position,
    // so the sustain loop's end, id 7, is frame 300.
    const struct {
        const char *getter;
        long value;
    } cases[] = {
        {"getsustainloopmode", 1}, {"getsustainloopstart", 1}, {"getsustainloopend", 7},
        {"getreleaseloopmode", 2}, {"getreleaseloopstart", 7}, {"getreleaseloopend", 1},
        {"getbasepitch", 200},     {"getdetune", -20},         {"getlowpitch", 10},
        {"gethighpitch", 250},     {"getlowvelocity", 1},      {"gethighvelocity", 127},
        {"getgain", -3},
    };
    for (const auto &c : cases)
        EXPECT_EQ(call(file.get(), c.getter), c.value) << c.getter;
    EXPECT_EQ(call(file.get(), "searchmarkers", 1L), 100);
    EXPECT_EQ(call(file.get(), "searchmarkers", 7L), 300);
    // An unknown id gives 0, the same answer as a marker at frame 0 would.
    EXPECT_EQ(call(file.get(), "searchmarkers", 3L), 0);
    EXPECT_EQ(read_all(file.get(), 1), (std::vector<float>{0.125f, 0.25f, 0.375f, 0.5f}));

    // Other files have no markers; the instrument values stay.
    ASSERT_TRUE(write_sound_file(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 10));
    ASSERT_EQ(open(file.get(), "a.wav"), 0);
    EXPECT_EQ(call(file.get(), "searchmarkers", 1L), 0);
    EXPECT_EQ(call(file.get(), "getbasepitch"), 200);
}

TEST_F(JSoundfileTest, the_text_of_a_wav_clm_chunk_is_handed_over)
{
    ASSERT_TRUE(write_sound_file(dir / "c.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 10));
    // Starts as a non-null pointer that must never be followed, so the check below shows that a
    // failed call stores null.
    char *text = reinterpret_cast<char *>(1);
    ASSERT_EQ(open(file.get(), "c.wav"), 0);
    EXPECT_EQ(call(file.get(), "getclmstring", &text), -1);
    EXPECT_EQ(text, nullptr);

    std::vector<unsigned char> b = file_bytes(dir / "c.wav");
    const std::string clm = "0 1 2 grain";
    // The chunk is appended by hand: tag, little-endian size, text. The text has 11 bytes, and the
    // size leaves out the zero that pads them to 12.
    b.insert(b.end(), {'c', 'l', 'm', ' ', uint8_t(clm.size()), 0, 0, 0});
    b.insert(b.end(), clm.begin(), clm.end());
    b.push_back(0); // pad
    // The RIFF size has to grow with the new chunk. memcpy stores it in the machine's byte order,
    // which is the file's on a little-endian machine.
    const uint32_t riff = uint32_t(b.size() - 8);
    std::memcpy(b.data() + 4, &riff, 4);
    write_bytes(dir / "c.wav", b);
    ASSERT_EQ(open(file.get(), "c.wav"), 0);
    ASSERT_EQ(call(file.get(), "getclmstring", &text), 0);
    EXPECT_STREQ(text, "0 1 2 grain");
    // The text comes in its own block with a terminating zero, 12 bytes in all, and the caller
    // frees it.
    EXPECT_EQ(sysmem_ptrsize(text), long(clm.size() + 1));
    sysmem_freeptr(text);
}

TEST_F(JSoundfileTest, whole_buffers_are_written_in_16_mib_pieces)
{
    // 8 bytes a frame: pieces of 2,097,152 frames.
    const long frames = 2097152 + 3;
    // Three frames more than one piece holds, so the write needs a second, short piece.
    std::vector<float> values(size_t(frames) * 2);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = float(i % 1000) / 1000.f;
    open(file.get(), "big.data");
    call<void>(file.get(), "format", code("DATA"));
    EXPECT_EQ(call(file.get(), "writefloats", values.data(), uint64_t(frames), 2L, 32L, char(1)), 0);
    // writefloats ends its own write, so no finishwriting is sent.
    EXPECT_EQ(call(file.get(), "writestatus"), 0);
    std::vector<int32_t> w = words_of(dir / "big.data");
    ASSERT_EQ(w.size(), values.size());
    // Float 4194304 is the first of the second piece, 2 * 2,097,152. Its neighbours and both ends
    // of the file would show a piece that is lost, repeated or shifted.
    for (size_t i : {size_t(0), size_t(4194303), size_t(4194304), size_t(4194305), values.size() - 1}) {
        float f;
        // The words hold the bits of floats, so they are copied as bits; a conversion would change
        // the value.
        std::memcpy(&f, &w[i], 4);
        EXPECT_EQ(f, values[i]) << i;
    }
}

// Writes n copies of x at 16 bits and gives the integers written.
std::vector<int> dithered(void *file, const std::string &path, short folder, long dither, float x, size_t n)
{
    // The attribute stays set on the object, so each call passes the dither it wants.
    object_attr_setlong(file, gensym("dither"), dither);
    std::vector<float> values(n, x);
    t_jsoundfile_rwraw_data raw{44100, 1, gensym("int16"), 0, long(n), 0, values.data()};
    EXPECT_EQ(call(file, "writeraw", folder, "d.raw", &raw), 0);
    std::vector<unsigned char> b = file_bytes(path);
    std::vector<int> out;
    // High byte first, as the record's 0 for little-endian asks. The cast to int16_t restores the
    // sign: 0xffff becomes -1.
    for (size_t i = 0; i + 1 < b.size(); i += 2)
        out.push_back(int16_t(uint16_t(b[i] << 8 | b[i + 1])));
    return out;
}

TEST_F(JSoundfileTest, dither_adds_triangular_noise_of_one_step_either_way)
{
    const size_t n = 200000;
    const float x = 0.25f / 32768; // a quarter of a 16-bit step
    std::vector<int> plain = dithered(file.get(), dir / "d.raw", folder, 0, x, n);
    ASSERT_EQ(plain.size(), n);
    // Without dither a quarter of a step rounds to 0 every time, so the signal is lost. With
    // dither the average below brings it back.
    EXPECT_EQ(std::count(plain.begin(), plain.end(), 0), long(n));
    for (long dither : {1L, 2L}) {
        std::vector<int> d = dithered(file.get(), dir / "d.raw", folder, dither, x, n);
        ASSERT_EQ(d.size(), n);
        double sum = 0, squares = 0;
        for (int v : d) {
            // The sums give the mean and the mean squared error, both in 16-bit steps and measured
            // against the true 0.25.
            sum += v;
            squares += (v - 0.25) * (v - 0.25);
        }
        // Triangular noise of ±1 step and rounding: no bias, error power 1/4 step².
        EXPECT_NEAR(sum / n, 0.25, 0.01) << dither;
        // The noise's variance of 1/6 and the rounding's 1/12 add up to 1/4. The noise spans -0.75
        // to 1.25 around the value, so after rounding the integers are -1, 0 and 1. Dither 2 is
        // held to the mean alone.
        if (dither == 1) {
            EXPECT_NEAR(squares / n, 0.25, 0.01);
            EXPECT_EQ(*std::min_element(d.begin(), d.end()), -1);
            EXPECT_EQ(*std::max_element(d.begin(), d.end()), 1);
        }
    }
}

} // namespace
