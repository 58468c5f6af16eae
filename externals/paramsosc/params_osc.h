// "params.osc": its patcher's parameters as OSC packets, out of its one
// outlet on request or whenever they change, and OSC packets or address
// messages sent to it setting them.
#pragma once

void params_osc_initclass();
