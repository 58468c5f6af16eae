/* The other text forms of a dictionary: the indented listing, the console
   dump, attribute syntax ("@key value..."), JSON strings and files, the
   clipboard and YAML files; the compressed patcher text (zlib data in the
   UI toolkit's base-64 form between marker lines) and the MD5 digest.
   Valid C and C++. */
#ifndef ZOV_DICTIONARY_TEXT_H
#define ZOV_DICTIONARY_TEXT_H

#include "zov/sysmem.h"
#include "zov/types.h"

#include <stdarg.h>

ZOV_EXTERN_C_BEGIN

struct dictionary;

/* Display. */

/* One line per entry in insertion order: three spaces a nesting level, the
   key, ": " and the value's atoms as text; a nested dictionary's entries
   follow its key's line one level deeper. Lines are joined by line feeds,
   with none at the end. *text is a new NUL-terminated block the caller
   frees with sysmem_freeptr. 0, or -1 for a null argument. */
ZOV_API t_zov_err dictionary_stringify(struct dictionary *d, char **text);
/* Posts one row per entry, "key: text" (a string object adds ": " and its
   text); recurse opens nested dictionaries between "{" and "}" rows and
   lists the elements of atom arrays. tolog sends the rows to the log
   instead of the console. 0, or -1 for a null dictionary. */
ZOV_API t_zov_err dictionary_dump(struct dictionary *d, long recurse, long tolog);
/* Posts the numbers of dictionaries alive and ever made. */
ZOV_API void dictionary_postinstances(void);

/* Building from text. */

/* A new dictionary from attribute syntax: "1 @a 2 @b 3 4" gives a = 2 and
   b = 3 4; atoms before the first "@" key are ignored, a key without value
   atoms adds nothing. Never null unless no dictionary can be made. */
ZOV_API struct dictionary *dictionary_fromtext(const char *text);
/* The same from a printf-style format; the text is cut at 4,095 bytes. */
ZOV_API struct dictionary *dictionary_sprintf(const char *format, ...) __attribute__((format(printf, 1, 2)));
ZOV_API struct dictionary *dictionary_vsprintf(const char *format, va_list args)
    __attribute__((format(printf, 1, 0)));

/* JSON strings and files. */

#define DICTIONARY_STRINGIFY_COMPRESSED 1L /* the headless compressed form of the JSON */
#define DICTIONARY_STRINGIFY_ONELINE 2L    /* JSON on one line instead of indented */

/* The dictionary of a NUL-terminated JSON object text; null for any other
   text. */
ZOV_API struct dictionary *dictionary_fromjson(const char *text);
/* The JSON text of d in a new NUL-terminated block the caller frees with
   sysmem_freeptr; null on failure. */
ZOV_API char *dictionary_object_stringify(struct dictionary *d, long flags);
/* The JSON text of d into the file in the folder (path 0: the name is a
   full or current-folder name), replacing it. 0 or the file error. */
ZOV_API t_zov_err dictionary_write(struct dictionary *d, const char *filename, short path);
/* *d is a new dictionary read from a JSON file (freed by the caller with
   object_free), or null: then the result is the file or parse error, or
   -1 when the file holds no JSON object. */
ZOV_API t_zov_err dictionary_read(const char *filename, short path, struct dictionary **d);
/* Through the "clipboard" class; nothing when there is none. */
ZOV_API void dictionary_copytoclipboard(struct dictionary *d);

/* YAML files, through the outside class "yaml": the results are its own,
   or -1 when the class or its methods are missing. */
ZOV_API t_zov_err dictionary_read_yaml(const char *filename, short path, struct dictionary **d);
ZOV_API t_zov_err dictionary_write_yaml(struct dictionary *d, const char *filename, short path);
/* Makes the shared "yaml" object once it can be had; 0, or -1 while it
   cannot. The calls above run it themselves. */
ZOV_API t_zov_err dictionary_yaml_init(void);

/* Compressed patcher text. Lines end with a carriage return:
     <pre><code>
     ----------begin_zov5_patcher----------
     the data in lines of 60 characters
     -----------end_zov5_patcher-----------
     </code></pre>
   The headless form is the data alone, on one line. */

/* 1 when a begin marker starts before the first NUL and below
   length - 38, else 0. */
ZOV_API long compression_istextcompressedjson(const char *text, long length);
/* The compressed text of length bytes, NUL-terminated, in the handle
   (resized; it may hold more NUL bytes after the text). 0, or -1 for bad
   arguments or when memory fails. */
ZOV_API t_zov_err compression_compressjson(const char *text, long length, t_handle h);
ZOV_API t_zov_err compression_compressjson_headless(const char *text, long length, t_handle h);
/* The text held by a compressed block (found inside any surrounding text;
   spaces and line ends inside the data are skipped), NUL-terminated, in
   the handle. -1 without a begin marker; damaged data gives what could be
   inflated, with 0. */
ZOV_API t_zov_err compression_decompressjson(const char *text, long length, t_handle h);
/* The same for the headless form; -1 also when the text does not hold a
   complete compressed stream, so that plain text is told apart. */
ZOV_API t_zov_err compression_decompressjson_headless(const char *text, long length, t_handle h);

/* Digest. */

/* The MD5 digest of length bytes as 32 lower-case hexadecimal characters
   in a new block the caller frees with sysmem_freeptr. 0, or -1 for null
   data, a length of 0 or less or a null out pointer. */
ZOV_API t_zov_err md5_hash(const char *data, long length, char **text);

ZOV_EXTERN_C_END

#endif
