// The box's page-audio methods over a test bridge: the buffer the first
// "dsp64" or stream start makes, the rate warning, the latency setter before
// and after a buffer, the audio parameters asked by the client, and leaving
// the signal chain before the buffer goes.
#include "web/audio/cweb_pageaudio.h"

#include "fake_bridge.h"

#include "support/console_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zov_test {
namespace {

// Only fills the perform argument of the "dsp64" call. The tests run cweb_pageaudio_perform
// themselves, so this body has nothing to do.
void no_perform(t_object *, t_object *, double **, long, double **, long, long, long, void *)
{
}

// Each test gets a new box, a new cweb_pageaudio and a reset bridge. The bridge member is built
// before SetUp runs, so the kernel is up by the time box_class makes its class, and it is still
// installed while TearDown frees the audio.
class pageaudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_box = static_cast<t_object *>(object_alloc(box_class()));
    }
    void TearDown() override
    {
        // Runs before object_free because it is handed the box. It also runs after a test that
        // made no buffer or has already freed it, so it must accept a null buffer.
        cweb_pageaudio_free(m_box, &a);
        object_free(m_box);
    }
    static t_class *box_class()
    {
        // The static keeps the class registered once for the whole program, however many tests
        // allocate a box.
        static t_class *c = [] {
            t_class *k = class_new("h_pageaudio_box", nullptr, nullptr, sizeof(t_object), nullptr, 0);
            class_register(gensym("nobox"), k);
            return k;
        }();
        return c;
    }
    void dsp(double sr, long vs) { cweb_pageaudio_dsp64(m_box, &a, nullptr, sr, vs, no_perform); }

    fake_bridge bridge;
    t_object *m_box = nullptr;
    cweb_pageaudio a;
};

TEST_F(pageaudio, the_first_dsp_makes_a_two_channel_buffer_of_1024_frame_packets)
{
    a.latency = 5;
    dsp(48000, 64);
    ASSERT_NE(a.buffer, nullptr);
    EXPECT_EQ(g_bridge.calls, std::vector<std::string>{"add"});
    EXPECT_EQ(a.buffer->numchannels, 2);
    EXPECT_EQ(a.buffer->packetframes, 1024);
    EXPECT_EQ(a.buffer->blockframes, 64);
    EXPECT_EQ(a.buffer->samplerate, 48000);
    EXPECT_EQ(a.samplerate, 48000);
    // Clamped to 1024 / 48 ms, and the attribute follows.
    EXPECT_DOUBLE_EQ(a.latency, 1024 / 48.0);

    // Silence until the page plays.
    std::vector<double> l(64, 9), r(64, 9);
    // Both channels start at 9, so the zeros checked below can only come from perform writing
    // them.
    double *outs[] = {l.data(), r.data()};
    cweb_pageaudio_perform(&a, outs, 2, 64);
    EXPECT_EQ(l, std::vector<double>(64, 0));
    EXPECT_EQ(r, std::vector<double>(64, 0));
}

TEST_F(pageaudio, a_new_engine_rate_warns_and_keeps_the_streams_rate)
{
    dsp(48000, 64);
    // Capturing starts after the first "dsp64", so only what the later calls print is compared. A
    // new vector size alone, 64 to 128, must update blockframes without a warning.
    console_capture console;
    dsp(48000, 128);
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
    EXPECT_EQ(a.buffer->blockframes, 128);
    dsp(44100, 128);
    EXPECT_EQ(console.texts(),
              std::vector<std::string>{
                  "source sample rate (48000) differs from audio sample rate, stop and restart audio stream to correct"});
    // The two rates part here: the buffer stays at the stream's 48000 while the samplerate field
    // follows the engine to 44100.
    EXPECT_EQ(a.buffer->samplerate, 48000);
    EXPECT_EQ(a.samplerate, 44100);
}

// Packets of 480 frames at 48000 last 10 ms. With a buffer, 5 is raised to one packet (10), 100 is
// cut to three packets (30) and 20 passes unchanged. Without a buffer there is no packet length to
// clamp to, so each value is kept as asked.
TEST_F(pageaudio, the_latency_is_stored_as_given_before_a_buffer_and_clamped_after)
{
    const struct {
        double asked, before, after;
    } rows[] = {{5, 5, 10}, {100, 100, 30}, {20, 20, 20}};
    for (const auto &r : rows) {
        cweb_pageaudio a2;
        cweb_pageaudio_setlatency(&a2, r.asked);
        EXPECT_DOUBLE_EQ(a2.latency, r.before) << r.asked;
        ASSERT_NE(cweb_pageaudio_streamstarted(&a2, true, 2, 480, 48000), nullptr);
        cweb_pageaudio_setlatency(&a2, r.asked);
        EXPECT_DOUBLE_EQ(a2.latency, r.after) << r.asked;
        EXPECT_DOUBLE_EQ(a2.buffer->latency_ms, r.after) << r.asked;
        // TearDown frees only the fixture's own audio, so each local one is freed here.
        cweb_pageaudio_free(m_box, &a2);
    }
}

TEST_F(pageaudio, the_client_is_told_whether_to_capture_and_at_which_rate)
{
    // A samplerate of 0 means no engine rate is known yet, so the client's rate stands. Otherwise
    // the stored rate wins, with its fraction dropped: 44100.9 gives 44100. When isaudio is false,
    // capture is 0 and the client's rate is left alone, even with 48000 stored.
    const struct {
        bool isaudio;
        double samplerate;
        int asked;
        long capture;
        int rate;
    } rows[] = {
        {true, 0, 44100, 1, 44100},     {true, 48000, 44100, 1, 48000}, {true, 48000, 48000, 1, 48000},
        {true, 44100.9, 48000, 1, 44100}, {false, 48000, 44100, 0, 44100},
    };
    for (const auto &r : rows) {
        cweb_pageaudio a2;
        a2.samplerate = r.samplerate;
        // Starts at -1, neither of the expected values, so the call has to write it in both cases.
        long capture = -1;
        int rate = r.asked;
        cweb_pageaudio_getaudioparameters(&a2, r.isaudio, &capture, &rate);
        EXPECT_EQ(capture, r.capture) << r.isaudio << " " << r.samplerate;
        EXPECT_EQ(rate, r.rate) << r.isaudio << " " << r.samplerate;
    }
}

TEST_F(pageaudio, a_stream_start_makes_or_restarts_the_buffer)
{
    // With the flag false, a stream start returns null and must not leave a buffer behind.
    EXPECT_EQ(cweb_pageaudio_streamstarted(&a, false, 2, 480, 48000), nullptr);
    EXPECT_EQ(a.buffer, nullptr);

    g_bridge.blksize = 0; // no answer: 1024
    t_cw_audiobuffer *b = cweb_pageaudio_streamstarted(&a, true, 1, 480, 48000);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a.buffer, b);
    EXPECT_EQ(b->numchannels, 1);
    EXPECT_EQ(b->blockframes, 1024);

    // The same buffer again, for the new stream, grown to its packets.
    EXPECT_EQ(cweb_pageaudio_streamstarted(&a, true, 2, 8192, 44100), b);
    EXPECT_EQ(b->samplerate, 44100);
    // 65536 frames is eight packets of 8192.
    EXPECT_EQ(b->capacity, 65536);

    float one[8192] = {};
    // There is one channel pointer, so the write below must pass a channel count of 1.
    float *data[] = {one};
    cw_audiobuffer_writepacket(b, data, 8192, 1);
    EXPECT_EQ(b->writing, 1);
    cweb_pageaudio_streamstopped(b);
    EXPECT_EQ(b->writing, 0);
    cweb_pageaudio_streamstopped(nullptr);
}

TEST_F(pageaudio, freeing_leaves_the_signal_chain_before_the_buffer_goes)
{
    dsp(48000, 64);
    // Kept apart from a.buffer, which is null after the free, so the hook can ask about the object
    // itself.
    t_cw_audiobuffer *b = a.buffer;
    bool alive_at_freebox = false;
    g_bridge.on_freebox = [&] { alive_at_freebox = object_valid(b) != 0; };
    // Drops the "add" recorded by the "dsp64" above, leaving only what the free calls.
    g_bridge.calls.clear();
    cweb_pageaudio_free(m_box, &a);
    EXPECT_EQ(g_bridge.calls, std::vector<std::string>{"freebox"});
    EXPECT_TRUE(alive_at_freebox);
    EXPECT_EQ(a.buffer, nullptr);
    // The hook refers to this test's locals, and TearDown calls the free again after they are
    // gone.
    g_bridge.on_freebox = nullptr;
}

TEST_F(pageaudio, muting_silences_the_outlets)
{
    g_bridge.ioblksize = 64;
    ASSERT_NE(cweb_pageaudio_streamstarted(&a, true, 2, 480, 48000), nullptr);
    std::vector<float> ones(480, 1.0f);
    float *data[] = {ones.data(), ones.data()};
    // Every sample is 1, so the unmuted block reads as ones however many frames the muted block
    // used up.
    cw_audiobuffer_writepacket(a.buffer, data, 480, 2);
    cw_audiobuffer_writepacket(a.buffer, data, 480, 2);
    std::vector<double> l(64), r(64);
    double *outs[] = {l.data(), r.data()};
    a.mute = 1;
    cweb_pageaudio_perform(&a, outs, 2, 64);
    EXPECT_EQ(l, std::vector<double>(64, 0));
    a.mute = 0;
    cweb_pageaudio_perform(&a, outs, 2, 64);
    EXPECT_EQ(l, std::vector<double>(64, 1));
    EXPECT_EQ(r, std::vector<double>(64, 1));
}

}
}
