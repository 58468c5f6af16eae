/*
 * Checks a read-write lock in its two kinds, the normal one and the lite one, which alone has a
 * spin time limiting how long a blocking call waits. Most conflicts are staged by a holder object,
 * whose own thread keeps one side of the lock while the test thread tries the other. Calls answer
 * 0 on success; the lite kind and calls on a null lock answer -1 on refusal. A stress test then
 * runs writers and readers together on both kinds and looks for a reader that overlaps a write.
 */
#include "core/sched/system/rwlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

// Tests of behaviour common to both kinds loop over this; those on the spin time name the lite
// kind themselves.
constexpr long kKinds[] = {SYSTHREAD_RWLOCK_NORMAL, SYSTHREAD_RWLOCK_LITE};

const char *kind_name(long kind)
{
    return kind == SYSTHREAD_RWLOCK_LITE ? "lite" : "system";
}

template <class F> void on_other_thread(F fn)
{
    std::thread t(fn);
    t.join();
}

// Holds one side of a lock on a thread of its own until released.
class holder {
public:
    // The new thread takes the lock, reports it through holding_ and sleeps until released_. The
    // constructor body waits for that report, so once a holder exists its side of the lock is
    // taken and the test needs no sleep. Lock and unlock run on the same thread, as thread-owned
    // locks demand.
    holder(t_systhread_rwlock lock, bool write) : thread_([this, lock, write] {
        EXPECT_EQ(write ? systhread_rwlock_wrlock(lock) : systhread_rwlock_rdlock(lock), 0);
        {
            std::lock_guard<std::mutex> g(m_);
            holding_ = true;
        }
        cv_.notify_all();
        std::unique_lock<std::mutex> g(m_);
        // After ten seconds the thread gives the lock up even without a release, so a test thread
        // blocked on the lock is not stuck for good.
        cv_.wait_for(g, std::chrono::seconds(10), [this] { return released_; });
        g.unlock();
        EXPECT_EQ(write ? systhread_rwlock_wrunlock(lock) : systhread_rwlock_rdunlock(lock), 0);
    })
    {
        std::unique_lock<std::mutex> g(m_);
        EXPECT_TRUE(cv_.wait_for(g, std::chrono::seconds(10), [this] { return holding_; }));
    }
    ~holder() { release(); }

    // May run twice, once from a test and again from the destructor: after the first join the
    // thread is no longer joinable, and the second call just sets the flag again.
    void release()
    {
        {
            std::lock_guard<std::mutex> g(m_);
            released_ = true;
        }
        cv_.notify_all();
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool holding_ = false;
    bool released_ = false;
    std::thread thread_; // last: starts once the members above exist
};

TEST(Rwlock, unknown_kind_creates_nothing)
{
    for (long kind : {2L, -1L, 100L}) {
        SCOPED_TRACE(kind);
        // A non-null dummy, so the test can see that a failed creation resets the output to null.
        t_systhread_rwlock lock = reinterpret_cast<t_systhread_rwlock>(1);
        EXPECT_EQ(systhread_rwlock_new(&lock, kind), -1);
        EXPECT_EQ(lock, nullptr);
    }
    EXPECT_EQ(systhread_rwlock_new(nullptr, 0), -1);
}

TEST(Rwlock, spin_time_exists_only_for_the_lite_kind)
{
    struct row {
        long kind;
        long set_result;
        long get_result;
        double read_back;
    };
    // The normal kind refuses both calls and leaves the output at the -7.0 put there beforehand.
    // The lite kind starts at 0.0 and reads back the 2.5 just set.
    const row rows[] = {
        {SYSTHREAD_RWLOCK_NORMAL, -1, -1, -7.0},
        {SYSTHREAD_RWLOCK_LITE, 0, 0, 2.5},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(kind_name(r.kind));
        t_systhread_rwlock lock = nullptr;
        ASSERT_EQ(systhread_rwlock_new(&lock, r.kind), 0);
        double got = -7.0;
        if (r.kind == SYSTHREAD_RWLOCK_LITE) {
            EXPECT_EQ(systhread_rwlock_getspintime(lock, &got), 0);
            EXPECT_EQ(got, 0.0);
        }
        EXPECT_EQ(systhread_rwlock_setspintime(lock, 2.5), r.set_result);
        got = -7.0;
        EXPECT_EQ(systhread_rwlock_getspintime(lock, &got), r.get_result);
        EXPECT_EQ(got, r.read_back);
        EXPECT_EQ(systhread_rwlock_getspintime(lock, nullptr), -1);
        EXPECT_EQ(systhread_rwlock_free(lock), 0);
    }
}

TEST(Rwlock, readers_share_and_writers_exclude)
{
    for (long kind : kKinds) {
        SCOPED_TRACE(kind_name(kind));
        t_systhread_rwlock lock = nullptr;
        ASSERT_EQ(systhread_rwlock_new(&lock, kind), 0);
        {
            holder reader(lock, false);
            EXPECT_EQ(systhread_rwlock_tryrdlock(lock), 0);
            // Gives back this thread's own share first, so the write attempt below fails because
            // of the other reader and not because of this one.
            EXPECT_EQ(systhread_rwlock_rdunlock(lock), 0);
            // Checked as non-zero instead of -1 because the loop also covers the normal kind,
            // whose failure code is not fixed here.
            EXPECT_NE(systhread_rwlock_trywrlock(lock), 0);
        }
        {
            holder writer(lock, true);
            EXPECT_NE(systhread_rwlock_tryrdlock(lock), 0);
            EXPECT_NE(systhread_rwlock_trywrlock(lock), 0);
        }
        // Both holders have left their scopes, and their destructors joined the threads, so the
        // lock is free at this point.
        EXPECT_EQ(systhread_rwlock_trywrlock(lock), 0);
        EXPECT_EQ(systhread_rwlock_wrunlock(lock), 0);
        EXPECT_EQ(systhread_rwlock_rdlock(lock), 0);
        EXPECT_EQ(systhread_rwlock_rdunlock(lock), 0);
        EXPECT_EQ(systhread_rwlock_free(lock), 0);
    }
}

TEST(Rwlock, lite_waiters_give_up_after_the_spin_time)
{
    struct row {
        const char *name;
        bool hold_write; // what another thread holds
        bool wait_write; // what this thread asks for
    };
    const row rows[] = {
        {"reader behind a writer", true, false},
        {"writer behind a reader", false, true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_systhread_rwlock lock = nullptr;
        ASSERT_EQ(systhread_rwlock_new(&lock, SYSTHREAD_RWLOCK_LITE), 0);
        // The time is in milliseconds: 2.0 here matches the lower bound of 2 ms checked below.
        ASSERT_EQ(systhread_rwlock_setspintime(lock, 2.0), 0);
        {
            holder other(lock, r.hold_write);
            // Taken after the holder has the lock, so thread start-up is not measured. There is no
            // upper bound, as a loaded machine may wake the waiter late.
            auto start = clock_type::now();
            // A -1 means the lock was not obtained, so no unlock may follow.
            EXPECT_EQ(r.wait_write ? systhread_rwlock_wrlock(lock) : systhread_rwlock_rdlock(lock), -1);
            EXPECT_GE(clock_type::now() - start, std::chrono::milliseconds(2));
        }
        // the count raised while waiting was lowered again, and a giving-up
        // writer let go of the writer mutex: both sides are free
        EXPECT_EQ(systhread_rwlock_trywrlock(lock), 0);
        EXPECT_EQ(systhread_rwlock_wrunlock(lock), 0);
        EXPECT_EQ(systhread_rwlock_tryrdlock(lock), 0);
        EXPECT_EQ(systhread_rwlock_rdunlock(lock), 0);
        EXPECT_EQ(systhread_rwlock_free(lock), 0);
    }
}

TEST(Rwlock, lite_try_read_fails_at_once_under_a_writer)
{
    t_systhread_rwlock lock = nullptr;
    ASSERT_EQ(systhread_rwlock_new(&lock, SYSTHREAD_RWLOCK_LITE), 0);
    {
        // The spin time is still 0, with which a blocking call would wait until the writer leaves;
        // the try calls must return regardless.
        holder writer(lock, true);
        EXPECT_EQ(systhread_rwlock_tryrdlock(lock), -1);
        EXPECT_EQ(systhread_rwlock_trywrlock(lock), -1);
    }
    EXPECT_EQ(systhread_rwlock_free(lock), 0);
}

TEST(Rwlock, lite_waiter_without_spin_time_gets_the_lock_once_free)
{
    struct row {
        const char *name;
        bool hold_write;
        bool wait_write;
    };
    const row rows[] = {
        {"reader behind a writer", true, false},
        {"writer behind a reader", false, true},
        {"writer behind a writer", true, true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_systhread_rwlock lock = nullptr;
        ASSERT_EQ(systhread_rwlock_new(&lock, SYSTHREAD_RWLOCK_LITE), 0);
        std::atomic<bool> got{false};
        holder other(lock, r.hold_write);
        std::thread waiter([&] {
            EXPECT_EQ(r.wait_write ? systhread_rwlock_wrlock(lock) : systhread_rwlock_rdlock(lock), 0);
            got = true;
            EXPECT_EQ(r.wait_write ? systhread_rwlock_wrunlock(lock) : systhread_rwlock_rdunlock(lock), 0);
        });
        // Gives the waiter time to reach the lock. If it starts later than that, got is still
        // false and the check below passes anyway, so a slow machine causes no false failure.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_FALSE(got.load());
        other.release();
        waiter.join();
        EXPECT_TRUE(got.load());
        // The holder outlives the lock, but its thread has been joined by release, so its
        // destructor no longer touches the lock.
        EXPECT_EQ(systhread_rwlock_free(lock), 0);
    }
}

// Writers keep two values equal; a reader that ever sees them differ shared
// the lock with a writer. Readers and writers arriving together must all
// finish (the lite lock without a spin time must not livelock).
TEST(Rwlock, readers_never_see_a_write_in_progress)
{
    for (long kind : kKinds) {
        SCOPED_TRACE(kind_name(kind));
        t_systhread_rwlock lock = nullptr;
        ASSERT_EQ(systhread_rwlock_new(&lock, kind), 0);
        // volatile keeps the two increments as separate stores in this order and makes readers
        // load both values each time; the exclusion itself has to come from the lock.
        volatile long a = 0, b = 0;
        std::atomic<long> torn{0};
        constexpr int kRounds = 2000;
        std::vector<std::thread> threads;
        for (int w = 0; w < 2; ++w)
            threads.emplace_back([&] {
                for (int i = 0; i < kRounds; ++i) {
                    ASSERT_EQ(systhread_rwlock_wrlock(lock), 0);
                    a = a + 1;
                    // Yielding between the stores invites other threads in while a is one ahead of
                    // b, the state a reader must never see.
                    std::this_thread::yield();
                    b = b + 1;
                    ASSERT_EQ(systhread_rwlock_wrunlock(lock), 0);
                }
            });
        for (int rd = 0; rd < 4; ++rd)
            threads.emplace_back([&] {
                for (int i = 0; i < kRounds; ++i) {
                    ASSERT_EQ(systhread_rwlock_rdlock(lock), 0);
                    if (a != b)
                        torn.fetch_add(1);
                    ASSERT_EQ(systhread_rwlock_rdunlock(lock), 0);
                }
            });
        for (auto &t : threads)
            t.join();
        EXPECT_EQ(torn.load(), 0);
        // Two writers of 2000 rounds must give exactly 4000; two writers inside at once could lose
        // an increment and end lower.
        EXPECT_EQ(a, 2L * kRounds);
        EXPECT_EQ(b, 2L * kRounds);
        EXPECT_EQ(systhread_rwlock_free(lock), 0);
    }
}

TEST(Rwlock, null_lock_is_refused)
{
    // Needs no value: with a null lock the call is refused, and d is not read.
    double d;
    EXPECT_EQ(systhread_rwlock_free(nullptr), -1);
    EXPECT_EQ(systhread_rwlock_rdlock(nullptr), -1);
    EXPECT_EQ(systhread_rwlock_tryrdlock(nullptr), -1);
    EXPECT_EQ(systhread_rwlock_rdunlock(nullptr), -1);
    EXPECT_EQ(systhread_rwlock_wrlock(nullptr), -1);
    EXPECT_EQ(systhread_rwlock_trywrlock(nullptr), -1);
    EXPECT_EQ(systhread_rwlock_wrunlock(nullptr), -1);
    EXPECT_EQ(systhread_rwlock_setspintime(nullptr, 1), -1);
    EXPECT_EQ(systhread_rwlock_getspintime(nullptr, &d), -1);
}

} // namespace
