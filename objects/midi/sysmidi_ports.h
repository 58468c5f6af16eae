// The MIDI output ports that mapping feedback reaches. No driver exists
// yet: ports are added by whoever hosts the engine (tests do), and what is
// sent to them is recorded.
#pragma once

#include "zov/types.h"

#include <cstdint>

extern "C" {

typedef struct _sysmidi_port {
    t_symbol *name;
    int16_t firstchannel; // the first of its 16 channels, counted over all ports
    char mapfeedback;     // selected for mapping feedback
} t_sysmidi_port;

// Opens the drivers' ports; counted, as there are no drivers.
ZOV_API long sysmidi_openports(void);
ZOV_API long sysmidi_openports_count(void);
// Non-zero when some output port is selected for mapping feedback.
ZOV_API long sysmidi_has_outgoing_mapping(void);
// A new null-terminated array of the output ports (sysmem_freeptr); the
// count is returned.
ZOV_API long sysmidi_getindexedports(void *unused, t_sysmidi_port ***ports);
// Sends one channel message of count bytes (3) to the port.
ZOV_API t_zov_err sysmidi_sendbytes(t_sysmidi_port *port, long count, long status, long data1, long data2);

// Adding, removing and reading ports.
ZOV_API t_sysmidi_port *sysmidi_addoutputport(t_symbol *name, int16_t firstchannel, char mapfeedback);
ZOV_API void sysmidi_removeoutputports(void);
// The bytes sent to the port so far (up to max), and their count.
ZOV_API long sysmidi_port_getsent(t_sysmidi_port *port, unsigned char *bytes, long max);

}
