// The load-bang queue: it only records which patchers wait for their
// load-bang pass.
#pragma once

#include "zov/types.h"

extern "C" {

ZOV_API void loadbang_queueobject(t_object *patcher);
ZOV_API void loadbang_deleteobject(t_object *patcher);
// 1 while the patcher waits in the queue.
ZOV_API long loadbang_isqueued(t_object *patcher);

}
