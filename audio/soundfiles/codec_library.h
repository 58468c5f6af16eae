// libFLAC, libvorbis and libogg, opened the first time a FLAC or Ogg Vorbis
// file is read or written: the toolkit's codec glue calls them by name, and
// the definitions beside these functions forward each call to the library
// once it is open. Without a library its format offers neither reader nor
// writer, as for a file nothing can read.
#pragma once

// True once the library (and what it stands on) is open.
bool codec_library_flac();
bool codec_library_vorbis();
