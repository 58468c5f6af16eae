// MIDI packet dispatch: no running status; system-exclusive messages may
// span packets and are handed on in chunks.
#include "core/sched/timing/sched_midi.h"

#include "core/sched/timing/scheduler.h"

#include <atomic>

namespace {

// Splits a packet of MIDI bytes into messages and hands them to whichever hooks are installed.
// Each hook returns a time that is passed to the next one, and the last value goes back to the
// caller. The port's p_sysex flag outlives the call, which is how a system-exclusive message begun
// in one packet is continued in the next. The hooks are atomic pointers stored with release and
// loaded with acquire, so they can be installed from another thread; a null hook is skipped and
// leaves the time unchanged.
std::atomic<sched_midiin_method> s_midiin{nullptr};
std::atomic<sched_stdin_method> s_stdin{nullptr};
std::atomic<sched_mapping_method> s_mapping{nullptr};
std::atomic<const sched_midiinput *> s_input{nullptr};

constexpr unsigned char kSysexStart = 0xF0;
constexpr unsigned char kSysexEnd = 0xF7;

bool is_status(unsigned char b)
{
    return b >= 0x80;
}

// One dispatch: the packet, its port and the time the hooks pass along.
struct dispatch {
    t_midiportinfo *port;
    unsigned char *bytes;
    long length;
    t_object *sched;
    bool mapping;
    double time;

    void current(unsigned char *msg, long len)
    {
        port->p_curmsg = msg;
        port->p_curlen = len;
    }

    void raw(long kind, unsigned char *msg, long len)
    {
        current(msg, len);
        if (auto fn = s_midiin.load(std::memory_order_acquire))
            time = fn(kind, sched, port->p_header, port, msg, len, time);
    }

    // The hook gets no length argument; len reaches it only through the port's p_curlen, set just
    // before the call.
    void parsed(unsigned char *msg, long len)
    {
        current(msg, len);
        if (auto fn = s_stdin.load(std::memory_order_acquire))
            time = fn(sched, port->p_header, port, msg, time);
    }

    void mapped(unsigned char *msg, long len)
    {
        current(msg, len);
        if (auto fn = s_mapping.load(std::memory_order_acquire))
            time = fn(port->p_header, port, msg, time);
    }

    // The position of the first status byte from p on, or the length.
    long next_status(long p) const
    {
        while (p < length && !is_status(bytes[p]))
            ++p;
        return p;
    }

    void close_sysex()
    {
        // The end byte is not in the packet, so a local one is sent. The port points at it only
        // until run() sets the current message again at the top of its next pass.
        unsigned char one = kSysexEnd;
        raw(SCHED_MIDI_RAW, &one, 1);
        raw(SCHED_MIDI_SYSEX, &one, 1);
        port->p_sysex = 0;
    }

    // A system-exclusive chunk at p; returns its length.
    long sysex_chunk(long p)
    {
        // F0 01 02 F7 is one chunk of 4 bytes that opens and closes the message. Split as F0 01
        // and 02 F7, the first chunk leaves p_sysex at 1 and the second, starting with a data
        // byte, clears it. In 02 03 90 the chunk stops after 2 bytes and run() closes the message
        // at 90.
        bool was_open = port->p_sysex != 0;
        long end;
        if (bytes[p] == kSysexEnd && was_open) {
            end = p + 1;
        } else {
            end = next_status(p + 1);
            if (end < length && bytes[end] == kSysexEnd)
                ++end;
        }
        long len = end - p;
        bool closes = bytes[end - 1] == kSysexEnd;
        raw(SCHED_MIDI_RAW, bytes + p, len);
        port->p_header[0] = 7;
        port->p_header[1] = port->offset + (bytes[p] == kSysexEnd && !was_open ? 7 : 0);
        port->p_sysex = 1;
        parsed(bytes + p, len);
        raw(SCHED_MIDI_SYSEX, bytes + p, len);
        if (closes)
            port->p_sysex = 0;
        return len;
    }

    // A channel message at p; returns the bytes consumed. One cut short by
    // the end of the packet or by a status byte is dropped: the hooks read
    // the full length from the status alone.
    long channel_message(long p)
    {
        // For status 0x93, which is 147, the header gets 147 / 16 % 8 = 1 and 3 plus the port's
        // offset. In 90 3C 80 the count up to the next status byte is 2, less than the 3 needed,
        // so those 2 bytes are dropped and the next pass starts at 80.
        unsigned char b = bytes[p];
        long len = (b >= 0xC0 && b <= 0xDF) ? 2 : 3;
        long complete = next_status(p + 1) - p;
        if (complete < len)
            return complete;
        raw(SCHED_MIDI_RAW, bytes + p, len);
        port->p_header[0] = (b / 16) % 8;
        port->p_header[1] = (b % 16) + port->offset;
        unsigned char *data = bytes + p + 1;
        if (mapping && !port->p_sysex)
            mapped(data, len - 1);
        parsed(data, len - 1);
        return len;
    }

    void run()
    {
        // Each branch moves p on by at least one byte, except the one that closes an open message;
        // that one clears p_sysex, so the same byte takes another branch next time and the loop
        // ends.
        long p = 0;
        while (p < length) {
            current(bytes + p, length - p);
            unsigned char b = bytes[p];
            bool open = port->p_sysex != 0;
            if (!is_status(b) && !open) {
                p = next_status(p);
            } else if (is_status(b) && open && b != kSysexEnd) {
                close_sysex(); // b is taken again from the top
            } else if (!is_status(b) || b == kSysexStart || b == kSysexEnd) {
                p += sysex_chunk(p);
            } else if (b >= 0xF8) {
                raw(SCHED_MIDI_REALTIME, bytes + p, 1);
                ++p;
            } else if (b >= 0xF1) {
                long len = next_status(p + 1) - p;
                raw(SCHED_MIDI_RAW, bytes + p, len);
                p += len;
            } else {
                p += channel_message(p);
            }
        }
    }
};

} // namespace

extern "C" {

double sched_midipacket_scheduler_impl(void *port, unsigned char *bytes, long length, t_object *sched,
                                       long mapping, double time)
{
    if (!port)
        return time;
    if (!sched)
        sched = g_global_scheduler;
    // Done before the length check, so even an empty packet sets the scheduler's logical time.
    // Without a scheduler argument the global one is used, if there is one.
    if (sched)
        scheduler_setlogicaltime(sched, time);
    if (length <= 0 || !bytes)
        return time;
    dispatch d{static_cast<t_midiportinfo *>(port), bytes, length, sched, mapping != 0, time};
    d.run();
    return d.time;
}

double sched_midipacket_scheduler(void *port, unsigned char *bytes, long length, t_object *sched, double time)
{
    return sched_midipacket_scheduler_impl(port, bytes, length, sched, 0, time);
}

void sched_set_midiin_sendinput_method(sched_midiin_method fn)
{
    s_midiin.store(fn, std::memory_order_release);
}

void sched_set_stdin_sendinput_method(sched_stdin_method fn)
{
    s_stdin.store(fn, std::memory_order_release);
}

void sched_set_stdin_handlemapping_method(sched_mapping_method fn)
{
    s_mapping.store(fn, std::memory_order_release);
}

}

void sched_setmidiinput(const sched_midiinput *input)
{
    // Only the pointer is kept, so the table must stay valid while it is installed. Storing null
    // returns both input calls to the sysmidi functions.
    s_input.store(input, std::memory_order_release);
}

long sched_midiinput_usingdriver()
{
    const sched_midiinput *input = s_input.load(std::memory_order_acquire);
    return input ? input->usingdriver() : sysmidi_usingdriver();
}

long sched_midiinput_rcvpacket(t_sysmidi_packetheader *header, t_sysmidi_packetdata *bytes)
{
    const sched_midiinput *input = s_input.load(std::memory_order_acquire);
    return input ? input->rcvpacket(header, bytes) : sysmidi_rcvpacket(header, bytes);
}
