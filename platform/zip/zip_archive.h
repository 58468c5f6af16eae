// Unpacking zip archives through zlib: stored and deflated members, each
// checked against its size and CRC. Members that would land outside the
// destination (absolute names, ".." parts) and links are refused.
#pragma once

#include <string>
#include <vector>

struct zip_unpack_result {
    int written = 0;                  // files and folders made
    std::vector<std::string> refused; // members not unpacked, with the reason
    std::string error;                // why the archive could not be read, "" when it could
    bool ok() const { return error.empty() && refused.empty(); }
};

// Unpacks every member of the archive file into the folder (made when
// missing), both POSIX paths.
zip_unpack_result zip_unpack(const std::string &archive, const std::string &destination);

// Whether a member name stays inside the folder it is unpacked into.
bool zip_name_is_safe(const std::string &name);
