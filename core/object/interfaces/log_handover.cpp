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
#include <unistd.h>

namespace {

// Most console lines fit a record's own text; a record is four cache lines.
constexpr size_t kRecordText = 192;

// All zeros is a free record of the first lap, so a fresh ring needs no
// writing: its pages stay untouched until lines reach them.
struct alignas(64) record {
    // Less the record's index: its position when free to write, the
    // position plus one when written.
    std::atomic<size_t> seq{0};
    handover_logger *logger = nullptr;
    spdlog::log_clock::time_point time;
    size_t thread_id = 0;
    size_t length = 0;
    char *heap = nullptr; // the text of a longer line
    spdlog::level::level_enum level = spdlog::level::trace;
    bool flush = false;
    char text[kRecordText];
};

// A bounded queue of many writers and one reader: a writer claims a
// position by moving head on, fills its record and publishes it by its seq.
struct handover {
    ~handover() { std::free(block); }
    void *block = nullptr; // zeroed by calloc: the system's fresh pages
    record *ring = nullptr; // in block, aligned to records
    size_t mask = 0;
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
    spdlog::details::log_msg msg(r.time, spdlog::source_loc{}, r.logger->name(), r.level,
                                 spdlog::string_view_t(r.heap ? r.heap : r.text, r.length));
    msg.thread_id = r.thread_id;
    r.logger->write(msg);
}

size_t seq_of(const handover *h, size_t pos)
{
    return h->ring[pos & h->mask].seq.load(std::memory_order_acquire) + (pos & h->mask);
}

void set_seq(handover *h, size_t pos, size_t seq)
{
    h->ring[pos & h->mask].seq.store(seq - (pos & h->mask), std::memory_order_release);
}

bool take(handover *h)
{
    record &r = h->ring[h->tail & h->mask];
    if (seq_of(h, h->tail) != h->tail + 1)
        return false;
    write_record(r);
    delete[] r.heap;
    r.heap = nullptr;
    set_seq(h, h->tail, h->tail + h->mask + 1);
    ++h->tail;
    h->written.store(h->tail, std::memory_order_release);
    return true;
}

bool ready(handover *h)
{
    return seq_of(h, h->tail) == h->tail + 1;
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
        const size_t seq = seq_of(h, pos);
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
        r->time = msg->time;
        r->thread_id = msg->thread_id;
        r->level = msg->level;
        r->length = length;
        r->heap = heap;
        if (!heap)
            std::memcpy(r->text, msg->payload.data(), length);
    }
    set_seq(h, pos, pos + 1);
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
    auto h = std::make_unique<handover>();
    h->block = std::calloc(size + 1, sizeof(record));
    if (!h->block)
        throw std::bad_alloc();
    const auto at = reinterpret_cast<uintptr_t>(h->block);
    h->ring = reinterpret_cast<record *>((at + alignof(record) - 1) & ~(uintptr_t{alignof(record)} - 1));
    h->mask = size - 1;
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
