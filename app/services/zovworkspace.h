// The workspace: one process-wide object holding per-run data of open
// patchers as named dictionaries (crash recovery and the restoring of a
// hosted device's patchers) and knowing whether a restore is running. It
// tracks no views and keeps nothing on disk.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

extern "C" {

typedef struct _zovworkspace t_zovworkspace;

// The one instance, made on first use (the class and its quit task with
// the first call) and stored in the application object under "workspace".
t_zovworkspace *zovworkspace_getglobal(void);
// The second start-up phase's step: the same.
void zovworkspace_init(void);
// The quit task: frees the instance.
void zovworkspace_shutdown(void);

// An instance with empty data; freed with object_free, which runs
// zovworkspace_free (its class's free method).
t_zovworkspace *zovworkspace_new(void);
void zovworkspace_free(t_zovworkspace *x);

// The dictionary is owned by the workspace from then on; a second one under
// the same name replaces the first.
t_zov_err zovworkspace_adddata(t_zovworkspace *x, t_symbol *name, t_dictionary *d);
// -1 without an output; else the output is null, then the stored dictionary
// (still the workspace's) with 0, or the lookup's error.
t_zov_err zovworkspace_getdata(t_zovworkspace *x, t_symbol *name, t_dictionary **d);
void zovworkspace_removedata(t_zovworkspace *x, t_symbol *name);

// Restores nest: every non-zero switch is matched by one with 0.
void zovworkspace_set_inside_restore(t_zovworkspace *x, long on);
// 1 while a restore runs, else 0; the flag, when given, is set to 0.
long zovworkspace_inside_restore(t_zovworkspace *x, long *flag);

// Views are not tracked.
long zovworkspace_addclient(t_zovworkspace *x, t_object *view);
void zovworkspace_removeclient(t_zovworkspace *x, t_object *view);
void zovworkspace_removeclient_sync(t_zovworkspace *x, t_object *view);
void zovworkspace_notifychange(t_zovworkspace *x, t_object *view);
long zovworkspace_hasclient(t_zovworkspace *x, t_object *view);

// The quit sequence's notices: a quit may follow, proceeds, was cancelled.
void zovworkspace_notifymightquit(t_zovworkspace *x);
void zovworkspace_notifywillquit(t_zovworkspace *x);
void zovworkspace_notifyquitcancelled(t_zovworkspace *x);

}
