// The device wrapper over the toolkit's JACK type, played through a JACK
// server of this test process and clients of its own.
#include "audio/devices/jaudiowrapper.h"

#include "support/dsp_recorder.h"
#include "support/jack_server.h"
#include "support/kernel_fixture.h"
#include "support/message_loop_wait.h"
#include "tests/audio/devices/wrapper_calls.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/quittask.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using zov_test::arg;
using zov_test::call;
using zov_test::device_names;
using zov_test::object_ptr;

bool has(const std::vector<std::string> &names, const std::string &name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// What the engine's block function saw, on JACK's thread; it writes
// 0.25 x (channel + 1) into each output.
struct io_record {
    std::atomic<long> blocks{0}, ninputs{-1}, noutputs{-1}, frames{-1};
    std::atomic<float> input0{0}, input1{0};
};
io_record s_io;

void record_io(t_object *, const float *const *in, long nin, float *const *out, long nout, long frames)
{
    s_io.ninputs.store(nin);
    s_io.noutputs.store(nout);
    s_io.frames.store(frames);
    if (nin > 0)
        s_io.input0.store(in[0][0]);
    if (nin > 1)
        s_io.input1.store(in[1][0]);
    for (long c = 0; c < nout; ++c)
        for (long f = 0; f < frames; ++f)
            out[c][f] = 0.25f * static_cast<float>(c + 1);
    s_io.blocks.fetch_add(1);
}

std::atomic<int> s_list_changes{0};

void record_list_change(t_object *)
{
    s_list_changes.fetch_add(1);
}

class JAudioWrapperJackTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        s_server = std::make_unique<zov_test::jack_server>();
        jaudiowrapper_initclass();
    }

    // What quitting does (the types go), then the server.
    static void TearDownTestSuite()
    {
        quittask_exec();
        s_server.reset();
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_server->running()) << "no JACK server " << s_server->name();
        s_io.blocks = 0;
        s_io.ninputs = s_io.noutputs = s_io.frames = -1;
        s_list_changes = 0;
    }

    object_ptr make()
    {
        return object_ptr(object_new(gensym("nobox"), gensym("jaudiowrapper"), &owner, gensym("JACK")));
    }

    // Lets the server run that many more cycles.
    static bool cycles(const zov_test::jack_test_client &client, long n)
    {
        const long until = client.blocks() + n;
        return zov_test::pump_until([&] { return client.blocks() >= until; });
    }

    static inline std::unique_ptr<zov_test::jack_server> s_server;
    t_object owner{};
    zov_test::dsp_recorder dsp;
};

TEST_F(JAudioWrapperJackTest, lists_the_clients_with_ports_as_devices_after_none)
{
    zov_test::jack_test_client rec("zovrec", 2, 0);
    ASSERT_TRUE(rec.opened());
    object_ptr x = make();
    const std::vector<std::string> inputs = device_names(x.get(), 0), outputs = device_names(x.get(), 1);
    ASSERT_FALSE(inputs.empty());
    ASSERT_FALSE(outputs.empty());
    EXPECT_EQ(inputs[0], "None");
    EXPECT_EQ(outputs[0], "None");
    // The server's own ports, and a client that only takes sound.
    EXPECT_TRUE(has(inputs, "system"));
    EXPECT_TRUE(has(outputs, "system"));
    EXPECT_FALSE(has(inputs, rec.name()));
    EXPECT_TRUE(has(outputs, rec.name()));
    // Its own client is not a device of its own.
    EXPECT_FALSE(has(outputs, "zov"));
    // The server runs at its own rate and size, whatever is asked.
    double *rates = nullptr;
    long *sizes = nullptr;
    long count = 0;
    call(x.get(), "getsamplerates", &rates, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(rates[0], 48000.0);
    sysmem_freeptr(rates);
    call(x.get(), "getvectorsizes", &sizes, &count);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(sizes[0], 256);
    sysmem_freeptr(sizes);
    double rate = 0;
    call(x.get(), "getdefaultsamplerate", &rate);
    EXPECT_EQ(rate, 48000.0);
    long size = 0;
    EXPECT_EQ(call(x.get(), "getdefaultvectorsize", &size), 256);
}

TEST_F(JAudioWrapperJackTest, a_start_at_other_values_than_the_servers_tells_dsp_and_passes_no_block)
{
    zov_test::jack_test_client clock("zovclock", 0, 1);
    ASSERT_TRUE(clock.opened());
    object_ptr x = make();
    call(x.get(), "setiocallback", reinterpret_cast<void *>(record_io));
    call(x.get(), "setsamplerate", arg(44100));
    call(x.get(), "setvectorsize", arg(512));
    call(x.get(), "start");
    // Told inside the start itself.
    EXPECT_EQ(dsp.notices(), (std::vector<std::string>{"sr 48000", "iovs 256"}));
    ASSERT_TRUE(cycles(clock, 20));
    EXPECT_EQ(s_io.blocks.load(), 0);
    dsp.clear();
    call(x.get(), "stop");
    EXPECT_EQ(dsp.notices(), std::vector<std::string>{"notifystopped"});
}

TEST_F(JAudioWrapperJackTest, a_start_at_the_servers_values_passes_its_blocks_with_the_connected_channels)
{
    object_ptr x = make();
    call(x.get(), "setiocallback", reinterpret_cast<void *>(record_io));
    call(x.get(), "setsamplerate", arg(48000));
    call(x.get(), "setvectorsize", arg(256));
    call(x.get(), "start");
    EXPECT_EQ(dsp.notices(), std::vector<std::string>{"notifyabouttostart"});
    ASSERT_TRUE(zov_test::pump_until([] { return s_io.blocks.load() >= 3; }));
    EXPECT_EQ(s_io.frames.load(), 256);
    // The server's two capture and two playback ports.
    EXPECT_EQ(s_io.ninputs.load(), 2);
    EXPECT_EQ(s_io.noutputs.load(), 2);
    call(x.get(), "stop");
}

TEST_F(JAudioWrapperJackTest, plays_into_the_chosen_output_hears_the_chosen_input_and_follows_its_connections)
{
    zov_test::jack_test_client rec("zovrec", 2, 0);
    zov_test::jack_test_client feed("zovfeed", 0, 2);
    ASSERT_TRUE(rec.opened());
    ASSERT_TRUE(feed.opened());
    feed.feed(0, 0.5f);
    feed.feed(1, -0.125f);
    object_ptr x = make();
    call(x.get(), "setiocallback", reinterpret_cast<void *>(record_io));
    call(x.get(), "sethardwarecallback", reinterpret_cast<void *>(record_list_change));
    call(x.get(), "createdevice", gensym(feed.name().c_str()), gensym(rec.name().c_str()));
    call(x.get(), "setsamplerate", arg(48000));
    call(x.get(), "setvectorsize", arg(256));
    call(x.get(), "start");
    // A connection reaches the other clients with the server's next graph.
    ASSERT_TRUE(zov_test::pump_until([&] { return rec.connected("zov:out_1", rec.name() + ":in_1"); }));
    ASSERT_TRUE(zov_test::pump_until([&] { return rec.heard(0) == 0.25f && rec.heard(1) == 0.5f; }));
    ASSERT_TRUE(zov_test::pump_until([] { return s_io.input0.load() == 0.5f && s_io.input1.load() == -0.125f; }));
    EXPECT_EQ(s_io.noutputs.load(), 2);

    // Only connected ports are passed, in port order: with out_1 taken
    // away, the engine's first channel plays on out_2. The device restarts
    // from the message thread.
    dsp.clear();
    ASSERT_TRUE(rec.disconnect("zov:out_1", rec.name() + ":in_1"));
    ASSERT_TRUE(zov_test::pump_until([&] { return s_io.noutputs.load() == 1 && rec.heard(1) == 0.25f; }));
    EXPECT_EQ(rec.heard(0), 0.0f);
    EXPECT_EQ(dsp.notices(), (std::vector<std::string>{"notifystopped", "notifyabouttostart"}));
    EXPECT_GE(s_list_changes.load(), 1);

    // Stopped, the client keeps its ports; freed, it is gone.
    call(x.get(), "stop");
    EXPECT_TRUE(rec.exists("zov:out_1"));
    x.reset();
    EXPECT_FALSE(rec.exists("zov:out_1"));
}

} // namespace
