// libsndfile, opened the first time a sound file is read: its codecs' own
// libraries then cost the program nothing at start-up. Without the library
// every open fails, as for a file it cannot read.
#pragma once

#include "zov/types.h"

#include <sndfile.h>

// Exported by the program: the audio engine's framework writes its offline
// renderings through them.
extern "C" {
ZOV_API SNDFILE *sndfile_library_open(const char *path, int mode, SF_INFO *info);
ZOV_API SNDFILE *sndfile_library_open_virtual(SF_VIRTUAL_IO *io, int mode, SF_INFO *info, void *user);
ZOV_API int sndfile_library_close(SNDFILE *file);
// Interleaved frames; the count written, 0 without the library.
ZOV_API sf_count_t sndfile_library_writef_float(SNDFILE *file, const float *frames, sf_count_t count);
}
