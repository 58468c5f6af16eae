/* Path system: application name and start-up steps. */
#ifndef ZOV_PATH_H
#define ZOV_PATH_H

#include "zov/sysfile.h"
#include "zov/types.h"

#include <stdint.h>

ZOV_EXTERN_C_BEGIN

ZOV_API void path_initappname(void);
ZOV_API void path_getappfileref(void);
/* The application name and the application file name (up to 511 bytes each). */
ZOV_API const char *path_getappname(void);
ZOV_API const char *path_getappfilename(void);

/* File access permissions. */
enum e_path_permission {
    PATH_READ_PERM = 1,
    PATH_WRITE_PERM = 2,
    PATH_RW_PERM = 3
};

/* Opens an existing file of the folder; path 0 takes the name as a full or
   current-folder name. 0 and *f (closed with sysfile_close), or a non-zero
   error with *f null. */
ZOV_API short path_opensysfile(const char *name, short path, t_filehandle *f, short perm);
/* Creates the file, or opens it when it exists (its content stays until a
   write ends the file), for reading and writing. type is its four-character
   file type. 0 and *f, or a non-zero error with *f null. */
ZOV_API short path_createsysfile(const char *name, short path, uint32_t type, t_filehandle *f);

ZOV_EXTERN_C_END

#endif
