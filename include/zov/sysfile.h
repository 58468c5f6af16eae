/* Open files: the stream record handed out by path_opensysfile and
   path_createsysfile (zov/path.h), and the text-file reader and writer.
   Valid C and C++. */
#ifndef ZOV_SYSFILE_H
#define ZOV_SYSFILE_H

#include "zov/sysmem.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

typedef struct _filestruct *t_filehandle;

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

/* Closes the file and frees the record. 0 or the close's error. */
ZOV_API t_zov_err sysfile_close(t_filehandle f);
/* The file's text into the handle (resized), at most maxlen bytes when
   maxlen is not 0 and no break bit is set. Without TEXT_ENCODING_USE_FILE
   a UTF-8 byte-order mark is dropped and other encodings become UTF-8.
   0, or -1 for a read failure or a file that looks binary. */
ZOV_API t_zov_err sysfile_readtextfile(t_filehandle f, t_handle h, t_ptr_size maxlen, long flags);
/* The handle's text into the file from its position (a final zero byte is
   not written), line breaks converted when flags are given; the file then
   ends there. 0, or -1 when a write fails. */
ZOV_API t_zov_err sysfile_writetextfile(t_filehandle f, t_handle h, long flags);

ZOV_EXTERN_C_END

#endif
