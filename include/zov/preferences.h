/* Symbol preferences of the application object, read and set by attribute
   name. Valid C. */
#ifndef ZOV_PREFERENCES_H
#define ZOV_PREFERENCES_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

ZOV_API void preferences_setsym(const char *name, t_symbol *value);
/* Null before the application object exists. */
ZOV_API t_symbol *preferences_getsym(const char *name);

ZOV_EXTERN_C_END

#endif
