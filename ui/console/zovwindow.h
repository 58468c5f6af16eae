// The console ("zovwindow" in "nobox"): the history of rows, the queue that
// brings rows from any thread to the main thread, the error and warning
// counts and the clients' notifications ("add", "clear" and
// "zovwindow_updated" with -1 errors grew, -2 warnings grew, 1 rows only,
// null after a clear). One global console, bound to "__zovwindow__".
#pragma once

#include "ui/console/postrow.h"

#include "zov/types.h"

#include <utility>
#include <vector>

struct zovwindow;

extern "C" {

// Defines the class and makes the global console, once, from any thread.
void zovwindow_initclass(void);
// Frees the global console; later posts only print, log and reach listeners.
void zovwindow_shutdown(void);

}

// The global console; null before zovwindow_initclass and after shutdown.
zovwindow *zovwindow_instance();
// A console of its own (a viewer's); freed with object_free.
zovwindow *zovwindow_new();
// One row into the console, on the posting thread: counts, the row, the
// queue and the wake-up. Only the global console hands rows to the row sink.
void zovwindow_poststring(zovwindow *w, t_object *x, long kind, long flags, const char *text);
void zovwindow_poststring_named(zovwindow *w, t_object *x, t_symbol *name, long kind, long flags, const char *text);
// Main thread: moves one chunk of queued rows into the history.
void zovwindow_qfn(zovwindow *w);
// Main thread: tells the clients how the counts changed.
void zovwindow_pvqfn(zovwindow *w);
// Main thread: empties the history and tells the clients.
void zovwindow_clear(zovwindow *w);
// Main thread: removes these rows from the history and frees them.
void zovwindow_delete(zovwindow *w, Postrow *const *rows, long count);
// The rows' text, one line each ("NAME: TEXT"), freed with sysmem_freeptr.
char *zovwindow_gettext(Postrow *const *rows, long count);
// The history, oldest first (main thread).
long zovwindow_rowcount(const zovwindow *w);
Postrow *zovwindow_row(const zovwindow *w, long index);
// The object that stands for obj in the console ("postreference"), else obj.
t_object *zovwindow_getpostreference(t_object *obj);
// Rows in the history whose referent is obj (main thread).
long zovwindow_referentrows(const zovwindow *w, t_object *obj);
// The still valid objects with rows in the history, and those of them
// with a host device paired with it, in the order they first posted (main
// thread).
std::vector<t_object *> zovwindow_referentobjects(const zovwindow *w);
std::vector<std::pair<t_object *, t_object *>> zovwindow_referentdevices(const zovwindow *w);
// The host program is version 11 or later.
bool zovwindow_dova11plus();
// True once the global console has been freed at quit.
bool zovwindow_isshutdown();
// The queue's size; changes reach the queue under its lock (main thread).
void zovwindow_setqueuesize(zovwindow *w, long size);
long zovwindow_queuesize(const zovwindow *w);
// Rows moved per pass (at least 128), for every console (main thread).
void zovwindow_setdequeuesize(long size);
