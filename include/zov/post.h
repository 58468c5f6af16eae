/* Console posting: rows of text of one kind, anonymous or on behalf of an
   object, and log-only lines. Usable from any thread. Valid C and C++. */
#ifndef ZOV_POST_H
#define ZOV_POST_H

#include "zov/types.h"

#include <stdarg.h>

ZOV_EXTERN_C_BEGIN

/* Kind of a console row. */
typedef enum e_postkind {
    POST_KIND_POST = 0,
    POST_KIND_ERROR = 1,
    POST_KIND_WARNING = 2,
    POST_KIND_BUG = 3,
    POST_KIND_INFO = 4 /* object information; accepted by the console, never sent by posting */
} e_postkind;

/* Row flags handed to the console unchanged. */
enum {
    POST_ROWFLAGS_FORMATTED = 7, /* every formatted post */
    POST_ROWFLAGS_DATA = 23      /* posts of string objects, atom arrays and dictionaries */
};

/* Formatted text, cut to 2,047 bytes. The object may be null. */
ZOV_API void post(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZOV_API void error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZOV_API void object_post(void *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
ZOV_API void object_error(void *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
ZOV_API void object_warn(void *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
ZOV_API void object_bug(void *x, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

/* The text unchanged; '%' in it is not a directive. */
ZOV_API void poststring(const char *s);
/* A row holding a line feed; the argument is ignored. */
ZOV_API void xsetpost(long ignored);

/* To the log only, at level info; off for the whole process when the
   environment variable ZOV_LOGGING is "disabled". */
ZOV_API void cpost(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

/* Used inside the application. */
ZOV_API void warn(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZOV_API void bug(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZOV_API void object_post_va(void *x, long kind, const char *fmt, va_list args)
    __attribute__((format(printf, 3, 0)));

ZOV_EXTERN_C_END

#endif
