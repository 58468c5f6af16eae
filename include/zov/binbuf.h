/* Message buffers: atoms forming one or more messages separated by
   semicolons and commas, with argument placeholders, built from atoms and
   from text, written back as text and evaluated by typed dispatch. Other
   modules walk the storage directly, so its layout is fixed. Valid C. */
#ifndef ZOV_BINBUF_H
#define ZOV_BINBUF_H

#include "zov/sysmem.h"
#include "zov/types.h"

#include <stdarg.h>

ZOV_EXTERN_C_BEGIN

/* An object of the compact class "binbuf". The storage holds b_capacity
   type bytes (one atom_type code per atom, then a 0 byte), followed by the
   8-byte values of the atoms in order; semicolons and commas have none.
   Walk it with a type index and a value offset counted from b_capacity. */
typedef struct binbuf {
    struct messlist *b_messlist; /* compact header */
    t_ptr_uint b_magic;
    t_handle b_storage;
    t_atom_long b_capacity;      /* bytes of the type area; above the count */
    t_atom_long b_count;         /* atoms */
    t_atom_long b_size;          /* bytes of the storage in use */
} binbuf;
typedef binbuf t_binbuf;

/* Building. Counts are 16-bit (at most 32,767 atoms a call); the selector
   arguments are ignored (they let the functions serve as methods). The
   converting calls change the caller's atoms in place. */
ZOV_API t_binbuf *binbuf_new(void);
/* The destructor: frees the storage; the object goes with freeobject. */
ZOV_API void binbuf_free(t_binbuf *x);
ZOV_API void binbuf_clear(t_binbuf *x);
ZOV_API void binbuf_set(t_binbuf *x, t_symbol *s, short argc, t_atom *argv);
ZOV_API void binbuf_append(t_binbuf *x, t_symbol *s, short argc, t_atom *argv);
/* "#N" arguments become placeholders; a semicolon ends the atoms. */
ZOV_API void binbuf_insert(t_binbuf *x, t_symbol *s, short argc, t_atom *argv);
/* Letters 'l' (int), 'f' (double, kept single precision), 's' (symbol),
   'o' (object); at most 32 atoms; then as binbuf_insert. */
ZOV_API void binbuf_vinsert(t_binbuf *x, const char *fmt, ...);
ZOV_API void binbuf_valistinsert(t_binbuf *x, const char *fmt, va_list args);
/* count 64-bit integers of the handle as longs. */
ZOV_API void binbuf_inshandle(t_binbuf *x, t_handle h, long count);
/* Stores the atoms as they are. 0, or -1 when the storage cannot grow
   (the content is then unchanged). */
ZOV_API long binbuf_insq(t_binbuf *x, short argc, const t_atom *argv, long headroom, long growonly);
/* Removes the atoms between two pairs of matching cursors. */
ZOV_API void binbuf_delete(t_binbuf *x, long fromtype, long totype, long fromdata, long todata);

/* Reading with the two cursors; 1 at the end. */
ZOV_API t_atom_long binbuf_countatoms(t_binbuf *x);
ZOV_API short binbuf_getatom(t_binbuf *x, long *typeoffset, long *stuffoffset, t_atom *ap);
ZOV_API short binbuf_getint32(t_binbuf *x, long *typeoffset, long *stuffoffset, int32_t *value);
ZOV_API short binbuf_getsemi(t_binbuf *x, long *typeoffset, long *stuffoffset);
/* 0 with the longs after the key in a new handle of 64-bit integers, which
   the caller frees; 1 when the first atom is not the key (or no handle). */
ZOV_API short binbuf_gethandle(t_binbuf *x, t_handle *h, long *count, t_symbol *key);
/* 1 when the buffer holds a patcher or a table. */
ZOV_API short binbuf_chkload(t_binbuf *x);
/* 1 for a symbol "#" followed by a digit. */
ZOV_API short ispound(const t_atom *a);

/* Text. A negative length means the text ends at its 0 byte. 0, or 1 when
   the storage could not grow (the buffer is then empty). */
ZOV_API short binbuf_text(t_binbuf *x, t_handle text, long n);
/* Appends; commas and semicolons of the text become symbols. */
ZOV_API short binbuf_addtext(t_binbuf *x, t_handle text, long n);
ZOV_API short binbuf_dotext(t_binbuf *x, t_handle text, long n, long replace);
/* The text into the handle, sized exactly (no 0 byte). 0, or 1 when the
   handle cannot grow (cut to 1 byte, *size 0). */
ZOV_API short binbuf_totext(t_binbuf *x, t_handle text, long *size);

/* Evaluation: each message goes to the receiver given or named, and the
   result is the last message's result. argv[0] is the "$0" atom. */
ZOV_API void *binbuf_eval(t_binbuf *x, long argc, t_atom *argv, void *receiver);
/* Stack of stacksize atoms; 0 sizes it from the buffer. */
ZOV_API void *binbuf_eval_dynamic(t_binbuf *x, long argc, t_atom *argv, void *receiver, long stacksize);
ZOV_API void *binbuf_make(t_binbuf *x, long argc, t_atom *argv, void *receiver);
/* A table, or the object the evaluation made; else null. */
ZOV_API void *binbuf_loadeval(t_binbuf *x, long argc, t_atom *argv, void *receiver);
/* The ten arguments of binbuf_eval: a fresh "$0", up to nine atoms, zeros. */
ZOV_API void argpad(long argc, const t_atom *argv, long *count, t_atom *out);

/* Files: message text ('TEXT') or the old binary patcher format ('zovb').
   One transfer at a time, on the main thread. A write goes to a temporary
   file beside the destination, which is replaced only after a complete
   write. */
struct _toolfile;
/* 0; 1 when a binary file cannot be opened or read, is of the oldest
   format, or the buffer cannot grow (it is then empty); -1 for a bad header
   or a text file that cannot be read or converted. */
ZOV_API short binbuf_read(t_binbuf *x, const char *name, short path, short binary);
/* 0, or 1 after posting why. */
ZOV_API short binbuf_write(t_binbuf *x, const char *name, short path, short binary);
ZOV_API short binbuf_writefiletype(t_binbuf *x, const char *name, short path, short binary);
/* The object the file's evaluation made (or a table), else null. */
ZOV_API void *bf_fastload(const char *name, short path, short binary, long argc, t_atom *argv);
ZOV_API void *bf_singlefast(t_handle h, long length, long argc, t_atom *argv);

/* The binary format's parts. *newformat: the fourth byte is not 1. */
ZOV_API struct _toolfile *bf_chktype(const char *name, short path, short *newformat);
ZOV_API short bf_newformat(const char *name, short path, short *newformat);
ZOV_API short binbuf_oldread(t_binbuf *x, struct _toolfile *tf, const char *name);
/* Starts a read at the tool file's position: 0, or 1 for a refused header. */
ZOV_API short bf_openfromtoolfile(struct _toolfile *tf, short binary);
/* 0 with the next atom; -1 (type 0) at the end or after a bad byte. */
ZOV_API short bf_getatom(t_atom *a);
ZOV_API t_atom_long bf_getlong(long count);
ZOV_API t_symbol *bf_getsym(void);
/* 0, or 1 after posting why. */
ZOV_API short bf_opentowrite(const char *name, short path, short binary);
/* 0, or -1 when the write must stop. */
ZOV_API short bf_putatom(const t_atom *a);
ZOV_API short bf_putint32(long kind, long shortkind, t_atom_long value);
/* Ends the write: the destination is replaced when error is 0. */
ZOV_API short bs_quit(short error);

/* Objects and messages with arguments from text or a message buffer. */
ZOV_API void *object_new_parse(t_symbol *name_space, t_symbol *classname, const char *text);
ZOV_API void *object_new_binbuf(t_symbol *name_space, t_symbol *classname, t_binbuf *buf);
ZOV_API t_zov_err object_method_parse(void *x, t_symbol *s, const char *parsestr, t_atom *rv);
ZOV_API t_zov_err object_method_binbuf(void *x, t_symbol *s, t_binbuf *buf, t_atom *rv);
ZOV_API t_zov_err call_method_parse(method m, void *x, t_symbol *s, const char *parsestr, t_atom *rv);
ZOV_API t_zov_err call_method_binbuf(method m, void *x, t_symbol *s, t_binbuf *buf, t_atom *rv);

ZOV_EXTERN_C_END

#endif
