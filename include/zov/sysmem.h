/* Memory blocks with a checked header, relocatable handles and byte-order
   helpers. Every block handed across the object interface comes from here,
   so a block allocated in one module may be freed in another. Valid C and C++. */
#ifndef ZOV_SYSMEM_H
#define ZOV_SYSMEM_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

typedef char *t_ptr;
/* A pointer to a master pointer to movable bytes. */
typedef char **t_handle;

/* The word after a block's size in its 16-byte header ("DOOG"). */
#define SYSMEM_CHECKWORD 0x474F4F44ULL

/* Blocks. A size of 0 gives null; so does a failed allocation, after a log line. */
ZOV_API void *sysmem_newptr(t_ptr_size size);
ZOV_API void *sysmem_newptrclear(t_ptr_size size);
/* Null is ignored; a block whose check word is broken is reported and kept. */
ZOV_API void sysmem_freeptr(void *ptr);
/* A block of the new size holding the old bytes up to the smaller size; the
   old block is released. Size 0 releases it and gives null. When the new
   block cannot be had the result is null and the old block stays valid. */
ZOV_API void *sysmem_resizeptr(void *ptr, t_ptr_size newsize);
ZOV_API void *sysmem_resizeptrclear(void *ptr, t_ptr_size newsize);
ZOV_API t_ptr_size sysmem_ptrsize(void *ptr);
/* The ranges may overlap. */
ZOV_API void sysmem_copyptr(const void *src, void *dst, t_ptr_size bytes);
ZOV_API void *getbytes(t_ptr_size size);
ZOV_API void freebytes(void *ptr);
ZOV_API void sysmem_setmempagealign(long flag);

/* Handles. */
ZOV_API t_handle sysmem_newhandle(t_ptr_size size);
ZOV_API t_handle sysmem_newhandleclear(t_ptr_size size);
ZOV_API void sysmem_freehandle(t_handle h);
ZOV_API t_ptr_size sysmem_handlesize(t_handle h);
/* 0 on success; -1 when the handle did not get the new size. */
ZOV_API long sysmem_resizehandle(t_handle h, t_ptr_size newsize);
/* Returns non-zero when the handle was locked before. */
ZOV_API long sysmem_lockhandle(t_handle h, long lock);
ZOV_API void sysmem_hlock(t_handle h);
ZOV_API void sysmem_hunlock(t_handle h);
ZOV_API long sysmem_ptrandhand(void *p, t_handle h, t_ptr_size size);
ZOV_API long sysmem_ptrbeforehand(void *p, t_handle h, t_ptr_size size);
ZOV_API long sysmem_appendtextptrtohand(const char *text, t_handle h);
ZOV_API long sysmem_nullterminatehandle(t_handle h);

/* Reverse the bytes at the pointer in place. */
ZOV_API void byteorder_swap_pointer_32(void *p);
ZOV_API void byteorder_swap_pointer_64(void *p);

ZOV_EXTERN_C_END

#endif
