// Files and folders for tests: writing a file with its folders, and reading
// a whole folder back.
#pragma once

#include "support/log_files.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace zov_test {

// Writes the bytes, making the folders above the file.
inline void write_file(const std::string &path, const std::string &bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Every item below the folder with its contents, by relative path; folders
// show as "/".
inline std::map<std::string, std::string> file_tree(const std::string &root)
{
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (const auto &e : std::filesystem::recursive_directory_iterator(root, ec))
        out[e.path().lexically_relative(root).string()] = e.is_directory() ? "/" : read_file(e.path().string());
    return out;
}

}
