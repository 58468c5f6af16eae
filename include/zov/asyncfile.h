/* Asynchronous file I/O: one thread, "asyncfile", serves file requests in
   the order they are queued (at most 4,096 at once) and calls each
   request's callback on that thread; a caller may instead wait for its
   request. Valid C and C++. */
#ifndef ZOV_ASYNCFILE_H
#define ZOV_ASYNCFILE_H

#include "zov/sysfile.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* An open file for requests: an engine block. */
typedef struct _asyncfile {
    t_filehandle file; /* null when no file is open */
    int32_t flags;     /* the caller's, kept */
    int32_t permission;
} t_asyncfile;

struct _asyncfile_params;
typedef void (*asyncfile_cb)(struct _asyncfile_params *request);

/* Request kinds. */
enum {
    ASYNCFILE_READ = 1,
    ASYNCFILE_WRITE = 2,
    ASYNCFILE_CLOSE = 3,
    ASYNCFILE_GETEOF = 4,
    ASYNCFILE_SETEOF = 5,
    ASYNCFILE_METHOD = 6,
    ASYNCFILE_STOP = 116
};

/* The caller waits until the request is done. */
#define ASYNCFILE_FLAG_WAIT 0x1

typedef struct _asyncfile_params {
    t_asyncfile *file;
    int32_t kind;
    int32_t flags;
    t_ptr_uint requested;
    t_ptr_uint actual;    /* the bytes moved */
    void *buffer;
    t_ptr_int position;   /* from the stream's start; the new length (5); the answer (4) */
    asyncfile_cb callback;
    void *userdata;
    t_ptr_int result;     /* 0 or an error code */
    t_ptr_int extra[2];
    t_object *target;     /* receiver of a method request */
    t_symbol *method;
} t_asyncfile_params;

/* A holder; with a name the file is created (permission 2 or 3, with the
   type) or opened. The open's or create's error, or -1 without a name
   (the holder then has no file). */
ZOV_API short asyncfile_create(const char *name, short path, long permission, uint32_t type, t_asyncfile **file,
                               long flags);
/* Closes the file (waiting) and frees the holder. 0. */
ZOV_API t_zov_err asyncfile_close(t_asyncfile *file);
/* Queue the request as a read, a write, a method request or its own kind;
   0, or -1 when refused (shut down, or the ring full). */
ZOV_API t_zov_err asyncfile_read(t_asyncfile_params *request);
ZOV_API t_zov_err asyncfile_write(t_asyncfile_params *request);
ZOV_API t_zov_err asyncfile_object_method(t_asyncfile_params *request);
ZOV_API t_zov_err asyncfile_makerequest(t_asyncfile_params *request);
/* Waiting requests; a refused one gives 0 and a length of -1 / -1. */
ZOV_API t_zov_err asyncfile_geteof(t_asyncfile *file, t_ptr_int *length);
ZOV_API t_zov_err asyncfile_seteof(t_asyncfile *file, t_ptr_int length);
ZOV_API t_asyncfile_params *asyncfile_params_new(void);
ZOV_API void asyncfile_params_default(t_asyncfile_params *request);
ZOV_API void asyncfile_params_free(t_asyncfile_params *request);
ZOV_API asyncfile_cb asyncfile_callback_new(asyncfile_cb fn);
ZOV_API void asyncfile_callback_free(asyncfile_cb fn);
/* The quit task: stops the thread; later requests are refused. */
ZOV_API void asyncfile_terminate(void);

ZOV_EXTERN_C_END

#endif
