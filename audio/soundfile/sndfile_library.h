// libsndfile, opened the first time a sound file is read: its codecs' own
// libraries then cost the program nothing at start-up. Without the library
// every open fails, as for a file it cannot read.
#pragma once

#include <sndfile.h>

SNDFILE *sndfile_library_open(const char *path, int mode, SF_INFO *info);
SNDFILE *sndfile_library_open_virtual(SF_VIRTUAL_IO *io, int mode, SF_INFO *info, void *user);
int sndfile_library_close(SNDFILE *file);
