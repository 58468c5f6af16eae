/* Tables: named arrays of integers, made from the "table" records of old
   patcher text. Valid C. */
#ifndef ZOV_TABLE_H
#define ZOV_TABLE_H

#include "zov/sysmem.h"
#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

/* A new table object holding count 64-bit integers of the handle, or null.
   The handle stays the caller's. */
ZOV_API void *tabfromhandle(t_handle h, long count);

ZOV_EXTERN_C_END

#endif
