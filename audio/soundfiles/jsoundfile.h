// The "nobox" class "jsoundfile": one sound file, read as floats (also
// through a playback chain), written whole or block by block, or rewritten
// in place. Its messages take native arguments and are reached only by
// direct calls.
#pragma once

#include "zov/types.h"

#include <stdint.h>

extern "C" {

// The raw-file parameters of "openraw" and "writeraw".
typedef struct _jsoundfile_rwraw_data {
    double samplerate;
    int32_t channels;
    t_symbol *sampletype; // "int8" ... "int32", anything else "float32"
    char littleendian;
    int64_t length;     // reading: frame limit (0: none); writing: value count
    int64_t headersize; // reading only
    float *samples;     // writing only, interleaved
} t_jsoundfile_rwraw_data;

// Registers the class; later calls do nothing.
void jsoundfile_initclass(void);

}
