#include "core/sched/system/sysmem_runs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr size_t kRunsPerChunk = kSysmemRunChunkBytes / kSysmemRunBytes;

// Chunks handed out by the test, counted, and kept until the program ends
// (runs are never given back to the system).
int s_chunks_made = 0;

void *counted_chunk()
{
    ++s_chunks_made;
    return std::aligned_alloc(kSysmemRunBytes, kSysmemRunChunkBytes);
}

void *no_chunk()
{
    return nullptr;
}

// Takes every run the arena has left without a new chunk (its free list
// and the rest of its newest chunk), with the source failing meanwhile.
std::vector<void *> drain_runs()
{
    sysmem_run_source was = sysmem_run_set_source(no_chunk);
    std::vector<void *> runs;
    while (void *run = sysmem_run_take())
        runs.push_back(run);
    sysmem_run_set_source(was);
    return runs;
}

void give_all(const std::vector<void *> &runs)
{
    for (void *run : runs)
        sysmem_run_give(run);
}

// A fresh chunk is cut in address order; the next chunk is asked for only
// when it is used up; a source that fails gives null and nothing is lost:
// the runs given back meanwhile are the next ones taken.
TEST(SysmemRuns, chunks_are_cut_in_address_order_and_runs_reused)
{
    std::vector<void *> before = drain_runs();
    sysmem_run_source was = sysmem_run_set_source(counted_chunk);
    s_chunks_made = 0;

    std::vector<void *> runs;
    for (size_t i = 0; i < 2 * kRunsPerChunk + 1; ++i) {
        void *run = sysmem_run_take();
        ASSERT_NE(run, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(run) % kSysmemRunBytes, 0u) << i;
        // The whole run is ours to write.
        static_cast<char *>(run)[0] = 1;
        static_cast<char *>(run)[kSysmemRunBytes - 1] = 2;
        if (i % kRunsPerChunk != 0) {
            ASSERT_EQ(run, static_cast<char *>(runs.back()) + kSysmemRunBytes) << i;
        }
        runs.push_back(run);
        ASSERT_EQ(s_chunks_made, static_cast<int>(i / kRunsPerChunk + 1)) << i;
    }
    EXPECT_EQ(std::set<void *>(runs.begin(), runs.end()).size(), runs.size());

    // Given back, the runs are taken again newest first, no chunk made.
    // Where a chunk holds more than one run, the runs cut ahead for this
    // thread from the third chunk come out among them.
    give_all(runs);
    const std::set<void *> given(runs.begin(), runs.end());
    std::vector<void *> again;
    std::vector<void *> rest;
    while (again.size() < runs.size()) {
        void *run = sysmem_run_take();
        ASSERT_NE(run, nullptr);
        (given.count(run) ? again : rest).push_back(run);
    }
    EXPECT_EQ(s_chunks_made, 3);
    std::reverse(again.begin(), again.end());
    EXPECT_EQ(again, runs);

    // Out of memory: the rest of the third chunk, then null.
    sysmem_run_set_source(no_chunk);
    while (void *run = sysmem_run_take())
        rest.push_back(run);
    EXPECT_EQ(rest.size(), kRunsPerChunk - 1);
    EXPECT_EQ(sysmem_run_take(), nullptr);
    sysmem_run_give(runs[0]);
    EXPECT_EQ(sysmem_run_take(), runs[0]);

    sysmem_run_set_source(was);
    give_all(rest);
    give_all(runs);
    give_all(before);
}

// Threads taking and giving runs at once never share one: each fills its
// runs with its own mark and finds them unchanged before it gives them
// back.
TEST(SysmemRuns, threads_taking_and_giving_at_once_get_runs_of_their_own)
{
    constexpr int kThreads = 4;
    bool clean[kThreads] = {};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &clean] {
            bool ok = true;
            for (int round = 0; round < 20; ++round) {
                std::vector<void *> runs;
                for (int i = 0; i < 50; ++i) {
                    void *run = sysmem_run_take();
                    if (!run)
                        break;
                    std::memset(run, t + 1, kSysmemRunBytes);
                    runs.push_back(run);
                }
                ok = ok && runs.size() == 50;
                for (void *run : runs) {
                    auto *bytes = static_cast<unsigned char *>(run);
                    ok = ok && bytes[0] == t + 1 && bytes[kSysmemRunBytes / 2] == t + 1 &&
                         bytes[kSysmemRunBytes - 1] == t + 1;
                }
                give_all(runs);
            }
            clean[t] = ok;
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_TRUE(clean[t]) << t;
}

// Runs a thread gives back are never lost to it: those it keeps for itself
// go to every other thread once it ends, and those past the few it keeps
// are theirs at once, while it still runs.
TEST(SysmemRuns, runs_given_on_another_thread_are_taken_by_the_rest)
{
    give_all(drain_runs());
    std::vector<void *> mine;
    std::thread([&] {
        for (int i = 0; i < 8; ++i)
            mine.push_back(sysmem_run_take());
        give_all(mine);
    }).join();
    std::vector<void *> taken = drain_runs();
    std::set<void *> found(taken.begin(), taken.end());
    for (void *run : mine)
        EXPECT_EQ(found.count(run), 1u) << run;
    give_all(taken);

    constexpr size_t kMany = 1000;
    std::vector<void *> many;
    for (size_t i = 0; i < kMany; ++i)
        many.push_back(sysmem_run_take());
    std::mutex lock;
    std::condition_variable changed;
    bool given = false, seen = false;
    size_t shared = 0;
    std::thread giver([&] {
        give_all(many);
        std::unique_lock<std::mutex> hold(lock);
        given = true;
        changed.notify_all();
        changed.wait(hold, [&] { return seen; });
    });
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return given; });
        std::vector<void *> others = drain_runs();
        std::set<void *> from_giver(many.begin(), many.end());
        for (void *run : others)
            shared += from_giver.count(run);
        give_all(others);
        seen = true;
        changed.notify_all();
    }
    giver.join();
    // The giver keeps a few dozen runs at most until it ends.
    EXPECT_GE(shared, kMany - 64);
}

} // namespace
