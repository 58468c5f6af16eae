/* Sound-file information for code written against the old sound-file
   interface; the file is read by the "jsoundfile" class. Valid C and C++. */
#ifndef ZOV_SNDFILE_H
#define ZOV_SNDFILE_H

#include "zov/sysfile.h"
#include "zov/types.h"

#include <stdint.h>

ZOV_EXTERN_C_BEGIN

/* The layout is fixed. */
typedef struct _sndfile_info {
    int32_t sf_srate;          /* whole samples per second */
    int64_t sf_datasize;       /* bytes: sf_bytespersample * frames * channels */
    int64_t sf_bytespersample; /* bits per sample / 8, rounded down */
    uint32_t sf_filetype;      /* four-character code */
    int32_t sf_reserved1;      /* set to 0 */
    int32_t sf_user;           /* left as it was */
    char sf_name[128];         /* the file name, cut to fit */
    int32_t sf_reserved2;      /* set to 0 */
    int32_t sf_channels;
    int64_t sf_frames;
    int64_t sf_reserved3[2];   /* set to 0 */
    int64_t sf_framesize;      /* bytes: channels * sf_bytespersample */
    int64_t sf_reserved4;      /* set to 0 */
} t_sndfile_info;

/* 0 with the record filled; the file-type lookup's error when type is 0
   and the file's type cannot be found; -1 when no "jsoundfile" object can
   be made or it cannot open the file. */
ZOV_API short sndfile_info(const char *name, short path, uint32_t type, t_sndfile_info *info);
/* Not supported: always -1. */
ZOV_API short sndfile_writeheader(t_filehandle f, t_sndfile_info *info);

ZOV_EXTERN_C_END

#endif
