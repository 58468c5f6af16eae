/* Character sets: conversion between UTF-8 and the other encodings that
   files and old patchers bring in, encoding guesses, UTF-8 validity and
   walking, URL encoding and normalization form C. Valid C and C++. */
#ifndef ZOV_CHARSET_H
#define ZOV_CHARSET_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* A UTF-16 code unit. */
typedef unsigned short t_charset_unichar;

/* An object of the class "charset_converter" in "nobox"; its method
   "convert" is charset_converter_convert. */
typedef struct _charset_converter t_charset_converter;

/* Registers the converter class and interns the character-set names
   ("utf-8", "utf-16", "utf-16be", "utf-16le", "iso-8859-1", "us-ascii",
   "macroman", "ms-ansi", "shift_jis", "binary"). Start-up calls it once;
   later calls do nothing. */
ZOV_API void charset_init(void);

/* A converter between two of the names above ("binary" excluded), or null
   after posting the reason. */
ZOV_API t_charset_converter *charset_converter_new(t_symbol *src, t_symbol *dest);
ZOV_API void charset_converter_free(t_charset_converter *x);
/* inbytes bytes of in into a new block in *out (freed with sysmem_freeptr),
   *outbytes its length. ERR_NONE; ERR_FAILED for a null or empty argument or
   a conversion error; ERR_NO_MEMORY when no output block can be had. */
ZOV_API t_zov_err charset_converter_convert(t_charset_converter *x, const char *in, long inbytes, char **out,
                                            long *outbytes);
/* One conversion through a converter made by class name. The output always
   ends with a 0 byte, counted in *outbytes. On failure *out is null and
   *outbytes 0. */
ZOV_API t_zov_err charset_convert(t_symbol *src, const char *in, long inbytes, t_symbol *dest, char **out,
                                  long *outbytes);

/* Mac Roman, through converters kept for the life of the process. A
   negative length takes the whole text with its terminator. */
ZOV_API char *charset_utf8tomacroman(const char *utf8, long len, long *outlen);
/* The symbol itself when its name is ASCII, else the symbol of its name
   read as Mac Roman. */
ZOV_API t_symbol *charset_macromantoutf8_sym(t_symbol *s);

/* UTF-16: UTF8ToUnicode and UnicodeToUTF8 under their older names. */
ZOV_API t_charset_unichar *charset_utf8tounicode(const char *s, long *outlen);
ZOV_API char *charset_unicodetoutf8(const t_charset_unichar *s, long len, long *outlen);
/* A new zero-terminated UTF-16 block; *outlen counts its code units. In text
   that is not UTF-8 every byte above 127 becomes '*' (posted once per
   process). Null for null. */
ZOV_API t_charset_unichar *UTF8ToUnicode(const char *s, long *outlen);
/* A new zero-terminated UTF-8 block in normalization form C; *outlen its
   byte count. A len of 0 or less reads up to a zero code unit. */
ZOV_API char *UnicodeToUTF8(const t_charset_unichar *s, long len, long *outlen);

/* 1 when the bytes are UTF-8, else 0. A negative len ends the text at its
   0 byte; otherwise a 0 byte is allowed only as the last of len. *isascii
   (may be null) is 1 when no byte above 127 was met. */
ZOV_API long charset_isvalidutf8(const char *s, long len, long *isascii);
/* "utf-8", "utf-16be", "utf-16le", "binary" or "macroman". */
ZOV_API t_symbol *charset_whichencoding(const char *buf, long len, long *isascii);

/* Walking UTF-8 by lead bytes. */
ZOV_API long charset_utf8_count(const char *s, long *bytecount);
/* 1 to 4; 0 for null, the terminator or a continuation byte. */
ZOV_API long charset_utf8_char_bytelength(const char *s);
/* n characters further (backward for a negative n: the caller starts far
   enough into the text); null when a continuation byte stands where a
   character should begin. *byteoffset (may be null) the signed distance. */
ZOV_API char *charset_utf8_offset(const char *s, long n, long *byteoffset);
/* At most n whole characters that fit with a terminator in size bytes;
   the number copied. */
ZOV_API long charset_copyutf8range(const char *src, char *dst, long n, long size);

/* Percent-encodes src into dst, which holds 3 * strlen(src) + 1 bytes.
   ERR_NONE, or ERR_FAILED for a null argument. */
ZOV_API t_zov_err charset_urlencode(const char *src, char *dst);
/* 1 for space and the codes 9 to 13, else 0. */
ZOV_API long charset_isspace(long c);

/* When one of the first len bytes is above 127 and out is given: a new
   block with the text in normalization form C in *out, its block size in
   *outsize, result 1. Otherwise (invalid UTF-8 included) 0, nothing made. */
ZOV_API long zovstring_conform(const char *s, long len, char **out, long *outsize);

ZOV_EXTERN_C_END

#endif
