// Compressed patcher text: the UI toolkit's base-64 form of a memory block,
// which the compressed text is written in.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace zov_compression {

// The byte count in decimal, '.', then the bits six at a time, least
// significant first, as characters of ".A-Za-z0-9+".
std::string toolkit_base64_encode(const unsigned char *data, size_t size);

// The bytes of such a text (length bytes, or up to a NUL). The count before
// the first '.' sizes the block (never beyond what the characters after it
// can fill, so that damaged text cannot ask for any amount of memory); the
// characters then fill it, those from '+' to 'z' outside the alphabet
// counting as zero bits and all others skipped. False, with nothing
// decoded, when the text has no '.'.
bool toolkit_base64_decode(const char *text, size_t length, std::vector<unsigned char> *out);

}
