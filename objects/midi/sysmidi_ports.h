// The MIDI output ports that mapping feedback reaches: the manager's output
// port records (objects/midi/sysmidi.h), the mapping byte being the
// feedback selection. No driver exists yet, so what is sent to a port is
// recorded.
#pragma once

#include "objects/midi/sysmidi.h"

#include <cstdint>

extern "C" {

typedef t_midiportinfo t_sysmidi_port;

// Opens the drivers' ports; counted, as there are no drivers.
ZOV_API long sysmidi_openports(void);
ZOV_API long sysmidi_openports_count(void);
// Non-zero when some output port is selected for mapping feedback.
ZOV_API long sysmidi_has_outgoing_mapping(void);
// A new null-terminated array of the visible output ports (sysmem_freeptr);
// the count is returned.
ZOV_API long sysmidi_getindexedports(void *unused, t_sysmidi_port ***ports);
// Sends one channel message of count bytes (3) to the port.
ZOV_API t_zov_err sysmidi_sendbytes(t_sysmidi_port *port, long count, long status, long data1, long data2);

// Adding, removing and reading output ports: firstchannel is the port's
// channel offset.
ZOV_API t_sysmidi_port *sysmidi_addoutputport(t_symbol *name, int16_t firstchannel, char mapfeedback);
ZOV_API void sysmidi_removeoutputports(void);
// The bytes sent to the port so far (up to max), and their count.
ZOV_API long sysmidi_port_getsent(t_sysmidi_port *port, unsigned char *bytes, long max);

}
