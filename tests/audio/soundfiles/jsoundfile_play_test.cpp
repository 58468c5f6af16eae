/*
 * Plays sound files through a jsoundfile object block by block and checks the samples, the
 * position and the end-of-play callback. Most tests follow one path: write a file, send
 * preparetoplay with a block size, open with a channel count and ring size, send start, then pull
 * blocks with playsamples. The helper play() does the pulling and joins the blocks into one vector
 * per channel. The expected values come from the known ramp or sine in the file, or from the count
 * of frames pulled.
 */
#include "audio/soundfiles/soundfile_fixture.h"

#include "support/sound_files.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

using namespace zov_test;

// A sine of the given period in frames, on every channel.
void write_sine(const std::string &path, int channels, long frames, double period)
{
    std::vector<float> s;
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            s.push_back(float(0.5 * std::sin(2 * M_PI * double(i) / period)));
    // The samples are interleaved frame by frame. A failed ASSERT here leaves this helper but not
    // the test that called it.
    ASSERT_TRUE(write_sound_samples(path, SF_FORMAT_WAV | SF_FORMAT_FLOAT, channels, 44100, s));
}

// The callback is a plain function and cannot hold state, so the count is global and SetUp clears
// it for each test.
int callbacks = 0;
void count_callback(t_object *)
{
    ++callbacks;
}

class JSoundfilePlayTest : public soundfile_test {
protected:
    void SetUp() override { callbacks = 0; }

    void prepare(uint32_t block)
    {
        const double rate = 44100;
        call<void>(file.get(), "preparetoplay", block, &rate);
    }

    // n frames of each of the channels, in blocks.
    std::vector<std::vector<double>> play(uint32_t channels, long frames, uint32_t block)
    {
        std::vector<std::vector<double>> out(channels);
        // The buffers start at 7.0, so a block that playsamples failed to write would show up in
        // the output. They are not resized afterwards, which keeps the pointers valid.
        std::vector<std::vector<double>> buffers(channels, std::vector<double>(block, 7.0));
        std::vector<double *> pointers;
        for (auto &b : buffers)
            pointers.push_back(b.data());
        // Whole blocks are pulled, so the result is rounded up: 1,000 frames in blocks of 256 give
        // 1,024. The block size must not be 0, or the loop would not end.
        for (long done = 0; done < frames; done += block) {
            call<void>(file.get(), "playsamples", channels, block, pointers.data());
            for (uint32_t c = 0; c < channels; ++c)
                out[c].insert(out[c].end(), buffers[c].begin(), buffers[c].end());
        }
        return out;
    }

    double position()
    {
        // Positions run from 0 to 1, so -1 shows that nothing was written.
        double p = -1;
        call<void>(file.get(), "getposition", &p);
        return p;
    }
};

long zero_crossings(const std::vector<double> &v, size_t from, size_t to)
{
    // Counts sign changes between neighbours within [from, to). Zero counts as positive, so a
    // sample exactly at zero is not counted twice.
    long n = 0;
    for (size_t i = from + 1; i < to; ++i)
        if ((v[i - 1] < 0) != (v[i] < 0))
            ++n;
    return n;
}

TEST_F(JSoundfilePlayTest, blocks_play_the_file_whatever_the_ring_size)
{
    ASSERT_TRUE(write_sound_file(dir / "r.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100, 3000));
    // The rings are larger than a block, equal to it, no multiple of it, and smaller than it. The
    // 2,048 frames compared are whole blocks in every case and stay short of the file's 3,000.
    const struct {
        long buffer;
        uint32_t block;
    } cases[] = {{512, 256}, {512, 128}, {300, 256}, {100, 256}, {256, 256}};
    for (const auto &c : cases) {
        prepare(c.block);
        ASSERT_EQ(open(file.get(), "r.wav", 2, c.buffer), 0);
        call<void>(file.get(), "start");
        auto out = play(2, 2048, c.block);
        for (long i = 0; i < 2048; ++i)
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_EQ(out[size_t(ch)][size_t(i)], double(ramp_sample(i, ch, 2)))
                    << c.buffer << "/" << c.block << " frame " << i << " channel " << ch;
    }
}

TEST_F(JSoundfilePlayTest, without_a_chain_exactly_the_given_outputs_are_zeroed)
{
    std::vector<double> a(10, 7.0), b(10, 7.0), spare(10, 7.0);
    double *outs[] = {a.data(), b.data(), spare.data()};
    // Two channels of eight frames are asked for, though three pointers and ten frames exist: the
    // last two values of a and b and the whole of spare must keep their 7.0.
    call<void>(file.get(), "playsamples", uint32_t(2), uint32_t(8), outs);
    EXPECT_EQ(a, (std::vector<double>{0, 0, 0, 0, 0, 0, 0, 0, 7, 7}));
    EXPECT_EQ(b, a);
    EXPECT_EQ(spare, std::vector<double>(10, 7.0));
}

TEST_F(JSoundfilePlayTest, channels_past_the_resamplers_two_are_silent)
{
    ASSERT_TRUE(write_sound_file(dir / "s.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 44100, 3000));
    prepare(128);
    for (int attempt = 0; attempt < 4; ++attempt) {
        // Memory the play buffer may be given next, left dirty.
        void *dirty = std::malloc(4 * 1024 * sizeof(float) + 64);
        // Bytes of 0x3f make floats of about 0.75, so leftovers in a reused block would be heard
        // on channels 2 and 3. Four attempts make such reuse more likely.
        std::memset(dirty, 0x3f, 4 * 1024 * sizeof(float) + 64);
        std::free(dirty);
        ASSERT_EQ(open(file.get(), "s.wav", 4, 1024), 0);
        call<void>(file.get(), "start");
        auto out = play(4, 1024, 128);
        EXPECT_EQ(out[2], std::vector<double>(1024, 0.0));
        EXPECT_EQ(out[3], std::vector<double>(1024, 0.0));
        // The second channel still carries the file, so the silence above does not come from
        // playing nothing.
        EXPECT_EQ(out[1][5], double(ramp_sample(5, 1, 2)));
    }
}

TEST_F(JSoundfilePlayTest, speed_is_the_ratio_of_file_frames_to_output_frames)
{
    write_sine(dir / "sine.wav", 1, 20000, 100);
    prepare(256);
    ASSERT_EQ(open(file.get(), "sine.wav", 1, 512), 0);
    // The sine has a period of 100 file frames and crosses zero twice in each. At ratio 1 that is
    // 4096 / 100 * 2, about 82; ratio 0.5 halves it and 2 doubles it. A ratio of -1 is expected to
    // give the same count as 2.
    const struct {
        double ratio;
        long crossings; // over 4,096 output frames
    } cases[] = {{1.0, 82}, {0.5, 41}, {2.0, 164}, {-1.0, 164}};
    for (const auto &c : cases) {
        call<void>(file.get(), "speed", &c.ratio);
        call<void>(file.get(), "start");
        auto out = play(1, 4096 + 512, 256);
        EXPECT_NEAR(zero_crossings(out[0], 512, 512 + 4096), c.crossings, 2) << c.ratio;
    }
    // At half speed, an octave lower: the file's sine stretched to twice its period.
    const double half = 0.5;
    call<void>(file.get(), "speed", &half);
    call<void>(file.get(), "start");
    auto out = play(1, 4096, 256);
    // The resampler's filter delays it by a few frames.
    double best = 1;
    // Finds the delay that fits best: for each lag the worst error is taken, then the smallest of
    // those. The limit of 0.01 is 2% of the sine's amplitude.
    for (double lag = 0; lag <= 10; lag += 0.05) {
        double worst = 0;
        for (size_t i = 512; i < 4096; ++i)
            worst = std::max(worst, std::abs(out[0][i] - 0.5 * std::sin(2 * M_PI * (double(i) - lag) / 200)));
        best = std::min(best, worst);
    }
    EXPECT_LT(best, 0.01);
}

TEST_F(JSoundfilePlayTest, the_end_of_play_callback_fires_once_per_start)
{
    ASSERT_TRUE(write_sound_file(dir / "e.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, 1000));
    prepare(256);
    ASSERT_EQ(open(file.get(), "e.wav", 1, 512), 0);
    call<void>(file.get(), "setcallback", static_cast<t_object *>(file.get()), count_callback);
    call<void>(file.get(), "start");
    play(1, 768, 256);
    // Three blocks are 768 of the 1,000 frames, so the end is not reached yet.
    EXPECT_EQ(callbacks, 0);
    EXPECT_NEAR(position(), 768.0 / 1000, 0.01);
    play(1, 2048, 256);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(position(), 1.0);

    // Stopped by hand: once, at the next block.
    call<void>(file.get(), "start");
    play(1, 256, 256);
    call<void>(file.get(), "stop");
    play(1, 1024, 256);
    EXPECT_EQ(callbacks, 2);

    // Paused, it has fired; resumed, it goes on from there and fires no more.
    call<void>(file.get(), "start");
    play(1, 256, 256);
    call<void>(file.get(), "pause");
    play(1, 256, 256);
    EXPECT_EQ(callbacks, 3);
    const double paused = position();
    // One block before the pause is 0.256 of the file. A position above 0.5 means the block after
    // the pause still moved it on; from then on it holds.
    EXPECT_GT(paused, 0.5);
    play(1, 512, 256);
    EXPECT_EQ(position(), paused);
    call<void>(file.get(), "resume");
    play(1, 256, 256);
    EXPECT_NEAR(position(), paused + 0.256, 0.01);
    play(1, 2048, 256);
    EXPECT_EQ(callbacks, 3);

    // Looping never ends by itself.
    call<void>(file.get(), "loop", 1L);
    call<void>(file.get(), "start");
    // About ten passes over the 1,000 frames.
    play(1, 10240, 256);
    EXPECT_EQ(callbacks, 3);
}

TEST_F(JSoundfilePlayTest, start_while_playing_restarts_from_the_beginning)
{
    ASSERT_TRUE(write_sound_file(dir / "p.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, 4000));
    // Opened before preparetoplay, the other way round from the tests above; both orders must
    // work.
    ASSERT_EQ(open(file.get(), "p.wav", -1, 512), 0);
    EXPECT_EQ(position(), 0.0);
    prepare(256);
    call<void>(file.get(), "start");
    play(1, 1024, 256);
    EXPECT_NEAR(position(), 0.256, 0.01);
    call<void>(file.get(), "start");
    // The position returns to 0 with the start message itself, before another block is pulled.
    EXPECT_EQ(position(), 0.0);
    play(1, 256, 256);
    EXPECT_NEAR(position(), 0.064, 0.01);
}

TEST_F(JSoundfilePlayTest, objects_without_a_chain_ignore_the_transport)
{
    ASSERT_TRUE(write_sound_file(dir / "n.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, 44100, 400));
    // Opened without a channel count or ring size, so there is nothing to play through: the
    // messages below must leave the position at 0 and the output silent.
    ASSERT_EQ(open(file.get(), "n.wav"), 0);
    const double ratio = 2;
    call<void>(file.get(), "start");
    call<void>(file.get(), "loop", 1L);
    call<void>(file.get(), "speed", &ratio);
    call<void>(file.get(), "resume");
    EXPECT_EQ(position(), 0.0);
    auto out = play(1, 256, 256);
    EXPECT_EQ(out[0], std::vector<double>(256, 0.0));
}

} // namespace
