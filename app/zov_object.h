// The application object: the one instance of the class "zov", bound to the
// symbol "zov", which the kernel reaches only through that symbol.
#pragma once

#include "zov/types.h"

extern "C" {

// Makes the class and its instance once, after zov_core_init; later calls
// do nothing.
void m_obj_init(void);
void zov_initclass(void);
// The "notypeinfo" setting: 1 when new files are to get no type code.
long zov_notypeinfo_get(void);
// What "quit" runs: the program's main loop ends (null: nothing).
void zov_setquithandler(void (*fn)(void));

}
