// Audio capture permission. This desktop asks for none: capture is
// authorised unless a test sets another state.
#pragma once

#include "zov/types.h"

extern "C" {

// Start-up step: registers the nobox class "avauthchecker".
void avauthchecker_init(void);
void *avauthchecker_new(void);
void avauthchecker_free(void *x);

// 1 when capture is authorised (state 3).
long avauthchecker_hasaudioauthorization(void);
// 1 once the state is decided (not 0).
long avauthchecker_hasrequestedaudioauthorization(void);
// Sends the wrapper "audiocaptureauth" with 1 (granted) or 0, once, from the
// main thread; nothing without a wrapper.
void avauthchecker_requestaudioauthorization(t_object *wrapper);
// Shows the console with "audio capture not authorized".
void avauthchecker_warnaudiocapturedenied(void);

// Test seam: 0 undecided, 1 restricted, 2 denied, 3 authorised.
void avauthchecker_setstate(long state);

}
