/* String objects (the "nobox" class "string": mutable text that travels in
   an atom without being interned) and the small text functions the kernel
   and external objects share. Valid C and C++. */
#ifndef ZOV_ZSTRING_H
#define ZOV_ZSTRING_H

#include "zov/sysmem.h"
#include "zov/systhread.h"
#include "zov/types.h"

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

ZOV_EXTERN_C_BEGIN

enum e_string_flags {
    STRING_FLAG_LOCKED = 1 /* has a reader/writer lock */
};

/* The layout is fixed; change it only through the functions. */
typedef struct string {
    t_object s_obj;
    char *s_text;            /* null-terminated, owned; null when made without text */
    t_atom_long s_size;      /* bytes in the text block, terminator included */
    t_atom_long s_len;       /* text length without the terminator */
    t_atom_long s_flags;
    t_systhread_rwlock s_lock; /* present with STRING_FLAG_LOCKED */
} string;
typedef string t_string;

/* The class; later calls do nothing. */
ZOV_API void string_initclass(void);

/* Changes take the write lock and reads the read lock when the string has
   one; the _nolock forms take none. Results are ERR_NONE, ERR_FAILED for a
   null string, or ERR_NO_MEMORY when the text cannot grow (it is then
   unchanged). A null text counts as the empty text. */
ZOV_API t_string *string_new(const char *text);
ZOV_API t_string *string_new_lock(const char *text);
/* The first length bytes (all of them for 0), stopping at a terminator. */
ZOV_API t_string *string_new_fromcstring(const char *text, long length);
/* The destructor: object_free calls it. */
ZOV_API void string_free(t_string *x);
/* Valid until the next change; null for a string without text. */
ZOV_API const char *string_getptr(t_string *x);
/* A new block the caller frees with sysmem_freeptr. */
ZOV_API char *string_copycstr(t_string *x);
/* Makes the text block at least size bytes. */
ZOV_API t_zov_err string_reserve(t_string *x, t_atom_long size);
ZOV_API t_zov_err string_reserve_nolock(t_string *x, t_atom_long size);
ZOV_API t_zov_err string_append(t_string *x, const char *text);
ZOV_API t_zov_err string_append_nolock(t_string *x, const char *text);
/* The first n bytes; all of the text for a negative n. */
ZOV_API t_zov_err string_append_len(t_string *x, const char *text, long n);
ZOV_API t_zov_err string_append_len_nolock(t_string *x, const char *text, long n);
/* Empty text, allocation kept. */
ZOV_API void string_clear(t_string *x);
ZOV_API void string_clear_nolock(t_string *x);
ZOV_API t_zov_err string_replace(t_string *x, const char *text);
ZOV_API t_zov_err string_replace_nolock(t_string *x, const char *text);
ZOV_API t_zov_err string_replace_len(t_string *x, const char *text, long n);
/* Every occurrence of oldtext replaced by newtext. */
ZOV_API t_zov_err string_substitute(t_string *x, const char *oldtext, const char *newtext, long ignorecase);
/* Removes n bytes from the end. */
ZOV_API void string_chop(t_string *x, long n);
/* Takes ownership of a sysmem_newptr block holding a text, or null. */
ZOV_API void string_setptr(t_string *x, char *block);
/* The text read into atoms, in a block the caller frees unless it supplies
   its own array. */
ZOV_API t_zov_err string_getvalueof(t_string *x, long *ac, t_atom **av);
/* The atom text of the atoms; the result of atom_gettext. */
ZOV_API t_zov_err string_setvalueof(t_string *x, long ac, t_atom *av);
/* Into the caller's buffer when *textsize and *text are non-zero, else into
   a new block of length + 1 bytes whose size is stored. */
ZOV_API t_zov_err string_getvaluetext(t_string *x, long *textsize, char **text);
ZOV_API t_zov_err string_setvaluetext(t_string *x, const char *text);
/* Same flags, own text, own lock. */
ZOV_API t_string *string_clone(t_string *x);
/* ERR_FAILED also for src == dst or a source without text. */
ZOV_API t_zov_err string_clone_to_existing(t_string *src, t_string *dst);
/* A handle of length + 1 bytes (text and terminator) the caller owns. */
ZOV_API t_zov_err string_serializeblob(t_string *x, t_handle *h);
/* A text block of size bytes holding at most size - 1 bytes of text. */
ZOV_API t_zov_err string_deserializeblob(t_string *x, long size, const char *text);
/* The lock calls return the lock, or null when the string has none. */
ZOV_API t_systhread_rwlock string_rdlock(t_string *x);
ZOV_API void string_rdunlock(t_string *x);
ZOV_API t_systhread_rwlock string_wrlock(t_string *x);
ZOV_API void string_wrunlock(t_string *x);
/* An atom holding a string object becomes the symbol of its text, and the
   string object is freed; other atoms stay as they are. */
ZOV_API void string_toatom(t_atom *a);

/* Bounded formatting and copying: results are always terminated within
   size bytes. snprintf_zero returns what vsnprintf returns. */
ZOV_API int snprintf_zero(char *buffer, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
ZOV_API void vsnprintf_zero(char *buffer, size_t size, const char *format, va_list args)
    __attribute__((format(printf, 3, 0)));
/* Null for a null argument or a size of 0 or less. */
ZOV_API char *strncpy_zero(char *dst, const char *src, long size);
/* Null also when dst already fills size bytes. */
ZOV_API char *strncat_zero(char *dst, const char *src, long size);
/* A copy in a new block, freed with freestring. */
ZOV_API char *newstr(const char *text);
ZOV_API void freestring(char *block);

/* ASCII case, in place. */
ZOV_API void lower_string(char *text);
ZOV_API void upper_string(char *text);
ZOV_API char char_tolower(char c);
ZOV_API char char_toupper(char c);

/* Pascal strings: a length byte, then that many bytes. */
ZOV_API void ctopcpy(unsigned char *pdst, const char *src);
ZOV_API void ptoccpy(char *dst, const unsigned char *psrc);
/* Copies from the first argument to the second. */
ZOV_API void pstrcpy(const unsigned char *psrc, unsigned char *pdst);

/* The four characters of a code, most significant first, in a shared static
   buffer valid until the next call from any thread. */
ZOV_API char *OSTypeString(uint32_t code);

/* While the text begins with "[", drops its first and its last character. */
ZOV_API void debracket(char *text);
/* A text enclosed in a pair of double or single quotes loses its closing
   quote in place; the result points past the opening one. */
ZOV_API char *unquote_string(char *text);
/* The text itself, or the text (at most 2,045 bytes) between double quotes
   in a shared static buffer of 2,048 bytes, valid until the next call. */
ZOV_API const char *quotestring(const char *text);
/* dst must hold the source and seven more bytes. */
ZOV_API void quotestring_copy(const char *src, char *dst, long force, long escape_quoted);
/* Rewrites a symbol text that needs quotes in quoted form, in place; the
   buffer holds 32,768 bytes. */
ZOV_API void requote(char *text);
/* Writes the source with backslash escapes into dst (32,768 bytes) and
   returns 1, or leaves dst empty and returns 0 when none is needed. Flag 1:
   commas need no escape; flag 2: semicolons need none. */
ZOV_API long slash_flags(char *dst, const char *src, long flags);
/* Trims, in place, a float text written with "%f" whose integer part is
   intpart. */
ZOV_API void eatzeros(char *text, long intpart);

/* New blocks the caller frees with sysmem_freeptr; null for a null text. */
ZOV_API char *stringutils_substitute(const char *text, const char *oldtext, const char *newtext,
                                     long ignorecase);
ZOV_API char *sqlstring_escape(const char *text);
ZOV_API char *sqlstring_escape_backslash(const char *text);

ZOV_EXTERN_C_END

#endif
