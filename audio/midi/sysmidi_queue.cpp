// The MIDI input packet queue: drivers append on their own threads, the
// scheduler's poll takes one packet per pass. Both sides hold the global
// scheduler's clock-queue mutex for the whole append or take, growth
// included.
#include "audio/midi/sysmidi_state.h"

#include "core/object/interfaces/post.h"
#include "core/sched/timing/scheduler.h"
#include "core/sched/timing/systimer.h"
#include "zov/logging.h"
#include "zov/post.h"
#include "zov/systhread.h"
#include "zov/sysmem.h"

#include <cstring>

namespace zov_sysmidi {

namespace {

// Headers pass through the ring as raw bytes of this size. It is also the least the ring must hold
// before a packet can be taken.
constexpr long kHeader = static_cast<long>(sizeof(t_sysmidi_packetheader));
// With 8-byte pointers: 8 for the port, 8 for flags and padding, 8 for the length and 8 for the
// time.
static_assert(sizeof(t_sysmidi_packetheader) == 32, "the queue's header is 32 bytes");

// Beside the ring, so that the unlocked question never reads a ring that a
// growth is freeing.
std::atomic<long> s_waiting{0};

// Without a global scheduler (tests that make none) the queue keeps a
// mutex of its own.
t_systhread_mutex queue_mutex()
{
    if (g_global_scheduler)
        return scheduler_listmutex(g_global_scheduler);
    // The initialiser of a local static runs once even if several threads arrive together, so all
    // of them get the same mutex.
    static t_systhread_mutex own = [] {
        t_systhread_mutex m = nullptr;
        systhread_mutex_new(&m, 0);
        return m;
    }();
    return own;
}

struct queue_guard {
    // The mutex is chosen once and kept, so the unlock meets the one that was locked even if the
    // global scheduler changes in between.
    t_systhread_mutex m = queue_mutex();
    queue_guard() { systhread_mutex_lock(m); }
    ~queue_guard() { systhread_mutex_unlock(m); }
    queue_guard(const queue_guard &) = delete;
    queue_guard &operator=(const queue_guard &) = delete;
};

void dropped()
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_WARN, "sysmidi: MIDI input packet dropped");
}

// Room for need more bytes, doubling; false when memory runs out.
bool make_room(manager *m, long need)
{
    long size = m->queue->size;
    long ready = m->queue->ready.load(std::memory_order_relaxed);
    // One byte of the ring always stays unused. With size 64, 20 bytes ready and 50 needed, 43 are
    // free, so the size doubles to 128, where 107 are free.
    while (size - ready - 1 < need) {
        // Stops the doubling long before a 64-bit size could overflow.
        if (size > (1L << 40))
            return false;
        size *= 2;
    }
    if (size == m->queue->size)
        return true;
    midi_ring *grown = ring_grow(m->queue, size);
    if (!grown)
        return false;
    // The ring may be a new one after this, so callers must read m->queue again. The caller must
    // also hold the queue mutex.
    m->queue = grown;
    return true;
}

}

// Clears the port in each waiting header that names p, without taking any packet.
// sysmidi_rcvpacket later discards those packets, so p can be freed after this returns.
void queue_forget_port(t_midiportinfo *p)
{
    manager *m = instance();
    if (!m || !m->queue || !p)
        return;
    queue_guard guard;
    midi_ring *r = m->queue;
    long waiting = r->ready.load(std::memory_order_relaxed);
    long pos = r->start;
    while (waiting >= kHeader) {
        t_sysmidi_packetheader h;
        auto *bytes = reinterpret_cast<unsigned char *>(&h);
        // Copied byte by byte because a header can run over the end of the ring and go on at its
        // start.
        for (long i = 0; i < kHeader; ++i)
            bytes[i] = r->buffer[(pos + i) % r->size];
        // The next header follows this packet's data: 40 data bytes make a step of 72. A negative
        // length counts as no data, as it does when the packet is taken.
        long skip = kHeader + (h.length > 0 ? static_cast<long>(h.length) : 0);
        if (h.port == p) {
            h.port = nullptr;
            for (long i = 0; i < kHeader; ++i)
                r->buffer[(pos + i) % r->size] = bytes[i];
        }
        pos = (pos + skip) % r->size;
        waiting -= skip;
    }
}

void queue_free(manager *m)
{
    queue_guard guard;
    ring_free(m->queue);
    m->queue = nullptr;
    // With the count at 0 sysmidi_haspacket answers no, and later packets are dropped because the
    // queue is null.
    s_waiting.store(0);
}

}

using namespace zov_sysmidi;

extern "C" {

void sysmidi_enqbigpacket(t_midiportinfo *port, const unsigned char *bytes, long length, long stampnow, double time)
{
    manager *m = instance();
    if (!m || !port || !port->enabled || length < 0 || (length > 0 && !bytes))
        return;
    // Zeroed so that the unused bytes, which are copied into the ring too, have a defined value.
    t_sysmidi_packetheader h{};
    h.port = port;
    h.flags = stampnow ? SYSMIDI_PACKET_STAMPNOW : 0;
    h.length = length;
    h.time = time;
    queue_guard guard;
    // Room for header and data is secured together before anything is written, so the ring never
    // holds a header without its data.
    if (!m->queue || !make_room(m, length + kHeader)) {
        dropped();
        return;
    }
    ring_write(m->queue, &h, kHeader);
    if (length)
        ring_write(m->queue, bytes, length);
    // Published only after both writes, so a poll that sees the count finds a whole packet.
    s_waiting.store(m->queue->ready.load(std::memory_order_relaxed), std::memory_order_release);
    systimer_signal_inline();
}

// Reads the atomic count alone, so the poll can ask often without taking the mutex.
long sysmidi_haspacket(void)
{
    return instance() && s_waiting.load(std::memory_order_acquire) > 0 ? 1 : 0;
}

// Returns -1 when nothing was taken and 0 when a packet left the queue. A 0 can still come with a
// null header port, for a packet that could not be used, so the taker must test the port.
long sysmidi_rcvpacket(t_sysmidi_packetheader *header, t_sysmidi_packetdata *data)
{
    manager *m = instance();
    if (!header || !data || !m)
        return -1;
    queue_guard guard;
    midi_ring *r = m->queue;
    if (!r || r->ready.load(std::memory_order_relaxed) < kHeader)
        return -1;
    std::memset(header, 0, sizeof *header);
    // Stays null for packets of up to 16 bytes, so the taker can tell by it where the data is.
    data->block = nullptr;
    ring_read(r, header, kHeader);
    // Such packets get the scheduler's time at the moment of taking, in place of the time they
    // were queued with.
    if (header->flags & SYSMIDI_PACKET_STAMPNOW)
        scheduler_gettime(g_global_scheduler, &header->time);
    long length = static_cast<long>(header->length);
    if (length < 0 || !header->port || !header->port->driver) {
        if (g_zov_debug) {
            if (length < 0)
                object_warn(nullptr, "MIDI packet header contains bad length %ld", length);
            else
                object_warn(nullptr, "MIDI packet header invalid");
        }
        // The data of an unusable header is still taken, so that the next
        // header is read from a header position.
        if (length > 0)
            ring_read(r, nullptr, length);
        header->port = nullptr;
        header->length = 0;
        // Updated on this path as well, or sysmidi_haspacket would go on reporting bytes already
        // taken.
        s_waiting.store(r->ready.load(std::memory_order_relaxed), std::memory_order_release);
        return 0;
    }
    unsigned char *into = data->bytes;
    // 16 bytes still fit in place; 17 get a block of 17.
    if (length > static_cast<long>(sizeof data->bytes)) {
        data->block = static_cast<unsigned char *>(sysmem_newptr(length));
        into = data->block;
        // Without memory the packet is given up, but the read below still runs with a null target,
        // so the ring moves on to the next header.
        if (!into) {
            dropped();
            header->port = nullptr;
            header->length = 0;
        }
    }
    ring_read(r, into, length);
    if (g_zov_debug)
        post("got data %ld bytes port %ld", length, static_cast<long>(reinterpret_cast<intptr_t>(header->port)));
    s_waiting.store(r->ready.load(std::memory_order_relaxed), std::memory_order_release);
    return 0;
}

}
