// The loopback MIDI driver "zovloopmidi": at "setup" one input and one
// output port "loop"; "#MD addpair NAME" lines in its preference file add
// more pairs. Bytes sent to an output port come back at the input port of
// its name (stamped now); "createinport"/"createoutport" make ports at
// will. The functions below let tests reach into it.
#pragma once

#include "audio/midi/sysmidi.h"

#include <string>
#include <vector>

namespace zov_test {

// Registers the "nobox" class "zovloopmidi" (once).
void zovloopmidi_register();
// The driver the manager loaded, or null.
t_sysmididriver *zovloopmidi_driver();
// Makes a driver and adds it to the manager, as loading would.
t_sysmididriver *zovloopmidi_add();
// The manager made and this driver added, once per program; the driver.
t_sysmididriver *zovloopmidi_ensure();
// A port of the driver (enabled, saved), as a device of that name would.
t_midiportinfo *zovloopmidi_port(const char *name, long input);
// Marks the port deleted and sweeps its list, as a device going away.
void zovloopmidi_remove(t_midiportinfo *port);
void zovloopmidi_removeall(long input);
// The driver tells the manager its devices changed.
void zovloopmidi_changed();

// Bytes arriving at an input port, from any thread: stamped now, or at the
// time given (scheduler milliseconds).
void zovloopmidi_inject(t_midiportinfo *port, const std::vector<unsigned char> &bytes);
void zovloopmidi_inject_at(t_midiportinfo *port, const std::vector<unsigned char> &bytes, double time);
// Every byte sent to the output port so far, in order; then forgets them.
std::vector<unsigned char> zovloopmidi_sent(t_midiportinfo *port);
// Counts of "openports" and "stop" since start.
long zovloopmidi_openports_count();
long zovloopmidi_stop_count();
// The "portenable" calls so far: port name and previous value.
struct zovloopmidi_enable_call {
    std::string port;
    long previous;
};
std::vector<zovloopmidi_enable_call> zovloopmidi_enables();
// What "deleteinport"/"deleteoutport" answer (1 by default).
void zovloopmidi_setdeleteanswer(short answer);
// Off: output bytes are only recorded, not looped back.
void zovloopmidi_setloopback(bool on);
// Adds an input and an output port of the name.
void zovloopmidi_addpair(const char *name);

}
