/* Functions run once when the application quits, the last installed first.
   Main thread only. Valid C and C++. */
#ifndef ZOV_QUITTASK_H
#define ZOV_QUITTASK_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Puts fn(arg) at the front of the list and returns its entry; a null
   function is refused with a null result. */
ZOV_API void *quittask_install(method fn, void *arg);
/* Removes the first entry with that function. */
ZOV_API void quittask_remove(method fn);
/* Removes the first entry with that function and that argument. */
ZOV_API void quittask_remove2(method fn, void *arg);
/* Runs and frees the entries from the front until the list is empty; a task
   installed by a running task runs next. */
ZOV_API void quittask_exec(void);

ZOV_EXTERN_C_END

#endif
