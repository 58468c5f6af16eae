/*
 * Checks what sndfile_info reports for sound files that the tests write into a temporary folder,
 * and what it does when it fails. Each call gets a record prefilled with one byte pattern, so
 * fields that were written, cleared or left alone can be told apart. One test needs the sound file
 * class to be unregistered, so it must run before the suite whose setup registers it.
 */
#include "zov/sndfile.h"

#include "audio/soundfiles/jsoundfile.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/sound_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

constexpr uint32_t kWave = 0x57415645; // 'WAVE'
constexpr uint32_t kAiff = 0x41494646; // 'AIFF'

// A record whose every byte says it was not written.
t_sndfile_info untouched()
{
    t_sndfile_info info;
    // Filling by bytes covers padding too, so two such records are equal under memcmp.
    std::memset(&info, 0x5A, sizeof info);
    return info;
}

// Runs first, before any test registers the class.
TEST(SndfileInfoWithoutClassTest, gives_minus_one)
{
    zov_test::kernel_init();
    zov_test::temp_folder dir;
    // The file itself is valid, so the -1 below can come only from the class not being registered.
    ASSERT_TRUE(zov_test::write_sound_file(dir / "a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 10));
    t_sndfile_info info = untouched();
    EXPECT_EQ(sndfile_info("a.wav", zov_test::folder_id(dir.path()), kWave, &info), -1);
}

class SndfileInfoTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        jsoundfile_initclass();
    }

    zov_test::temp_folder dir;
    // Must stay below dir: members are initialized in order of declaration, and this one reads the
    // folder's path.
    short folder = zov_test::folder_id(dir.path());
};

TEST_F(SndfileInfoTest, fills_the_record_from_the_header)
{
    ASSERT_TRUE(zov_test::write_sound_file(dir / "stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, 1000));
    t_sndfile_info info = untouched();
    ASSERT_EQ(sndfile_info("stereo.wav", folder, kWave, &info), 0);
    EXPECT_EQ(info.sf_srate, 44100);
    // The sizes build on each other: 16 bits are 2 bytes, times 2 channels gives a frame of 4,
    // times 1000 frames gives 4000 bytes.
    EXPECT_EQ(info.sf_bytespersample, 2);
    EXPECT_EQ(info.sf_framesize, 4);
    EXPECT_EQ(info.sf_datasize, 4000);
    EXPECT_EQ(info.sf_channels, 2);
    EXPECT_EQ(info.sf_frames, 1000);
    EXPECT_EQ(info.sf_filetype, kWave);
    EXPECT_STREQ(info.sf_name, "stereo.wav");
    EXPECT_EQ(info.sf_reserved1, 0);
    EXPECT_EQ(info.sf_reserved2, 0);
    EXPECT_EQ(info.sf_reserved3[0], 0);
    EXPECT_EQ(info.sf_reserved3[1], 0);
    EXPECT_EQ(info.sf_reserved4, 0);
    // Unlike the reserved fields, which are set to 0, the user field keeps the fill pattern.
    EXPECT_EQ(info.sf_user, untouched().sf_user);
}

TEST_F(SndfileInfoTest, sizes_follow_the_sample_width)
{
    // For example, mono24.aif has 3 bytes * 1 channel * 300 frames = 900 bytes of data, and
    // quad32.aif has 4 * 4 * 50 = 800.
    const struct {
        const char *name;
        int format, channels;
        long frames;
        int64_t bytes;
    } cases[] = {
        {"mono24.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1, 300, 3},
        {"quad32.aif", SF_FORMAT_AIFF | SF_FORMAT_PCM_32, 4, 50, 4},
        {"eight.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 3, 70, 1},
        // Compressed data: the width its reader decodes to, 16 bits.
        {"vorbis.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 4410, 2},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(zov_test::write_sound_file(dir / c.name, c.format, c.channels, 48000, c.frames)) << c.name;
        t_sndfile_info info = untouched();
        // The same type code is passed for AIFF, WAV and Ogg files alike, so the call succeeds
        // even where the code does not match the file.
        ASSERT_EQ(sndfile_info(c.name, folder, kAiff, &info), 0) << c.name;
        EXPECT_EQ(info.sf_bytespersample, c.bytes) << c.name;
        EXPECT_EQ(info.sf_framesize, c.bytes * c.channels) << c.name;
        EXPECT_EQ(info.sf_datasize, c.bytes * c.channels * c.frames) << c.name;
        EXPECT_EQ(info.sf_frames, c.frames) << c.name;
        EXPECT_EQ(info.sf_srate, 48000) << c.name;
    }
}

TEST_F(SndfileInfoTest, long_names_are_cut_to_the_field)
{
    // The name has 154 characters; the first 127 are kept and still end in a terminator, since the
    // field is read back as a C string.
    std::string name = std::string(150, 'n') + ".wav";
    ASSERT_TRUE(zov_test::write_sound_file(dir / name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, 5));
    t_sndfile_info info = untouched();
    ASSERT_EQ(sndfile_info(name.c_str(), folder, kWave, &info), 0);
    EXPECT_EQ(std::string(info.sf_name), name.substr(0, 127));
}

TEST_F(SndfileInfoTest, failures_leave_the_record_alone)
{
    zov_test::write_file(dir / "words.txt", "not a sound");
    // The length is given because the data starts with a zero byte; without it the string would
    // end there and be empty.
    zov_test::write_file(dir / "words.qqq", std::string("\x00\x01\x02\x03\x04\x05\x06\x07", 8)); // of no type
    const struct {
        const char *name;
        uint32_t type;
        short result;
    } cases[] = {
        {"missing.wav", kWave, -1},
        {"words.txt", kWave, -1},
        // Type 0: the file's type is looked up first; a text file then
        // fails to open as sound.
        {"words.txt", 0, -1},
        // A suffix of no registered type, bytes of none: the lookup's error.
        {"words.qqq", 0, 1},
    };
    // Each failure must return its code and also leave every byte of the record as it was, so a
    // caller's earlier contents survive.
    for (const auto &c : cases) {
        t_sndfile_info info = untouched();
        EXPECT_EQ(sndfile_info(c.name, folder, c.type, &info), c.result) << c.name;
        t_sndfile_info before = untouched();
        EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0) << c.name;
    }
    // A null name with a null record is an ordinary failure, not a crash.
    EXPECT_EQ(sndfile_info(nullptr, folder, kWave, nullptr), -1);
}

TEST_F(SndfileInfoTest, writing_headers_is_not_supported)
{
    t_sndfile_info info = untouched();
    // The result is -1 although the record passed in is a real one.
    EXPECT_EQ(sndfile_writeheader(nullptr, &info), -1);
}

} // namespace
