// Helpers of the application object's file messages (app/object only).
#pragma once

#include <cstdint>

// A four-character file type from its text.
constexpr uint32_t zov_filetype(const char (&s)[5])
{
    return (static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(s[3]));
}

// Locates the text on the search path (any type) and splits its absolute
// path into folder and file name (MAX_PATH_CHARS); false when any step
// fails.
bool zov_locate_anywhere(const char *text, short *folder, char *file);
