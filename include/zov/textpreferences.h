/* Text preference files: messages, one a line, in the preferences folder.
   Reading runs the file; writing collects messages in a buffer and writes
   its text. Valid C and C++. */
#ifndef ZOV_TEXTPREFERENCES_H
#define ZOV_TEXTPREFERENCES_H

#include "zov/binbuf.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Runs the file; mustbezero non-zero reads nothing and answers 0. 0, or a
   failure (-1 for a missing file). */
ZOV_API short textpreferences_read(const char *filename, short mustbezero, short flag);
ZOV_API t_binbuf *textpreferences_open(void);
/* Format letters: 's' symbol, 'l' int, 'f' double, 'o' object. */
ZOV_API void textpreferences_add(t_binbuf *b, const char *fmt, ...);
ZOV_API void textpreferences_addraw(t_binbuf *b, const char *fmt, ...);
ZOV_API void textpreferences_addoption(t_binbuf *b, const char *fmt, ...);
ZOV_API void textpreferences_addrect(t_binbuf *b, const char *selector, long a, long c, long d, long e);
/* Writes the buffer's text as the file in the folder and frees the buffer. */
ZOV_API short textpreferences_close(t_binbuf *b, const char *filename, short path);

ZOV_EXTERN_C_END

#endif
