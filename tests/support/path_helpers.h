// Path ids and path names for tests.
#pragma once

#include "zov/fileformat.h"
#include "zov/path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zov_test {

// tests/fixtures of the source tree: CTest names the tree in the
// environment, since the compiler's file names may be relative.
inline std::filesystem::path fixtures_root()
{
    const char *src = std::getenv("ZOV_TEST_SOURCE_DIR");
    return std::filesystem::path(src ? src : ".") / "tests" / "fixtures";
}

// A four-character type code from its text (blanks pad short text).
inline uint32_t type_code(const char *text)
{
    uint32_t t = 0;
    fileformat_cstrtofiletype(text, &t);
    return t;
}

// The path id of an existing folder.
inline short folder_id(const std::string &posix)
{
    short path = 0;
    char name[MAX_PATH_CHARS] = "";
    EXPECT_EQ(path_frompathname(posix.c_str(), &path, name), 0) << posix;
    EXPECT_STREQ(name, "") << posix;
    return path;
}

// The absolute path name of a POSIX path on the boot volume.
inline std::string disk(const std::string &posix)
{
    return "Disk:" + posix;
}

// The path name of a folder or item, "(fails)" when there is none.
inline std::string pathname_of(short path, const char *name = nullptr)
{
    char out[MAX_PATH_CHARS];
    return path_topathname(path, name, out) == 0 ? std::string(out) : "(fails)";
}

// The POSIX path of the preferences folder (made when missing), "" when
// there is none.
inline std::string preferences_folder()
{
    short folder = 0;
    if (preferences_path("", 1, &folder) != 0)
        return {};
    const std::string name = pathname_of(folder);
    const std::string boot = disk("");
    return name.compare(0, boot.size(), boot) == 0 ? name.substr(boot.size()) : std::string();
}

// The conversion's output, "(fails)" on failure.
inline std::string conform(const std::string &in, long style, long form)
{
    char out[MAX_PATH_CHARS] = "untouched";
    short err = path_nameconform(in.c_str(), out, style, form);
    if (err) {
        EXPECT_STREQ(out, "") << "a failed conversion leaves the output empty: " << in;
        return "(fails)";
    }
    return out;
}

}
