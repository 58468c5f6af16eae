// The load-bang queue and sequence: patchers that wait for their load-bang,
// the routines that send it through a loaded tree, deepest patchers first,
// and the "loadbang" box class. Main thread only.
#pragma once

#include "zov/types.h"

extern "C" {

// The patcher becomes the head; its next link is the previous head. A
// patcher already queued moves to the head.
ZOV_API void loadbang_queueobject(t_object *patcher);
// Unlinks the patcher when it is queued; the others keep their order.
ZOV_API void loadbang_deleteobject(t_object *patcher);
// 1 while the patcher waits in the queue.
ZOV_API long loadbang_isqueued(t_object *patcher);
// Forgets the queue (the patchers keep their links), unless it is draining.
ZOV_API void loadbang_clearqueue(void);
// Sends load-bang to every queued patcher's tree, each leaving the queue
// just before it receives it. Does nothing when called from inside a drain.
ZOV_API void loadbang_dequeue(void);
// Sends load-bang through the patcher's tree, subpatchers first.
ZOV_API void loadbang_patcher(t_object *patcher);
ZOV_API long jpatcher_doloadbang(t_object *patcher);
ZOV_API long jpatcher_doloadbang_dequeue(t_object *patcher);

// Set while a load-bang run under the keyboard override is in progress.
ZOV_API long loadbang_disabled(void);
ZOV_API void noloadbangdisable_set(long flag);
ZOV_API long noloadbangdisable_get(void);
// The keyboard service answers whether command and shift are both held;
// the application installs it at start-up. Answers the one it replaces.
typedef long (*loadbang_keystate_fn)(void);
ZOV_API loadbang_keystate_fn loadbang_set_keystate(loadbang_keystate_fn fn);

// Registers the "loadbang" box class.
ZOV_API void loadbang_initclass(void);

}
