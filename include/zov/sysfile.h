/* File streams: one record and one set of calls over a file, a caller's
   memory handle or a caller's memory block, optionally limited to a
   section; the text-file reader and writer on top. Files are opened and
   created by path_opensysfile and path_createsysfile (zov/path.h).
   Results: 0, a negative platform code (-39 the end of a file), or -1 for
   the engine's own refusals. Valid C and C++. */
#ifndef ZOV_SYSFILE_H
#define ZOV_SYSFILE_H

#include "zov/sysmem.h"
#include "zov/types.h"

#include <stdint.h>

ZOV_EXTERN_C_BEGIN

/* The open-stream record (48 bytes). */
struct _filestruct {
    int32_t f_fork;          /* the open file's descriptor; unused by memory streams */
    uint32_t f_flags;        /* e_sysfile_flags */
    uint64_t f_sectionstart; /* offset of the section, 0 without one */
    uint64_t f_length;       /* a memory stream's length, or a section's */
    uint64_t f_position;     /* a memory stream's position, from the section start */
    t_handle f_memory;       /* a memory stream's bytes; null for a file stream */
    t_object *f_owner;       /* told "fclose" at close */
};
typedef struct _filestruct *t_filehandle;

enum e_sysfile_flags {
    SYSFILE_SUBFILE = 0x1,        /* reads stop at section start + length */
    SYSFILE_HANDLE_RESOURCE = 0x4,
    SYSFILE_FORK_RESOURCE = 0x8,
    SYSFILE_LEAVE_FORK_OPEN = 0x10,
    SYSFILE_MEM_HANDLE = 0x20,    /* over a caller's handle */
    SYSFILE_MEM_PTR = 0x40,       /* over a caller's block */
    SYSFILE_WRITE = 0x80,         /* the memory may be written */
    SYSFILE_GROW = 0x100,         /* and grows when written past its end */
    SYSFILE_OWN_HANDLE = 0x200,   /* with 0x20: disposed of at close */
    SYSFILE_NO_FREE = 0x400       /* close never frees or resizes the memory */
};

/* Position modes. */
enum e_sysfile_pos_mode {
    SYSFILE_ATMARK = 0,
    SYSFILE_FROMSTART = 1,
    SYSFILE_FROMLEOF = 2,
    SYSFILE_FROMMARK = 3
};

/* Text flags of the reader and writer. The first break bit set chooses the
   line break that CR, LF and CR LF become. */
enum e_sysfile_text_flags {
    TEXT_LB_NATIVE = 0x1,      /* "\n" */
    TEXT_LB_MAC = 0x2,         /* "\r" */
    TEXT_LB_PC = 0x4,          /* "\r\n" */
    TEXT_LB_UNIX = 0x8,        /* "\n" */
    TEXT_ENCODING_USE_FILE = 0x100, /* reader: no encoding detection or conversion */
    TEXT_NULL_TERMINATE = 0x200     /* reader: one zero byte after the text, counted in the size */
};

ZOV_API extern const char *s_lb_native;
ZOV_API extern const char *s_lb_mac;
ZOV_API extern const char *s_lb_pc;
ZOV_API extern const char *s_lb_unix;

/* Count in, bytes moved out. */
ZOV_API t_zov_err sysfile_read(t_filehandle f, t_ptr_uint *count, void *buf);
ZOV_API t_zov_err sysfile_read_possibly_unbuffered(t_filehandle f, t_ptr_uint *count, void *buf, long buffered);
ZOV_API t_zov_err sysfile_write(t_filehandle f, t_ptr_uint *count, const void *buf);
ZOV_API t_zov_err sysfile_write_possibly_unbuffered(t_filehandle f, t_ptr_uint *count, const void *buf,
                                                    long buffered);
ZOV_API t_zov_err sysfile_getpos(t_filehandle f, t_ptr_uint *pos);
ZOV_API t_zov_err sysfile_getpos_64(t_filehandle f, t_ptr_uint *pos);
ZOV_API t_zov_err sysfile_setpos(t_filehandle f, long mode, t_ptr_int offset);
ZOV_API t_zov_err sysfile_setpos_64(t_filehandle f, long mode, t_ptr_int offset);
ZOV_API t_zov_err sysfile_geteof(t_filehandle f, t_ptr_uint *length);
ZOV_API t_zov_err sysfile_geteof_64(t_filehandle f, t_ptr_uint *length);
ZOV_API t_zov_err sysfile_seteof(t_filehandle f, t_ptr_uint length);
/* Closes and frees the record; 0 or the close's error. */
ZOV_API t_zov_err sysfile_close(t_filehandle f);
ZOV_API void sysfile_setobject(t_filehandle f, t_object *owner);
ZOV_API void sysfile_subfile(t_filehandle f, t_ptr_uint start, t_ptr_uint length);
ZOV_API t_zov_err sysfile_openhandle(t_handle h, long flags, t_filehandle *f);
/* -1 with SYSFILE_GROW: a block cannot grow. */
ZOV_API t_zov_err sysfile_openptrsize(char *p, t_ptr_uint length, long flags, t_filehandle *f);
ZOV_API t_zov_err sysfile_readtohandle(t_filehandle f, t_handle *h);
ZOV_API t_zov_err sysfile_readtoptr(t_filehandle f, char **p);
/* Copies count bytes (0: the source's whole length) from position to
   position; the destination then ends at its position. */
ZOV_API t_zov_err sysfile_spoolcopy(t_filehandle src, t_filehandle dst, t_ptr_uint count);
ZOV_API t_zov_err sysfile_spoolcopy_64(t_filehandle src, t_filehandle dst, t_ptr_uint count);
/* The stream's text into the handle (resized); maxlen (0: none) sizes the
   first allocation. Without TEXT_ENCODING_USE_FILE a byte-order mark is
   dropped and UTF-16 and Mac Roman text becomes UTF-8. 0, or -1 for a
   failed resize, text classified "binary" (the bytes kept) or a failed
   conversion. */
ZOV_API t_zov_err sysfile_readtextfile(t_filehandle f, t_handle h, t_ptr_uint maxlen, long flags);
ZOV_API t_zov_err sysfile_readtextfile_low(t_filehandle f, t_handle h, t_ptr_uint maxlen, long flags);
/* The handle's text at the stream's position (a final zero byte is not
   written), breaks converted with any non-zero flags; the stream then ends
   at its position. 0, or -1 when a write fails. */
ZOV_API t_zov_err sysfile_writetextfile(t_filehandle f, t_handle h, long flags);
/* The whole file as UTF-8 text with native breaks in a new handle; 0, or
   1 with the failure posted. */
ZOV_API short readtohandle(const char *name, short path, t_handle *h, long *size);

ZOV_EXTERN_C_END

#endif
