/* Child processes and shared memory: start programs as child processes,
   watch, stop and look them up by process id (0 = none), and map named
   shared-memory segments. Callable from any thread. Valid C and C++. */
#ifndef ZOV_SYSPROCESS_H
#define ZOV_SYSPROCESS_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

typedef struct _sysprocesswatcher t_sysprocesswatcher;
typedef struct _sysshmem t_sysshmem;

/* Starts the program (a bundle: its executable) with the arguments split
   from the text (blanks separate, double quotes group, a backslash keeps a
   blank or quote ordinary; at most 62). The process id; 0 when the path
   has no executable; -1 when no process could be made. A program that
   cannot run ends at once with status 127. */
ZOV_API int32_t sysprocess_launch(const char *path, const char *argtext);
ZOV_API int32_t sysprocess_launch_withflags(const char *path, const char *argtext, long flags);
/* The executable of the path into out (2,048 bytes): 1 for a bundle, else
   0; an empty text for a path that names nothing. */
ZOV_API long sysprocess_execpath(const char *path, char *out);
ZOV_API long sysprocess_isrunning(int32_t pid);
/* When the call reaps the process, *status (may be null) gets its raw wait
   status. */
ZOV_API long sysprocess_isrunning_with_returnvalue(int32_t pid, int *status);
/* SIGKILL, then a reap: 0 when the process was reaped, else -1. */
ZOV_API long sysprocess_kill(int32_t pid);
/* callback(data) runs on the watcher's thread once the process is gone. */
ZOV_API t_sysprocesswatcher *sysprocesswatcher_new(int32_t pid, method callback, void *data);
/* Stops and joins the watcher; never from inside its callback. */
ZOV_API void sysprocesswatcher_free(t_sysprocesswatcher *x);
/* The first running process whose executable is the path's, or 0. */
ZOV_API int32_t sysprocess_getid(const char *path);
ZOV_API int32_t sysprocess_getcurrentid(void);
/* The executable path of the process as a new block; -1 and null when
   unknown. */
ZOV_API long sysprocess_getpath(int32_t pid, char **path);
/* Without an application: -1 and 0. */
ZOV_API long sysprocess_activate(int32_t pid);
ZOV_API long sysprocess_isfront(void);
/* Non-zero when the process runs 64-bit code. */
ZOV_API long sysprocess_fitsarch(int32_t pid);

/* Size above 0: the named segment is made anew at that size; 0: an
   existing one is opened. Flag bit 0: mapped read-only. 0, or -1. */
ZOV_API long sysshmem_alloc(t_sysshmem **handle, const char *name, t_ptr_size size, long flags);
ZOV_API long sysshmem_open(t_sysshmem **handle, const char *name, long flags);
/* Unmaps and frees the handle; the segment's name stays. */
ZOV_API long sysshmem_close(t_sysshmem *handle);
ZOV_API t_ptr_size sysshmem_getsize(t_sysshmem *handle);
ZOV_API void *sysshmem_getptr(t_sysshmem *handle);

ZOV_EXTERN_C_END

#endif
