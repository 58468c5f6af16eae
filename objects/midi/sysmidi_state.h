// The manager's port lists, shared with the feedback ports' reader.
#pragma once

#include "objects/midi/sysmidi.h"

#include <mutex>
#include <vector>

namespace zov_sysmidi {

// Guards the lists: feedback timers read the output ports.
std::mutex &lock();
// The port records of one direction in creation order; the manager owns them.
std::vector<t_midiportinfo *> &ports(bool input);
t_midiportinfo *add_port(t_symbol *name, bool input, t_object *driver);
bool is_input(const t_midiportinfo *port);
void free_port(t_midiportinfo *port);

}
