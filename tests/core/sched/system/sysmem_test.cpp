#include "core/sched/system/sysmem.h"
#include "core/sched/system/sysmem_document.h"

#include "core/sched/system/sysmem_runs.h"

#include "support/log_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using zov_test::log_line;
using zov_test::log_session;
using lines = std::vector<log_line>;

std::string bad_ptr_line(void *p)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "sysmem_freeptr: trying to free bad ptr %p", p);
    return buf;
}

std::vector<unsigned char> bytes_of(t_handle h)
{
    return std::vector<unsigned char>(*h, *h + sysmem_handlesize(h));
}

t_handle handle_with(const std::vector<unsigned char> &bytes)
{
    t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(bytes.size()));
    if (!bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

TEST(SysmemBlock, size_zero_gives_null_without_a_log_line)
{
    log_session log;
    EXPECT_EQ(sysmem_newptr(0), nullptr);
    EXPECT_EQ(sysmem_newptrclear(0), nullptr);
    EXPECT_EQ(getbytes(0), nullptr);
    EXPECT_EQ(log.finish(), lines{});
}

TEST(SysmemBlock, header_holds_size_then_check_word)
{
    auto *p = static_cast<unsigned char *>(sysmem_newptr(10));
    ASSERT_NE(p, nullptr);
    t_ptr_size size;
    std::memcpy(&size, p - 16, sizeof size);
    EXPECT_EQ(size, 10);
    const unsigned char check[8] = {0x44, 0x4F, 0x4F, 0x47, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(p - 8, check, 8), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
    sysmem_freeptr(p);
}

TEST(SysmemBlock, newptrclear_fills_with_zero)
{
    auto *p = static_cast<unsigned char *>(sysmem_newptrclear(333));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 333; ++i)
        ASSERT_EQ(p[i], 0) << i;
    EXPECT_EQ(sysmem_ptrsize(p), 333);
    sysmem_freeptr(p);
}

TEST(SysmemBlock, ptrsize_of_null_is_zero)
{
    EXPECT_EQ(sysmem_ptrsize(nullptr), 0);
}

TEST(SysmemBlock, resize_keeps_the_common_prefix)
{
    struct row {
        const char *name;
        bool clear;
        t_ptr_size from, to;
    };
    const row rows[] = {
        {"grow", false, 10, 20},
        {"grow clear", true, 10, 20},
        {"shrink", false, 20, 7},
        {"shrink clear", true, 20, 7},
        {"same", true, 12, 12},
        {"grow within its size class", true, 17, 30},
        {"small to large", true, 100, 700},
        {"large to small", false, 700, 100},
        {"large to large", true, 600, 900},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        auto *p = static_cast<unsigned char *>(sysmem_newptr(r.from));
        for (t_ptr_size i = 0; i < r.from; ++i)
            p[i] = static_cast<unsigned char>(i + 1);
        auto *q = static_cast<unsigned char *>(r.clear ? sysmem_resizeptrclear(p, r.to) : sysmem_resizeptr(p, r.to));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(sysmem_ptrsize(q), r.to);
        t_ptr_size kept = r.from < r.to ? r.from : r.to;
        for (t_ptr_size i = 0; i < kept; ++i)
            ASSERT_EQ(q[i], static_cast<unsigned char>(i + 1)) << i;
        if (r.clear) {
            for (t_ptr_size i = kept; i < r.to; ++i)
                ASSERT_EQ(q[i], 0) << i;
        }
        sysmem_freeptr(q);
    }
}

TEST(SysmemBlock, resize_of_null_makes_a_new_block)
{
    auto *p = static_cast<unsigned char *>(sysmem_resizeptrclear(nullptr, 8));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(sysmem_ptrsize(p), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(p[i], 0);
    sysmem_freeptr(p);
    p = static_cast<unsigned char *>(sysmem_resizeptr(nullptr, 5));
    EXPECT_EQ(sysmem_ptrsize(p), 5);
    sysmem_freeptr(p);
}

TEST(SysmemBlock, resize_to_zero_releases_and_gives_null)
{
    log_session log;
    void *p = sysmem_newptr(16);
    EXPECT_EQ(sysmem_resizeptr(p, 0), nullptr);
    EXPECT_EQ(sysmem_resizeptrclear(sysmem_newptr(4), 0), nullptr);
    EXPECT_EQ(sysmem_resizeptr(nullptr, 0), nullptr);
    EXPECT_EQ(log.finish(), lines{});
}

TEST(SysmemBlock, failed_allocation_is_logged_and_gives_null)
{
    log_session log;
    EXPECT_EQ(sysmem_newptr(-1), nullptr);
    EXPECT_EQ(sysmem_newptrclear(-16), nullptr);
    EXPECT_EQ(log.finish(), (lines{{"info", "sysmem_newptr: unable to allocate block of size -1!"},
                                   {"info", "sysmem_newptr: unable to allocate block of size -16!"}}));
}

TEST(SysmemBlock, failed_resize_keeps_the_old_block)
{
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "clear" : "plain");
        log_session log;
        auto *p = static_cast<unsigned char *>(sysmem_newptr(4));
        std::memcpy(p, "abcd", 4);
        EXPECT_EQ(clear ? sysmem_resizeptrclear(p, -3) : sysmem_resizeptr(p, -3), nullptr);
        EXPECT_EQ(log.finish(), (lines{{"info", "sysmem_newptr: unable to allocate block of size -3!"}}));
        EXPECT_EQ(sysmem_ptrsize(p), 4);
        EXPECT_EQ(std::memcmp(p, "abcd", 4), 0);
        sysmem_freeptr(p);
    }
}

TEST(SysmemBlock, block_with_broken_check_word_is_reported_and_kept)
{
    auto *p = static_cast<unsigned char *>(sysmem_newptr(32));
    std::memset(p, 'z', 32);
    t_ptr_uint saved;
    std::memcpy(&saved, p - 8, sizeof saved);
    const t_ptr_uint broken = 0x12345678;
    std::memcpy(p - 8, &broken, sizeof broken);

    log_session log;
    sysmem_freeptr(p);
    freebytes(p);
    EXPECT_EQ(sysmem_resizeptr(p, 64), nullptr);
    EXPECT_EQ(sysmem_ptrsize(p), 0);
    const log_line bad{"info", bad_ptr_line(p)};
    EXPECT_EQ(log.finish(), (lines{bad, bad, bad}));
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(p[i], 'z') << i; // still ours: nothing was released

    std::memcpy(p - 8, &saved, sizeof saved);
    sysmem_freeptr(p);
}

// Small blocks are handed out again after they are freed: each use sees
// its own size, cleared bytes when asked, and a second free is refused.
TEST(SysmemBlock, small_blocks_made_again_after_a_free_are_whole)
{
    log_session log;
    for (t_ptr_size size : {1, 24, 100, 240}) {
        auto *p = static_cast<unsigned char *>(sysmem_newptr(size));
        ASSERT_NE(p, nullptr);
        std::memset(p, 'x', static_cast<size_t>(size));
        sysmem_freeptr(p);
        auto *q = static_cast<unsigned char *>(sysmem_newptrclear(size));
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(sysmem_ptrsize(q), size);
        for (t_ptr_size i = 0; i < size; ++i)
            ASSERT_EQ(q[i], 0) << size << " " << i;
        // Grown past its class, the block keeps what it held.
        q[0] = 'q';
        auto *r = static_cast<unsigned char *>(sysmem_resizeptr(q, size + 300));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r[0], 'q');
        EXPECT_EQ(sysmem_ptrsize(r), size + 300);
        sysmem_freeptr(r);
    }
    EXPECT_EQ(log.finish(), lines{});

    void *p = sysmem_newptr(40);
    sysmem_freeptr(p);
    log_session again;
    sysmem_freeptr(p);
    EXPECT_EQ(again.finish(), (lines{{"info", bad_ptr_line(p)}}));
}

// Blocks that the cache hands out in runs live and die one by one: freed
// on another thread, on a thread that ends or grown past their class, each
// keeps its bytes until it goes and is refused a second free.
TEST(SysmemBlock, blocks_of_a_run_are_freed_one_by_one_on_any_thread)
{
    log_session log;
    std::vector<unsigned char *> blocks;
    for (int i = 0; i < 200; ++i) {
        auto *b = static_cast<unsigned char *>(sysmem_newptrclear(8 + i % 3 * 40));
        ASSERT_NE(b, nullptr);
        std::memset(b, i, static_cast<size_t>(sysmem_ptrsize(b)));
        blocks.push_back(b);
    }
    for (size_t i = 0; i < blocks.size(); i += 4) {
        auto *grown = static_cast<unsigned char *>(sysmem_resizeptrclear(blocks[i], 1000));
        ASSERT_NE(grown, nullptr);
        EXPECT_EQ(grown[0], static_cast<unsigned char>(i));
        EXPECT_EQ(grown[999], 0);
        blocks[i] = grown;
    }
    for (size_t i = 0; i < blocks.size(); ++i)
        for (t_ptr_size j = 0; j < (i % 4 ? sysmem_ptrsize(blocks[i]) : 1); ++j)
            ASSERT_EQ(blocks[i][j], static_cast<unsigned char>(i)) << i << " " << j;
    std::thread other([&] {
        for (size_t i = 1; i < blocks.size(); i += 2)
            sysmem_freeptr(blocks[i]);
    });
    other.join();
    for (size_t i = 0; i < blocks.size(); i += 2)
        sysmem_freeptr(blocks[i]);
    EXPECT_EQ(log.finish(), lines{});
    log_session again;
    sysmem_freeptr(blocks[2]);
    EXPECT_EQ(again.finish(), (lines{{"info", bad_ptr_line(blocks[2])}}));
}

// A thread that ends gives back the blocks it kept (the leak check at exit
// of the sanitizer build would find them otherwise).
TEST(SysmemBlock, blocks_freed_on_a_thread_that_ends_are_released)
{
    std::thread worker([] {
        std::vector<void *> blocks;
        for (int i = 0; i < 1000; ++i)
            blocks.push_back(sysmem_newptr(16 + i % 200));
        for (void *b : blocks)
            sysmem_freeptr(b);
        void *late = sysmem_newptr(64);
        sysmem_freeptr(late);
    });
    worker.join();
}

uintptr_t run_of(const void *block)
{
    return reinterpret_cast<uintptr_t>(block) & ~uintptr_t(kSysmemRunBytes - 1);
}

// Blocks made on one thread and freed on another that ends give their runs
// back once the last block of each is in: the next run any thread needs,
// of any size, is one of them, and its blocks are aligned as the system's.
TEST(SysmemBlock, runs_are_reused_once_every_block_is_back)
{
    std::vector<void *> blocks;
    std::thread([&] {
        for (int i = 0; i < 300; ++i)
            blocks.push_back(sysmem_newptr(48));
    }).join();
    std::set<uintptr_t> runs;
    for (void *b : blocks) {
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 16, 0u);
        runs.insert(run_of(b));
    }
    EXPECT_GE(runs.size(), 3u);
    std::thread([&] {
        for (void *b : blocks)
            sysmem_freeptr(b);
    }).join();

    void *reused = nullptr;
    std::thread([&] { reused = sysmem_newptrclear(200); }).join();
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(reused) % 16, 0u);
    EXPECT_EQ(runs.count(run_of(reused)), 1u);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(static_cast<unsigned char *>(reused)[i], 0) << i;
    sysmem_freeptr(reused);
}

// Blocks freed inside a cold scope go back to their runs at once, so the
// runs stop counting as in use; freed outside one, they wait in the
// thread's cache and their runs stay in use until the thread ends.
TEST(SysmemBlock, a_cold_scope_gives_freed_blocks_back_to_their_runs)
{
    const struct {
        bool cold;
        bool runs_back;
    } cases[] = {{true, true}, {false, false}};
    for (const auto &c : cases) {
        long before = 0, taken = 0, after = 0;
        std::thread([&] {
            before = sysmem_runs_in_use();
            std::vector<void *> blocks;
            for (int i = 0; i < 400; ++i)
                blocks.push_back(sysmem_newptr(48));
            taken = sysmem_runs_in_use();
            {
                std::optional<sysmem_cold_scope> scope;
                if (c.cold)
                    scope.emplace();
                for (void *b : blocks)
                    sysmem_freeptr(b);
            }
            after = sysmem_runs_in_use();
        }).join();
        EXPECT_GE(taken - before, 4) << c.cold;
        // The newest run keeps its untaken blocks for the next allocations.
        if (c.runs_back)
            EXPECT_LE(after - before, 1) << c.cold;
        else
            EXPECT_EQ(after, taken) << c.cold;
    }
}

// Blocks allocated while a document is read lie in runs of their own; freed
// inside a freeing scope they go back to those runs, which stop counting as
// in use, while the blocks of other runs go to the cache as ever (their runs
// stay in use until the thread ends).
TEST(SysmemBlock, a_freeing_scope_gives_a_documents_blocks_back_to_its_runs_and_the_others_to_the_cache)
{
    long start = 0, read = 0, both = 0, freed_document = 0, freed_other = 0;
    bool marks_right = true;
    std::thread([&] {
        start = sysmem_runs_in_use();
        std::vector<void *> document, other;
        {
            sysmem_document_reading_scope reading;
            for (int i = 0; i < 400; ++i)
                document.push_back(sysmem_newptr(48));
        }
        read = sysmem_runs_in_use();
        for (int i = 0; i < 400; ++i)
            other.push_back(sysmem_newptr(48));
        both = sysmem_runs_in_use();
        for (void *b : document)
            marks_right = marks_right && sysmem_block_in_document_run(b);
        for (void *b : other)
            marks_right = marks_right && !sysmem_block_in_document_run(b);
        sysmem_document_freeing_scope freeing;
        for (void *b : document)
            sysmem_freeptr(b);
        freed_document = sysmem_runs_in_use();
        for (void *b : other)
            sysmem_freeptr(b);
        freed_other = sysmem_runs_in_use();
    }).join();
    EXPECT_TRUE(marks_right);
    EXPECT_GE(read - start, 4);
    EXPECT_GE(both - read, 4);
    // The newest document run keeps its untaken blocks for the next
    // allocations made while reading.
    EXPECT_LE(freed_document - (both - read) - start, 1);
    EXPECT_EQ(freed_other, freed_document);
}

// Freed inside a freeing scope, on a thread whose cache has started or
// not, a block of another run waits in the cache and is the next one of its
// size handed out; a document's block goes back to its run instead, as
// every block freed inside a cold scope does.
TEST(SysmemBlock, only_a_freeing_scope_caches_blocks_and_only_those_of_other_runs_whether_or_not_the_cache_has_started)
{
    const struct {
        bool freeing;
        bool document;
        bool started;
        bool cached;
    } cases[] = {
        {true, false, false, true},  {true, false, true, true},  {true, true, false, false},
        {true, true, true, false},   {false, false, false, false}, {false, false, true, false},
        {false, true, false, false}, {false, true, true, false},
    };
    for (const auto &c : cases) {
        // Made on a thread of their own: the freeing thread's first free can
        // then be the one that starts its cache. The second keeps the
        // document's run in use, so that it is not cut again at once.
        void *blocks[2] = {};
        std::thread([&] {
            std::optional<sysmem_document_reading_scope> reading;
            if (c.document)
                reading.emplace();
            blocks[0] = sysmem_newptr(48);
            blocks[1] = sysmem_newptr(48);
        }).join();
        ASSERT_NE(blocks[0], nullptr);
        ASSERT_NE(blocks[1], nullptr);
        void *next = nullptr;
        std::thread([&] {
            if (c.started)
                sysmem_freeptr(sysmem_newptr(200));
            {
                std::optional<sysmem_document_freeing_scope> freeing;
                std::optional<sysmem_cold_scope> cold;
                if (c.freeing)
                    freeing.emplace();
                else
                    cold.emplace();
                sysmem_freeptr(blocks[0]);
            }
            next = sysmem_newptr(48);
        }).join();
        EXPECT_EQ(next == blocks[0], c.cached) << c.freeing << c.document << c.started;
        sysmem_freeptr(next);
        sysmem_freeptr(blocks[1]);
    }
}

// A thread that took one block of a new run and ended leaves the run's
// untaken blocks counted back: once that block is freed too, the run is
// the next one handed out.
TEST(SysmemBlock, a_run_with_untaken_blocks_goes_back_when_its_thread_ends)
{
    void *block = nullptr;
    std::thread([&] { block = sysmem_newptr(400); }).join();
    ASSERT_NE(block, nullptr);
    std::thread([&] { sysmem_freeptr(block); }).join();
    void *reused = nullptr;
    std::thread([&] { reused = sysmem_newptr(400); }).join();
    EXPECT_EQ(run_of(reused), run_of(block));
    sysmem_freeptr(reused);
}

// Blocks freed past the cache's room go back to their runs counted off in
// batches: no run is handed out again while a block of it is still in use,
// however the frees of several classes interleave, on this thread or on one
// that ends.
TEST(SysmemBlock, blocks_given_back_past_the_cache_leave_live_blocks_alone)
{
    auto run_body = [] {
        std::vector<unsigned char *> live;
        for (int i = 0; i < 2000; ++i) {
            auto *b = static_cast<unsigned char *>(sysmem_newptr(24 + (i % 7) * 40));
            std::memset(b, i & 0xff, static_cast<size_t>(sysmem_ptrsize(b)));
            live.push_back(b);
        }
        // More than the cache holds, of the same classes, made and freed in
        // turn, so that most of them go back to their runs.
        for (int round = 0; round < 3; ++round) {
            std::vector<void *> passing;
            for (int i = 0; i < 80000; ++i)
                passing.push_back(sysmem_newptr(24 + (i % 7) * 40));
            for (void *b : passing)
                sysmem_freeptr(b);
        }
        std::set<unsigned char *> seen(live.begin(), live.end());
        for (int i = 0; i < 20000; ++i) {
            auto *b = static_cast<unsigned char *>(sysmem_newptr(24 + (i % 7) * 40));
            EXPECT_EQ(seen.count(b), 0u);
            sysmem_freeptr(b);
        }
        for (size_t i = 0; i < live.size(); ++i) {
            for (t_ptr_size j = 0; j < sysmem_ptrsize(live[i]); ++j)
                ASSERT_EQ(live[i][j], static_cast<unsigned char>(i & 0xff)) << i << " " << j;
            sysmem_freeptr(live[i]);
        }
    };
    run_body();
    std::thread(run_body).join();
}

// Every block a thread frees past its cache's room is counted off its run,
// whichever class and however the frees alternate between runs: once the
// thread has ended, every run it took is back.
TEST(SysmemBlock, runs_of_blocks_freed_past_the_cache_all_go_back_when_the_thread_ends)
{
    struct order {
        const char *name;
        bool reversed;
        int classes;
    };
    for (const order &o : {order{"in order, one class", false, 1}, order{"in order, seven classes", false, 7},
                           order{"reversed, seven classes", true, 7}}) {
        const long before = sysmem_runs_in_use();
        std::thread([&] {
            std::vector<void *> blocks;
            for (int i = 0; i < 60000; ++i)
                blocks.push_back(sysmem_newptr(24 + (i % o.classes) * 40));
            if (o.reversed)
                std::reverse(blocks.begin(), blocks.end());
            for (void *b : blocks)
                sysmem_freeptr(b);
        }).join();
        EXPECT_EQ(sysmem_runs_in_use(), before) << o.name;
    }
}

void *no_chunk()
{
    return nullptr;
}

// With no run left and none to be had, a small block is refused as a large
// one is, and the blocks there are stay good.
TEST(SysmemBlock, small_block_without_memory_for_a_run_is_logged_and_gives_null)
{
    void *kept = sysmem_newptr(48);
    sysmem_run_source was = sysmem_run_set_source(no_chunk);
    std::vector<void *> runs;
    while (void *run = sysmem_run_take())
        runs.push_back(run);

    log_session log;
    void *plain = &plain, *cleared = &cleared;
    std::thread([&] {
        plain = sysmem_newptr(48);
        cleared = sysmem_newptrclear(300);
    }).join();
    EXPECT_EQ(plain, nullptr);
    EXPECT_EQ(cleared, nullptr);
    EXPECT_EQ(log.finish(), (lines{{"info", "sysmem_newptr: unable to allocate block of size 48!"},
                                   {"info", "sysmem_newptr: unable to allocate block of size 300!"}}));

    sysmem_run_set_source(was);
    for (void *run : runs)
        sysmem_run_give(run);
    EXPECT_EQ(sysmem_ptrsize(kept), 48);
    sysmem_freeptr(kept);
}

TEST(SysmemBlock, freeing_null_does_nothing)
{
    log_session log;
    sysmem_freeptr(nullptr);
    freebytes(nullptr);
    EXPECT_EQ(log.finish(), lines{});
}

TEST(SysmemBlock, copyptr_allows_overlap)
{
    struct row {
        const char *name;
        int src, dst, count;
        const char *expected;
    };
    const row rows[] = {
        {"disjoint", 0, 6, 3, "abcdefabc"},
        {"forward overlap", 0, 2, 5, "ababcdeh"},
        {"backward overlap", 2, 0, 5, "cdefgfgh"},
        {"zero count", 0, 4, 0, "abcdefgh"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        char buf[16] = "abcdefgh";
        sysmem_copyptr(buf + r.src, buf + r.dst, r.count);
        EXPECT_STREQ(buf, r.expected);
    }
}

TEST(SysmemHandle, new_handles_have_the_size_asked_for)
{
    log_session log;
    t_handle h = sysmem_newhandle(12);
    ASSERT_NE(h, nullptr);
    ASSERT_NE(*h, nullptr);
    EXPECT_EQ(sysmem_handlesize(h), 12);
    sysmem_freehandle(h);

    h = sysmem_newhandleclear(40);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(sysmem_handlesize(h), 40);
    EXPECT_EQ(bytes_of(h), std::vector<unsigned char>(40, 0));
    EXPECT_EQ(sysmem_lockhandle(h, 0), 0); // the fill leaves it unlocked
    sysmem_freehandle(h);

    h = sysmem_newhandle(0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(sysmem_handlesize(h), 0);
    sysmem_freehandle(h);
    EXPECT_EQ(log.finish(), lines{});
}

TEST(SysmemHandle, handle_that_cannot_be_made_is_logged)
{
    log_session log;
    EXPECT_EQ(sysmem_newhandle(-2), nullptr);
    EXPECT_EQ(sysmem_newhandleclear(-3), nullptr);
    EXPECT_EQ(log.finish(), (lines{{"info", "sysmem_newhandle: allocsize 0 is not equal to requested size -2"},
                                   {"info", "sysmem_newhandleclear: allocsize 0 is not equal to requested size -3"}}));
}

TEST(SysmemHandle, lockhandle_returns_the_previous_state)
{
    t_handle h = sysmem_newhandle(4);
    EXPECT_EQ(sysmem_lockhandle(h, 1), 0);
    EXPECT_EQ(sysmem_lockhandle(h, 1), 1);
    EXPECT_EQ(sysmem_lockhandle(h, 0), 1);
    EXPECT_EQ(sysmem_lockhandle(h, 0), 0);
    sysmem_hlock(h);
    EXPECT_EQ(sysmem_lockhandle(h, 1), 1);
    sysmem_hunlock(h);
    EXPECT_EQ(sysmem_lockhandle(h, 0), 0);
    sysmem_freehandle(h);
}

TEST(SysmemHandle, resize_keeps_contents_and_lock_state)
{
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        t_handle h = handle_with({1, 2, 3});
        sysmem_lockhandle(h, locked);
        EXPECT_EQ(sysmem_resizehandle(h, 100000), 0);
        EXPECT_EQ(sysmem_handlesize(h), 100000);
        EXPECT_EQ((*h)[0], 1);
        EXPECT_EQ((*h)[2], 3);
        EXPECT_EQ(sysmem_resizehandle(h, 2), 0);
        EXPECT_EQ(bytes_of(h), (std::vector<unsigned char>{1, 2}));
        EXPECT_EQ(sysmem_lockhandle(h, 0), locked ? 1 : 0);
        sysmem_freehandle(h);
    }
}

TEST(SysmemHandle, resize_that_does_not_take_effect_is_logged)
{
    t_handle h = handle_with({9, 8, 7, 6});
    log_session log;
    EXPECT_EQ(sysmem_resizehandle(h, -1), -1);
    EXPECT_EQ(log.finish(), (lines{{"info", "sysmem_resizehandle: allocsize 4 is not equal to requested size -1"}}));
    EXPECT_EQ(bytes_of(h), (std::vector<unsigned char>{9, 8, 7, 6}));
    EXPECT_EQ(sysmem_resizehandle(nullptr, 3), -1);
    sysmem_freehandle(h);
}

TEST(SysmemHandle, ptrandhand_and_ptrbeforehand)
{
    struct row {
        const char *name;
        bool before;
        std::vector<unsigned char> start;
        const char *add;
        std::vector<unsigned char> expected;
    };
    const row rows[] = {
        {"append", false, {'x', 'y'}, "abc", {'x', 'y', 'a', 'b', 'c'}},
        {"append to empty", false, {}, "ab", {'a', 'b'}},
        {"prepend", true, {'x', 'y'}, "abc", {'a', 'b', 'c', 'x', 'y'}},
        {"prepend to empty", true, {}, "ab", {'a', 'b'}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_handle h = handle_with(r.start);
        char *text = const_cast<char *>(r.add);
        t_ptr_size n = static_cast<t_ptr_size>(std::strlen(r.add));
        EXPECT_EQ(r.before ? sysmem_ptrbeforehand(text, h, n) : sysmem_ptrandhand(text, h, n), 0);
        EXPECT_EQ(bytes_of(h), r.expected);
        EXPECT_EQ(sysmem_lockhandle(h, 0), 0);
        sysmem_freehandle(h);
    }
}

TEST(SysmemHandle, ptrandhand_refuses_null_and_empty_arguments)
{
    t_handle h = handle_with({1});
    char byte = 5;
    for (auto fn : {sysmem_ptrandhand, sysmem_ptrbeforehand}) {
        EXPECT_EQ(fn(nullptr, h, 1), -1);
        EXPECT_EQ(fn(&byte, nullptr, 1), -1);
        EXPECT_EQ(fn(&byte, h, 0), -1);
    }
    EXPECT_EQ(bytes_of(h), std::vector<unsigned char>{1});
    sysmem_freehandle(h);
}

TEST(SysmemHandle, appendtextptrtohand_replaces_a_final_zero)
{
    struct row {
        const char *name;
        std::vector<unsigned char> start;
        const char *text;
        std::vector<unsigned char> expected;
    };
    const row rows[] = {
        {"after terminated text", {'x', 'y', 0}, "abc", {'x', 'y', 'a', 'b', 'c', 0}},
        {"after bare bytes", {'x', 'y'}, "abc", {'x', 'y', 'a', 'b', 'c', 0}},
        {"into empty handle", {}, "abc", {'a', 'b', 'c', 0}},
        {"empty text", {'x', 0}, "", {'x', 0}},
        {"zero in the middle stays", {0, 'x'}, "a", {0, 'x', 'a', 0}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_handle h = handle_with(r.start);
        EXPECT_EQ(sysmem_appendtextptrtohand(r.text, h), 0);
        EXPECT_EQ(bytes_of(h), r.expected);
        sysmem_freehandle(h);
    }
    t_handle h = handle_with({});
    EXPECT_EQ(sysmem_appendtextptrtohand(nullptr, h), -1);
    EXPECT_EQ(sysmem_appendtextptrtohand("a", nullptr), -1);
    sysmem_freehandle(h);
}

TEST(SysmemHandle, nullterminatehandle_adds_a_zero_only_when_missing)
{
    struct row {
        const char *name;
        std::vector<unsigned char> start;
        std::vector<unsigned char> expected;
    };
    const row rows[] = {
        {"empty", {}, {0}},
        {"bare text", {'a', 'b'}, {'a', 'b', 0}},
        {"already terminated", {'a', 0}, {'a', 0}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_handle h = handle_with(r.start);
        EXPECT_EQ(sysmem_nullterminatehandle(h), 0);
        EXPECT_EQ(bytes_of(h), r.expected);
        sysmem_freehandle(h);
    }
    EXPECT_EQ(sysmem_nullterminatehandle(nullptr), -1);
}

TEST(SysmemHandle, null_handle_is_harmless)
{
    sysmem_freehandle(nullptr);
    EXPECT_EQ(sysmem_handlesize(nullptr), 0);
    EXPECT_EQ(sysmem_lockhandle(nullptr, 1), 0);
}

TEST(Byteorder, swaps_reverse_the_bytes_in_place)
{
    unsigned char b8[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    byteorder_swap_pointer_64(b8);
    const unsigned char r8[8] = {8, 7, 6, 5, 4, 3, 2, 1};
    EXPECT_EQ(std::memcmp(b8, r8, 8), 0);

    unsigned char b4[6] = {0, 1, 2, 3, 4, 9};
    byteorder_swap_pointer_32(b4 + 1); // unaligned, neighbours untouched
    const unsigned char r4[6] = {0, 4, 3, 2, 1, 9};
    EXPECT_EQ(std::memcmp(b4, r4, 6), 0);
}

} // namespace
