/*
 * Feeds byte packets to the MIDI dispatcher and compares the hook calls it makes with an expected
 * list. A channel message passes through the raw, mapping and parsed hooks in that order, and the
 * time each hook returns is handed to the next. The hooks log to s_calls and are installed once
 * for the suite, so a test that removes one must put it back. The port carries an open system
 * exclusive message from one packet to the next.
 */
#include "core/sched/timing/sched_midi.h"

#include "core/sched/timing/scheduler.h"
#include "support/kernel_fixture.h"
#include "zov/object.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

// One hook call: "raw1" to "raw3" by kind, "parsed", "mapped"; the header
// as the parsed and mapping hooks saw it.
struct call {
    std::string hook;
    bytes data;
    // Raw hooks leave these two at -1, so an entry with header values never equals one without.
    long status_class = -1;
    long channel = -1;

    bool operator==(const call &) const = default;
};

// GoogleTest finds this by argument type when a comparison fails. Bytes are cast to int to print
// as numbers, and std::dec undoes std::hex, which otherwise sticks to the stream.
void PrintTo(const call &c, std::ostream *os)
{
    *os << "{" << c.hook << " [";
    for (unsigned char b : c.data)
        *os << std::hex << static_cast<int>(b) << " ";
    *os << std::dec << "] " << c.status_class << " " << c.channel << "}";
}

std::vector<call> s_calls;
t_object *s_seen_sched = nullptr;

// Each hook adds 1 ms, so the result shows the chain.
double raw_hook(long kind, t_object *sched, long *, t_midiportinfo *port, unsigned char *b, long len, double time)
{
    // The port must describe the very bytes passed to the hook while the raw hook runs.
    EXPECT_EQ(port->p_curmsg, b);
    EXPECT_EQ(port->p_curlen, len);
    s_seen_sched = sched;
    s_calls.push_back({"raw" + std::to_string(kind), bytes(b, b + len)});
    return time + 1;
}

double parsed_hook(t_object *, long *header, t_midiportinfo *port, unsigned char *b, double time)
{
    // This hook gets no length, so it is taken from the port. For a channel message the dispatcher
    // has by then moved past the status byte: 0x90 0x3C 0x64 has length 3 in the raw hook and 2
    // here.
    s_calls.push_back({"parsed", bytes(b, b + port->p_curlen), header[0], header[1]});
    return time + 1;
}

double mapping_hook(long *header, t_midiportinfo *port, unsigned char *b, double time)
{
    s_calls.push_back({"mapped", bytes(b, b + port->p_curlen), header[0], header[1]});
    return time + 1;
}

class SchedMidi : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        sched_set_midiin_sendinput_method(raw_hook);
        sched_set_stdin_sendinput_method(parsed_hook);
        sched_set_stdin_handlemapping_method(mapping_hook);
    }
    static void TearDownTestSuite()
    {
        sched_set_midiin_sendinput_method(nullptr);
        sched_set_stdin_sendinput_method(nullptr);
        sched_set_stdin_handlemapping_method(nullptr);
    }
    void SetUp() override { s_calls.clear(); }

    // The packet is taken by value because the dispatcher wants a writable buffer; the copy lives
    // until the call returns.
    double dispatch(bytes data, long mapping = 1, double time = 100)
    {
        return sched_midipacket_scheduler_impl(&port, data.data(), static_cast<long>(data.size()), nullptr, mapping,
                                               time);
    }

    t_midiportinfo port{};
};

TEST_F(SchedMidi, splits_packets_into_messages)
{
    struct row {
        const char *name;
        short offset;
        bytes packet;
        std::vector<call> expected;
    };
    // Kind 1 is a single real-time byte, kind 2 any other message or chunk, and kind 3 repeats a
    // system exclusive chunk after the parsed hook. The class is bits 4 to 6 of the status byte
    // and the channel its low four bits plus the port's offset: 0xC5 with offset 2 gives class 4,
    // channel 7. A system exclusive message cut short by a status byte is closed by an added 0xF7,
    // which goes to the raw hooks only.
    const row rows[] = {
        {"two notes",
         3,
         {0x90, 0x3C, 0x64, 0x80, 0x3C, 0x00},
         {{"raw2", {0x90, 0x3C, 0x64}},
          {"mapped", {0x3C, 0x64}, 1, 3},
          {"parsed", {0x3C, 0x64}, 1, 3},
          {"raw2", {0x80, 0x3C, 0x00}},
          {"mapped", {0x3C, 0x00}, 0, 3},
          {"parsed", {0x3C, 0x00}, 0, 3}}},
        {"program change",
         2,
         {0xC5, 0x07},
         {{"raw2", {0xC5, 0x07}}, {"mapped", {0x07}, 4, 7}, {"parsed", {0x07}, 4, 7}}},
        {"channel pressure and pitch bend",
         0,
         {0xDF, 0x40, 0xEE, 0x00, 0x40},
         {{"raw2", {0xDF, 0x40}},
          {"mapped", {0x40}, 5, 15},
          {"parsed", {0x40}, 5, 15},
          {"raw2", {0xEE, 0x00, 0x40}},
          {"mapped", {0x00, 0x40}, 6, 14},
          {"parsed", {0x00, 0x40}, 6, 14}}},
        {"leading data bytes are dropped up to the next status",
         0,
         {0x3C, 0x64, 0x01, 0xB0, 0x07, 0x7F},
         {{"raw2", {0xB0, 0x07, 0x7F}}, {"mapped", {0x07, 0x7F}, 3, 0}, {"parsed", {0x07, 0x7F}, 3, 0}}},
        {"only data bytes", 0, {0x01, 0x02}, {}},
        {"no running status", 0, {0x90, 0x3C, 0x64, 0x3E, 0x64}, {{"raw2", {0x90, 0x3C, 0x64}}, {"mapped", {0x3C, 0x64}, 1, 0}, {"parsed", {0x3C, 0x64}, 1, 0}}},
        {"real time", 0, {0xF8}, {{"raw1", {0xF8}}}},
        {"real time between messages",
         0,
         {0xC0, 0x01, 0xFE, 0xC1, 0x02},
         {{"raw2", {0xC0, 0x01}},
          {"mapped", {0x01}, 4, 0},
          {"parsed", {0x01}, 4, 0},
          {"raw1", {0xFE}},
          {"raw2", {0xC1, 0x02}},
          {"mapped", {0x02}, 4, 1},
          {"parsed", {0x02}, 4, 1}}},
        {"system common", 0, {0xF2, 0x10, 0x20, 0xF6}, {{"raw2", {0xF2, 0x10, 0x20}}, {"raw2", {0xF6}}}},
        {"whole system exclusive",
         1,
         {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7},
         {{"raw2", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
          {"parsed", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, 7, 1},
          {"raw3", {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}}}},
        {"system exclusive cut by a status byte",
         0,
         {0xF0, 0x01, 0x02, 0x90, 0x3C, 0x64},
         {{"raw2", {0xF0, 0x01, 0x02}},
          {"parsed", {0xF0, 0x01, 0x02}, 7, 0},
          {"raw3", {0xF0, 0x01, 0x02}},
          {"raw2", {0xF7}},
          {"raw3", {0xF7}},
          {"raw2", {0x90, 0x3C, 0x64}},
          {"mapped", {0x3C, 0x64}, 1, 0},
          {"parsed", {0x3C, 0x64}, 1, 0}}},
        {"end byte without an open message",
         2,
         {0xF7, 0x05, 0xF8},
         {{"raw2", {0xF7, 0x05}}, {"parsed", {0xF7, 0x05}, 7, 9}, {"raw3", {0xF7, 0x05}}, {"raw2", {0xF7}}, {"raw3", {0xF7}}, {"raw1", {0xF8}}}},
        {"channel message cut by the end of the packet is dropped", 0, {0xB0, 0x07}, {}},
        {"channel message cut by a status byte is dropped",
         0,
         {0x90, 0x3C, 0xC0, 0x05},
         {{"raw2", {0xC0, 0x05}}, {"mapped", {0x05}, 4, 0}, {"parsed", {0x05}, 4, 0}}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        s_calls.clear();
        // Resetting the port also forgets an open system exclusive message, so no row continues
        // the one before. The offset must be set after this.
        port = {};
        port.offset = r.offset;
        dispatch(r.packet);
        EXPECT_EQ(s_calls, r.expected);
    }
}

TEST_F(SchedMidi, system_exclusive_continues_across_packets)
{
    dispatch({0xF0, 0x7E});
    // p_sysex is non-zero only while a message waits for its end byte, which is how the next
    // packet's leading 0x7F is taken as a continuation and not dropped as stray data.
    EXPECT_NE(port.p_sysex, 0);
    dispatch({0x7F, 0xF7});
    EXPECT_EQ(port.p_sysex, 0);
    const std::vector<call> expected = {
        {"raw2", {0xF0, 0x7E}}, {"parsed", {0xF0, 0x7E}, 7, 0}, {"raw3", {0xF0, 0x7E}},
        {"raw2", {0x7F, 0xF7}}, {"parsed", {0x7F, 0xF7}, 7, 0}, {"raw3", {0x7F, 0xF7}},
    };
    EXPECT_EQ(s_calls, expected);

    // An end byte while one is open is a chunk of its own.
    s_calls.clear();
    dispatch({0xF0, 0x01});
    // The 0xF7 closes the open message, so the 0x02 after it is a data byte without a status and
    // is dropped. The closing chunk reports channel 0, while an 0xF7 that opens a chunk reports
    // its low bits, 7, plus the offset.
    dispatch({0xF7, 0x02});
    const std::vector<call> closed = {
        {"raw2", {0xF0, 0x01}}, {"parsed", {0xF0, 0x01}, 7, 0}, {"raw3", {0xF0, 0x01}},
        {"raw2", {0xF7}},       {"parsed", {0xF7}, 7, 0},       {"raw3", {0xF7}},
    };
    EXPECT_EQ(s_calls, closed);
    EXPECT_EQ(port.p_sysex, 0);
}

TEST_F(SchedMidi, the_exported_dispatch_does_no_mapping)
{
    unsigned char note[] = {0x90, 0x3C, 0x64};
    sched_midipacket_scheduler(&port, note, 3, nullptr, 5);
    EXPECT_EQ(s_calls, (std::vector<call>{{"raw2", {0x90, 0x3C, 0x64}}, {"parsed", {0x3C, 0x64}, 1, 0}}));
}

TEST_F(SchedMidi, the_time_runs_through_the_hooks_and_sets_the_scheduler_time)
{
    struct row {
        const char *name;
        bytes packet;
        double result;
    };
    const row rows[] = {
        {"note: raw, mapped, parsed", {0x90, 0x3C, 0x64}, 103},
        {"real time", {0xF8}, 101},
        {"empty packet", {}, 100},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // Starting from 0 shows that the dispatch itself sets the time, even for an empty packet.
        // It sets the time passed in, 100, not the 103 that comes back from the hooks.
        scheduler_setlogicaltime(nullptr, 0);
        EXPECT_EQ(dispatch(r.packet, 1, 100), r.result);
        EXPECT_EQ(scheduler_getlogicaltime(nullptr), 100);
    }
    // The packets were dispatched with a null scheduler, and the hook was given the global one in
    // its place.
    EXPECT_EQ(s_seen_sched, g_global_scheduler);

    t_object *s = scheduler_new();
    unsigned char note[] = {0x90, 0x3C, 0x64};
    // Without mapping only the raw and parsed hooks add their 1 ms: 50 + 2 = 52.
    EXPECT_EQ(sched_midipacket_scheduler(&port, note, 3, s, 50), 52);
    EXPECT_EQ(s_seen_sched, s);
    EXPECT_EQ(scheduler_getlogicaltime(s), 50);
    object_free(s);

    // A null port changes nothing.
    EXPECT_EQ(sched_midipacket_scheduler_impl(nullptr, note, 3, nullptr, 1, 7), 7);
    // The global scheduler still holds the 100 from the loop: neither the dispatch on s at 50 nor
    // the one with a null port at 7 touched it.
    EXPECT_EQ(scheduler_getlogicaltime(nullptr), 100);
}

TEST_F(SchedMidi, missing_hooks_are_skipped)
{
    sched_set_stdin_sendinput_method(nullptr);
    sched_set_stdin_handlemapping_method(nullptr);
    // Only the raw hook is left to add to the time, hence 101.
    EXPECT_EQ(dispatch({0x90, 0x3C, 0x64}), 101);
    EXPECT_EQ(s_calls, (std::vector<call>{{"raw2", {0x90, 0x3C, 0x64}}}));
    sched_set_stdin_sendinput_method(parsed_hook);
    sched_set_stdin_handlemapping_method(mapping_hook);
}

} // namespace
