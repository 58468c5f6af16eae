// The MIDI driver layer as the scheduler reaches it. Until the MIDI
// subsystem exists no driver is loaded and no packet ever waits.
#pragma once

#include "zov/types.h"

// The fields of a MIDI port record that the scheduler's dispatch uses.
struct sysmidi_port {
    short p_channeloffset;   // added to the channel of every message
    long p_header[2];        // status class and channel, handed to the hooks
    long p_sysex;            // non-zero while a system-exclusive message is open
    long p_curlen;           // the message being handed on
    unsigned char *p_curmsg;
};

// A received packet: up to 16 bytes arrive in place, more in a memory block
// that the receiver releases.
struct sysmidi_packetheader {
    sysmidi_port *port;
    long count;
    double time; // timer-clock ms
};

union sysmidi_packetbytes {
    unsigned char bytes[16];
    unsigned char *block;
};

// Non-zero when any MIDI driver is loaded.
long sysmidi_usingdriver();
// Non-zero when received packets wait.
long sysmidi_haspacket();
// 0 when a packet was taken, else non-zero.
long sysmidi_rcvpacket(sysmidi_packetheader *header, sysmidi_packetbytes *bytes);
// Saves each driver's preferences and stops the drivers.
void sysmidi_stop();
