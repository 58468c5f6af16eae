/* Atoms: setters and getters with their conversions, comparison, class
   tests, indexed argument access, out-parameter allocation, atom text and
   placeholder replacement. Valid C and C++. */
#ifndef ZOV_ATOM_H
#define ZOV_ATOM_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* Flags of atom text; shared with atom buffers and message buffers. */
enum e_atom_gettext_flags {
    TEXTFLAG_SYMBOL_PLAIN = 0x02,     /* never quote or escape symbols */
    TEXTFLAG_SYMBOL_QUOTE = 0x04,     /* quote and escape every symbol */
    TEXTFLAG_COMMA_SEPARATED = 0x08,  /* ", " between atoms */
    TEXTFLAG_KEEP_ZEROS = 0x10,       /* keep trailing zeros of floats */
    TEXTFLAG_PRECISION_HIGH = 0x20,   /* 12 digits; wins over low */
    TEXTFLAG_PRECISION_LOW = 0x40,    /* 2 digits */
    TEXTFLAG_NO_ESCAPE = 0x80,        /* no backslash escapes */
    TEXTFLAG_NEWLINE_JOIN = 0x100,    /* no separator around line breaks */
    TEXTFLAG_QUOTE_NUMERIC = 0x200    /* quote names that read as numbers */
};

/* Setters: ERR_NONE, or ERR_BAD_POINTER for a null atom. */
ZOV_API t_zov_err atom_setlong(atom *a, t_atom_long b);
ZOV_API t_zov_err atom_setfloat(atom *a, double b);
ZOV_API t_zov_err atom_setsym(atom *a, symbol *b);
ZOV_API t_zov_err atom_setobj(atom *a, void *b);

/* Getters: a null atom gives 0, the empty symbol or null. */
ZOV_API long atom_gettype(const atom *a);
ZOV_API t_atom_long atom_getlong(const atom *a);
ZOV_API t_atom_float atom_getfloat(const atom *a);
ZOV_API symbol *atom_getsym(const atom *a);
ZOV_API void *atom_getobj(const atom *a);
ZOV_API long atom_getcharfix(const atom *a);
ZOV_API t_atom_long atom_toint(const atom *a);
ZOV_API t_atom_float atom_tofloat(const atom *a);

ZOV_API void atom_copy(long argc1, const atom *argv1, atom *argv2);
ZOV_API long atom_equal(const atom *a, const atom *b);

ZOV_API long atomisstring(const atom *a);
ZOV_API long atomisdictionary(const atom *a);
ZOV_API long atomisatomarray(const atom *a);
ZOV_API void *atom_getobjclass(const atom *a, symbol *cls);

/* Indexed getters: ERR_NONE, or ERR_FAILED without writing. */
ZOV_API t_zov_err atom_arg_getlong(t_atom_long *c, long idx, long ac, const atom *av);
ZOV_API t_zov_err atom_arg_getfloat(float *c, long idx, long ac, const atom *av);
ZOV_API t_zov_err atom_arg_getdouble(double *c, long idx, long ac, const atom *av);
ZOV_API t_zov_err atom_arg_getsym(symbol **c, long idx, long ac, const atom *av);

/* Out-parameter arrays: allocated blocks are freed with sysmem_freeptr. */
ZOV_API t_zov_err atom_alloc(long *ac, atom **av, char *alloc);
ZOV_API t_zov_err atom_alloc_array(long minsize, long *ac, atom **av, char *alloc);
ZOV_API atom *atom_dynamic_start(const atom *local_array, long local_count, long needed_count);
ZOV_API void atom_dynamic_end(const atom *local_array, atom *heap_array);

/* Atom text: into the caller's buffer when *textsize and *text are both
   non-zero, else into a new block the caller frees. A negative precision
   means the flags' default. */
ZOV_API t_zov_err atom_gettext(long ac, const atom *av, long *textsize, char **text, long flags);
ZOV_API t_zov_err atom_gettext_precision(long ac, const atom *av, long *textsize, char **text,
                                         long flags, long precision);
ZOV_API t_zov_err atom_gettext_imp(long ac, const atom *av, long *textsize, char **text,
                                   long flags, long precision);

/* Short text of one atom in a shared static buffer, valid until the next
   call from any thread. */
ZOV_API char *atom_string(const atom *a);

/* An atom list from message text, read by the tokenizer (the old reader
   while its switch is on): into the caller's array when *ac is positive and
   *av non-null, else into a new block of at most 1,048,576 atoms that the
   caller frees (null when the text yields none). Always ERR_NONE. */
ZOV_API t_zov_err atom_setparse(long *ac, atom **av, const char *parsestr);
ZOV_API t_zov_err atom_setparse_flags(long *ac, atom **av, const char *parsestr, int flags);

/* The atoms of a message buffer, allocated as above when *ac or *av is
   zero; a supplied array receives at most *ac of them. A null or empty
   buffer gives a count of 0. ERR_FAILED when no block can be had. */
struct binbuf;
ZOV_API t_zov_err atom_setbinbuf(long *ac, atom **av, struct binbuf *buf);

/* The value of an attribute of obj (object_attr_getvalueof), and its result. */
ZOV_API t_zov_err atom_setattrval(long *ac, atom **av, t_symbol *attrname, t_object *obj);
/* The answer of obj's "getvalueof" method, and its result; ERR_BAD_POINTER
   for a null ac or av. */
ZOV_API t_zov_err atom_setobjval(long *ac, atom **av, t_object *obj);

/* Replaces a placeholder atom (marker followed by a digit) in place by the
   matching argument; the placeholder is a symbol's name or a string
   object's text. A string object holding text after the digit becomes a new
   string object; the replaced one is freed unless keep_string is set.
   1 when replaced, else 0. */
ZOV_API long atom_replacearg(atom *ap, long argc, const atom *argv, char marker,
                             char missing_as_text, char keep_string);

ZOV_EXTERN_C_END

#endif
