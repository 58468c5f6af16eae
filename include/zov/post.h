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
/* The atom's text as the tokenizer writes it; nothing when it is empty. */
ZOV_API void postatom(const t_atom *a);
/* The symbol's text unchanged, as a post or an error on behalf of the
   object (which may be null), on the main thread: at once there, else
   queued at the back of its low-priority queue. */
ZOV_API void post_sym(void *x, t_symbol *s);
ZOV_API void error_sym(void *x, t_symbol *s);

/* To the log only, at level info; off for the whole process when the
   environment variable ZOV_LOGGING is "disabled". */
ZOV_API void cpost(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

/* One line on standard error, for a debugger; at most 199 bytes of text. */
ZOV_API void debug_printf(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

/* Used inside the application. */
ZOV_API void warn(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZOV_API void bug(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
ZOV_API void object_post_va(void *x, long kind, const char *fmt, va_list args)
    __attribute__((format(printf, 3, 0)));

/* Data posts, with the given kind and the row flags POST_ROWFLAGS_DATA;
   the text is not cut. An unregistered string or array shows as
   "<unknown>". */
struct string;
struct atomarray;
struct dictionary;
/* "string NAME = \"TEXT\"" */
ZOV_API void object_poststringobj(void *x, struct string *s, long kind);
/* "array NAME = JSON"; nothing for a null array or when no JSON is made. */
ZOV_API void object_postatomarray(void *x, struct atomarray *aa, long kind);
/* The dictionary's text form (dictionary_stringify); nothing when empty. */
ZOV_API void object_postdictionary(void *x, struct dictionary *d, long kind);

ZOV_EXTERN_C_END

#endif
