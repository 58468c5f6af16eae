/* JSON text: the reader, which turns a text into a dictionary or an atom
   array (objects of the "nobox" class "jsonreader"), and the writer, which
   lays dictionaries, atom arrays and atoms out as the text of every saved
   document (objects of the "nobox" class "jsonwriter"). Valid C and C++. */
#ifndef ZOV_JSON_H
#define ZOV_JSON_H

#include "zov/sysmem.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct dictionary;
struct dictionary_entry;
struct atomarray;

/* The reader. One reader serves one thread at a time. */
typedef struct jsonreader t_jsonreader;

/* The classes "jsonreader" and "jsonreader_stack_entry"; later calls do
   nothing. jsonreader_new makes them on first use. */
ZOV_API void jsonreader_initclass(void);
/* Freed with object_free. */
ZOV_API t_jsonreader *jsonreader_new(void);
/* The destructor: object_free calls it. */
ZOV_API void jsonreader_free(t_jsonreader *x);

/* Parses a NUL-terminated text; -1 when an argument is null. */
ZOV_API t_zov_err jsonreader_parse(t_jsonreader *x, const char *text, t_atom *result);
/* Parses length bytes (a NUL among them ends the text). The result is
   ATOM_NONE unless a complete document was read: then it holds a new
   dictionary or atom array that the caller frees with object_free. An
   empty or cut-off text gives 0 and ATOM_NONE; malformed text gives -1,
   and everything built from it is freed. */
ZOV_API t_zov_err jsonreader_parse_len(t_jsonreader *x, const char *text, long length, t_atom *result);

/* Why the last parse failed, in at most 256 bytes of out (NUL included):
   "error: none" after a success, else
   "<message>: line=<line>, char=<column>, text='...<context>'", the
   context taken from text, which must be the text of that parse. The
   message depends on what the parse recorded when it failed:
   - a byte the grammar does not allow where it stands: the state the
     reader was in, whose message says what was expected there (states 0
     to 29, for instance "',' or ']' character expected in array");
   - a bracket, quote, comma or colon that opens or closes the wrong thing
     (such as ']' closing an object): that action's code, whose message
     names the character ("']' character unexpected");
   - -1, "syntax error" with the open container ("syntax error in array"):
     text after the complete top-level value (" in done"), nesting deeper
     than JSONREADER_MAX_DEPTH, or memory that could not be had.
   0; -1 for a null reader or out. */
ZOV_API t_zov_err jsonreader_errorstring(t_jsonreader *x, const char *text, char *out);

/* Containers the reader keeps open at once; a text that nests deeper
   fails, so that freeing what it built cannot exhaust the stack. */
#define JSONREADER_MAX_DEPTH 2048

/* For text that begins with '{': the matching '}' (braces inside double
   quotes are not counted; a backslash does not protect a quote). Null for
   a null text, a text not beginning with '{', or one that ends first. */
ZOV_API const char *json_skipobject(const char *text);

/* The writer. One writer serves one thread at a time. */
typedef struct jsonwriter {
    t_object w_ob;
    t_atom_long w_depth;  /* tabs before a line, at most 511 */
    t_handle w_output;    /* NUL-terminated text written so far */
    t_atom_long w_length; /* text bytes in w_output */
    char w_hasentry;      /* the dictionary being written has an entry already */
    char w_detached;      /* w_output belongs to the caller */
    t_atom_long format;   /* attribute "format": 1 indented lines, 0 one line */
} jsonwriter;
typedef jsonwriter t_jsonwriter;

/* The class "jsonwriter"; later calls do nothing. jsonwriter_new makes it
   on first use. */
ZOV_API void jsonwriter_initclass(void);
/* Depth 0, an empty text, format 1. Freed with object_free. */
ZOV_API t_jsonwriter *jsonwriter_new(void);
/* The destructor: frees the output unless it was detached. */
ZOV_API void jsonwriter_free(t_jsonwriter *x);

/* Append to the output; several values may follow one another. 0. */
ZOV_API t_zov_err jsonwriter_writedictionary(t_jsonwriter *x, struct dictionary *d);
ZOV_API t_zov_err jsonwriter_writeatomarray(t_jsonwriter *x, struct atomarray *aa);
/* 0; -1 for separators, arguments, objects other than dictionaries, atom
   arrays and strings, and unknown types, whose text is written all the
   same (a string, or null). */
ZOV_API t_zov_err jsonwriter_writeatom(t_jsonwriter *x, const t_atom *a);

/* The output trimmed to its text and terminator; the writer keeps it
   unless it was detached. */
ZOV_API t_zov_err jsonwriter_getoutput(t_jsonwriter *x, t_handle *h);
/* Non-zero: the caller owns the output and frees it with
   sysmem_freehandle; 0 gives it back to the writer. */
ZOV_API t_zov_err jsonwriter_detachoutput(t_jsonwriter *x, long flag);

/* Building blocks. write appends the text unchanged; writenewline a line
   feed (format 1) or a space (format 0); writeline the indentation, the
   text and a line break; writestring the text quoted and escaped. */
ZOV_API void jsonwriter_write(t_jsonwriter *x, const char *text);
ZOV_API void jsonwriter_writenewline(t_jsonwriter *x);
ZOV_API void jsonwriter_writeline(t_jsonwriter *x, const char *text);
ZOV_API void jsonwriter_writestring(t_jsonwriter *x, const char *text);
/* One dictionary entry; the callback of dictionary_funall. */
ZOV_API void jsonwriter_writeentry(struct dictionary_entry *entry, t_jsonwriter *x);

/* Posts the indented text of the dictionary as one console row. */
ZOV_API void postdictionary(struct dictionary *d);

ZOV_EXTERN_C_END

#endif
