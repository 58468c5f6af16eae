// Platform utilities, and the native-path workers beneath the folder
// operations that take path identifiers.
#pragma once

#include "zov/platform.h"

#include <string>
#include <vector>

// Replaces dst with a copy of the folder src (leaving out every item whose
// path below dst contains one of the skip names) or, with move, with src
// itself. An existing dst is replaced only once the new one is complete.
// 0 or the system's error number.
long platform_copyfolder(const std::string &src, const std::string &dst, const std::vector<std::string> &skip,
                         bool move);

// 0 when deleted, 1 when nothing is there, else the system's error number.
long platform_deletefolder(const std::string &path);

// Removes the extended attribute from the item and, for a folder, from
// everything below it; symbolic links are not followed. 0.
long platform_removexattr(const std::string &path, const char *name);

// The folders that enclose an image at the path as bundles (each cut just
// before a "Contents"), innermost first.
std::vector<std::string> platform_bundle_folders(const std::string &image_path);
