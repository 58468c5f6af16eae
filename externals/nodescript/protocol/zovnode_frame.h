// Control frames of the script host: a 4-byte big-endian length, then the
// JSON text of one control dictionary.
#pragma once

#include "zov/dictionary.h"
#include "zov/types.h"

#include <cstdint>
#include <string>

// A peer's frame above this is refused: the length alone would otherwise
// choose how much we allocate.
constexpr uint32_t zovnode_frame_max = 64u * 1024u * 1024u;

// The frame of the dictionary (prefix and text) into out; false when the
// writer gave no text.
bool zovnode_frame_encode(t_dictionary *d, std::string &out);

uint32_t zovnode_frame_length(const unsigned char prefix[4]);

// The text parsed into a new dictionary (freed with object_free), or null
// when it is not a JSON object.
t_dictionary *zovnode_frame_parse(const char *text, long length);
