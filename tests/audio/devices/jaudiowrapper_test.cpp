// The device wrapper over a device type the test controls (the toolkit's
// own types are tested through a JACK server of their own).
#include "audio/devices/device_types.h"
#include "audio/devices/jaudiowrapper.h"

#include "core/object/interfaces/logging_support.h"
#include "support/console_capture.h"
#include "support/dsp_recorder.h"
#include "support/fake_audio_device.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "tests/audio/devices/wrapper_calls.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/quittask.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/sysparallel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using zov_test::arg;
using zov_test::call;
using zov_test::device_names;
using zov_test::FakeAudioDeviceType;
using zov_test::object_ptr;
using zov_test::texts;

// Works for either channel-name selector, as both fill an array pointer and a count. The count
// starts at -1, so an unanswered call is not mistaken for an empty list.
std::vector<std::string> channel_names(void *x, const char *selector)
{
    t_symbol **names = nullptr;
    long count = -1;
    call(x, selector, &names, &count);
    return texts(names, count);
}

// For queries that answer through one long. The -1 shows up in a comparison if the selector wrote
// nothing, which a 0 would hide.
long long_out(void *x, const char *selector)
{
    long value = -1;
    call(x, selector, &value);
    return value;
}

// The side goes in as a number, 0 for inputs and 1 for outputs, ahead of the pointer that takes
// the answer.
long default_index(void *x, long output)
{
    long value = -1;
    call(x, "getdefaultdeviceindex", arg(output), &value);
    return value;
}

// What the engine's block function saw; it writes 0.25 x (channel + 1)
// into each output.
struct io_record {
    // The -1 values mean that no block has arrived, so they differ from a block that came with
    // zero channels.
    long blocks = 0, ninputs = -1, noutputs = -1, frames = -1;
    t_object *owner = nullptr;
    std::vector<float> inputs;
};
// The block function is a plain function pointer, so what it sees has to be left in a global.
// SetUp clears it, and tests that loop over cases clear it again for each row.
io_record s_io;

void record_io(t_object *owner, const float *const *in, long nin, float *const *out, long nout, long frames)
{
    ++s_io.blocks;
    s_io.owner = owner;
    s_io.ninputs = nin;
    s_io.noutputs = nout;
    s_io.frames = frames;
    // Keeps the first sample of each input from the latest block, while the block count goes on
    // adding up.
    s_io.inputs.clear();
    for (long c = 0; c < nin; ++c)
        s_io.inputs.push_back(in[c][0]);
    for (long c = 0; c < nout; ++c)
        for (long f = 0; f < frames; ++f)
            out[c][f] = 0.25f * static_cast<float>(c + 1);
}

t_object *s_list_owner = nullptr;
int s_list_changes = 0;

// Keeps the owner as well as the count, to show which object the wrapper hands to the engine's
// function.
void record_list_change(t_object *owner)
{
    s_list_owner = owner;
    ++s_list_changes;
}

// The suite registers two fake types that stay for all its tests, and each test makes its own
// wrappers over them. A wrapper asks its type for a device, the fake remembers that device in
// last, and the tests drive it directly to stand in for audio hardware. What comes back is seen
// through s_io, the list-change counters and the dsp recorder.
class JAudioWrapperTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        jaudiowrapper_initclass();
        // The second call is deliberate: registering again must not add the toolkit's types twice,
        // which the type list test would show as extra names.
        jaudiowrapper_initclass();
        auto fake = std::make_unique<FakeAudioDeviceType>("Fake");
        s_fake = fake.get();
        device_types_add(std::move(fake));
        auto bare = std::make_unique<FakeAudioDeviceType>("Bare");
        // With no names on either side this type has no device to offer, so a wrapper over it is
        // one without a device.
        bare->input_names.clear();
        bare->output_names.clear();
        s_bare = bare.get();
        device_types_add(std::move(bare));
    }

    // What quitting does: the types go, and the toolkit's message manager.
    static void TearDownTestSuite() { quittask_exec(); }

    // The fake outlives each test, so its names, spec and counters have to be put back, or one
    // test's settings would change the next one's device.
    void SetUp() override
    {
        s_fake->reset();
        s_io = io_record{};
        s_list_owner = nullptr;
        s_list_changes = 0;
    }

    // The wrapper keeps a pointer to the fixture's owner. Handles held in a test body are
    // destroyed before the fixture's members, so the owner outlives them.
    object_ptr make(const char *type = "Fake")
    {
        return object_ptr(object_new(gensym("nobox"), gensym("jaudiowrapper"), &owner, gensym(type)));
    }

    static inline FakeAudioDeviceType *s_fake = nullptr;
    static inline FakeAudioDeviceType *s_bare = nullptr;
    t_object owner{};
    zov_test::dsp_recorder dsp;
};

TEST_F(JAudioWrapperTest, the_type_list_names_every_type_in_order_and_shares_its_array)
{
    object_ptr list(object_new(gensym("nobox"), gensym("jaw_typelist")));
    ASSERT_NE(list, nullptr);
    t_symbol **types = nullptr, **again = nullptr;
    long count = 0, count_again = 0;
    call(list.get(), "gettypes", &types, &count);
    call(list.get(), "gettypes", &again, &count_again);
    std::vector<std::string> names;
    for (long i = 0; i < count; ++i)
        names.push_back(types[i]->s_name);
    // The toolkit's own types first, ALSA before JACK.
    EXPECT_EQ(names, (std::vector<std::string>{"ALSA", "JACK", "Fake", "Bare"}));
    // Both calls give the same pointer, so the array belongs to the list; a caller that freed it
    // would leave other callers with a dangling one. The rate and size arrays are different and
    // are freed by the caller.
    EXPECT_EQ(types, again);
    EXPECT_EQ(count_again, count);
}

TEST_F(JAudioWrapperTest, a_named_type_is_scanned_and_its_default_devices_made)
{
    s_fake->default_input = 1;
    s_fake->default_output = 0;
    object_ptr x = make();
    ASSERT_NE(x, nullptr);
    // Making one wrapper scans its type twice. The later scan tests therefore compare against a
    // count taken after make().
    EXPECT_EQ(s_fake->scans, 2);
    ASSERT_EQ(s_fake->asked.size(), 1u);
    // The fake notes each request as output first, input second. Output index 0 gives "out dev"
    // and input index 1 gives "in dev 2".
    EXPECT_EQ(s_fake->asked[0].first, "out dev");
    EXPECT_EQ(s_fake->asked[0].second, "in dev 2");
    EXPECT_EQ(s_fake->alive, 1);
    x.reset();
    EXPECT_EQ(s_fake->alive, 0);
}

TEST_F(JAudioWrapperTest, a_default_out_of_range_asks_for_the_empty_name)
{
    s_fake->default_input = -1;
    // One index lies before the list and the other past its end. Neither is clamped to a real
    // device; both turn into an empty name.
    s_fake->default_output = 7;
    object_ptr x = make();
    ASSERT_EQ(s_fake->asked.size(), 1u);
    EXPECT_EQ(s_fake->asked[0].first, "");
    EXPECT_EQ(s_fake->asked[0].second, "");
    // Neither name is listed: no device.
    EXPECT_EQ(s_fake->alive, 0);
}

TEST_F(JAudioWrapperTest, an_unknown_type_is_posted_and_the_first_type_used)
{
    zov_test::console_capture console;
    object_ptr x = make("Nope");
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(console.rows().size(), 1u);
    EXPECT_EQ(console.rows()[0].kind, 1);
    // The post carries no object, so the console row cannot be traced back to a wrapper.
    EXPECT_EQ(console.rows()[0].object, nullptr);
    EXPECT_EQ(console.rows()[0].text, "unknown audio device type Nope");
    // The first type in the list is ALSA, so falling back to it leaves the fake unscanned.
    EXPECT_EQ(s_fake->scans, 0);
    // No name at all is the first type too, without a post.
    console.clear();
    object_ptr unnamed = make("");
    EXPECT_TRUE(console.rows().empty());
    EXPECT_EQ(s_fake->scans, 0);
}

TEST_F(JAudioWrapperTest, device_names_begin_with_none_and_numbers_at_their_own_place_become_a_space_and_the_number)
{
    // A name is changed when it equals its own place counted from 1 with "None" as the first
    // entry. In {"2", "Mic", "4"} the "2" stands second and the "4" fourth, so both get a space in
    // front. In {"3", "1"} the "3" stands second and the "1" third, so both stay as they are.
    const struct {
        juce::StringArray names;
        std::vector<std::string> expected;
    } cases[] = {
        {{"in dev", "in dev 2"}, {"None", "in dev", "in dev 2"}},
        {{"2", "Mic", "4"}, {"None", " 2", "Mic", " 4"}},
        {{"3", "1"}, {"None", "3", "1"}},
        {{}, {"None"}},
    };
    object_ptr x = make();
    for (const auto &c : cases) {
        s_fake->input_names = c.names;
        s_fake->output_names = c.names;
        const int scans = s_fake->scans;
        EXPECT_EQ(device_names(x.get(), 0), c.expected);
        EXPECT_EQ(device_names(x.get(), 1), c.expected);
        // Each listing scans once, so the two calls add two and a changed set of names is picked
        // up without a new wrapper.
        EXPECT_EQ(s_fake->scans, scans + 2);
    }
}

TEST_F(JAudioWrapperTest, the_inputs_or_outputs_side_is_listed)
{
    s_fake->input_names = {"mic"};
    s_fake->output_names = {"speaker", "phones"};
    object_ptr x = make();
    EXPECT_EQ(device_names(x.get(), 0), (std::vector<std::string>{"None", "mic"}));
    EXPECT_EQ(device_names(x.get(), 1), (std::vector<std::string>{"None", "speaker", "phones"}));
}

TEST_F(JAudioWrapperTest, channel_names_take_the_side_as_prefix_where_a_name_is_its_position)
{
    // Channels have no "None" in front, so places count from 1 at the first channel: "1" and "3"
    // match theirs and gain the side's name, while "5" in second place is kept.
    s_fake->spec.inputs = {"1", "x", "3"};
    s_fake->spec.outputs = {"1", "5", "3"};
    object_ptr x = make();
    EXPECT_EQ(channel_names(x.get(), "getinputchannelnames"), (std::vector<std::string>{"Input 1", "x", "Input 3"}));
    EXPECT_EQ(channel_names(x.get(), "getoutputchannelnames"),
              (std::vector<std::string>{"Output 1", "5", "Output 3"}));
    EXPECT_EQ(long_out(x.get(), "getnuminputchannels"), 3);
    EXPECT_EQ(long_out(x.get(), "getnumoutputchannels"), 3);
}

TEST_F(JAudioWrapperTest, without_a_device_every_query_gives_its_neutral_answer)
{
    // Two ways to have no device: Bare has no names at all, and Fake loses its default device when
    // asked for names it does not list.
    for (const char *type : {"Bare", "Fake"}) {
        SCOPED_TRACE(type);
        object_ptr x = make(type);
        if (std::string(type) == "Fake")
            call(x.get(), "createdevice", gensym("nothing"), gensym("nowhere"));
        // A pointer that is not null goes in, so finding null afterwards proves the call cleared
        // it.
        double *rates = reinterpret_cast<double *>(arg(1));
        long *sizes = reinterpret_cast<long *>(arg(1));
        long count = -1;
        call(x.get(), "getsamplerates", &rates, &count);
        EXPECT_EQ(rates, nullptr);
        EXPECT_EQ(count, 0);
        count = -1;
        call(x.get(), "getvectorsizes", &sizes, &count);
        EXPECT_EQ(sizes, nullptr);
        EXPECT_EQ(count, 0);
        EXPECT_EQ(long_out(x.get(), "getnuminputchannels"), 0);
        EXPECT_EQ(long_out(x.get(), "getnumoutputchannels"), 0);
        // The array is left alone.
        t_symbol *untouched = gensym("untouched");
        // Unlike the rate and size queries, this one writes just the count, so a caller has to
        // look at the count before touching the array.
        t_symbol **names = &untouched;
        count = -1;
        call(x.get(), "getoutputchannelnames", &names, &count);
        EXPECT_EQ(names, &untouched);
        EXPECT_EQ(count, 0);
        long size = -1;
        // The size comes back twice, as the return value and through the pointer, and both have to
        // agree on 512.
        EXPECT_EQ(call(x.get(), "getdefaultvectorsize", &size), 512);
        EXPECT_EQ(size, 512);
        double rate = -1;
        call(x.get(), "getdefaultsamplerate", &rate);
        EXPECT_EQ(rate, 44100.0);
        EXPECT_EQ(long_out(x.get(), "getcurrentinputdeviceindex"), 0);
        EXPECT_EQ(long_out(x.get(), "getcurrentoutputdeviceindex"), 0);
        call(x.get(), "start");
        call(x.get(), "stop");
        EXPECT_EQ(call(x.get(), "audiothreadjoin"), 0);
        EXPECT_TRUE(dsp.notices().empty());
    }
}

TEST_F(JAudioWrapperTest, the_default_device_index_counts_none_in_front)
{
    // The answer is the type's index plus one, as "None" takes place 0: index 1 of {"a", "b"}
    // gives 2. An index of -1, or index 0 of an empty list, gives 0, which is "None".
    const struct {
        juce::StringArray names;
        int index;
        long expected;
    } cases[] = {
        {{"a", "b"}, 0, 1},
        {{"a", "b"}, 1, 2},
        {{"a", "b"}, -1, 0},
        {{}, 0, 0},
    };
    object_ptr x = make();
    for (const auto &c : cases) {
        s_fake->input_names = c.names;
        s_fake->output_names = c.names;
        s_fake->default_input = c.index;
        s_fake->default_output = c.index;
        const int scans = s_fake->scans;
        EXPECT_EQ(default_index(x.get(), 0), c.expected) << c.index;
        EXPECT_EQ(default_index(x.get(), 1), c.expected) << c.index;
        // The names as they are, not scanned again.
        EXPECT_EQ(s_fake->scans, scans);
    }
}

TEST_F(JAudioWrapperTest, the_current_device_index_is_that_of_the_chosen_names)
{
    object_ptr x = make();
    // A default device is made, but none was chosen yet.
    ASSERT_EQ(s_fake->alive, 1);
    // The current index follows the names given to createdevice, not the device in use, so both
    // sides still read "None" although a device is alive.
    EXPECT_EQ(long_out(x.get(), "getcurrentinputdeviceindex"), 0);
    EXPECT_EQ(long_out(x.get(), "getcurrentoutputdeviceindex"), 0);

    call(x.get(), "createdevice", gensym("in dev 2"), gensym("out dev"));
    EXPECT_EQ(s_fake->asked.back().first, "out dev");
    EXPECT_EQ(s_fake->asked.back().second, "in dev 2");
    EXPECT_EQ(s_fake->alive, 1);
    // "in dev 2" is second among the inputs, and "None" in front of it makes that 2; "out dev" is
    // first among the outputs and gives 1.
    EXPECT_EQ(long_out(x.get(), "getcurrentinputdeviceindex"), 2);
    EXPECT_EQ(long_out(x.get(), "getcurrentoutputdeviceindex"), 1);

    // An input alone; the other side is "None".
    call(x.get(), "createdevice", gensym("in dev"), nullptr);
    // A null symbol reaches the type as an empty name, so the request keeps its two halves.
    EXPECT_EQ(s_fake->asked.back().first, "");
    EXPECT_EQ(s_fake->asked.back().second, "in dev");
    EXPECT_EQ(long_out(x.get(), "getcurrentinputdeviceindex"), 1);
    EXPECT_EQ(long_out(x.get(), "getcurrentoutputdeviceindex"), 0);
}

TEST_F(JAudioWrapperTest, rates_and_sizes_are_the_devices_and_the_default_rate_prefers_44100)
{
    // 44100 is taken wherever the list has it, even in the middle. Otherwise the answer is the
    // first rate in these rows, so 44100.5 comes back unrounded, and an empty list still gives
    // 44100.
    const struct {
        juce::Array<double> rates;
        double expected;
    } cases[] = {
        {{48000.0, 96000.0}, 48000.0},
        {{22050.0, 44100.0, 48000.0}, 44100.0},
        {{44100.5, 48000.0}, 44100.5},
        {{}, 44100.0},
    };
    for (const auto &c : cases) {
        s_fake->spec.rates = c.rates;
        s_fake->spec.sizes = {64, 128, 4096};
        s_fake->spec.default_size = 128;
        // Made after the spec is filled in, so the device of each row is built from that row's
        // values.
        object_ptr x = make();
        double rate = -1;
        call(x.get(), "getdefaultsamplerate", &rate);
        EXPECT_EQ(rate, c.expected);
        double *rates = nullptr;
        long count = -1;
        call(x.get(), "getsamplerates", &rates, &count);
        ASSERT_EQ(count, c.rates.size());
        for (long i = 0; i < count; ++i)
            EXPECT_EQ(rates[i], c.rates[static_cast<int>(i)]);
        sysmem_freeptr(rates);
        long *sizes = nullptr;
        call(x.get(), "getvectorsizes", &sizes, &count);
        ASSERT_EQ(count, 3);
        EXPECT_EQ(sizes[0], 64);
        EXPECT_EQ(sizes[2], 4096);
        sysmem_freeptr(sizes);
        long size = -1;
        EXPECT_EQ(call(x.get(), "getdefaultvectorsize", &size), 128);
        EXPECT_EQ(size, 128);
    }
}

TEST_F(JAudioWrapperTest, a_start_tells_dsp_whether_the_device_runs_as_asked_and_passes_blocks_only_then)
{
    // A zero in run_rate or run_size lets the fake run at what was asked. Rates match when they
    // differ by less than 2 Hz: 44101.9 against 44100 passes and 44102 does not. A mismatch is
    // told as a whole number, so 48000.7 becomes "sr 48000". Sizes have to be equal.
    const struct {
        const char *name;
        long rate, size;
        double run_rate;
        int run_size;
        std::vector<std::string> notices;
    } cases[] = {
        {"as asked", 44100, 256, 0, 0, {"notifyabouttostart"}},
        {"half a hertz off", 44100, 256, 44100.5, 0, {"notifyabouttostart"}},
        {"just under 2 Hz off", 44100, 256, 44101.9, 0, {"notifyabouttostart"}},
        {"2 Hz off", 44100, 256, 44102, 0, {"sr 44102"}},
        {"another rate", 44100, 256, 48000, 0, {"sr 48000"}},
        {"another size", 44100, 256, 0, 512, {"iovs 512"}},
        {"both other", 44100, 256, 48000.7, 512, {"sr 48000", "iovs 512"}},
        // Nothing asked yet: the device's own values go to dsp.
        {"nothing asked", 0, 0, 48000, 256, {"sr 48000", "iovs 256"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        s_fake->spec.run_rate = c.run_rate;
        s_fake->spec.run_size = c.run_size;
        s_io = io_record{};
        object_ptr x = make();
        call(x.get(), "setiocallback", reinterpret_cast<void *>(record_io));
        // Zero means the row never asks, which leaves the wrapper's own value at 0 and sends that
        // 0 on to the device.
        if (c.rate)
            call(x.get(), "setsamplerate", arg(c.rate));
        if (c.size)
            call(x.get(), "setvectorsize", arg(c.size));
        dsp.clear();
        call(x.get(), "start");
        auto *device = s_fake->last;
        ASSERT_TRUE(device->isPlaying());
        EXPECT_EQ(device->asked_rate, static_cast<double>(c.rate));
        EXPECT_EQ(device->asked_size, c.size);
        EXPECT_EQ(dsp.notices(), c.notices);
        device->block(64);
        // The single notice notifyabouttostart stands for a full match. A row with any sr or iovs
        // notice must keep its blocks from the engine.
        const bool passes = c.notices == std::vector<std::string>{"notifyabouttostart"};
        EXPECT_EQ(s_io.blocks, passes ? 1 : 0);
        // A block not passed leaves the outputs as they were.
        EXPECT_EQ(device->output(1, 63, 64), passes ? 0.5f : -1.0f);
        dsp.clear();
        call(x.get(), "stop");
        EXPECT_FALSE(device->isOpen());
        // The stop is told even after a start that did not match, so dsp hears of the end in
        // either case.
        EXPECT_EQ(dsp.notices(), std::vector<std::string>{"notifystopped"});
    }
}

TEST_F(JAudioWrapperTest, blocks_reach_the_engine_with_its_object_and_every_channel)
{
    s_fake->spec.inputs = {"a", "b", "c"};
    s_fake->spec.outputs = {"l", "r"};
    object_ptr x = make();
    call(x.get(), "setsamplerate", arg(48000));
    call(x.get(), "setvectorsize", arg(128));
    call(x.get(), "start");
    auto *device = s_fake->last;
    // Every channel of both sides is opened.
    EXPECT_EQ(device->opened_inputs.toInteger(), 0b111);
    // Each open channel is one bit: 0b111 for the three inputs and 0b11 for the two outputs.
    EXPECT_EQ(device->opened_outputs.toInteger(), 0b11);
    // No block function yet: nothing is called, nothing written.
    device->block(128);
    EXPECT_EQ(s_io.blocks, 0);
    EXPECT_EQ(device->output(0, 0, 128), -1.0f);
    // Set while the device is already playing; the next block has to use it without a restart.
    call(x.get(), "setiocallback", reinterpret_cast<void *>(record_io));
    device->block(128);
    EXPECT_EQ(s_io.blocks, 1);
    EXPECT_EQ(s_io.owner, &owner);
    EXPECT_EQ(s_io.ninputs, 3);
    EXPECT_EQ(s_io.noutputs, 2);
    EXPECT_EQ(s_io.frames, 128);
    // The fake feeds channel n the value n + 1, so 1, 2, 3 shows that the channels arrive complete
    // and in order.
    EXPECT_EQ(s_io.inputs, (std::vector<float>{1, 2, 3}));
    EXPECT_EQ(device->output(0, 127, 128), 0.25f);
    EXPECT_EQ(device->output(1, 0, 128), 0.5f);
}

TEST_F(JAudioWrapperTest, a_new_rate_or_size_reopens_an_open_device_in_place)
{
    object_ptr x = make();
    call(x.get(), "setiocallback", reinterpret_cast<void *>(record_io));
    // The pointer stays good through the whole test because a reopen works on the same device, and
    // so the open and close counts add up on it.
    auto *device = s_fake->last;
    // Not open: stored for the next start.
    call(x.get(), "setsamplerate", arg(44100));
    call(x.get(), "setvectorsize", arg(256));
    EXPECT_EQ(device->opens, 0);

    call(x.get(), "start");
    ASSERT_EQ(device->opens, 1);
    dsp.clear();
    // The rate already stored: nothing happens.
    call(x.get(), "setsamplerate", arg(44100));
    call(x.get(), "setvectorsize", arg(256));
    EXPECT_EQ(device->opens, 1);
    EXPECT_TRUE(dsp.notices().empty());

    // Playing: stopped, closed, opened and started again.
    call(x.get(), "setsamplerate", arg(48000));
    // The first open came from the start and the second from the new rate, with one close between
    // them.
    EXPECT_EQ(device->opens, 2);
    EXPECT_EQ(device->closes, 1);
    EXPECT_TRUE(device->isPlaying());
    EXPECT_EQ(device->asked_rate, 48000.0);
    EXPECT_EQ(dsp.notices(), (std::vector<std::string>{"notifystopped", "notifyabouttostart"}));
    device->block(256);
    EXPECT_EQ(s_io.blocks, 1);

    // Open but not playing: closed and opened, not started.
    device->stop();
    // Clears what the direct stop of the device may have told, so the empty list below speaks for
    // the reopen alone.
    dsp.clear();
    call(x.get(), "setvectorsize", arg(512));
    EXPECT_EQ(device->opens, 3);
    EXPECT_EQ(device->asked_size, 512);
    EXPECT_FALSE(device->isPlaying());
    EXPECT_TRUE(dsp.notices().empty());
}

TEST_F(JAudioWrapperTest, a_mismatched_start_clears_the_check_that_a_matching_one_set)
{
    object_ptr x = make();
    call(x.get(), "setiocallback", reinterpret_cast<void *>(record_io));
    call(x.get(), "setsamplerate", arg(44100));
    call(x.get(), "setvectorsize", arg(256));
    call(x.get(), "start");
    auto *device = s_fake->last;
    device->block(256);
    ASSERT_EQ(s_io.blocks, 1);
    // The device now runs at another size: blocks stop reaching the engine.
    s_fake->last->stop();
    call(x.get(), "stop");
    x.reset();
    // Set between the two wrappers, so the second device runs at 1024 while 256 is asked for.
    s_fake->spec.run_size = 1024;
    x = make();
    call(x.get(), "setiocallback", reinterpret_cast<void *>(record_io));
    call(x.get(), "setsamplerate", arg(44100));
    call(x.get(), "setvectorsize", arg(256));
    call(x.get(), "start");
    s_fake->last->block(1024);
    // The count is not cleared between the wrappers: the 1 is the first wrapper's block, and the
    // second wrapper has passed none.
    EXPECT_EQ(s_io.blocks, 1);
    // Asking for what it runs at: the restart matches again.
    call(x.get(), "setvectorsize", arg(1024));
    s_fake->last->block(1024);
    // Asking for 1024 reopens the device, which now runs at the size asked, so its block brings
    // the count to 2.
    EXPECT_EQ(s_io.blocks, 2);
}

TEST_F(JAudioWrapperTest, createdevice_replaces_the_device_unopened)
{
    object_ptr x = make();
    call(x.get(), "start");
    // Good just until createdevice, which deletes this device; the checks after it go through last
    // instead.
    auto *first = s_fake->last;
    ASSERT_TRUE(first->isPlaying());
    dsp.clear();
    call(x.get(), "createdevice", gensym("in dev"), gensym("out dev 2"));
    // The old one stopped on its way out.
    EXPECT_EQ(dsp.notices(), std::vector<std::string>{"notifystopped"});
    EXPECT_EQ(s_fake->alive, 1);
    // One request came from making the wrapper and one from createdevice. With one device alive,
    // the second has replaced the first.
    EXPECT_EQ(s_fake->asked.size(), 2u);
    EXPECT_FALSE(s_fake->last->isOpen());
    EXPECT_EQ(s_fake->last->getName(), "out dev 2");
}

TEST_F(JAudioWrapperTest, a_device_list_change_calls_the_engines_function)
{
    object_ptr x = make();
    s_fake->changed();
    // A change before the function is set has to pass quietly, as the wrapper listens from its
    // creation.
    EXPECT_EQ(s_list_changes, 0);
    call(x.get(), "sethardwarecallback", reinterpret_cast<void *>(record_list_change));
    s_fake->changed();
    EXPECT_EQ(s_list_changes, 1);
    EXPECT_EQ(s_list_owner, &owner);
    // A freed wrapper no longer listens.
    x.reset();
    s_fake->changed();
    EXPECT_EQ(s_list_changes, 1);
}

TEST_F(JAudioWrapperTest, freeing_a_playing_wrapper_stops_and_deletes_its_device)
{
    object_ptr x = make();
    call(x.get(), "start");
    // Leaves the stop caused by the free as the sole notice to compare.
    dsp.clear();
    x.reset();
    EXPECT_EQ(s_fake->alive, 0);
    EXPECT_EQ(dsp.notices(), std::vector<std::string>{"notifystopped"});
}

TEST_F(JAudioWrapperTest, without_a_dsp_object_nothing_is_told)
{
    // The fixture's recorder is bound by now, so the symbol is cleared here. The wrapper has to
    // cope with a null object at both start and stop.
    gensym("dsp")->s_thing = nullptr;
    object_ptr x = make();
    call(x.get(), "setsamplerate", arg(44100));
    call(x.get(), "start");
    EXPECT_TRUE(s_fake->last->isPlaying());
    call(x.get(), "stop");
    EXPECT_FALSE(s_fake->last->isOpen());
}

TEST_F(JAudioWrapperTest, audio_threads_are_the_processors_and_no_workgroup_token_is_given)
{
    object_ptr x = make();
    EXPECT_EQ(call(x.get(), "audiothreadcount"), sysparallel_physical_processorcount());
    // Before the device runs its rate is 0: no period, no policy, no fault.
    EXPECT_EQ(call(x.get(), "audiothreadjoin"), 0);
    call(x.get(), "setsamplerate", arg(48000));
    call(x.get(), "setvectorsize", arg(256));
    call(x.get(), "start");
    EXPECT_EQ(call(x.get(), "audiothreadjoin"), 0);
    call(x.get(), "audiothreadleave", nullptr);
}

TEST_F(JAudioWrapperTest, logs_each_step_at_trace_level)
{
    // Half a hertz above the rate asked, so the log shows the device's own 44100.5 beside the
    // 44100 of the setter and still counts as a match.
    s_fake->spec.run_rate = 44100.5;
    std::vector<zov_test::log_line> lines;
    {
        // The kernel's own log stays the default one while it runs: end it,
        // so that the trace lines reach this session's.
        logging_shutdown();
        zov_test::log_session log({"--log", "trace"});
        object_ptr x = make();
        call(x.get(), "sethardwarecallback", reinterpret_cast<void *>(record_list_change));
        call(x.get(), "setsamplerate", arg(44100));
        call(x.get(), "setsamplerate", arg(44100));
        call(x.get(), "setvectorsize", arg(256));
        call(x.get(), "start");
        call(x.get(), "setvectorsize", arg(128));
        s_fake->changed();
        call(x.get(), "stop");
        x.reset();
        // Finished after the wrapper is freed, so that the line from its free is among those read.
        lines = log.finish();
    }
    std::vector<std::string> ours;
    // Other parts write to the same log, so the lines are picked out by prefix before their order
    // is compared.
    for (const zov_test::log_line &line : lines)
        if (line.text.starts_with("jaudiowrapper_") || line.text.starts_with("WrapperCallback::")) {
            ours.push_back(line.text);
            EXPECT_EQ(line.level, "trace") << line.text;
        }
    // The repeated rate logs nothing, which is why its line appears once. Changing the size to 128
    // while playing shows the order of a reopen: the old run stops, the device opens, and then it
    // is about to start. The free adds no second stop, as the device was already stopped.
    const std::vector<std::string> expected = {
        "jaudiowrapper_new",
        "jaudiowrapper_setsamplerate: sr=44100",
        "jaudiowrapper_setvectorsize: vs=256",
        "jaudiowrapper_start",
        "jaudiowrapper_open",
        "WrapperCallback::audioDeviceAboutToStart: sr=44100.5 deviceBlockSize=256",
        "jaudiowrapper_setvectorsize: vs=128",
        "jaudiowrapper_reopen",
        "WrapperCallback::audioDeviceStopped",
        "jaudiowrapper_open",
        "WrapperCallback::audioDeviceAboutToStart: sr=44100.5 deviceBlockSize=128",
        "WrapperCallback::audioDeviceListChanged",
        "jaudiowrapper_stop",
        "WrapperCallback::audioDeviceStopped",
        "jaudiowrapper_free",
    };
    EXPECT_EQ(ours, expected);
}

} // namespace
