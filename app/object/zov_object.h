// The application object: the one instance of the class "zov", bound to the
// symbol "zov", which the kernel reaches only through that symbol.
#pragma once

#include "zov/class.h"
#include "zov/types.h"

extern "C" {

// Makes the class and its instance once, after zov_core_init; later calls
// do nothing.
void m_obj_init(void);
void zov_initclass(void);
// The class "zov" (null before zov_initclass).
t_class *zov_class(void);
// The instance bound to "zov" (null before m_obj_init).
t_object *zov_instance(void);
// The "notypeinfo" setting: 1 when new files are to get no type code.
long zov_notypeinfo_get(void);
// The build stage that "setpbs" sets: "production" or "development".
t_symbol *zov_getpbs(void);

}
