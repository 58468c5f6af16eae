// Renaming an item inside its folder without replacing one of the new name.
#pragma once

#include <string>

// 0, or errno: EEXIST when an item of the new name is there, whether it is
// a file, an empty folder or a full one.
int checker_rename(const std::string &from, const std::string &to);
