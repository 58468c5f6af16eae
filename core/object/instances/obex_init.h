// Object-system start-up: obex_init and the new-object receiver.
#pragma once

#include "zov/types.h"

extern "C" {

// Set when obex_init starts and when it ends.
extern ZOV_API long _obex_init;
extern ZOV_API long _obex_init_complete;

// 0, or -1 when a central table cannot be made; later calls return 0 at once.
ZOV_API long obex_init(void);
// Makes the class "#N" and its single instance g_zov_qnewobj, once.
ZOV_API void qnew_init(void);

}
