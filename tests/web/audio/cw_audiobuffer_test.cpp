// The page-audio ring buffer: its limits and latency rules with the sizes a
// page and the engine really use, the stream states seen from the reading
// side, muting, channel counts that differ, and packets or blocks longer
// than the ring.
#include "web/audio/cw_audiobuffer.h"

#include "fake_bridge.h"

#include "zov/dispatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zov_test {
namespace {

struct buffer_deleter {
    void operator()(t_cw_audiobuffer *x) const { object_free(x); }
};
using buffer_ptr = std::unique_ptr<t_cw_audiobuffer, buffer_deleter>;

buffer_ptr make(t_atom_long channels, t_atom_long packet, t_atom_long block, t_atom_long rate, double latency)
{
    return buffer_ptr(cw_audiobuffer_new(channels, packet, block, rate, latency));
}

// Planar packets whose sample i of channel c is base + c * 1000 + i.
struct packet {
    std::vector<std::vector<float>> data;
    std::vector<float *> pointers;
    packet(long channels, long frames, float base)
    {
        for (long c = 0; c < channels; ++c) {
            data.emplace_back(static_cast<size_t>(frames));
            for (long i = 0; i < frames; ++i)
                data.back()[static_cast<size_t>(i)] = base + static_cast<float>(c * 1000 + i);
        }
        for (auto &d : data)
            pointers.push_back(d.data());
    }
};

struct block {
    std::vector<std::vector<double>> data;
    std::vector<double *> pointers;
    block(long channels, long frames)
    {
        for (long c = 0; c < channels; ++c)
            data.emplace_back(static_cast<size_t>(frames), -7.0); // stale values, overwritten every read
        for (auto &d : data)
            pointers.push_back(d.data());
    }
    bool silent(long c) const
    {
        for (double v : data[static_cast<size_t>(c)])
            if (v != 0)
                return false;
        return true;
    }
};

class audiobuffer : public ::testing::Test {
protected:
    fake_bridge bridge;
};

TEST_F(audiobuffer, limits_and_capacity_follow_the_larger_of_packet_and_block)
{
    const struct {
        t_atom_long packet, block, rate;
        t_atom_long low;
        double low_ms;
        t_atom_long high;
        double high_ms;
        t_atom_long capacity;
    } rows[] = {
        {480, 64, 48000, 480, 10, 1440, 30, 4096},
        {1024, 64, 48000, 1024, 1024 / 48.0, 3072, 3072 / 48.0, 8192},
        {441, 512, 44100, 512, 512 / 44.1, 1536, 1536 / 44.1, 4096},
        {128, 4096, 96000, 4096, 4096 / 96.0, 12288, 12288 / 96.0, 32768},
        {1, 1, 48000, 1, 1 / 48.0, 3, 3 / 48.0, 4096},
    };
    for (const auto &r : rows) {
        buffer_ptr b = make(2, r.packet, r.block, r.rate, 0);
        EXPECT_EQ(b->lowframes, r.low) << r.packet << "/" << r.block;
        EXPECT_DOUBLE_EQ(b->low_ms, r.low_ms) << r.packet << "/" << r.block;
        EXPECT_EQ(b->highframes, r.high) << r.packet << "/" << r.block;
        EXPECT_DOUBLE_EQ(b->high_ms, r.high_ms) << r.packet << "/" << r.block;
        EXPECT_EQ(b->capacity, r.capacity) << r.packet << "/" << r.block;
        EXPECT_EQ(b->numchannels, 2);
        for (t_atom_long i = 0; i < b->capacity; ++i)
            ASSERT_EQ(b->channels[1][i], 0.0f);
    }
    // Computed in 32 bits, as the stored format of the need has it.
    EXPECT_EQ(cw_audiobuffer_capacityneed(4096), 32768);
    EXPECT_EQ(cw_audiobuffer_capacityneed(0), 0);
    EXPECT_EQ(cw_audiobuffer_capacityneed(4097), 36864);
}

TEST_F(audiobuffer, a_latency_is_clamped_and_sets_the_distance_between_writing_and_reading)
{
    const struct {
        double asked;
        t_atom_long io; // the bridge's answer; 0 for none
        double latency;
        t_atom_long target;
    } rows[] = {
        {5, 2048, 10, 2048},    // clamped up to low_ms: 480 frames, less than the I/O block
        {100, 2048, 30, 2048},  // clamped down to high_ms
        {20, 2048, 20, 2048},   // 960 frames
        {20, 256, 20, 960},     // 15 whole blocks
        {21, 256, 21, 960},     // 1008 frames, whole blocks only
        {30, 64, 30, 1408},     // 1440 frames: 22 blocks
        {20, 0, 20, 2048},      // no answer: 2048
    };
    for (const auto &r : rows) {
        g_bridge.ioblksize = r.io;
        buffer_ptr b = make(2, 480, 64, 48000, r.asked);
        EXPECT_DOUBLE_EQ(b->latency_ms, r.latency) << r.asked << "/" << r.io;
        EXPECT_EQ(b->targetframes, r.target) << r.asked << "/" << r.io;
        EXPECT_EQ(b->writepos, r.target) << r.asked << "/" << r.io;
        EXPECT_EQ(b->readpos, 0);
    }
    const struct {
        t_atom_long frames, io, block, target;
    } targets[] = {{960, 2048, 64, 2048}, {960, 256, 64, 960}, {10, 0, 64, 64}, {1000, 0, 0, 1000}};
    for (const auto &t : targets)
        EXPECT_EQ(cw_audiobuffer_target(t.frames, t.io, t.block), t.target) << t.frames;
}

TEST_F(audiobuffer, reading_gives_silence_until_a_packet_then_the_stream_a_target_behind)
{
    g_bridge.ioblksize = 0;
    buffer_ptr b = make(2, 480, 64, 48000, 20); // target 2048 frames
    block out(2, 64);

    // Not writing: silence, and the read position stays.
    cw_audiobuffer_placeread(b.get());
    cw_audiobuffer_readpacket(b.get(), out.pointers.data(), 2, 64, 0);
    EXPECT_TRUE(out.silent(0));
    EXPECT_TRUE(out.silent(1));
    EXPECT_EQ(b->readpos, 0);
    EXPECT_EQ(b->blocks_read, 0);

    // Nine packets of the stream from frame 2048 on, the fifth at frame 0
    // again: the writer ends at 2400.
    for (int p = 0; p < 9; ++p) {
        packet in(2, 480, static_cast<float>(p * 480));
        cw_audiobuffer_writepacket(b.get(), in.pointers.data(), 480, 2);
    }
    EXPECT_EQ(b->writepos, 2400);
    EXPECT_EQ(b->packets_written, 9);
    EXPECT_EQ(b->writing, 1);

    // The first block after writing began goes target frames behind the
    // writer: ring frame 352, sample 352 of the fifth packet.
    cw_audiobuffer_placeread(b.get());
    EXPECT_EQ(b->readpos, 352);
    cw_audiobuffer_readpacket(b.get(), out.pointers.data(), 2, 64, 0);
    EXPECT_EQ(out.data[0][0], 1920.0 + 352);
    EXPECT_EQ(out.data[1][0], 1920.0 + 1000 + 352);
    EXPECT_EQ(out.data[0][63], 1920.0 + 415);
    EXPECT_EQ(b->readpos, 416);
    EXPECT_EQ(b->blocks_read, 1);

    // Later blocks do not move the read position back.
    cw_audiobuffer_placeread(b.get());
    EXPECT_EQ(b->readpos, 416);

    // Stopped: silence and the position stays.
    cw_audiobuffer_stopwrite(b.get());
    cw_audiobuffer_readpacket(b.get(), out.pointers.data(), 2, 64, 0);
    EXPECT_TRUE(out.silent(0));
    EXPECT_EQ(b->readpos, 416);

    // A new set-up places reading a target behind writing and waits for a packet.
    cw_audiobuffer_setupread(b.get(), 128);
    EXPECT_EQ(b->blockframes, 128);
    EXPECT_EQ(b->readpos, 352);
    EXPECT_EQ(b->writing, 0);
    EXPECT_EQ(b->blocks_read, 0);
}

TEST_F(audiobuffer, positions_restart_at_the_start_when_the_next_chunk_would_pass_the_end)
{
    g_bridge.ioblksize = 0;
    buffer_ptr b = make(1, 480, 64, 48000, 20); // capacity 4096, writing from 2048
    for (int p = 0; p < 5; ++p) {
        packet in(1, 480, 0);
        cw_audiobuffer_writepacket(b.get(), in.pointers.data(), 480, 1);
    }
    // 2048 + 4 * 480 = 3968: the fifth packet went to frame 0.
    EXPECT_EQ(b->writepos, 480);
    cw_audiobuffer_placeread(b.get());
    EXPECT_EQ(b->readpos, 480 - 2048 + 4096);
    block out(1, 64);
    for (int i = 0; i < 3; ++i)
        cw_audiobuffer_readpacket(b.get(), out.pointers.data(), 1, 64, 0);
    EXPECT_EQ(b->readpos, 2528 + 192);
}

TEST_F(audiobuffer, muting_gives_silence_but_keeps_the_buffer_moving)
{
    g_bridge.ioblksize = 64; // target 448: the first block reads the packet
    buffer_ptr b = make(2, 480, 64, 48000, 10);
    packet in(2, 480, 1);
    cw_audiobuffer_writepacket(b.get(), in.pointers.data(), 480, 2);
    cw_audiobuffer_placeread(b.get());
    const t_atom_long start = b->readpos;
    block out(2, 64);
    for (int i = 0; i < 4; ++i) {
        cw_audiobuffer_readpacket(b.get(), out.pointers.data(), 2, 64, 1);
        EXPECT_TRUE(out.silent(0));
        EXPECT_TRUE(out.silent(1));
    }
    EXPECT_EQ(b->readpos, start + 4 * 64);
    EXPECT_EQ(b->blocks_read, 4);
    cw_audiobuffer_readpacket(b.get(), out.pointers.data(), 2, 64, 0);
    EXPECT_FALSE(out.silent(0));
}

TEST_F(audiobuffer, outputs_past_the_buffers_channels_are_zero)
{
    buffer_ptr b = make(2, 64, 64, 48000, 0);
    g_bridge.ioblksize = 0;
    packet in(2, 64, 1);
    for (int p = 0; p < 64; ++p)
        cw_audiobuffer_writepacket(b.get(), in.pointers.data(), 64, 2);
    cw_audiobuffer_placeread(b.get());
    block out(4, 64);
    cw_audiobuffer_readpacket(b.get(), out.pointers.data(), 4, 64, 0);
    EXPECT_FALSE(out.silent(0));
    EXPECT_FALSE(out.silent(1));
    EXPECT_TRUE(out.silent(2));
    EXPECT_TRUE(out.silent(3));
    // One output reads the first channel only.
    block mono(1, 64);
    cw_audiobuffer_readpacket(b.get(), mono.pointers.data(), 1, 64, 0);
    EXPECT_FALSE(mono.silent(0));
}

TEST_F(audiobuffer, a_stream_with_fewer_channels_than_the_buffer_fills_only_those)
{
    g_bridge.ioblksize = 64;
    buffer_ptr b = make(2, 480, 64, 48000, 10);
    // One stream channel; whatever lies past it in the pointer array is not
    // the stream's and is never read.
    packet mono(2, 480, 5);
    // Called as the client calls it, by name, with the stream's channel count.
    object_method_imp(b.get(), gensym("writepacket"), mono.pointers.data(), reinterpret_cast<void *>(480L),
                      reinterpret_cast<void *>(1L), nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(b->packets_written, 1);
    cw_audiobuffer_placeread(b.get());
    block out(2, 64);
    cw_audiobuffer_readpacket(b.get(), out.pointers.data(), 2, 64, 0);
    EXPECT_FALSE(out.silent(0));
    EXPECT_TRUE(out.silent(1));
    // More stream channels than the buffer's: the extra ones are left out.
    packet wide(3, 480, 0);
    cw_audiobuffer_writepacket(b.get(), wide.pointers.data(), 480, 3);
    EXPECT_EQ(b->packets_written, 2);
    object_method_imp(b.get(), gensym("stopwrite"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      nullptr);
    EXPECT_EQ(b->writing, 0);
}

TEST_F(audiobuffer, packets_and_blocks_longer_than_the_ring_are_cut_to_it)
{
    g_bridge.ioblksize = 0;
    buffer_ptr b = make(2, 480, 64, 48000, 10); // capacity 4096
    ASSERT_EQ(b->capacity, 4096);
    packet big(2, 5000, 0);
    cw_audiobuffer_writepacket(b.get(), big.pointers.data(), 5000, 2);
    EXPECT_EQ(b->writepos, 4096);
    EXPECT_EQ(b->channels[0][4095], 4095.0f);
    EXPECT_EQ(b->channels[1][0], 1000.0f);

    cw_audiobuffer_placeread(b.get());
    block out(2, 5000);
    cw_audiobuffer_readpacket(b.get(), out.pointers.data(), 2, 5000, 0);
    EXPECT_EQ(out.data[0][4095], 4095.0);
    for (size_t i = 4096; i < 5000; ++i)
        ASSERT_EQ(out.data[0][i], 0.0) << i;
    EXPECT_EQ(b->readpos, 4096);
}

TEST_F(audiobuffer, an_io_block_larger_than_the_ring_still_reads_inside_it)
{
    g_bridge.ioblksize = 16384;
    buffer_ptr b = make(2, 480, 64, 48000, 20); // target 16384 > capacity 4096
    packet in(2, 480, 0);
    cw_audiobuffer_writepacket(b.get(), in.pointers.data(), 480, 2);
    cw_audiobuffer_placeread(b.get());
    EXPECT_GE(b->readpos, 0);
    EXPECT_LT(b->readpos, b->capacity);
    cw_audiobuffer_setupread(b.get(), 64);
    EXPECT_GE(b->readpos, 0);
    EXPECT_LT(b->readpos, b->capacity);
    block out(2, 64);
    cw_audiobuffer_readpacket(b.get(), out.pointers.data(), 2, 64, 0);
}

TEST_F(audiobuffer, set_up_and_a_new_stream_grow_the_ring_to_what_they_need)
{
    buffer_ptr b = make(2, 1024, 64, 48000, 0);
    ASSERT_EQ(b->capacity, 8192);
    b->channels[0][100] = 0.5f;

    cw_audiobuffer_setupread(b.get(), 2048); // lowframes 2048: 16384
    EXPECT_EQ(b->capacity, 16384);
    EXPECT_EQ(b->channels[0][100], 0.5f);
    EXPECT_EQ(b->channels[1][16383], 0.0f);

    // A stream of 4096-frame packets at another rate: cleared and grown.
    cw_audiobuffer_restart(b.get(), 4096, 44100);
    EXPECT_EQ(b->capacity, 32768);
    EXPECT_EQ(b->samplerate, 44100);
    EXPECT_EQ(b->packetframes, 4096);
    EXPECT_EQ(b->lowframes, 4096);
    EXPECT_EQ(b->channels[0][100], 0.0f);
    EXPECT_EQ(b->writepos, b->targetframes);
    EXPECT_EQ(b->readpos, 0);
    EXPECT_EQ(b->packets_written, 0);
    packet in(2, 4096, 0);
    for (int p = 0; p < 12; ++p)
        cw_audiobuffer_writepacket(b.get(), in.pointers.data(), 4096, 2);
    EXPECT_LE(b->writepos, b->capacity);
}

TEST_F(audiobuffer, a_latency_change_clamps_and_sets_reading_up_again)
{
    buffer_ptr b = make(2, 480, 64, 48000, 20);
    packet in(2, 480, 0);
    cw_audiobuffer_writepacket(b.get(), in.pointers.data(), 480, 2);
    g_bridge.ioblksize = 64;
    EXPECT_DOUBLE_EQ(cw_audiobuffer_setlatency(b.get(), 100), 30);
    EXPECT_EQ(b->targetframes, 1408);
    EXPECT_EQ(b->writing, 0);
    EXPECT_EQ(b->readpos, 2048 + 480 - 1408);

    // Limits that move leave a latency outside them: enforcing clamps it.
    EXPECT_FALSE(cw_audiobuffer_enforcelatency(b.get()));
    cw_audiobuffer_setupread(b.get(), 2048); // low_ms now 2048 / 48
    EXPECT_TRUE(cw_audiobuffer_enforcelatency(b.get()));
    EXPECT_DOUBLE_EQ(b->latency_ms, 2048 / 48.0);
    EXPECT_EQ(b->targetframes, 2048);
}

}
}
