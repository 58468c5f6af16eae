/* Path system: application name and start-up steps. */
#ifndef ZOV_PATH_H
#define ZOV_PATH_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

ZOV_API void path_initappname(void);
ZOV_API void path_getappfileref(void);
/* The application name and the application file name (up to 511 bytes each). */
ZOV_API const char *path_getappname(void);
ZOV_API const char *path_getappfilename(void);

ZOV_EXTERN_C_END

#endif
