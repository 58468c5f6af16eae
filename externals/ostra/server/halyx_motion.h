// Motion readings from clients relayed to the motion objects.
#pragma once

#include "hlx_state.h"

// The setter of the nine motion parameters: values are the client's uid, a
// placeholder and the readings. Runs on a protocol thread: each receiver
// gets the message on its scheduler.
extern "C" void halyx_motion_set(HLXState *state, HLXStateNode *parent, HLXStateNode *node, int32_t count,
                                 const HLXAtom *atoms);
