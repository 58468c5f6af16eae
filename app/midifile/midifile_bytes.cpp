// Messages assembled from a MIDI byte stream. A status byte always starts
// a new message (a message left unfinished is dropped); data bytes after a
// complete channel message reuse its status.
#include "app/midifile/jmidifile.h"

#include "app/midifile/midifile_state.h"

#include "zov/post.h"

#include <cstring>

namespace {

constexpr std::size_t kFirstCapacity = 64;

// Grows before one more byte would fill it: first 64, then doubling.
void make_room(midifile_state &s)
{
    if (s.capacity == 0) {
        s.buffer.reset(new unsigned char[kFirstCapacity]);
        s.capacity = kFirstCapacity;
    } else if (s.held + 1 >= s.capacity) {
        auto grown = std::make_unique<unsigned char[]>(s.capacity * 2);
        std::memcpy(grown.get(), s.buffer.get(), s.held);
        s.buffer = std::move(grown);
        s.capacity *= 2;
    }
}

// A channel message's length with its status byte; 0 for system messages.
std::size_t channel_length(unsigned char status)
{
    switch (status & 0xF0) {
    case 0x80:
    case 0x90:
    case 0xA0:
    case 0xB0:
    case 0xE0:
        return 3;
    case 0xC0:
    case 0xD0:
        return 2;
    default:
        return 0;
    }
}

void drop_held(midifile_state &s)
{
    if (s.held > 0)
        post("jmidifile_addbytes: status byte should be first");
    s.held = 0;
    s.inSysex = false;
}

juce::MidiMessage message_of(const midifile_state &s, int &used)
{
    const double t = s.lastByteMs / 1000.0;
    // A lone system byte: the toolkit's builder would read a length or
    // data bytes past it.
    if (s.held == 1 && s.buffer[0] > 0xF0) {
        used = 1;
        return juce::MidiMessage(s.buffer[0], t);
    }
    return juce::MidiMessage(s.buffer.get(), static_cast<int>(s.held), used, s.runningStatus, t, false);
}

long complete(midifile_state &s)
{
    int used = 0;
    const juce::MidiMessage m = message_of(s, used);
    if (static_cast<std::size_t>(used) < s.held)
        post("jmidifile_addbytes: only used %d bytes from %d. MIDI stream probably corrupt.\n", used,
             static_cast<int>(s.held));
    s.held = 0;
    if (!s.events)
        s.events = std::make_unique<juce::MidiMessageSequence>();
    s.events->addEvent(m);
    s.recorded.addEvent(m);
    // Running status applies to channel messages only.
    if (s.runningStatus >= 0xF0)
        s.runningStatus = 0;
    return used;
}

void append(midifile_state &s, const t_jmidifile_byte &b)
{
    s.buffer[s.held++] = b.byte;
    s.lastByteMs = b.time_ms;
}

} // namespace

extern "C" long jmidifile_addbyte(t_jmidifile *x, const t_jmidifile_byte *b)
{
    if (!b)
        return 0;
    midifile_state &s = *x->state;
    make_room(s);
    const unsigned char byte = b->byte;

    if (byte == 0xF7) {
        if (!s.inSysex) {
            post("jmidifile_addbytes: end sysex without start");
            return 0;
        }
        append(s, *b);
        s.inSysex = false;
        return complete(s);
    }
    if (byte & 0x80) {
        drop_held(s);
        s.runningStatus = byte;
        s.inSysex = byte == 0xF0;
        append(s, *b);
        // System messages other than system exclusive are complete at once.
        return (byte > 0xF0) ? complete(s) : 0;
    }
    if (s.inSysex) {
        append(s, *b);
        return 0;
    }
    const std::size_t length = channel_length(s.runningStatus);
    if (length == 0) {
        post("unknown status byte %d\n", s.runningStatus >> 4);
        return 0;
    }
    append(s, *b);
    // A message without its status byte is one byte shorter.
    const std::size_t expected = (s.buffer[0] & 0x80) ? length : length - 1;
    return s.held == expected ? complete(s) : 0;
}
