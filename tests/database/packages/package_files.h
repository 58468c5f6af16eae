// Files and folders for the package tests: writing and reading whole files,
// and a folder's path id.
#pragma once

#include "zov/path.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zov_test {

inline void write_package_file(const std::filesystem::path &file, const std::string &bytes = "{}")
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string read_package_file(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The folder's path id, or 0.
inline short package_folder_id(const std::filesystem::path &folder)
{
    short id = 0;
    char name[MAX_PATH_CHARS];
    if (path_frompathname(folder.c_str(), &id, name) != 0 || name[0])
        return 0;
    return id;
}

}
