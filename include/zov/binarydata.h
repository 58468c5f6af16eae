/* Blocks of bytes in dictionaries: stored under a key as the atom array
   [byte count, data type, string object of six-bit text], so that binary
   data travels inside JSON documents. Valid C and C++. */
#ifndef ZOV_BINARYDATA_H
#define ZOV_BINARYDATA_H

#include "zov/types.h"

ZOV_EXTERN_C_BEGIN

struct atomarray;
struct dictionary;

/* Encodes the bytes and appends the three-atom array under the key; 0, or
   -1 when the text cannot be allocated. */
ZOV_API t_zov_err binarydata_appendtodictionary(const void *bytes, long count, t_symbol *key, t_symbol *type,
                                                struct dictionary *d);
/* The block a three-atom array encodes: 0 with a new block (the caller
   frees it with sysmem_freeptr), its size and its type; -1 for a missing
   argument, a count below 1, anything but a string object in the third
   atom, or text outside the alphabet. The outputs are null and 0 first.
   Text: (8 * count + 5) / 6 characters of
   ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+", each
   carrying six bits of the stream in which bit k is bit k % 8 of byte
   k / 8, least significant first. */
ZOV_API t_zov_err atomarray_decodebinarydata(struct atomarray *a, char **bytes, long *count, t_symbol **type);

ZOV_EXTERN_C_END

#endif
