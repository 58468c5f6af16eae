// Packing and unpacking zip archives through zlib: stored and deflated members, each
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

// The member names in directory order (folders end in "/"); false with the
// reason when the archive cannot be read.
bool zip_list(const std::string &archive, std::vector<std::string> &names, std::string &error);

// One member's bytes, inflated and checked; false with the reason.
bool zip_read_member(const std::string &archive, const std::string &name, std::string &data, std::string &error);

// Packs the folder, under its own name as the top folder, into a new
// archive (replacing a file of that name): folders stored, files deflated,
// links left out. False with the reason.
bool zip_pack(const std::string &folder, const std::string &archive, std::string &error);

// Packs one file, under its own name, into a new archive (replacing a file
// of that name). False with the reason.
bool zip_pack_file(const std::string &file, const std::string &archive, std::string &error);
