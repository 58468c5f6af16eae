// A folder's device and inode: the guard of folder walks against links that
// lead back to a folder they are already in.
#pragma once

#include "zov/path.h"

#include <sys/stat.h>

#include <utility>

using folder_id = std::pair<dev_t, ino_t>;

// False when the folder has no system path or cannot be read.
inline bool folder_identity(short folder, folder_id *id)
{
    char native[MAX_PATH_CHARS];
    struct stat st {};
    if (path_toabsolutesystempath(folder, "", native) || stat(native, &st))
        return false;
    *id = {st.st_dev, st.st_ino};
    return true;
}
