/*
 * Drives a fixed-size ring queue through creation, push, pop, resize and the empty check, reading
 * and planting its counters directly. A finished push adds 2 to write_count and a finished pop
 * adds 2 to read_count; an odd value marks a copy under way. The ring is thus empty at a
 * difference of 0 and full at twice its capacity, in 32-bit arithmetic that may wrap. Push and pop
 * answer 0 for done, 1 for full, empty or a null argument, and 2 when the slot they need is still
 * being copied by the other side.
 */
#include "core/sched/system/lockfreequeue.h"

#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Sends the queue back through lockfreequeue_free, the counterpart of lockfreequeue_new, so a test
// that leaves early on a failed ASSERT still gives its queue back.
struct queue_deleter {
    void operator()(t_lockfreequeue *q) const { lockfreequeue_free(q); }
};
using queue_ptr = std::unique_ptr<t_lockfreequeue, queue_deleter>;

queue_ptr make_queue(long capacity, long elementsize)
{
    return queue_ptr(lockfreequeue_new(capacity, elementsize));
}

// Push copies element_size bytes from the address it is given, so this helper suits queues of
// 8-byte elements; with a larger element size it would read past v.
long push_value(t_lockfreequeue *q, uint64_t v)
{
    return lockfreequeue_push(q, &v);
}

TEST(LockfreequeueNew, applies_defaults_then_rounds_to_powers_of_two)
{
    struct row {
        long capacity, elementsize;
        long want_capacity, want_elementsize;
    };
    // Capacities 0, 1 and -7 take the default 32, and element sizes 0 and -5 take the default 8.
    // Other sizes go up to the next power of two: 33 x 12 becomes 64 x 16, while 2 x 1 is exact
    // already and stays.
    const row rows[] = {
        {0, 0, 32, 8},   {33, 12, 64, 16},  {1, -5, 32, 8},   {-7, 3, 32, 4},
        {2, 1, 2, 1},    {32, 8, 32, 8},    {1000, 256, 1024, 256},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.capacity << " x " << r.elementsize);
        queue_ptr q = make_queue(r.capacity, r.elementsize);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->capacity, r.want_capacity);
        // Counters move by 2 per element, so this is the counter difference of a full ring.
        EXPECT_EQ(q->double_capacity, 2 * r.want_capacity);
        EXPECT_EQ(q->element_size, r.want_elementsize);
        EXPECT_EQ(q->write_count, 0u);
        EXPECT_EQ(q->read_count, 0u);
        EXPECT_GE(sysmem_ptrsize(q->buffer), r.want_capacity * r.want_elementsize);
        for (long i = 0; i < r.want_capacity * r.want_elementsize; ++i)
            ASSERT_EQ(q->buffer[i], 0) << i;
    }
}

// Twice the capacity must stay below the counters' modulus, and the buffer
// size must not overflow: such queues are refused before any allocation.
TEST(LockfreequeueNew, refuses_sizes_the_counters_or_memory_cannot_hold)
{
    struct row {
        long capacity, elementsize;
    };
    // 2^30 + 1 would round up to 2^31, whose double is 2^32, the modulus itself. The last row has
    // a capacity that passes that limit (its double is 2^31) but needs 2^30 * 2^33 = 2^63 bytes,
    // one more than a signed 64-bit long can hold.
    const row rows[] = {
        {(1L << 30) + 1, 8}, {1L << 31, 8}, {LONG_MAX, 8}, {8, LONG_MAX}, {1L << 30, 1L << 33},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.capacity << " x " << r.elementsize);
        EXPECT_EQ(lockfreequeue_new(r.capacity, r.elementsize), nullptr);
    }
}

TEST(LockfreequeuePush, fills_to_capacity_then_reports_full_until_a_take)
{
    queue_ptr q = make_queue(32, 8);
    for (uint64_t i = 0; i < 32; ++i)
        ASSERT_EQ(push_value(q.get(), i), 0) << i;
    // 32 pushes leave write_count at 64 and read_count at 0, a difference of double_capacity. Each
    // of the 32 slots holds an element; none is kept free to tell full from empty.
    EXPECT_EQ(push_value(q.get(), 32), 1);
    uint64_t out = 0;
    ASSERT_EQ(lockfreequeue_pop(q.get(), &out), 0);
    EXPECT_EQ(out, 0u);
    // The pop narrowed the difference to 62, room for one element. This push brings it back to 64,
    // so the next is refused again.
    EXPECT_EQ(push_value(q.get(), 32), 0);
    EXPECT_EQ(push_value(q.get(), 33), 1);
}

TEST(LockfreequeuePop, empty_queue_leaves_the_output_untouched)
{
    queue_ptr q = make_queue(4, 8);
    // A marker value that would change if a refused pop copied even part of a slot.
    uint64_t out = 0xDEADBEEFCAFEF00Dull;
    EXPECT_EQ(lockfreequeue_pop(q.get(), &out), 1);
    EXPECT_EQ(out, 0xDEADBEEFCAFEF00Dull);
    push_value(q.get(), 7);
    ASSERT_EQ(lockfreequeue_pop(q.get(), &out), 0);
    // The slot still holds old bytes after the take, but the equal counters make this pop stop
    // before copying, so out keeps the 7.
    EXPECT_EQ(lockfreequeue_pop(q.get(), &out), 1);
    EXPECT_EQ(out, 7u);
}

// Interleaved appends and takes walk the ring many times over.
TEST(LockfreequeuePop, elements_come_out_in_the_order_they_went_in)
{
    queue_ptr q = make_queue(4, 8);
    uint64_t next_in = 0, next_out = 0;
    for (int round = 0; round < 50; ++round) {
        // Rounds push 1 to 4 elements and take 1 to 3, so the fill level varies between empty and
        // full. The second condition stops at 4 elements in flight, which is why no push here may
        // be refused.
        for (int i = 0; i < 1 + round % 4 && next_in - next_out < 4; ++i)
            ASSERT_EQ(push_value(q.get(), next_in++), 0);
        for (int i = 0; i < 1 + round % 3 && next_out < next_in; ++i) {
            uint64_t out;
            ASSERT_EQ(lockfreequeue_pop(q.get(), &out), 0);
            ASSERT_EQ(out, next_out++);
        }
    }
    uint64_t out;
    // Takes what the uneven rounds left behind, so the final comparison covers each element
    // pushed.
    while (lockfreequeue_pop(q.get(), &out) == 0)
        ASSERT_EQ(out, next_out++);
    EXPECT_EQ(next_out, next_in);
}

TEST(LockfreequeuePop, copies_whole_elements_of_the_rounded_size)
{
    // The 12 bytes asked for become 16, and both calls copy the rounded size. The caller's buffers
    // must therefore hold 16 bytes, not 12.
    queue_ptr q = make_queue(2, 12);
    ASSERT_EQ(q->element_size, 16);
    unsigned char in[16], out[16] = {};
    for (int i = 0; i < 16; ++i)
        in[i] = static_cast<unsigned char>(0xA0 + i);
    ASSERT_EQ(lockfreequeue_push(q.get(), in), 0);
    ASSERT_EQ(lockfreequeue_pop(q.get(), out), 0);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 16), std::vector<unsigned char>(in, in + 16));
}

// Counter states as the other side leaves them mid-copy, including states
// past the 2^32 wrap. Capacity 4: full at a difference of 8.
TEST(LockfreequeueCounters, full_empty_and_busy_follow_the_counter_difference)
{
    struct row {
        const char *name;
        bool push; // else pop
        uint32_t write, read;
        long want;
    };
    // Worked across the wrap: write 6 minus read 0xFFFFFFFE is 8, so the ring is full. With read
    // 0xFFFFFFFF the difference is 7: the consumer is still copying out of the slot the push
    // needs, hence 2. For pop, write 1 and read 0 means the first element is unfinished, while
    // write 3 means one is complete and the second is under way, so the pop succeeds.
    const row rows[] = {
        {"push into empty", true, 0, 0, 0},
        {"push with one slot left", true, 6, 0, 0},
        {"push when full", true, 8, 0, 1},
        {"push when full and the consumer is taking", true, 8, 1, 2},
        {"push when the consumer takes but room is left", true, 6, 1, 0},
        {"push when full across the wrap", true, 6, 0xFFFFFFFEu, 1},
        {"push when busy across the wrap", true, 6, 0xFFFFFFFFu, 2},
        {"push with room across the wrap", true, 2, 0xFFFFFFFEu, 0},
        {"pop from empty", false, 0, 0, 1},
        {"pop while the only element is copied in", false, 1, 0, 2},
        {"pop one complete element", false, 2, 0, 0},
        {"pop while a second element is copied in", false, 3, 0, 0},
        {"pop while a second element is copied in across the wrap", false, 1, 0xFFFFFFFEu, 0},
        {"pop from empty across the wrap", false, 0xFFFFFFFEu, 0xFFFFFFFEu, 1},
        {"pop across the wrap", false, 0, 0xFFFFFFFEu, 0},
        {"pop while copying in across the wrap", false, 0xFFFFFFFFu, 0xFFFFFFFEu, 2},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        queue_ptr q = make_queue(4, 8);
        // Planting the counters skips the copying, so a pop here takes zero bytes from the fresh
        // buffer; the test looks at results and counters, not at the element.
        q->write_count = r.write;
        q->read_count = r.read;
        uint64_t element = 42;
        long got = r.push ? lockfreequeue_push(q.get(), &element) : lockfreequeue_pop(q.get(), &element);
        EXPECT_EQ(got, r.want);
        // Success moves the caller's own counter by 2 and a refusal moves nothing. The other
        // side's counter must stay as it was, even when odd.
        uint32_t step = got == 0 ? 2 : 0;
        EXPECT_EQ(q->write_count, r.write + (r.push ? step : 0));
        EXPECT_EQ(q->read_count, r.read + (r.push ? 0 : step));
    }
}

TEST(LockfreequeueCounters, full_and_empty_hold_after_the_counters_wrap)
{
    queue_ptr q = make_queue(4, 8);
    // 8 below 2^32: the four pushes of the first cycle bring write_count to exactly 0 while
    // read_count is still 0xFFFFFFF8, a full ring across the wrap. Three cycles of 8 steps end at
    // 16.
    q->write_count = q->read_count = 0xFFFFFFF8u;
    for (int cycle = 0; cycle < 3; ++cycle) {
        for (uint64_t i = 0; i < 4; ++i)
            ASSERT_EQ(push_value(q.get(), 10 * cycle + i), 0);
        EXPECT_EQ(push_value(q.get(), 99), 1);
        EXPECT_FALSE(lockfreequeue_isempty(q.get()));
        uint64_t out;
        for (uint64_t i = 0; i < 4; ++i) {
            ASSERT_EQ(lockfreequeue_pop(q.get(), &out), 0);
            EXPECT_EQ(out, 10 * cycle + i);
        }
        EXPECT_EQ(lockfreequeue_pop(q.get(), &out), 1);
        EXPECT_TRUE(lockfreequeue_isempty(q.get()));
    }
    EXPECT_LT(q->write_count, 0xFFFFFFF8u); // it did wrap
}

TEST(LockfreequeueIsempty, compares_the_counters)
{
    queue_ptr q = make_queue(4, 8);
    EXPECT_TRUE(lockfreequeue_isempty(q.get()));
    // An unfinished append already counts as not empty, although a pop in this state would answer
    // 2 and deliver nothing.
    q->write_count = 1; // an append under way
    EXPECT_FALSE(lockfreequeue_isempty(q.get()));
    q->write_count = 0;
    push_value(q.get(), 1);
    EXPECT_FALSE(lockfreequeue_isempty(q.get()));
    uint64_t out;
    lockfreequeue_pop(q.get(), &out);
    EXPECT_TRUE(lockfreequeue_isempty(q.get()));
}

TEST(LockfreequeueNull, null_queue_or_element_is_refused)
{
    queue_ptr q = make_queue(4, 8);
    uint64_t v = 5;
    EXPECT_EQ(lockfreequeue_push(nullptr, &v), 1);
    EXPECT_EQ(lockfreequeue_push(q.get(), nullptr), 1);
    EXPECT_EQ(lockfreequeue_pop(nullptr, &v), 1);
    // With an element waiting, the refusal below comes from the null output and not from an empty
    // ring; read_count at 0 shows that the element was not consumed.
    push_value(q.get(), 1);
    EXPECT_EQ(lockfreequeue_pop(q.get(), nullptr), 1);
    EXPECT_EQ(q->read_count, 0u);
    EXPECT_TRUE(lockfreequeue_isempty(nullptr));
    lockfreequeue_free(nullptr);
}

TEST(LockfreequeueResize, unchanged_sizes_keep_the_queue_else_it_starts_empty)
{
    queue_ptr q = make_queue(4, 8);
    push_value(q.get(), 77);
    char *old_buffer = q->buffer;
    // The sizes are rounded before they are compared, and -1 reports that nothing changed: same
    // buffer, and the element 77 still counted.
    EXPECT_EQ(lockfreequeue_resize(q.get(), 3, 7), -1); // rounds to the same 4 x 8
    EXPECT_EQ(q->buffer, old_buffer);
    EXPECT_EQ(q->write_count, 2u);

    // 5 rounds up to 8. A real change drops the queued 77 and leaves 8 x 8 = 64 zero bytes.
    EXPECT_EQ(lockfreequeue_resize(q.get(), 5, 8), 0);
    EXPECT_EQ(q->capacity, 8);
    EXPECT_EQ(q->double_capacity, 16);
    EXPECT_EQ(q->element_size, 8);
    EXPECT_TRUE(lockfreequeue_isempty(q.get()));
    for (long i = 0; i < 64; ++i)
        ASSERT_EQ(q->buffer[i], 0) << i;
    uint64_t out;
    EXPECT_EQ(lockfreequeue_pop(q.get(), &out), 1);

    // Refused as in creation, since twice 2^31 reaches the modulus. The queue keeps its former
    // size and still accepts elements.
    EXPECT_EQ(lockfreequeue_resize(q.get(), 1L << 31, 8), ERR_NO_MEMORY);
    EXPECT_EQ(q->capacity, 8);
    EXPECT_EQ(push_value(q.get(), 3), 0);
}

// One producer and one consumer at full speed through a small ring, the
// counters starting just below the wrap. Elements carry their sequence
// number twice, so a torn copy shows as well as a lost or repeated one.
TEST(LockfreequeueThreads, one_producer_one_consumer_keep_order_without_loss)
{
    // 16 bytes, a power of two, so element_size equals sizeof(element) and push does not read
    // beyond e.
    struct element {
        uint64_t seq;
        uint64_t check;
    };
    constexpr uint64_t kCount = 200000;
    queue_ptr q = make_queue(8, sizeof(element));
    // 256 steps below 2^32, so the counters wrap after 128 elements.
    q->write_count = q->read_count = 0xFFFFFF00u;
    // The run ends with the work, however slowly a loaded machine does it.
    // Each side counts what it finished; one that finds the ring full or
    // empty sleeps until the other finishes one more (a thread that only
    // yields waits behind every other runnable one). A push refused when
    // every element was taken, or a take refused when one was pushed that
    // has not come out, is the queue's fault and ends the run.
    std::atomic<uint64_t> pushed{0};
    std::atomic<uint64_t> popped{0};
    std::atomic<bool> stopped{false};
    bool refused = false;
    std::thread producer([&] {
        for (uint64_t i = 0; i < kCount && !stopped.load();) {
            // The second field is the complement, so an element left all zero fails the check even
            // for sequence number 0.
            element e{i, ~i};
            // Read before the push. If it equals i, each earlier element had left the ring before
            // this attempt, so a refusal cannot mean full. If it is lower, a take that finishes
            // meanwhile changes popped, and the wait below returns at once.
            const uint64_t taken = popped.load();
            if (lockfreequeue_push(q.get(), &e) == 0) {
                ++i;
                pushed.fetch_add(1);
                pushed.notify_one();
            } else if (taken == i) {
                refused = true;
                break;
            } else {
                popped.wait(taken);
            }
        }
        // Past the count: the consumer sees the producer is done.
        pushed.fetch_add(kCount + 1);
        pushed.notify_one();
    });
    uint64_t received = 0;
    bool in_order = true;
    while (received < kCount) {
        // Read before the pop for the same reason: an element counted here was completely pushed,
        // so a pop that then fails has lost it.
        const uint64_t given = pushed.load();
        element e{};
        if (lockfreequeue_pop(q.get(), &e) != 0) {
            if (given > received)
                break; // lost, or the producer gave up
            pushed.wait(given);
            continue;
        }
        popped.fetch_add(1);
        popped.notify_one();
        if (e.seq != received || e.check != ~received) {
            in_order = false;
            break;
        }
        ++received;
    }
    stopped = true;
    popped.fetch_add(1);
    popped.notify_one();
    // refused is a plain bool written by the producer; joining first makes reading it below free
    // of a race.
    producer.join();
    EXPECT_FALSE(refused) << "a push into an empty ring";
    EXPECT_TRUE(in_order) << "at element " << received;
    EXPECT_EQ(received, kCount);
    EXPECT_TRUE(lockfreequeue_isempty(q.get()));
}

}
