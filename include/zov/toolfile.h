/* Tool files: a buffered byte stream over an open file or a memory handle,
   for the reader and writer of the old binary patcher format and a few
   dumpers. Valid C and C++. */
#ifndef ZOV_TOOLFILE_H
#define ZOV_TOOLFILE_H

#include "zov/sysfile.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

#define TOOLFILE_BUFSIZE 512

typedef struct _toolfile {
    t_object t_ob;
    t_filehandle t_file;    /* null for a handle-backed tool file */
    int16_t t_eof;          /* reading met the end or a failed read */
    int16_t t_write;        /* made for writing */
    int16_t t_path;
    char *t_pos;            /* next byte to read or write */
    char *t_readlimit;      /* end of the valid bytes */
    char *t_writelimit;     /* end of the buffer; null when handle-backed */
    char t_buffer[TOOLFILE_BUFSIZE];
    int32_t t_err;          /* -1 after a failed write */
    int16_t t_readfailed;   /* no further file reads */
    t_handle t_handle;      /* a handle-backed tool file's bytes */
    int16_t t_lockstate;    /* the handle's lock state before */
    int16_t t_keepfile;     /* no file to close */
    int64_t t_header;       /* the value last given to toolfile_check */
} t_toolfile;

ZOV_API void toolfile_initclass(void);
/* type 0 opens for reading; any other creates the file empty for writing. */
ZOV_API t_toolfile *toolfile_new(const char *name, short path, uint32_t type);
ZOV_API t_toolfile *toolfile_fromhandle(t_handle h, long length);
/* The next byte (0-255), or -1 at the end. */
ZOV_API long toolfile_getc(t_toolfile *x);
ZOV_API long toolfile_fread(t_toolfile *x, char *buf, long count);
ZOV_API long toolfile_putc(t_toolfile *x, long c);
ZOV_API long toolfile_fwrite(t_toolfile *x, const char *buf, long count);
ZOV_API void toolfile_seek(t_toolfile *x, long offset);
ZOV_API long toolfile_length(t_toolfile *x);
ZOV_API long toolfile_error(t_toolfile *x);
ZOV_API void toolfile_burp(t_toolfile *x);
ZOV_API void toolfile_freedata(t_toolfile *x);
/* 0 for the headers of the old binary patcher format (2 and 3), else 1. */
ZOV_API long toolfile_check(t_toolfile *x, long header);
ZOV_API void toolfile_free(t_toolfile *x);

ZOV_EXTERN_C_END

#endif
