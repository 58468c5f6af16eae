/*
 * Checks the threading layer from outside: thread creation and joining, priorities, names and
 * per-thread marks, then keys, mutexes, critical regions, conditions, named semaphores and the
 * real-time request. Tests that change the state of a thread mostly do so on a short-lived one, so
 * the change ends with it and the test thread stays as it was. Threads hand control to each other
 * through a gate or through counters, not through guessed delays, and are joined before the locals
 * they use go out of scope. Process-wide settings, such as the exit hook, the global poll mutex
 * and the recorded main thread, are put back by the test that changes them, because later tests
 * run in the same process.
 */
#include "core/sched/system/systhread.h"

#include "support/console_capture.h"
#include "support/log_files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

namespace {

using zov_test::console_capture;
using zov_test::log_line;
using zov_test::log_session;
using clock_type = std::chrono::steady_clock;

// Long enough for a slow machine, yet finite, so a lost signal shows as a false result and not as
// a hang.
constexpr auto kBoundedWait = std::chrono::seconds(10);

// A one-way signal with a bounded wait, for handing control between threads.
class gate {
public:
    void open()
    {
        std::lock_guard<std::mutex> lock(m_);
        // Set under the mutex, so a waiter cannot test the flag, miss the notification and then go
        // to sleep.
        open_ = true;
        cv_.notify_all();
    }
    bool wait()
    {
        std::unique_lock<std::mutex> lock(m_);
        // The predicate is tested before sleeping, so a gate opened earlier lets the waiter
        // straight through. False means that the bound passed with the gate still closed.
        return cv_.wait_for(lock, kBoundedWait, [this] { return open_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false;
};

void *return_argument(void *arg)
{
    return arg;
}

// Returns 7 whether the gate opened or the wait ran out, so an unopened gate ends this thread
// after ten seconds.
void *wait_for_gate(void *arg)
{
    static_cast<gate *>(arg)->wait();
    return reinterpret_cast<void *>(uintptr_t(7));
}

// Runs fn on a thread of its own and waits for it.
template <class F> void on_other_thread(F fn)
{
    std::thread t(fn);
    // Joining here lets callers capture their locals by reference and read the results right after
    // the call.
    t.join();
}

class Systhread : public ::testing::Test {
protected:
    // Runs on the thread that later runs the tests, which is why that thread counts as the main
    // one below.
    static void SetUpTestSuite() { systhread_init(); }
};

TEST_F(Systhread, sleep_takes_milliseconds_or_microseconds)
{
    struct row {
        long arg;
        std::chrono::microseconds at_least;
    };
    // Positive arguments are milliseconds and negative ones microseconds: 5 must take at least
    // 5000 us and -500 at least 500 us. Zero has no lower limit.
    const row rows[] = {
        {5, std::chrono::microseconds(5000)},
        {-500, std::chrono::microseconds(500)},
        {0, std::chrono::microseconds(0)},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.arg);
        auto start = clock_type::now();
        systhread_sleep(r.arg);
        auto took = clock_type::now() - start;
        EXPECT_GE(took, r.at_least);
        // Loose enough for a busy machine, but it still catches a wrong unit: 5 taken as seconds
        // would fail.
        EXPECT_LT(took, std::chrono::seconds(5));
    }
}

TEST_F(Systhread, create_runs_the_function_and_join_keeps_the_low_32_bits)
{
    struct row {
        uintptr_t arg;
        unsigned int expected;
    };
    // The thread's pointer result is cut to an unsigned int, so 0x1234567890 loses its top 0x12
    // and arrives as 0x34567890.
    const row rows[] = {
        {0, 0},
        {42, 42},
        {0x1234567890ULL, 0x34567890u},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.arg);
        t_systhread t = nullptr;
        ASSERT_EQ(systhread_create(reinterpret_cast<method>(return_argument), reinterpret_cast<void *>(r.arg), 0, 0,
                                   0, &t),
                  0);
        // Preset to a value that no row expects, so the row expecting 0 also proves that join
        // wrote the result.
        unsigned int result = 0xdeadbeef;
        EXPECT_EQ(systhread_join(t, &result), 0);
        EXPECT_EQ(result, r.expected);
    }
    // A null result pointer is accepted: the thread is still joined and its status is dropped.
    t_systhread t = nullptr;
    ASSERT_EQ(systhread_create(reinterpret_cast<method>(return_argument), nullptr, 0, 0, 0, &t), 0);
    EXPECT_EQ(systhread_join(t, nullptr), 0);
}

TEST_F(Systhread, create_and_join_refuse_missing_arguments)
{
    t_systhread t = nullptr;
    EXPECT_EQ(systhread_create(nullptr, nullptr, 0, 0, 0, &t), -1);
    EXPECT_EQ(systhread_create(reinterpret_cast<method>(return_argument), nullptr, 0, 0, 0, nullptr), -1);
    unsigned int result;
    EXPECT_EQ(systhread_join(nullptr, &result), -1);
    EXPECT_EQ(systhread_timedjoin(nullptr, &result, 10), -1);
    EXPECT_EQ(systhread_detach(nullptr), -1);
}

void *exit_early(void *)
{
    systhread_exit(99);
    // Not reached, since the exit call ends the thread; if it were, join would report 0 and not
    // 99.
    return nullptr;
}

TEST_F(Systhread, exit_ends_the_thread_with_its_status)
{
    t_systhread t = nullptr;
    ASSERT_EQ(systhread_create(reinterpret_cast<method>(exit_early), nullptr, 0, 0, 0, &t), 0);
    unsigned int result = 0;
    EXPECT_EQ(systhread_join(t, &result), 0);
    EXPECT_EQ(result, 99u);
}

void *denormal_flushed(void *)
{
    // Volatile forces the division to happen at run time, under the thread's own floating-point
    // mode; a constant folded at build time would hide it. The quotient, about 5.6e-309, lies
    // below the smallest normal double, so it is either kept as a subnormal or becomes 0.
    volatile double smallest_normal = 2.2250738585072014e-308;
    volatile double quarter = smallest_normal / 4; // subnormal unless flushed
    return reinterpret_cast<void *>(uintptr_t(quarter == 0.0 ? 1 : 0));
}

TEST_F(Systhread, new_threads_flush_denormals)
{
    t_systhread t = nullptr;
    ASSERT_EQ(systhread_create(reinterpret_cast<method>(denormal_flushed), nullptr, 0, 0, 0, &t), 0);
    unsigned int flushed = 0;
    ASSERT_EQ(systhread_join(t, &flushed), 0);
    EXPECT_EQ(flushed, 1u);

    // The floating-point mode belongs to a thread, so switching it on a temporary one leaves the
    // test thread as it was.
    on_other_thread([] {
        EXPECT_EQ(denormal_flushed(nullptr), nullptr); // a plain thread keeps subnormals
        systhread_eliminatedenormals();
        EXPECT_NE(denormal_flushed(nullptr), nullptr);
    });
}

TEST_F(Systhread, timedjoin_of_a_thread_that_ends_in_time)
{
    gate g;
    t_systhread t = nullptr;
    ASSERT_EQ(systhread_create(reinterpret_cast<method>(wait_for_gate), &g, 0, 0, 0, &t), 0);
    // Opens the gate after about 10 ms, far inside the 10000 ms that the join allows, so the join
    // has to wait but does not time out.
    std::thread opener([&] {
        systhread_sleep(10);
        g.open();
    });
    unsigned int result = 0;
    EXPECT_EQ(systhread_timedjoin(t, &result, 10000), 0);
    EXPECT_EQ(result, 7u);
    opener.join();
}

TEST_F(Systhread, timedjoin_times_out_and_leaves_the_thread_joinable)
{
    gate g;
    t_systhread t = nullptr;
    ASSERT_EQ(systhread_create(reinterpret_cast<method>(wait_for_gate), &g, 0, 0, 0, &t), 0);
    unsigned int result = 0;
    auto start = clock_type::now();
    // A timeout leaves result untouched and does not consume the thread, so the handle stays valid
    // for the real join below. The 100 ms are well under the gate's own ten-second bound, so the
    // thread cannot end by itself first.
    EXPECT_EQ(systhread_timedjoin(t, &result, 100), SYSTHREAD_TIMEDOUT);
    EXPECT_GE(clock_type::now() - start, std::chrono::milliseconds(100));
    EXPECT_EQ(result, 0u);
    // The thread uses the local gate, so it must be released and joined before this test returns.
    g.open();
    EXPECT_EQ(systhread_join(t, &result), 0);
    EXPECT_EQ(result, 7u);
}

TEST_F(Systhread, detached_thread_runs_to_its_end)
{
    // Static because nobody joins the detached thread: it may still be inside open() when wait()
    // returns, and a local gate could be destroyed under it.
    static gate done;
    t_systhread t = nullptr;
    auto fn = +[](void *) -> void * {
        done.open();
        return nullptr;
    };
    ASSERT_EQ(systhread_create(reinterpret_cast<method>(fn), nullptr, 0, 0, 0, &t), 0);
    EXPECT_EQ(systhread_detach(t), 0);
    EXPECT_TRUE(done.wait());
}

TEST_F(Systhread, self_and_equal)
{
    t_systhread me = systhread_self();
    EXPECT_TRUE(systhread_equal(me, systhread_self()));
    t_systhread other = nullptr;
    // The calling thread stays alive throughout, so the other thread cannot be given the same
    // handle.
    on_other_thread([&] { other = systhread_self(); });
    EXPECT_FALSE(systhread_equal(me, other));
}

TEST_F(Systhread, priority_scale_maps_onto_the_native_range)
{
    struct row {
        long priority;
        int lowest, highest;
        int native;
    };
    // The scale -30..30 is spread evenly over the native range and rounded down. For 15 on 1..99:
    // 45 * 98 / 60 = 73.5, cut to 73, plus 1 gives 74. Values off the scale are clamped first, so
    // 45 acts as 30 and -99 as -30.
    const row rows[] = {
        {30, 1, 99, 99},   {-30, 1, 99, 1},   {0, 1, 99, 50},    {15, 1, 99, 74},
        {-15, 1, 99, 25},  {45, 1, 99, 99},   {-99, 1, 99, 1},   {30, -20, 19, 19},
        {-30, -20, 19, -20}, {0, 0, 0, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.priority << " on " << r.lowest << ".." << r.highest);
        EXPECT_EQ(systhread_priority_to_native(r.priority, r.lowest, r.highest), r.native);
    }
}

TEST_F(Systhread, native_priority_maps_back_onto_the_scale)
{
    struct row {
        int native, lowest, highest;
        long priority;
    };
    // The way back rounds down too, so a round trip can lose a step: 15 became 74 above, and 73 *
    // 60 / 98 = 44.7, cut to 44, minus 30 gives 14. The ends and the middle come back exactly.
    const row rows[] = {
        {99, 1, 99, 30}, {1, 1, 99, -30}, {50, 1, 99, 0}, {74, 1, 99, 14}, {19, -20, 19, 30},
        {0, 0, 0, 0}, // a policy with one priority has no scale
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.native << " on " << r.lowest << ".." << r.highest);
        EXPECT_EQ(systhread_priority_from_native(r.native, r.lowest, r.highest), r.priority);
    }
}

void *report_priority(void *)
{
    // The offset keeps a negative priority positive in the unsigned result, so -30 would arrive as
    // 70, and it tells priority 0 (100) from a result that was never set (0).
    return reinterpret_cast<void *>(uintptr_t(systhread_getpriority(systhread_self()) + 100));
}

TEST_F(Systhread, priority_of_the_normal_policy_reads_as_default)
{
    // Whatever priority is requested at creation, the thread reads back 0, which arrives as 100.
    for (long p : {30L, -30L, 0L}) {
        SCOPED_TRACE(p);
        t_systhread t = nullptr;
        ASSERT_EQ(systhread_create(reinterpret_cast<method>(report_priority), nullptr, 0, p, 0, &t), 0);
        unsigned int got = 0;
        ASSERT_EQ(systhread_join(t, &got), 0);
        EXPECT_EQ(got, 100u);
    }
    EXPECT_EQ(systhread_setpriority(systhread_self(), 0), 0);
    EXPECT_EQ(systhread_setpriority(nullptr, 0), -1);
}

TEST_F(Systhread, set_name_names_the_calling_thread)
{
    struct row {
        const char *name;
        const char *expected;
    };
    // Linux keeps 15 characters of a thread name plus the terminator, so the last name is cut
    // right after its hyphen.
    const row rows[] = {
        {"timer", "timer"},
        {"asyncfile", "asyncfile"},
        {"backgroundtask-worker", "backgroundtask-"},
    };
    for (const row &r : rows) {
        // Naming a temporary thread keeps the name of the test thread unchanged.
        on_other_thread([&] {
            systhread_set_name(r.name);
            char got[32] = {};
            pthread_getname_np(pthread_self(), got, sizeof got);
            EXPECT_STREQ(got, r.expected);
            systhread_set_name(nullptr);
        });
    }
}

TEST_F(Systhread, main_thread_is_the_one_that_initialised)
{
    EXPECT_TRUE(systhread_ismainthread());
    on_other_thread([] { EXPECT_FALSE(systhread_ismainthread()); });
    // Recording moves the mark to the calling thread, so the test thread loses it even after this
    // one has ended.
    on_other_thread([] {
        systhread_recordmainthread();
        EXPECT_TRUE(systhread_ismainthread());
    });
    EXPECT_FALSE(systhread_ismainthread());
    // Takes the mark back; otherwise the recorded main thread would be one that no longer exists.
    systhread_recordmainthread();
    EXPECT_TRUE(systhread_ismainthread());
}

TEST_F(Systhread, timer_mark_is_per_thread_and_lasts)
{
    EXPECT_FALSE(systhread_istimerthread());
    // No call here removes the mark, so it is set on a thread that ends. Setting it twice has the
    // same effect as once.
    on_other_thread([] {
        EXPECT_FALSE(systhread_istimerthread());
        systhread_marktimerthread();
        systhread_marktimerthread();
        EXPECT_TRUE(systhread_istimerthread());
    });
    EXPECT_FALSE(systhread_istimerthread());
}

TEST_F(Systhread, audio_marks_are_nested_counts)
{
    struct row {
        const char *name;
        void (*begin)();
        void (*end)();
        long (*test)();
    };
    const row rows[] = {
        {"audio thread", systhread_markasaudiothread_begin, systhread_markasaudiothread_end, systhread_isaudiothread},
        {"in audio perform", systhread_inaudioperform_begin, systhread_inaudioperform_end, systhread_inaudioperform},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // Two begins need two ends: after the first end the count is still 1 and the test stays
        // true, and the second brings it to 0. The inner thread sees false meanwhile, as each
        // thread has its own count.
        on_other_thread([&] {
            EXPECT_FALSE(r.test());
            r.begin();
            r.begin();
            EXPECT_TRUE(r.test());
            std::thread([&] { EXPECT_FALSE(r.test()); }).join();
            r.end();
            EXPECT_TRUE(r.test());
            r.end();
            EXPECT_FALSE(r.test());
        });
    }
}

// Atomic because the hook writes them on the ending thread while the test reads them on its own.
std::atomic<int> s_exit_hook_calls{0};
std::atomic<bool> s_exit_hook_on_timer{false};

void count_exit_hook()
{
    s_exit_hook_calls.fetch_add(1);
    // Records whether the timer mark is still in place while the hook runs.
    s_exit_hook_on_timer.store(systhread_istimerthread() != 0);
}

void *timer_body(void *)
{
    systhread_marktimerthread();
    return nullptr;
}

TEST_F(Systhread, ending_timer_thread_calls_the_exit_hook)
{
    systhread_set_timerthread_exit(count_exit_hook);
    struct row {
        const char *name;
        void *(*body)(void *);
        int calls;
    };
    const row rows[] = {
        {"timer thread", timer_body, 1},
        {"other thread", return_argument, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        s_exit_hook_calls = 0;
        t_systhread t = nullptr;
        ASSERT_EQ(systhread_create(reinterpret_cast<method>(r.body), nullptr, 0, 0, 0, &t), 0);
        // Once join returns the thread has ended, hook included, so the count can be checked
        // without further waiting.
        ASSERT_EQ(systhread_join(t, nullptr), 0);
        EXPECT_EQ(s_exit_hook_calls.load(), r.calls);
    }
    // Still the value from the first row, since the second row's thread does not call the hook.
    EXPECT_TRUE(s_exit_hook_on_timer.load());
    // The hook is process-wide; left set, it would run for timer threads of later tests.
    systhread_set_timerthread_exit(nullptr);
}

TEST_F(Systhread, key_create_refuses_a_destructor)
{
    console_capture console;
    t_systhread_key key = 0;
    auto destructor = +[](void *) {};
    EXPECT_EQ(systhread_key_create(&key, destructor), -1);
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(systhread_key_create(nullptr, nullptr), -1);
    // Exactly one row is expected, so the refusal of the null key pointer above posts nothing.
    EXPECT_EQ(console.rows(), (std::vector<zov_test::console_row>{
                                  {1, 7, nullptr, "", "systhread_key_create: destructor must be NULL!"}}));
}

TEST_F(Systhread, key_values_are_per_thread)
{
    t_systhread_key key = 0;
    ASSERT_EQ(systhread_key_create(&key, nullptr), 0);
    // Zero stands for "no key", so a created key must differ from it.
    EXPECT_NE(key, 0u);
    int here = 1, there = 2;
    // A key that has not been set on a thread reads as null there, both here and on the other
    // thread below.
    EXPECT_EQ(systhread_getspecific(key), nullptr);
    EXPECT_EQ(systhread_setspecific(key, &here), 0);
    on_other_thread([&] {
        EXPECT_EQ(systhread_getspecific(key), nullptr);
        EXPECT_EQ(systhread_setspecific(key, &there), 0);
        EXPECT_EQ(systhread_getspecific(key), &there);
    });
    EXPECT_EQ(systhread_getspecific(key), &here);
    EXPECT_EQ(systhread_key_delete(key), 0);
}

TEST_F(Systhread, key_zero_is_no_key)
{
    int v = 0;
    EXPECT_EQ(systhread_getspecific(0), nullptr);
    EXPECT_EQ(systhread_setspecific(0, &v), -1);
    EXPECT_EQ(systhread_key_delete(0), -1);
}

TEST_F(Systhread, mutex_kinds_behave_as_their_flags_say)
{
    struct row {
        const char *name;
        long flags;
        int relock;          // locking again on the owning thread (trylock)
        int foreign_unlock;  // unlocking from a thread that does not hold it
    };
    // Bit 1 asks for error checking and bit 2 for recursion; with both set (3) the mutex is
    // recursive. The -2 means the foreign unlock is not tried: for a normal mutex POSIX leaves it
    // undefined.
    const row rows[] = {
        {"normal", 0, EBUSY, -2},
        {"error-checking", 1, EBUSY, EPERM},
        {"recursive", 2, 0, EPERM},
        {"recursive wins over error-checking", 3, 0, EPERM},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_systhread_mutex m = nullptr;
        ASSERT_EQ(systhread_mutex_new(&m, r.flags), 0);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(systhread_mutex_lock(m), 0);
        EXPECT_EQ(systhread_mutex_trylock(m), r.relock);
        // A successful trylock took a second hold, which must be given back or the single unlock
        // further down would not release the mutex.
        if (r.relock == 0) {
            EXPECT_EQ(systhread_mutex_unlock(m), 0);
        }
        on_other_thread([&] {
            EXPECT_EQ(systhread_mutex_trylock(m), EBUSY);
            if (r.foreign_unlock != -2) {
                EXPECT_EQ(systhread_mutex_unlock(m), r.foreign_unlock);
            }
        });
        EXPECT_EQ(systhread_mutex_unlock(m), 0);
        // Locking from another thread proves that the mutex is really free. That thread must
        // unlock it again, since destroying a locked mutex is undefined.
        on_other_thread([&] {
            EXPECT_EQ(systhread_mutex_trylock(m), 0);
            EXPECT_EQ(systhread_mutex_unlock(m), 0);
        });
        EXPECT_EQ(systhread_mutex_free(m), 0);
    }
}

TEST_F(Systhread, error_checking_mutex_refuses_a_second_lock)
{
    t_systhread_mutex m = nullptr;
    ASSERT_EQ(systhread_mutex_new(&m, SYSTHREAD_MUTEX_ERRORCHECK), 0);
    EXPECT_EQ(systhread_mutex_lock(m), 0);
    // Lock reports EDEADLK to the owner, where trylock on the same kind gave EBUSY in the table
    // above.
    EXPECT_EQ(systhread_mutex_lock(m), EDEADLK);
    EXPECT_EQ(systhread_mutex_unlock(m), 0);
    EXPECT_EQ(systhread_mutex_unlock(m), EPERM);
    EXPECT_EQ(systhread_mutex_free(m), 0);
}

TEST_F(Systhread, null_mutex_handles_are_refused)
{
    EXPECT_EQ(systhread_mutex_new(nullptr, 0), -1);
    EXPECT_EQ(systhread_mutex_free(nullptr), -1);
    EXPECT_EQ(systhread_mutex_lock(nullptr), -1);
    EXPECT_EQ(systhread_mutex_unlock(nullptr), -1);
    EXPECT_EQ(systhread_mutex_trylock(nullptr), -1);
    EXPECT_EQ(systhread_mutex_newlock(nullptr, 0), -1);
}

TEST_F(Systhread, newlock_makes_one_mutex_for_racing_threads)
{
    t_systhread_mutex slot = nullptr;
    std::atomic<int> ready{0};
    // A plain long on purpose of the check: only the mutex protects it, so two threads holding
    // different mutexes could lose increments and miss 8 * 2000 = 16000.
    long counter = 0;
    constexpr int kThreads = 8, kRounds = 2000;
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            // Each thread announces itself and spins until all eight are there, so the first
            // newlock calls really compete for the empty slot.
            ready.fetch_add(1);
            while (ready.load() < kThreads)
                std::this_thread::yield();
            for (int n = 0; n < kRounds; ++n) {
                ASSERT_EQ(systhread_mutex_newlock(&slot, SYSTHREAD_MUTEX_NORMAL), 0);
                ++counter;
                ASSERT_EQ(systhread_mutex_unlock(slot), 0);
            }
        });
    }
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(counter, long(kThreads) * kRounds);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(systhread_mutex_free(slot), 0); // any second mutex would show as a leak
}

TEST_F(Systhread, newlock_locks_an_existing_mutex)
{
    t_systhread_mutex m = nullptr;
    ASSERT_EQ(systhread_mutex_new(&m, SYSTHREAD_MUTEX_RECURSIVE), 0);
    t_systhread_mutex slot = m;
    // The slot is already filled, so newlock only locks it: the handle stays the same and the
    // flags of 0 do not change its kind.
    EXPECT_EQ(systhread_mutex_newlock(&slot, 0), 0);
    EXPECT_EQ(slot, m);
    on_other_thread([&] { EXPECT_EQ(systhread_mutex_trylock(m), EBUSY); });
    EXPECT_EQ(systhread_mutex_trylock(m), 0); // still the recursive kind
    // Two unlocks, one for newlock and one for the trylock above.
    systhread_mutex_unlock(m);
    systhread_mutex_unlock(m);
    systhread_mutex_free(m);
}

TEST_F(Systhread, critical_region_is_recursive_and_excludes_others)
{
    t_critical c = nullptr;
    critical_new(&c);
    ASSERT_NE(c, nullptr);
    critical_enter(c);
    // Tryenter answers 0 when it gets in and -1 when another thread holds the region, not an errno
    // value. Getting in again counts, so two exits follow.
    EXPECT_EQ(critical_tryenter(c), 0);
    on_other_thread([&] { EXPECT_EQ(critical_tryenter(c), -1); });
    critical_exit(c);
    critical_exit(c);
    on_other_thread([&] {
        EXPECT_EQ(critical_tryenter(c), 0);
        critical_exit(c);
    });
    critical_free(c);
}

TEST_F(Systhread, null_critical_region_is_the_global_poll_mutex)
{
    t_systhread_mutex poll = nullptr;
    ASSERT_EQ(systhread_mutex_new(&poll, SYSTHREAD_MUTEX_RECURSIVE), 0);
    critical_setglobal(poll);
    const t_critical all_ones = reinterpret_cast<t_critical>(~uintptr_t(0));
    // A null handle and a handle with all bits set both select the global region.
    for (t_critical global : {t_critical(nullptr), all_ones}) {
        SCOPED_TRACE(global ? "all ones" : "null");
        // the scheduler polls on another thread
        gate polling, done;
        // The poll mutex is recursive, so only a hold by a different thread can make tryenter fail
        // here.
        std::thread poller([&] {
            systhread_mutex_lock(poll);
            polling.open();
            done.wait();
            systhread_mutex_unlock(poll);
        });
        ASSERT_TRUE(polling.wait());
        EXPECT_EQ(critical_tryenter(global), -1);
        // Must come before the join, or the poller would sit out its full bounded wait.
        done.open();
        poller.join();
        critical_enter(global);
        // Entering the global region locks the very mutex that was installed, so another thread
        // finds it busy.
        on_other_thread([&] { EXPECT_EQ(systhread_mutex_trylock(poll), EBUSY); });
        critical_exit(global);
    }
    critical_free(nullptr); // never frees the global region
    // Detached before the mutex is freed, so that the global region does not keep a dead handle.
    critical_setglobal(nullptr);
    EXPECT_EQ(systhread_mutex_free(poll), 0);
}

TEST_F(Systhread, null_critical_region_works_before_the_scheduler_exists)
{
    // With no poll mutex installed, the null region still locks, nests and keeps other threads
    // out.
    critical_enter(nullptr);
    EXPECT_EQ(critical_tryenter(nullptr), 0);
    on_other_thread([] { EXPECT_EQ(critical_tryenter(nullptr), -1); });
    critical_exit(nullptr);
    critical_exit(nullptr);
}

TEST_F(Systhread, condition_signal_and_broadcast_wake_waiters)
{
    t_systhread_mutex m = nullptr;
    t_systhread_cond c = nullptr;
    ASSERT_EQ(systhread_mutex_new(&m, 0), 0);
    // The odd second argument does not stop the condition from being created.
    ASSERT_EQ(systhread_cond_new(&c, 12345), 0);
    struct row {
        const char *name;
        int waiters;
        bool broadcast;
    };
    const row rows[] = {{"signal", 1, false}, {"broadcast", 4, true}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // Plain ints, because the threads touch them only while holding m; the last read of woken
        // comes after the joins.
        int generation = 0, woken = 0, waiting = 0;
        std::vector<std::thread> threads;
        for (int i = 0; i < r.waiters; ++i) {
            threads.emplace_back([&] {
                systhread_mutex_lock(m);
                ++waiting;
                // A condition wait may wake without a signal, so the shared value decides when to
                // go on.
                while (generation == 0)
                    EXPECT_EQ(systhread_cond_wait(c, m), 0);
                ++woken;
                systhread_mutex_unlock(m);
            });
        }
        for (;;) {
            systhread_mutex_lock(m);
            // A waiter raises the count under m and gives m up only inside the wait. Once the
            // count is full and m is held here, every waiter is therefore asleep on the condition
            // and the wake-up cannot be lost.
            bool all = waiting == r.waiters;
            if (all) {
                generation = 1;
                // The row with four waiters needs the broadcast; one signal need not wake them
                // all, and the joins could then hang.
                EXPECT_EQ(r.broadcast ? systhread_cond_broadcast(c) : systhread_cond_signal(c), 0);
            }
            systhread_mutex_unlock(m);
            if (all)
                break;
            std::this_thread::yield();
        }
        for (auto &t : threads)
            t.join();
        EXPECT_EQ(woken, r.waiters);
    }
    EXPECT_EQ(systhread_cond_free(c), 0);
    EXPECT_EQ(systhread_mutex_free(m), 0);
}

TEST_F(Systhread, null_condition_handles_are_refused)
{
    t_systhread_mutex m = nullptr;
    ASSERT_EQ(systhread_mutex_new(&m, 0), 0);
    EXPECT_EQ(systhread_cond_new(nullptr, 0), -1);
    EXPECT_EQ(systhread_cond_wait(nullptr, m), -1);
    EXPECT_EQ(systhread_cond_signal(nullptr), -1);
    EXPECT_EQ(systhread_cond_broadcast(nullptr), -1);
    EXPECT_EQ(systhread_cond_free(nullptr), -1);
    systhread_mutex_free(m);
}

class Syssem : public Systhread {
protected:
    void SetUp() override { name_ = "/zov-test-sem-" + std::to_string(getpid()); }
    // Removes the name even when a test stopped early. The result is ignored, as some tests leave
    // no semaphore behind.
    void TearDown() override { sem_unlink(name_.c_str()); }
    std::string name_;
};

TEST_F(Syssem, create_starts_from_the_given_count)
{
    t_syssem s = nullptr;
    // A count of 2 admits two trywaits and refuses the third with -1; one post then lets the wait
    // return at once.
    ASSERT_EQ(syssem_create(&s, name_.c_str(), 0, 2), 0);
    EXPECT_EQ(syssem_trywait(s), 0);
    EXPECT_EQ(syssem_trywait(s), 0);
    EXPECT_EQ(syssem_trywait(s), -1);
    EXPECT_EQ(syssem_post(s), 0);
    EXPECT_EQ(syssem_wait(s), 0);
    EXPECT_EQ(syssem_close(s), 0);
}

TEST_F(Syssem, create_replaces_a_semaphore_of_the_same_name)
{
    t_syssem old = nullptr, fresh = nullptr;
    ASSERT_EQ(syssem_create(&old, name_.c_str(), 0, 5), 0);
    // The fresh semaphore counts from 1, not from the 5 left under the same name. The old handle
    // stays open and is closed separately.
    ASSERT_EQ(syssem_create(&fresh, name_.c_str(), 0, 1), 0);
    EXPECT_EQ(syssem_trywait(fresh), 0);
    EXPECT_EQ(syssem_trywait(fresh), -1);
    EXPECT_EQ(syssem_close(old), 0);
    EXPECT_EQ(syssem_close(fresh), 0);
}

TEST_F(Syssem, open_shares_the_count_of_the_existing_semaphore)
{
    t_syssem a = nullptr, b = nullptr;
    ASSERT_EQ(syssem_create(&a, name_.c_str(), 0, 0), 0);
    ASSERT_EQ(syssem_open(&b, name_.c_str()), 0);
    EXPECT_EQ(syssem_trywait(b), -1);
    // The count is 0, so the wait on b can end only through this post on a, which proves that both
    // handles share one semaphore.
    std::thread poster([&] { EXPECT_EQ(syssem_post(a), 0); });
    EXPECT_EQ(syssem_wait(b), 0);
    poster.join();
    EXPECT_EQ(syssem_close(b), 0);
    EXPECT_EQ(syssem_close(a), 0);
}

TEST_F(Syssem, bad_arguments_are_refused)
{
    t_syssem s = nullptr;
    EXPECT_EQ(syssem_create(nullptr, name_.c_str(), 0, 1), -1);
    EXPECT_EQ(syssem_create(&s, nullptr, 0, 1), -1);
    EXPECT_EQ(syssem_open(nullptr, name_.c_str()), -1);
    EXPECT_EQ(syssem_open(&s, nullptr), -1);
    EXPECT_EQ(syssem_open(&s, name_.c_str()), -1); // does not exist
    // Closing a null semaphore answers 0, while the other calls refuse null with -1.
    EXPECT_EQ(syssem_close(nullptr), 0);
    EXPECT_EQ(syssem_wait(nullptr), -1);
    EXPECT_EQ(syssem_trywait(nullptr), -1);
    EXPECT_EQ(syssem_post(nullptr), -1);
    // None of the failed calls above wrote to the handle.
    EXPECT_EQ(s, nullptr);
}

TEST_F(Systhread, setrealtime_logs_the_resulting_policy)
{
    log_session log;
    bool realtime = false;
    // The policy change stays on a temporary thread, so later tests do not run under it.
    on_other_thread([&] {
        systhread_setrealtime(1, 0.5, 1);
        int policy;
        sched_param param;
        pthread_getschedparam(pthread_self(), &policy, &param);
        // Real-time scheduling needs a permission the process may lack, so the policy actually in
        // force decides which log lines are expected.
        realtime = policy == SCHED_FIFO;
    });
    std::vector<log_line> expected;
    if (realtime) {
        expected = {{"info", "mactimer: thread policy set to period=1.00 computation=0.50 constraint=1.00 "
                             "preemptible=false"}};
    } else {
        // A refused request logs two lines in this order: the error, then the policy as all zeros
        // and preemptible.
        expected = {{"error", "systhread_setrealtime(1.000, 0.500, 1.000): failed"},
                    {"info", "mactimer: thread policy set to period=0.00 computation=0.00 constraint=0.00 "
                             "preemptible=true"}};
    }
    EXPECT_EQ(log.finish(), expected);
}

TEST_F(Systhread, terminate_does_nothing)
{
    // The call answers 0 and returns, so the calling thread goes on running.
    EXPECT_EQ(systhread_terminate(), 0);
}

} // namespace
