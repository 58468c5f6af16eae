// The offline driver when no test drives it: a thread of its own renders
// one device block per block duration, into "offlinefile" (a 2-channel
// 32-bit float WAV) when one is named.
#pragma once

#include "zov/types.h"

// False when the file cannot be made; nothing runs then.
bool offline_thread_start(t_symbol *file);
void offline_thread_stop();
