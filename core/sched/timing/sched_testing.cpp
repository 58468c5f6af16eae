// The deterministic test driver.
#include "core/sched/timing/sched_testing.h"

#include "core/sched/timing/sched_midi.h"
#include "core/sched/timing/sched_poll.h"
#include "core/sched/timing/scheduler.h"
#include "core/sched/timing/systimer.h"
#include "zov/sched.h"
#include "zov/sysmem.h"

#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>

namespace {

// Drives the scheduler by hand: time moves only through the manual clock, trigger hooks count
// requests, and MIDI packets come from a queue in memory. sched_testing_begin must come first, as
// it swaps in the clock, hooks and packet source. sched_testing_advance then polls at each due
// time, and after each poll sched_testing_pump turns the counted requests into queue services.
struct pending_packet {
    t_midiportinfo *port;
    std::vector<unsigned char> bytes;
    double time;
};

std::atomic<bool> s_active{false};
std::atomic<long> s_poll{0}, s_dequeue{0}, s_sysqelem{0};
std::mutex s_packets_mutex;
std::deque<pending_packet> s_packets;

// Services per pump, and polls at one time, before the driver gives up.
constexpr int kMaxRounds = 100000;

void record_poll()
{
    s_poll.fetch_add(1);
}

void record_dequeue()
{
    s_dequeue.fetch_add(1);
}

void record_sysqelem()
{
    s_sysqelem.fetch_add(1);
}

long test_usingdriver()
{
    return 1;
}

long test_rcvpacket(t_sysmidi_packetheader *header, t_sysmidi_packetdata *bytes)
{
    std::lock_guard lock(s_packets_mutex);
    // Non-zero tells the poll that no packet is waiting.
    if (s_packets.empty())
        return -1;
    pending_packet &p = s_packets.front();
    bytes->block = nullptr;
    header->port = p.port;
    header->length = static_cast<int64_t>(p.bytes.size());
    header->time = p.time;
    // Packets too long for the inline array go into a block, which poll_midi frees.
    if (p.bytes.size() > sizeof bytes->bytes) {
        bytes->block = static_cast<unsigned char *>(sysmem_newptr(static_cast<t_ptr_size>(p.bytes.size())));
        if (bytes->block)
            std::memcpy(bytes->block, p.bytes.data(), p.bytes.size());
    } else if (!p.bytes.empty()) {
        std::memcpy(bytes->bytes, p.bytes.data(), p.bytes.size());
    }
    // Removed last, because p refers to the front element until here.
    s_packets.pop_front();
    return 0;
}

const sched_midiinput s_test_input = {test_usingdriver, test_rcvpacket};

// The head clock's due time, or false for an empty global list.
bool head_due(double *due)
{
    t_object *g = g_global_scheduler;
    systhread_mutex_lock(scheduler_listmutex(g));
    // Settled before the head is read, as the poll does before it looks at what is left.
    clock_settle(scheduler_ownlist(g));
    t_clock *head = *scheduler_ownlist(g);
    if (head)
        *due = head->c_time;
    systhread_mutex_unlock(scheduler_listmutex(g));
    return head != nullptr;
}

bool poll_at(double time)
{
    sched_testing_settime(time);
    sched_poll(1);
    return sched_testing_pump();
}

} // namespace

void sched_testing_begin()
{
    // The timer thread is stopped before the clock is switched, so it does not poll on manual
    // time.
    systimer_stop();
    systimer_setmanualclock(true);
    sched_testing_clearrequests();
    {
        std::lock_guard lock(s_packets_mutex);
        s_packets.clear();
    }
    sched_set_triggerschedpollmethod(record_poll);
    sched_set_triggerscheddequeuemethod(record_dequeue);
    sysqelem_set_triggersysqelemdequeuemethod(record_sysqelem);
    sched_setmidiinput(&s_test_input);
    s_active.store(true);
}

void sched_testing_end()
{
    s_active.store(false);
    sched_setmidiinput(nullptr);
    sched_set_triggerschedpollmethod(nullptr);
    sched_set_triggerscheddequeuemethod(nullptr);
    sysqelem_set_triggersysqelemdequeuemethod(nullptr);
    // The steady clock is back before the timer thread starts again.
    systimer_setmanualclock(false);
    systimer_start();
}

bool sched_testing_isactive()
{
    return s_active.load();
}

sched_testing_requests sched_testing_getrequests()
{
    return {s_poll.load(), s_dequeue.load(), s_sysqelem.load()};
}

void sched_testing_clearrequests()
{
    s_poll.store(0);
    s_dequeue.store(0);
    s_sysqelem.store(0);
}

void sched_testing_settime(double time)
{
    systimer_settime(time);
}

double sched_testing_gettime()
{
    return systimer_gettime();
}

bool sched_testing_pump()
{
    for (int round = 0; round < kMaxRounds; ++round) {
        // Taken and cleared in one step: several requests become one service, and one made during
        // a service is seen in the next round.
        long dequeue = s_dequeue.exchange(0);
        long sysqelem = s_sysqelem.exchange(0);
        if (!dequeue && !sysqelem)
            return true;
        if (dequeue)
            sched_dequeue();
        if (sysqelem)
            sysqelem_dequeue();
    }
    // Requests kept coming through every round, as from a qelem that always sets itself again.
    return false;
}

bool sched_testing_advance(double time)
{
    double now = sched_testing_gettime();
    int rounds = 0;
    double due = 0;
    // With clocks due at 10 and 20, advancing to 25 polls at 10, 20 and 25.
    while (head_due(&due) && due <= time) {
        // A clock already overdue is polled at the present time, so the clock never steps back for
        // it. The round count starts again only when time moves on, and so limits the polls at one
        // time.
        if (due > now) {
            now = due;
            rounds = 0;
        }
        if (++rounds > kMaxRounds || !poll_at(now))
            return false;
    }
    // Done even when no clock is due, so waiting packets are taken as well.
    return poll_at(time);
}

void sched_testing_addmidipacket(t_midiportinfo *port, const std::vector<unsigned char> &bytes, double time)
{
    std::lock_guard lock(s_packets_mutex);
    // The bytes are copied but the port is kept as a pointer, so it must stay valid until the
    // packet has been dispatched.
    s_packets.push_back({port, bytes, time});
}
