/* File watchers: an owner hears "filechanged" one second after the last of
   a burst of changes to a watched file or folder. Clients share one
   watcher per file through a manager. Valid C and C++. */
#ifndef ZOV_FILEWATCHER_H
#define ZOV_FILEWATCHER_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* The owner's "filechanged" method is called with (name, path id). A null
   or empty name, or one that names a folder, watches the folder. */
ZOV_API t_object *filewatcher_new(t_object *owner, short path, const char *name);
ZOV_API long filewatcher_start(t_object *x);
ZOV_API void filewatcher_stop(t_object *x);
ZOV_API void filewatcher_free(t_object *x);
ZOV_API void filewatcher_dump(t_object *x, long value);

/* The owner's "filechanged" method is called without arguments. */
ZOV_API t_object *filewatcherclient_new(t_object *owner, short path, const char *name);
ZOV_API void filewatcherclient_start(t_object *client);
/* Stops the shared watcher: no client of the file is told any more. */
ZOV_API void filewatcherclient_stop(t_object *client);
/* Tells every other client of the file, at once. */
ZOV_API void filewatcherclient_notifyotherclients(t_object *client);
ZOV_API long filewatcherclient_matchkeyforpath(t_object *client, short path, const char *name);
ZOV_API void filewatcherclient_free(t_object *client);

ZOV_EXTERN_C_END

#endif
