#include "core/object/interfaces/log_handover.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <type_traits>
#include <unistd.h>

namespace {

// Most console lines fit a record's own text; a record is four cache lines.
constexpr size_t kRecordText = 192;

// Plain bytes, all zero when free: the ring is taken zero-filled from the
// allocator, and the system fills its pages only as lines reach them (a
// start that posts a few lines touches a few of its 2 MB).
struct alignas(64) record {
    // Its position when free to write, the position plus one when written,
    // less its index in the ring (so 0 for every record of a new ring); read
    // and written atomically.
    size_t seq;
    handover_logger *logger;
    spdlog::log_clock::rep time;
    size_t thread_id;
    size_t length;
    char *heap; // the text of a longer line
    spdlog::level::level_enum level;
    bool flush;
    char text[kRecordText];
};
static_assert(std::is_trivial_v<record> && sizeof(record) % alignof(record) == 0);

// The ring's records, zero-filled, aligned to theirs.
class ring_storage {
public:
    explicit ring_storage(size_t size)
        : raw_(std::calloc(size + 1, sizeof(record)))
    {
        if (!raw_)
            throw std::bad_alloc();
        const auto at = reinterpret_cast<uintptr_t>(raw_);
        records_ = reinterpret_cast<record *>((at + alignof(record) - 1) & ~(alignof(record) - 1));
    }
    ~ring_storage() { std::free(raw_); }
    ring_storage(const ring_storage &) = delete;
    ring_storage &operator=(const ring_storage &) = delete;
    record &operator[](size_t i) const { return records_[i]; }

private:
    void *raw_;
    record *records_;
};

// A bounded queue of many writers and one reader: a writer claims a
// position by moving head on, fills its record and publishes it by its seq.
struct handover {
    explicit handover(size_t size) : ring(size), mask(size - 1) {}
    ring_storage ring;
    size_t mask;
    std::atomic<size_t> head{0};
    size_t tail = 0; // the logging thread's alone
    std::atomic<size_t> written{0};
    // Set by the logging thread before it waits: the first writer to see it
    // clears it and wakes the thread, the others take no lock.
    std::atomic<bool> sleeping{false};
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable wake;
    std::thread thread;
    pid_t process = 0; // a forked child has no logging thread to end
};

std::mutex s_start_mutex;
std::atomic<handover *> s_current{nullptr};
// Writers between their look at s_current and the end of their push: the
// ring is freed only when none is left.
std::atomic<long> s_writers{0};

// The sequence of the record at a position, and its store.
size_t seq_at(handover *h, size_t pos, std::memory_order order)
{
    const size_t index = pos & h->mask;
    return std::atomic_ref<size_t>(h->ring[index].seq).load(order) + index;
}

void set_seq_at(handover *h, size_t pos, size_t seq, std::memory_order order)
{
    const size_t index = pos & h->mask;
    std::atomic_ref<size_t>(h->ring[index].seq).store(seq - index, order);
}

// Holds the running hand-over, if any, for one push or wait.
class current_handover {
public:
    current_handover()
    {
        s_writers.fetch_add(1);
        h_ = s_current.load();
    }
    ~current_handover() { s_writers.fetch_sub(1); }
    current_handover(const current_handover &) = delete;
    current_handover &operator=(const current_handover &) = delete;
    handover *get() const { return h_; }

private:
    handover *h_;
};

void wake(handover *h)
{
    if (h->sleeping.load(std::memory_order_relaxed) && h->sleeping.exchange(false)) {
        std::lock_guard<std::mutex> lock(h->mutex);
        h->wake.notify_one();
    }
}

void pause_briefly()
{
    std::this_thread::sleep_for(std::chrono::microseconds(50));
}

// Waits until every record claimed before the call is written.
void wait_written(handover *h)
{
    const size_t target = h->head.load();
    while (h->written.load(std::memory_order_acquire) < target) {
        wake(h);
        pause_briefly();
    }
}

void write_record(record &r)
{
    if (r.flush) {
        r.logger->write_flush();
        return;
    }
    spdlog::details::log_msg msg(spdlog::log_clock::time_point(spdlog::log_clock::duration(r.time)),
                                 spdlog::source_loc{}, r.logger->name(), r.level,
                                 spdlog::string_view_t(r.heap ? r.heap : r.text, r.length));
    msg.thread_id = r.thread_id;
    r.logger->write(msg);
}

bool take(handover *h)
{
    record &r = h->ring[h->tail & h->mask];
    if (seq_at(h, h->tail, std::memory_order_acquire) != h->tail + 1)
        return false;
    write_record(r);
    delete[] r.heap;
    r.heap = nullptr;
    set_seq_at(h, h->tail, h->tail + h->mask + 1, std::memory_order_release);
    ++h->tail;
    h->written.store(h->tail, std::memory_order_release);
    return true;
}

bool ready(handover *h)
{
    return seq_at(h, h->tail, std::memory_order_acquire) == h->tail + 1;
}

void run(handover *h)
{
    for (;;) {
        while (take(h)) {
        }
        // Writers are gone once stopping is set: what is left is all.
        if (h->stopping.load())
            return;
        h->sleeping.store(true);
        if (ready(h)) {
            h->sleeping.store(false);
            continue;
        }
        std::unique_lock<std::mutex> lock(h->mutex);
        h->wake.wait(lock, [h] { return !h->sleeping.load() || h->stopping.load(); });
    }
}

// Hands a line (msg) or a flush (null msg) over; false when the caller must
// write it itself, after every line handed over before it.
bool push(handover_logger *logger, const spdlog::details::log_msg *msg)
{
    current_handover current;
    handover *h = current.get();
    if (!h)
        return false;
    // The logging thread's own lines (a sink that logs) cannot wait for it.
    if (std::this_thread::get_id() == h->thread.get_id())
        return false;
    const size_t length = msg ? msg->payload.size() : 0;
    char *heap = nullptr;
    if (length > kRecordText) {
        heap = new (std::nothrow) char[length];
        if (!heap) {
            wait_written(h);
            return false;
        }
        std::memcpy(heap, msg->payload.data(), length);
    }
    size_t pos = h->head.load(std::memory_order_relaxed);
    record *r;
    for (;;) {
        r = &h->ring[pos & h->mask];
        const size_t seq = seq_at(h, pos, std::memory_order_acquire);
        const auto diff = static_cast<intptr_t>(seq) - static_cast<intptr_t>(pos);
        if (diff == 0) {
            if (h->head.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed))
                break;
        } else if (diff < 0) {
            // Full: the line waits for room, as the blocking queue did.
            wake(h);
            pause_briefly();
            pos = h->head.load(std::memory_order_relaxed);
        } else {
            pos = h->head.load(std::memory_order_relaxed);
        }
    }
    r->logger = logger;
    r->flush = msg == nullptr;
    if (msg) {
        r->time = msg->time.time_since_epoch().count();
        r->thread_id = msg->thread_id;
        r->level = msg->level;
        r->length = length;
        r->heap = heap;
        if (!heap)
            std::memcpy(r->text, msg->payload.data(), length);
    }
    set_seq_at(h, pos, pos + 1, std::memory_order_release);
    // Orders the publication before the look at sleeping, against the
    // logging thread's store of sleeping before its look at the record.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    wake(h);
    return true;
}

}

handover_logger::handover_logger(std::string name, spdlog::sink_ptr sink)
    : spdlog::logger(std::move(name), std::move(sink))
{
}

handover_logger::~handover_logger()
{
    current_handover current;
    if (handover *h = current.get(); h && std::this_thread::get_id() != h->thread.get_id())
        wait_written(h);
}

void handover_logger::write(const spdlog::details::log_msg &msg)
{
    for (auto &sink : sinks_) {
        if (!sink->should_log(msg.level))
            continue;
        try {
            sink->log(msg);
        } catch (const std::exception &ex) {
            err_handler_(ex.what());
        } catch (...) {
            err_handler_("unknown exception in a sink");
        }
    }
    if (should_flush_(msg))
        write_flush();
}

void handover_logger::write_flush()
{
    for (auto &sink : sinks_) {
        try {
            sink->flush();
        } catch (const std::exception &ex) {
            err_handler_(ex.what());
        } catch (...) {
            err_handler_("unknown exception in a sink");
        }
    }
}

void handover_logger::sink_it_(const spdlog::details::log_msg &msg)
{
    if (!push(this, &msg))
        write(msg);
}

void handover_logger::flush_()
{
    if (!push(this, nullptr))
        write_flush();
}

void log_handover_start(size_t records)
{
    std::lock_guard<std::mutex> lock(s_start_mutex);
    if (s_current.load())
        return;
    size_t size = 2;
    while (size < records)
        size *= 2;
    auto h = std::make_unique<handover>(size);
    h->process = getpid();
    h->thread = std::thread(run, h.get());
    s_current.store(h.release());
}

void log_handover_stop()
{
    std::lock_guard<std::mutex> lock(s_start_mutex);
    std::unique_ptr<handover> h(s_current.exchange(nullptr));
    if (!h)
        return;
    if (h->process != getpid()) {
        h.release(); // its thread is the parent's: neither joined nor freed
        return;
    }
    // Writers that found the ring before it was taken away finish their push.
    while (s_writers.load() != 0)
        std::this_thread::yield();
    {
        std::lock_guard<std::mutex> wake_lock(h->mutex);
        h->stopping.store(true);
        h->wake.notify_one();
    }
    h->thread.join();
}

namespace {

// A program that ends without shutting logging down still writes its last lines.
struct stop_at_exit {
    ~stop_at_exit() { log_handover_stop(); }
} s_stop_at_exit;

}
