/* The console: every post of every object enters here, from any thread,
   and reaches the console's history on the main thread; the objects that
   rows belong to can be revealed, shown, selected and inspected in their
   patcher's view. Valid C and C++. */
#ifndef ZOV_CONSOLE_H
#define ZOV_CONSOLE_H

#include "zov/types.h"

#include <stdarg.h>

ZOV_EXTERN_C_BEGIN

/* Row flags: how a post joins the line before it. */
enum {
    POST_FLAG_END = 1,    /* ends a line: joins the open row of its object, or stands alone */
    POST_FLAG_APPEND = 2, /* opens a line or continues the open one */
    POST_FLAG_SHOW = 4,   /* the open line is shown before it ends */
    POST_FLAG_BREAK = 8   /* another object's open line is closed first */
};

/* One row of the given kind (0 post, 1 error, 2 warning, 3 bug, 4 info:
   the object's "info" names the row's object and badge, stored as a post).
   Any thread; the text is copied without its trailing line breaks. */
ZOV_API void object_poststring(t_object *x, long kind, long flags, const char *text);
/* Rows of the object stay: nothing is purged. */
ZOV_API void object_consolepurge(t_object *x);
/* Kept by the object's patcher for its window's error bar; without a
   patcher an ordinary error row. */
ZOV_API void object_error_obtrusive(t_object *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
ZOV_API void object_error_obtrusive_va(t_object *x, const char *fmt, va_list args)
    __attribute__((format(printf, 2, 0)));

/* The patcher that holds the object, or null for anything that is not a
   valid object. */
ZOV_API t_object *object_patcher(t_object *x);
/* The view of the object's patcher, opened and raised when open is
   non-zero; null when the object has no patcher. Main thread. */
ZOV_API t_object *object_reveal(t_object *x, long open);
/* Highlights up to 256 objects in the view of the first one's patcher. */
ZOV_API void object_show(long count, t_object **objs, t_atom *data);
/* The same, only when a view already exists. */
ZOV_API void object_show_ifvisible(long count, t_object **objs, t_atom *data);
/* Selects the first object's box in its view, unlocking the view. */
ZOV_API void object_select(void *ignored, t_object **objs);
/* Opens the view of the first object and inspects the boxes of all. */
ZOV_API void object_inspect(long count, t_object **objs);
/* Makes the view's window visible; 0 when a tab was brought to the
   front, -1 otherwise. */
ZOV_API long patcherview_showtab(t_object *view);
/* Opens the console beside the object's patcher, filtered to it. */
ZOV_API void zovwindow_showoutput(t_object *x);

ZOV_EXTERN_C_END

#endif
