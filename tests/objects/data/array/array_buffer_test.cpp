/*
 * Writes arrays into buffers and reads them back through array.tobuffer and array.frombuffer, with
 * fake buffers bound in place of an audio engine. Samples are interleaved, so channel c of frame f
 * sits at f * channels + c, and the expected vectors are laid out that way. A write reports 1 or 0
 * on outlet 0; a read sends the channel count on outlet 1 before the array on outlet 0. A write
 * that resizes from another thread ends only when the main-thread queue runs, which run_main_queue
 * does by hand.
 */
#include "tests/objects/data/array/array_support.h"
#include "tests/objects/data/fake_buffers.h"

#include "core/sched/timing/qelem.h"

#include <thread>

namespace {

using namespace zov_test;

class ArrayBufferTest : public array_test {
protected:
    // Hides the base class's static function of the same name, so that one has to be called
    // explicitly or its setup would be skipped.
    static void SetUpTestSuite()
    {
        array_test::SetUpTestSuite();
        fake_buffers_bind();
    }
};

// Runs what waits on the main-thread queue, as the main loop would.
void run_main_queue()
{
    // Takes one element at a time and releases the lock before calling it, so a callback may
    // itself use the queue; anything it adds is picked up by a later pass, until the queue is
    // empty.
    for (;;) {
        qelem_lock();
        t_qelem *q = qelem_takehead(false);
        qelem_unlock();
        if (!q)
            return;
        q->q_fn(q->q_arg);
    }
}

// Gives a braced list a type, since a bare one cannot be an operand of EXPECT_EQ.
std::vector<float> floats(std::initializer_list<float> v)
{
    return v;
}

TEST_F(ArrayBufferTest, a_flat_array_writes_one_channel_at_frame_times_channels_plus_channel)
{
    // Ten frames of two channels make 20 samples. With channelstart 1, value i + 1 lands at i * 2
    // + 1, so 1 2 3 4 fill indexes 1, 3, 5 and 7 and channel 0 keeps its zeros.
    scoped_buffer buf("array_buffer_a", 10, 2);
    box_object x("array.tobuffer", "array_buffer_a @channelstart 1");
    x.send(0, "list", atoms_of("1 2 3 4"));
    EXPECT_EQ(decoded(), strings{"out0 int i1"});
    std::vector<float> want(20, 0.0f);
    for (int i = 0; i < 4; ++i)
        want[static_cast<size_t>(i * 2 + 1)] = static_cast<float>(i + 1);
    EXPECT_EQ(buf.samples(), want);
    EXPECT_EQ(buf->dirty, 1);
}

TEST_F(ArrayBufferTest, nested_arrays_write_a_channel_each)
{
    scoped_buffer buf("array_buffer_b", 6, 2);
    // The inner arrays differ in length: channel 0 has data for frames 0 to 2, channel 1 for
    // frames 0 to 3, and the symbol in frame 4 leaves 0 there.
    register_array("array_buffer_src", {nested({L(1), L(2), L(3)}), nested({F(0.5), F(1.5), L(2), L(3), S("x")})});
    box_object x("array.tobuffer", "array_buffer_b");
    x.send(0, "array", {S("array_buffer_src")});
    EXPECT_EQ(decoded(), strings{"out0 int i1"});
    EXPECT_EQ(buf.samples(), floats({1, 0.5f, 2, 1.5f, 3, 2, 0, 3, 0, 0, 0, 0}));
}

TEST_F(ArrayBufferTest, write_failures_send_zero)
{
    console_capture console;
    scoped_buffer buf("array_buffer_c", 4, 1);
    // An unknown or unnamed buffer fails without a post, while a bad format or range explains
    // itself in the console. Offsets count from 0, so frame 4 of a four-frame buffer and channel 1
    // of a mono one are the first values out of range.
    const struct {
        const char *args;
        std::vector<t_atom> input;
        const char *posted; // null: nothing
    } rows[] = {
        {"array_buffer_missing", atoms_of("1 2"), nullptr},
        {"", atoms_of("1 2"), nullptr},
        {"array_buffer_c", {nested({L(1)}), L(2)}, "bad format of input array, only values or arrays are permitted"},
        {"array_buffer_c @frameoffset 4", atoms_of("1"), "bad offset, buffer is too short"},
        {"array_buffer_c @channelstart 1", atoms_of("1"), "bad channel start, buffer is too short"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.args);
        box_object x("array.tobuffer", row.args);
        x.send(0, "list", row.input);
        EXPECT_EQ(decoded(), strings{"out0 int i0"});
        const std::vector<std::string> texts = console.texts();
        EXPECT_EQ(texts, row.posted ? std::vector<std::string>{row.posted} : std::vector<std::string>{});
        console.clear();
    }
    // Set only after the table has run, because its rows share this buffer and would otherwise
    // fail for the wrong reason.
    buf->lock_fails = true;
    box_object x("array.tobuffer", "array_buffer_c");
    x.send(0, "list", atoms_of("1"));
    EXPECT_EQ(decoded(), strings{"out0 int i0"});
    EXPECT_EQ(buf->dirty, 1) << "a failed lock still marks the buffer";
}

TEST_F(ArrayBufferTest, offsets_below_their_limits_read_as_the_limits)
{
    scoped_buffer buf("array_buffer_limits", 4, 2);
    box_object x("array.tobuffer", "array_buffer_limits @frameoffset -3 @channelstart -1 @framelength -6");
    x.send(0, "list", atoms_of("1 2"));
    EXPECT_EQ(decoded(), strings{"out0 int i1"});
    EXPECT_EQ(buf.samples(), floats({1, 0, 2, 0, 0, 0, 0, 0})) << "frame 0 of channel 0 on";

    // Reads what the box above has just written, so the two halves depend on their order. No
    // framelength is given, so the read covers the four frames.
    box_object y("array.frombuffer",
                 "array_buffer_limits @frameoffset -2 @channelstart -5 @channelcount 1 @flatsinglechannel 1");
    y.send(0, "bang");
    EXPECT_EQ(decoded(), (strings{"out1 int i1", "out0 [d1 d2 d0 d0]"}));
}

TEST_F(ArrayBufferTest, lengths_and_resizing)
{
    // Resizing has to come after the plain write: it grows the shared buffer to 20 frames, and the
    // clipping to ten could not be seen afterwards.
    scoped_buffer buf("array_buffer_d", 10, 1);
    std::string twenty;
    for (int i = 1; i <= 20; ++i)
        twenty += std::to_string(i) + " ";
    box_object plain("array.tobuffer", "array_buffer_d");
    plain.send(0, "list", atoms_of(twenty.c_str()));
    EXPECT_EQ(decoded(), strings{"out0 int i1"});
    EXPECT_EQ(buf.samples().back(), 10.0f) << "ten frames fit";

    box_object resizing("array.tobuffer", "array_buffer_d @resize 1");
    resizing.send(0, "list", atoms_of(twenty.c_str()));
    EXPECT_EQ(decoded(), strings{"out0 int i1"});
    EXPECT_EQ(buf->frames, 20);
    EXPECT_EQ(buf.samples().back(), 20.0f);

    box_object empty("array.tobuffer", "array_buffer_d");
    empty.send(0, "emptyarray");
    EXPECT_EQ(decoded(), strings{"out0 int i1"}) << "an empty array writes nothing and succeeds";
}

TEST_F(ArrayBufferTest, a_write_resized_off_the_main_thread_finishes_on_it)
{
    scoped_buffer buf("array_buffer_e", 2, 1);
    // Three values starting at channel 1 need three frames and two channels, so both dimensions of
    // the 2 by 1 buffer must grow.
    box_object x("array.tobuffer", "array_buffer_e @resize 1 @channelstart 1");
    std::thread t([&] { x.send(0, "list", atoms_of("5 6 7")); });
    // Joining first means the checks below see the state after the send has returned: the buffer
    // already has its new size, but the result waits for the queue.
    t.join();
    EXPECT_TRUE(decoded().empty()) << "nothing is sent from the other thread";
    EXPECT_EQ(buf->frames, 3);
    EXPECT_EQ(buf->channels, 2);
    run_main_queue();
    EXPECT_EQ(decoded(), strings{"out0 int i1"});
    EXPECT_EQ(buf.samples(), floats({0, 5, 0, 6, 0, 7}));
}

TEST_F(ArrayBufferTest, reading_gives_a_nested_array_per_channel)
{
    scoped_buffer buf("array_buffer_f", 3, 2);
    buf.samples() = floats({1, 10, 2, 20, 3, 30});
    box_object all("array.frombuffer", "array_buffer_f");
    all.send(0, "bang");
    // Read as raw rows, since outlet 0 carries nested arrays; these are then examined through the
    // retained array, which is released once its text has been compared.
    EXPECT_EQ(box_object::take().at(0), "out1 int i2");
    t_atomarray *out = last_array_retain();
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(out->ac, 2);
    auto *second = static_cast<t_atomarray *>(out->av[1].a_w.w_obj);
    EXPECT_EQ(atoms_text_of(static_cast<long>(second->ac), second->av), "d10 d20 d30");
    arrayobj_release(out);

    // Flatsinglechannel sends a lone channel as a plain array instead of a nested one. Frame 1 of
    // channel 0 is sample 1 * 2 + 0, which is 2. A channelcount of 0 still sends an empty array,
    // while a missing buffer sends nothing.
    const struct {
        const char *args;
        strings expected;
    } rows[] = {
        {"array_buffer_f @channelcount 1 @flatsinglechannel 1 @channelstart 1", {"out1 int i1", "out0 [d10 d20 d30]"}},
        {"array_buffer_f @frameoffset 1 @framelength 1 @channelcount 1 @flatsinglechannel 1", {"out1 int i1", "out0 [d2]"}},
        {"array_buffer_f @channelcount 0", {"out1 int i0", "out0 []"}},
        {"array_buffer_missing", {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.args);
        box_object x("array.frombuffer", row.args);
        x.send(0, "bang");
        EXPECT_EQ(decoded(), row.expected);
    }
    console_capture console;
    box_object bad("array.frombuffer", "array_buffer_f @frameoffset 3");
    bad.send(0, "bang");
    EXPECT_TRUE(decoded().empty());
    EXPECT_EQ(console.texts(), std::vector<std::string>{"bad frame offset"});
}

}
