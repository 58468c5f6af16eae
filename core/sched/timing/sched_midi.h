// MIDI packets in the scheduler: raw bytes split into MIDI 1.0 messages and
// handed to the hooks of the MIDI object classes, at the packet's time.
#pragma once

#include "audio/midi/sysmidi.h"
#include "zov/scheduler.h"

// Hook kinds of raw input.
enum {
    SCHED_MIDI_REALTIME = 1, // one real-time byte
    SCHED_MIDI_RAW = 2,      // every message and system-exclusive chunk
    SCHED_MIDI_SYSEX = 3     // system-exclusive chunks
};

// Each hook takes the current time and returns the time for the next one.
// The header is the port's: status class and channel.
typedef double (*sched_midiin_method)(long kind, t_object *sched, long *header, t_midiportinfo *port,
                                      unsigned char *bytes, long length, double time);
typedef double (*sched_stdin_method)(t_object *sched, long *header, t_midiportinfo *port, unsigned char *bytes,
                                     double time);
typedef double (*sched_mapping_method)(long *header, t_midiportinfo *port, unsigned char *bytes, double time);

extern "C" {

// Dispatches one packet (null scheduler: the global one); returns the time
// the last hook left.
double sched_midipacket_scheduler_impl(void *port, unsigned char *bytes, long length, t_object *sched,
                                       long mapping, double time);

void sched_set_midiin_sendinput_method(sched_midiin_method fn);
void sched_set_stdin_sendinput_method(sched_stdin_method fn);
void sched_set_stdin_handlemapping_method(sched_mapping_method fn);

}

// Where the poll takes packets from: the MIDI drivers, unless a test source
// is installed (null puts the drivers back).
struct sched_midiinput {
    long (*usingdriver)();
    long (*rcvpacket)(t_sysmidi_packetheader *header, t_sysmidi_packetdata *bytes);
};
void sched_setmidiinput(const sched_midiinput *input);
long sched_midiinput_usingdriver();
long sched_midiinput_rcvpacket(t_sysmidi_packetheader *header, t_sysmidi_packetdata *bytes);
