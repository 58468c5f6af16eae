// The old binary patcher format: what the file readers and writers of
// message buffers share with the byte code's reader and writer.
#pragma once

#include "zov/binbuf.h"
#include "zov/toolfile.h"

#include <cstdint>
#include <string>

constexpr uint32_t kBinbufBinaryType = 0x7A6F7662; // 'zovb'
constexpr uint32_t kBinbufTextType = 0x54455854;   // 'TEXT'

// Where a write goes: the destination's folder and name in it, and the
// temporary name beside it that receives the data first.
struct binbuf_write_target {
    short folder = 0;
    std::string name;
    std::string temp;
};

// Picks a temporary name that no item of the folder has yet.
binbuf_write_target binbuf_target_of(const char *name, short path);

// Creates the target's temporary file for writing, the destination
// announced as the file it replaces; null with the file layer's error.
t_toolfile *binbuf_create_temp(const binbuf_write_target &t, uint32_t type);

// Replaces the destination with the complete temporary file, then deletes
// the temporary; the result also becomes the file layer's last error.
short binbuf_replace_from_temp(const binbuf_write_target &t, uint32_t type);

// Ends the read bf_openfromtoolfile started, as reaching its end does: the
// reading table goes and the tool file, still the caller's, is forgotten.
void bf_endread(void);
