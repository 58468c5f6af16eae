// Device files: a sequence of tagged blocks (four-character tag, 32-bit
// little-endian data length, data), one naming the device's kind and one
// holding its patcher as JSON text or as a frozen collective.
#pragma once

#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/sysfile.h"
#include "zov/types.h"

#include <stdint.h>

extern "C" {

// From the file's position, the next block (tag 0) or the next one of the
// tag. 0 with tag, length and a new handle the caller frees; -1 on a short
// read or when no such block is left. Tag and length change on success only.
ZOV_API long loader_loadzdev_nextblock_oftype(t_filehandle f, uint32_t *tag, uint32_t *length, t_handle *h);

// The "ptch" block that follows the "ampf" block; 0 and a handle the
// caller frees, else -1. Records the device's kind during a device load.
ZOV_API long loader_loadzdev_tohandle(const char *name, short path, t_handle *h);

// The "ptch" block parsed as a JSON document the caller owns; null after
// posting the parse error.
ZOV_API void loader_getpatcherdictionary_fromzdev(const char *name, short path, t_dictionary **d);

// Builds the device's patcher from its "ptch" bytes (JSON or a frozen
// collective); the table, when given, becomes its prototype table.
ZOV_API void *lowload_jpatcher_fromzdev_data(t_symbol *name, const char *data, long length, t_hashtab *table);
}

// The device road of the loader: the patcher of a device file, or null.
void *loader_lowload_zdev(const char *name, short path);

// Makes a JSON cache for a device load when none exists; the bulk-load end
// frees it.
void loader_device_cache_begin();
