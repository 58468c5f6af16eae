/*
 * Checks the two messages that rewrite a sound file in place: rewriteloop, which rotates its
 * frames, and applyramps, which fades its ends. Each test writes a file with known samples, sends
 * the message with a name and folder, then reads the file back independently of the object. Length
 * and sample format must survive the rewrite, and a failure must leave the file's bytes alone.
 */
#include "audio/soundfiles/soundfile_fixture.h"

#include "support/sound_files.h"

#include <filesystem>

namespace {

using namespace zov_test;

class JSoundfileRewriteTest : public soundfile_test {
protected:
    long rewriteloop(const char *name, int64_t position)
    {
        return call(file.get(), "rewriteloop", name, static_cast<short>(folder), position);
    }

    long applyramps(const char *name, double in, double out)
    {
        return call(file.get(), "applyramps", name, static_cast<short>(folder), in, out);
    }
};

TEST_F(JSoundfileRewriteTest, a_loop_is_rotated_to_start_at_the_given_frame)
{
    const long frames = 10000;
    ASSERT_TRUE(write_sound_file(dir / "loop.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, frames));
    const sound_file before = read_sound_file(dir / "loop.wav");
    // Positions outside the file, here -5 and 20000 of 10,000 frames, leave the order unchanged;
    // 9999 is the last one that rotates.
    const struct {
        int64_t position, starts_at;
    } cases[] = {{6000, 6000}, {0, 0}, {-5, 0}, {20000, 0}, {9999, 9999}};
    for (const auto &c : cases) {
        // The rewrite changes the file on disk, so it is written afresh for each case. The same
        // arguments give the same samples, which keeps the copy in before valid as the reference.
        ASSERT_TRUE(write_sound_file(dir / "loop.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 44100, frames));
        ASSERT_EQ(rewriteloop("loop.wav", c.position), 0) << c.position;
        EXPECT_EQ(call(file.get(), "getlength"), 0) << "left closed";
        const sound_file after = read_sound_file(dir / "loop.wav");
        EXPECT_EQ(after.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        ASSERT_EQ(after.info.frames, frames) << c.position;
        for (long i = 0; i < frames; ++i) {
            // The rotation wraps at the end: for position 6000, frame 0 comes from 6000, frame
            // 3999 from 9999 and frame 4000 from 0.
            const size_t from = size_t((i + c.starts_at) % frames);
            ASSERT_EQ(after.samples[size_t(2 * i)], before.samples[2 * from]) << c.position << " frame " << i;
            ASSERT_EQ(after.samples[size_t(2 * i + 1)], before.samples[2 * from + 1]) << c.position;
        }
    }
}

// A float file of constant 0.5 at 1,000 Hz: milliseconds are frames.
void write_constant(const std::string &path, long frames, int format = SF_FORMAT_WAV | SF_FORMAT_FLOAT)
{
    ASSERT_TRUE(write_sound_samples(path, format, 1, 1000, std::vector<float>(size_t(frames), 0.5f)));
}

TEST_F(JSoundfileRewriteTest, ramps_fade_in_and_out_linearly)
{
    write_constant(dir / "f.wav", 10000);
    ASSERT_EQ(applyramps("f.wav", 100, 100), 0);
    const sound_file after = read_sound_file(dir / "f.wav");
    EXPECT_EQ(after.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_EQ(after.info.frames, 10000);
    // Over 100 frames the fade-in gain is i / 100, and the fade-out gain is (10000 - i) / 100. So
    // frame 0 is silent, but the last frame still has 0.01, and frames 100 and 9900 are at full
    // level.
    const struct {
        long frame;
        double gain;
    } cases[] = {{0, 0}, {1, 0.01}, {99, 0.99}, {100, 1}, {5000, 1}, {9900, 1}, {9901, 0.99}, {9999, 0.01}};
    for (const auto &c : cases)
        EXPECT_NEAR(after.samples[size_t(c.frame)], 0.5 * c.gain, 1e-6) << c.frame;
}

TEST_F(JSoundfileRewriteTest, ramps_pass_over_empty_phases_and_keep_the_bit_depth)
{
    // In the last case the fade-in takes frames 0 to 3999 and the fade-out starts at 4000. Frame
    // 4999 is then 999 frames into a fade of 4,000, a gain of about 0.75. With a fade-out of 1,000
    // the last frame keeps 1 / 1000.
    const struct {
        double in, out;
        int format;
        double first, last; // gains of frames 0 and 4999
    } cases[] = {
        {0, 0, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 1},
        {0.5, 0, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 1},   // shorter than a frame
        {-10, -10, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 1}, // negative: no fade
        {0, 1000, SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 0.001},
        {1000, 0, SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 0, 1},
        // Longer than the file together: the fade-in ends first.
        {4000, 4000, SF_FORMAT_WAV | SF_FORMAT_FLOAT, 0, 1 - 999.0 / 4000},
    };
    for (const auto &c : cases) {
        // The extension follows the container, so that name and contents agree.
        const char *name = (c.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_AIFF ? "g.aif" : "g.wav";
        write_constant(dir / name, 5000, c.format);
        ASSERT_EQ(applyramps(name, c.in, c.out), 0) << c.in << " " << c.out;
        const sound_file after = read_sound_file(dir / name);
        EXPECT_EQ(after.info.format, c.format) << c.in;
        ASSERT_EQ(after.info.frames, 5000) << c.in;
        // The tolerance is wider than in the test above because a 16-bit step is about 3e-5.
        EXPECT_NEAR(after.samples[0], 0.5 * c.first, 1e-4) << c.in << " " << c.out;
        EXPECT_NEAR(after.samples[4999], 0.5 * c.last, 1e-4) << c.in << " " << c.out;
    }
}

// A name reaching into a sub-folder rewrites that file; its temporary copy
// is made in the temporary folder itself, not in a folder of that name.
TEST_F(JSoundfileRewriteTest, a_name_with_folders_rewrites_the_file_it_names)
{
    std::filesystem::create_directory(dir / "takes");
    write_constant(dir / "takes/f.wav", 1000);
    ASSERT_EQ(applyramps("takes/f.wav", 100, 0), 0);
    const sound_file after = read_sound_file(dir / "takes/f.wav");
    ASSERT_EQ(after.info.frames, 1000);
    EXPECT_FLOAT_EQ(after.samples[0], 0.0f);
    // With no fade-out the last frame keeps its level.
    EXPECT_FLOAT_EQ(after.samples[999], 0.5f);
}

TEST_F(JSoundfileRewriteTest, failures_leave_the_named_file_as_it_was)
{
    EXPECT_EQ(rewriteloop("missing.wav", 0), -1);
    EXPECT_EQ(applyramps("missing.wav", 1, 1), -1);
    write_constant(dir / "empty.wav", 0);
    // The whole file is compared byte by byte, so a rewritten header would be noticed even though
    // there are no samples.
    const std::vector<unsigned char> empty = file_bytes(dir / "empty.wav");
    EXPECT_EQ(applyramps("empty.wav", 1, 1), -1);
    EXPECT_EQ(file_bytes(dir / "empty.wav"), empty);
    // 0 means that no write was left open by the failures.
    EXPECT_EQ(call(file.get(), "writestatus"), 0);
}

} // namespace
