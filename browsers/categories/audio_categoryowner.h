// The audio category owner ("audio_categoryowner", made for "browser_audio"):
// lists the file database's sound files, filters them by package or
// collection, by recent drags and by duration, shows their format in the
// details and previews a file through a hidden patcher.
#pragma once

#include "zov/types.h"

#include <string>

extern "C" {

// Registers the owner class, "bbbang" and the two preferences, and enters
// the constructor under "browser_audio" (once).
void audio_categoryowner_initclass(void);
t_object *audio_categoryowner_new(t_symbol *command, t_symbol *classnamespace);

}

namespace zov_browsers {

// The duration scale: slider position (clamped to 0..128) to milliseconds.
double audio_duration(long position);
// One handle's text: samples, ms, "00:ss", "mm:ss", or empty for 127 and 128.
std::string audio_positiontext(long position);
// "lower - upper", the lower's word "samples" cut when both have it.
std::string audio_rangetext(long lower, long upper);
// A length in milliseconds as the details show it (frames for under 100 ms).
std::string audio_lengthtext(double ms, long long frames);

}
