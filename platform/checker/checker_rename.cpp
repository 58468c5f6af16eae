#include "platform/checker/checker_rename.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

int checker_rename(const std::string &from, const std::string &to)
{
    // Plain rename(2) replaces an empty folder and fails on a full one with
    // another error: only no-replace gives "already there" in every case.
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
}
