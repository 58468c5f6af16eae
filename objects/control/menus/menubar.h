/* The "menubar" box: a patcher's own menu bar, described by a script of
   messages. Valid C and C++. */
#ifndef ZOV_OBJECTS_CONTROL_MENUS_MENUBAR_H
#define ZOV_OBJECTS_CONTROL_MENUS_MENUBAR_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

ZOV_API void menubar_initclass(void);

ZOV_EXTERN_C_END

#endif
