/* The message-text tokenizer: text cut into atoms one atom per call by the
   current reader (with flags) or the old reader, the switch between them,
   and the small conversions of atoms back to text. Valid C and C++. */
#ifndef ZOV_TOKENIZER_H
#define ZOV_TOKENIZER_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Flags of the current reader; atom buffers and message buffers pass them through. */
enum e_readatom_flags {
    READFLAG_COMMA_IS_TEXT = 0x01,      /* a comma is an ordinary character */
    READFLAG_SEMICOLON_IS_TEXT = 0x02,  /* a semicolon is an ordinary character */
    READFLAG_NEWLINE_ENDS_TOKEN = 0x04, /* line breaks end the token they follow, and stay in it */
    READFLAG_STRING_OBJECTS = 0x08,     /* words become string objects of any length */
    READFLAG_KEEP_QUOTES = 0x10         /* double quotes stay in the token text */
};

/* Reads the next atom of text[*n .. e) into *ap and advances *n past what
   it consumed. outstr is the caller's token buffer of 32,768 bytes; a token
   holds at most 32,767 bytes there and the rest of a longer one forms the
   next token. A 0 byte ends the text. 1 when an atom was stored, 0 when the
   text holds no further atom (or an argument is null or out of range).
   A string object made for READFLAG_STRING_OBJECTS belongs to the caller. */
ZOV_API short readatom_new_flags(char *outstr, char **text, t_ptr_int *n, t_ptr_int e, t_atom *ap,
                                 int flags);
/* The same by the old rules: separators end tokens also inside quotes, and
   quotes stay around a quoted stretch without white space. */
ZOV_API short readatom_old(char *outstr, char **text, t_ptr_int *n, t_ptr_int e, t_atom *ap);
/* The old reader while the switch is on (flags ignored), else the current one. */
ZOV_API short readatom(char *outstr, char **text, t_ptr_int *n, t_ptr_int e, t_atom *ap);
ZOV_API short readatom_flags(char *outstr, char **text, t_ptr_int *n, t_ptr_int e, t_atom *ap,
                             int flags);

/* Turns the old reader on (non-zero) or off for the whole process and
   returns the previous setting. Callers set it, read, and restore it. */
ZOV_API long cmdlex_setoldreadatom(long way);

/* The whole text into the caller's atoms, which must hold them all (see
   text_toatomcount); at most 32,767 atoms, the most *ac can count. */
ZOV_API void text_toatoms(const char *text, short *ac, t_atom *av);
ZOV_API long text_toatomcount(const char *text);

/* Text of one value in a shared static buffer, valid until the next call
   from any thread. Floats give "?". */
ZOV_API char *attostr(long type, const union word *w);

/* Appends one atom and a space to a text. The text is kept below 256
   bytes, terminator included: the buffer must hold at least that much. */
ZOV_API void appendatom(const t_atom *a, char *text);
/* The atoms as one text separated by spaces, within the same 256 bytes. */
ZOV_API void atoms_totext(char *text, short ac, const t_atom *av);

/* The string itself when it has no space or is already in double quotes,
   else a quoted copy in a shared static buffer of 32,768 bytes, valid until
   the next call. */
ZOV_API const char *mayquote(const char *s);
/* 1 when the whole string reads as an integer or a floating-point number
   (the empty string included), else 0. */
ZOV_API long text_is_numeric(const char *s);

ZOV_EXTERN_C_END

#endif
