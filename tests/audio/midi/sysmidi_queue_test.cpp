// The input packet queue: what is appended and dropped, growth that keeps
// the waiting bytes, what the taker gets back, unusable headers, records
// removed while their packets wait, many appending threads, and the poll
// handing the packets to the parser's hooks.
#include "audio/midi/sysmidi.h"
#include "audio/midi/sysmidi_state.h"

#include "core/object/interfaces/post.h"
#include "core/sched/timing/sched_midi.h"
#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/scheduler.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/sched_driver.h"
#include "support/temp_home.h"
#include "support/zovloopmidi.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using namespace zov_test;
using bytes = std::vector<unsigned char>;

// One packet as the tests compare it. The bytes are copied out, so a taken value stays usable
// after the block they came in is freed. in_place tells which of the two ways they were delivered.
struct taken {
    t_midiportinfo *port;
    bytes data;
    double time;
    bool in_place;
};

// One packet taken, or none (the result -1).
bool take(taken &out)
{
    t_sysmidi_packetheader h;
    t_sysmidi_packetdata d;
    // On a nonzero result out keeps its former contents, so a caller must look at the return value
    // first.
    if (sysmidi_rcvpacket(&h, &d) != 0)
        return false;
    // A null block means the bytes lie inside d itself. A header of length 0 gives an empty vector
    // either way.
    const unsigned char *from = d.block ? d.block : d.bytes;
    out = {h.port, bytes(from, from + h.length), h.time, d.block == nullptr};
    if (d.block) {
        // The block is as large as the packet, with no slack, and it belongs to the taker. It is
        // freed after out has made its copy; leaving this out would leak one block for each long
        // packet.
        EXPECT_EQ(sysmem_ptrsize(d.block), static_cast<t_ptr_size>(h.length));
        sysmem_freeptr(d.block);
    }
    return true;
}

// Empties the ring and frees the blocks through take. The ring is shared by the whole suite, so
// packets left by a test that stopped early would otherwise be read by the next one.
void drain()
{
    taken t;
    while (take(t)) {
    }
}

long ring_size()
{
    // The allocated size in bytes, read from the manager's internal state, and not the number of
    // bytes waiting.
    return zov_sysmidi::instance()->queue->size;
}

class sysmidi_queue : public ::testing::Test {
protected:
    // Runs once for the suite: the kernel comes up after the temporary home exists, and the
    // manager exists before the loop driver is added. The tests therefore share one manager and
    // one ring.
    static void SetUpTestSuite()
    {
        home = new temp_home;
        kernel_init();
        sysmidi_createinstance();
        zovloopmidi_add();
    }

    void SetUp() override
    {
        port = sysmidi_nametoport(gensym("loop"), 1);
        ASSERT_NE(port, nullptr);
        drain();
    }

    void TearDown() override
    {
        drain();
        // Tests change these two globally visible settings, and one of them leaves the debug flag
        // set, so both are put back here, where a failed assertion cannot skip it.
        port->enabled = 1;
        g_zov_debug = 0;
    }

    static temp_home *home;
    t_midiportinfo *port = nullptr;
};

temp_home *sysmidi_queue::home = nullptr;

TEST_F(sysmidi_queue, the_header_and_the_parse_words_keep_their_places)
{
    // Four fields at offsets 0, 8, 16 and 24 make 32 bytes. The ring holds headers as raw bytes,
    // so this size is also what one packet costs beyond its data.
    EXPECT_EQ(sizeof(t_sysmidi_packetheader), 32u);
    EXPECT_EQ(offsetof(t_sysmidi_packetheader, port), 0u);
    EXPECT_EQ(offsetof(t_sysmidi_packetheader, flags), 8u);
    EXPECT_EQ(offsetof(t_sysmidi_packetheader, length), 16u);
    EXPECT_EQ(offsetof(t_sysmidi_packetheader, time), 24u);
    EXPECT_EQ(offsetof(t_sysmidi_packetdata, block), 16u);
    // The parser's five words follow the driver's and precede the mapping.
    EXPECT_EQ(offsetof(t_midiportinfo, p_header), offsetof(t_midiportinfo, driverwords) + 16);
    // Five words of 8 bytes: p_header takes two, then p_sysex, p_curlen and p_curmsg take one
    // each, which puts mapping 40 bytes after p_header.
    EXPECT_EQ(offsetof(t_midiportinfo, p_sysex), offsetof(t_midiportinfo, p_header) + 16);
    EXPECT_EQ(offsetof(t_midiportinfo, p_curlen), offsetof(t_midiportinfo, p_sysex) + 8);
    EXPECT_EQ(offsetof(t_midiportinfo, p_curmsg), offsetof(t_midiportinfo, p_curlen) + 8);
    EXPECT_EQ(offsetof(t_midiportinfo, mapping), offsetof(t_midiportinfo, p_curmsg) + 8);
}

TEST_F(sysmidi_queue, short_packets_come_back_in_place_long_ones_in_a_block)
{
    struct row {
        size_t length;
        bool in_place;
    };
    // 16 is the longest packet delivered in place and 17 the shortest that needs a block; 300 lies
    // far past the limit.
    for (const row &r : {row{1, true}, row{3, true}, row{16, true}, row{17, false}, row{300, false}}) {
        bytes b(r.length);
        for (size_t i = 0; i < r.length; ++i)
            b[i] = static_cast<unsigned char>(i * 7);
        zovloopmidi_inject_at(port, b, 1234.5);
        EXPECT_EQ(sysmidi_haspacket(), 1);
        taken t{};
        ASSERT_TRUE(take(t));
        EXPECT_EQ(t.port, port);
        EXPECT_EQ(t.data, b) << r.length;
        EXPECT_EQ(t.in_place, r.in_place) << r.length;
        EXPECT_EQ(t.time, 1234.5);
    }
    EXPECT_EQ(sysmidi_haspacket(), 0);
}

TEST_F(sysmidi_queue, taking_from_an_empty_ring_changes_nothing)
{
    t_sysmidi_packetheader h;
    // The fill is a pattern no successful take would leave, so finding it in flags afterwards
    // shows that the header was not written. The comparison with 0x5a relies on flags being one
    // byte wide.
    std::memset(&h, 0x5a, sizeof h);
    t_sysmidi_packetdata d{};
    EXPECT_EQ(sysmidi_rcvpacket(&h, &d), -1);
    EXPECT_EQ(h.flags, 0x5a);
    EXPECT_EQ(sysmidi_rcvpacket(nullptr, &d), -1);
    EXPECT_EQ(sysmidi_rcvpacket(&h, nullptr), -1);
}

TEST_F(sysmidi_queue, disabled_and_malformed_packets_are_dropped)
{
    const bytes note{0x90, 60, 100};
    port->enabled = 0;
    zovloopmidi_inject(port, note);
    // Enabled again before the next three calls, so that each of them is dropped for its own
    // reason: no port, a negative length, no data.
    port->enabled = 1;
    sysmidi_enqbigpacket(nullptr, note.data(), 3, 1, 0);
    sysmidi_enqbigpacket(port, note.data(), -1, 1, 0);
    sysmidi_enqbigpacket(port, nullptr, 3, 1, 0);
    EXPECT_EQ(sysmidi_haspacket(), 0);
}

TEST_F(sysmidi_queue, growth_doubles_and_keeps_waiting_bytes_in_order)
{
    // Holds while no earlier test in the suite has made the ring grow, since it keeps its larger
    // size.
    EXPECT_EQ(ring_size(), 8192);
    const bytes note{0x90, 60, 100};
    // Wrap the ring's indices first, so that the waiting bytes lie in two blocks.
    for (int i = 0; i < 200; ++i) {
        // A packet takes 32 + 3 = 35 bytes, so 200 of them move the indices on by 7000 while the
        // ring stays nearly empty. The 150 that follow need 5250 bytes and run past the end at
        // 8192.
        zovloopmidi_inject_at(port, note, i);
        taken t;
        ASSERT_TRUE(take(t));
    }
    for (int i = 0; i < 150; ++i)
        zovloopmidi_inject_at(port, bytes{0x90, static_cast<unsigned char>(i % 128), 1}, i);
    bytes sysex(20000, 0x11);
    sysex.front() = 0xF0;
    sysex.back() = 0xF7;
    zovloopmidi_inject_at(port, sysex, 5);
    // 5250 bytes wait and the long packet adds 20032, together 25282. That exceeds 16384, so the
    // size doubles twice, from 8192 to 32768.
    EXPECT_EQ(ring_size(), 32768);
    for (int i = 0; i < 150; ++i) {
        taken t;
        ASSERT_TRUE(take(t));
        EXPECT_EQ(t.data, (bytes{0x90, static_cast<unsigned char>(i % 128), 1}));
    }
    taken t;
    ASSERT_TRUE(take(t));
    EXPECT_EQ(t.data, sysex);
    // It never shrinks.
    EXPECT_EQ(ring_size(), 32768);
}

TEST_F(sysmidi_queue, an_unusable_header_is_skipped_with_its_data)
{
    // A header naming no port, as a removed record leaves it, then a good one.
    {
        t_sysmidi_packetheader bad{};
        bad.length = 5;
        zov_sysmidi::midi_ring *r = zov_sysmidi::instance()->queue;
        const unsigned char junk[5] = {0x90, 1, 2, 3, 4};
        // Written straight into the ring, because sysmidi_enqbigpacket drops a packet without a
        // port. The header announces 5 bytes and 5 follow; with other numbers the next header
        // would be read from the wrong place.
        zov_sysmidi::ring_write(r, &bad, sizeof bad);
        zov_sysmidi::ring_write(r, junk, 5);
    }
    zovloopmidi_inject_at(port, bytes{0xC0, 9}, 7);
    g_zov_debug = 1;
    console_capture console;
    taken t{};
    ASSERT_TRUE(take(t));
    // The take succeeds but delivers no port and no data. The 5 bytes must still be consumed, or
    // the good packet behind them would be read out of step.
    EXPECT_EQ(t.port, nullptr);
    EXPECT_TRUE(t.data.empty());
    ASSERT_TRUE(take(t));
    EXPECT_EQ(t.port, port);
    EXPECT_EQ(t.data, (bytes{0xC0, 9}));
    ASSERT_GE(console.texts().size(), 2u);
    EXPECT_EQ(console.texts()[0], "MIDI packet header invalid");
    // rfind with position 0 is a test for a prefix; the rest of the message is left open.
    EXPECT_EQ(console.texts()[1].rfind("got data 2 bytes port ", 0), 0u);
}

TEST_F(sysmidi_queue, removing_a_port_forgets_its_waiting_packets)
{
    t_midiportinfo *gone = sysmidi_createport(sysmidi_uniqueid(), nullptr, gensym("brief"), zovloopmidi_driver(), 1,
                                              SYSMIDI_PORT_ENABLED);
    zovloopmidi_inject_at(port, bytes{0x90, 1, 1}, 1);
    zovloopmidi_inject_at(gone, bytes{0x90, 2, 2}, 2);
    zovloopmidi_inject_at(gone, bytes(40, 0x33), 3);
    zovloopmidi_inject_at(port, bytes{0x90, 3, 3}, 4);
    gone->deleted = 1;
    sysmidi_deletemarked(1);
    std::vector<std::pair<t_midiportinfo *, size_t>> seen;
    taken t;
    while (take(t))
        seen.emplace_back(t.port, t.data.size());
    // The removed port's two packets keep their turn but arrive with no port and length 0, the
    // 40-byte one included. The last packet arriving whole shows that their data was skipped.
    EXPECT_EQ(seen, (std::vector<std::pair<t_midiportinfo *, size_t>>{{port, 3}, {nullptr, 0}, {nullptr, 0}, {port, 3}}));
}

TEST_F(sysmidi_queue, four_threads_lose_nothing_and_keep_their_order)
{
    constexpr int kThreads = 4;
    constexpr int kPackets = 10000;
    std::vector<t_midiportinfo *> ports;
    for (int i = 0; i < kThreads; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "thread %d", i);
        ports.push_back(sysmidi_createport(sysmidi_uniqueid(), nullptr, gensym(name), zovloopmidi_driver(), 1,
                                           SYSMIDI_PORT_ENABLED));
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([p = ports[i]] {
            for (int n = 0; n < kPackets; ++n) {
                // Some packets long enough to need a block.
                bytes b(n % 50 == 0 ? 20 : 3);
                // Carries the low three bytes of the counter on a little-endian machine, enough
                // for 9999. The reader copies them back into a zeroed int.
                std::memcpy(b.data(), &n, 3);
                zovloopmidi_inject_at(p, b, n);
            }
        });
    std::vector<int> next(kThreads, 0);
    long total = 0;
    while (total < kThreads * kPackets) {
        taken t;
        // Nothing waiting only means that the appending threads are behind at the moment, so the
        // loop goes by the count of 40000 packets and not by an empty ring.
        if (!take(t)) {
            std::this_thread::yield();
            continue;
        }
        // An unknown port, null included, gives kThreads as its index, which the next line refuses
        // before next is indexed.
        int who = static_cast<int>(std::find(ports.begin(), ports.end(), t.port) - ports.begin());
        ASSERT_LT(who, kThreads);
        int n = 0;
        std::memcpy(&n, t.data.data(), 3);
        // Order is promised per port: packets of different threads may interleave, but each
        // thread's numbers must arrive without a gap or repeat.
        ASSERT_EQ(n, next[who]) << who;
        ASSERT_EQ(t.data.size(), n % 50 == 0 ? 20u : 3u);
        ++next[who];
        ++total;
    }
    // The threads hold pointers to the port records, so they end before those are marked and
    // removed.
    for (std::thread &th : threads)
        th.join();
    EXPECT_EQ(sysmidi_haspacket(), 0);
    for (t_midiportinfo *p : ports)
        p->deleted = 1;
    sysmidi_deletemarked(1);
}

// What the poll handed the parser's channel hook.
struct parsed {
    t_midiportinfo *port;
    bytes data;
    long kind;
    double time;
    bool operator==(const parsed &) const = default;
};
// Global because the hook is a plain function and cannot capture a vector of the test.
std::vector<parsed> s_parsed;

double channel_hook(t_object *, long *header, t_midiportinfo *port, unsigned char *b, double time)
{
    // b points past the status byte, so 0xB0, 7, 64 is recorded as {7, 64}. The kind is in the
    // first header word: 0x80 gives 0, 0x90 gives 1 and 0xB0 gives 3.
    s_parsed.push_back({port, bytes(b, b + 2), header[0], time});
    return time;
}

TEST_F(sysmidi_queue, the_poll_takes_packets_and_stamps_them)
{
    sched_driver driver;
    sched_setmidiinput(nullptr);
    sched_set_stdin_sendinput_method(channel_hook);
    s_parsed.clear();
    const double t0 = driver.t0();
    driver.settime(2000);
    zovloopmidi_inject(port, bytes{0x90, 60, 100});        // stamped when taken
    zovloopmidi_inject_at(port, bytes{0x80, 60, 0}, t0 + 1990); // kept
    zovloopmidi_inject_at(port, bytes{0xB0, 7, 64}, t0 + 500);  // stale: the poll's time
    driver.settime(2010);
    for (int i = 0; i < 3; ++i)
        sched_poll(1);
    // Taken out before the assertions, so that a failure does not leave the hook installed for
    // later tests.
    sched_set_stdin_sendinput_method(nullptr);
    ASSERT_EQ(s_parsed.size(), 3u);
    EXPECT_EQ(s_parsed[0].kind, 1);
    EXPECT_EQ(s_parsed[1].kind, 0);
    EXPECT_EQ(s_parsed[1].time, t0 + 1990);
    EXPECT_EQ(s_parsed[2].kind, 3);
    EXPECT_EQ(s_parsed[2].data, (bytes{7, 64}));
    EXPECT_GE(s_parsed[0].time, t0 + 2000);
    EXPECT_GE(s_parsed[2].time, t0 + 2000);
}

}
