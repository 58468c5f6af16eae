// Deleting a folder with everything inside it, unlocking locked items
// (the file system's immutable flag) on the way.
#pragma once

#include <string>

// Deletes the folder's contents, not the folder: 0, or the first errno.
int checker_delete_contents(const std::string &folder);
// Deletes the item; a folder's contents first. 0, or the first errno.
int checker_delete_item(const std::string &path);
// Clears the immutable flag of the item when it is set; symbolic links and
// file systems without flags are left as they are.
void checker_unlock(const std::string &path);
