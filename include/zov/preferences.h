/* Preferences of the application object: symbol ones read and set by
   attribute name, new ones defined. Valid C. */
#ifndef ZOV_PREFERENCES_H
#define ZOV_PREFERENCES_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

ZOV_API void preferences_setsym(const char *name, t_symbol *value);
/* Null before the application object exists. */
ZOV_API t_symbol *preferences_getsym(const char *name);
/* Defines a preference of the application object: an attribute of that
   type, read and applied through the getter and setter, shown under its
   label in the category. */
ZOV_API t_object *preferences_define(const char *name, const char *type, const char *label, const char *style,
                                     const char *category, long attrflags, method getter, method setter,
                                     long flags);

ZOV_EXTERN_C_END

#endif
