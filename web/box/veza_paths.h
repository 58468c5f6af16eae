// The web-view box's file URLs: the portable "file://NAME" form it stores
// for a file beside its top patcher or on the search path, the full URL it
// loads for it, and the percent-decoding both use.
#pragma once

#include "zov/symbol.h"

#include <string>

// Each '%' and two hex digits becomes the byte they give, left to right on
// the UTF-8 bytes; a decoded byte is not looked at again, a '%' without two
// hex digits and '+' stay as they are.
std::string cwebRemoveEscapeChars(const std::string &text);

// s in portable form: "file://" and the bare file name when s is a file URL
// whose (decoded) folder is the top patcher's folder (patcherfolder, 0 for
// none) or a folder of the search path; otherwise s itself.
t_symbol *cweb_fileurl_portable(t_symbol *s, short patcherfolder);

// The URL a view loads for s: a portable "file://NAME" found along the
// search path becomes "file://" and its native absolute path; anything else,
// and a name that is not found, stays as it is.
std::string cweb_fileurl_resolve(const char *s);
