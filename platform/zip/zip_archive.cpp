#include "platform/zip/zip_archive.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

constexpr uint32_t SIG_LOCAL = 0x04034b50;
constexpr uint32_t SIG_CENTRAL = 0x02014b50;
constexpr uint32_t SIG_END = 0x06054b50;
constexpr size_t END_SIZE = 22;
constexpr size_t MAX_COMMENT = 65535;
constexpr unsigned HOST_UNIX = 3;

uint16_t le16(const unsigned char *p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t le32(const unsigned char *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

struct member {
    std::string name;
    uint16_t method;
    uint16_t flags;
    uint32_t crc;
    uint32_t csize;
    uint32_t usize;
    uint32_t local;
    bool link;
};

// The archive's bytes are read whole: collectives hold small archives.
bool read_all(const std::string &path, std::vector<unsigned char> &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool find_end(const std::vector<unsigned char> &z, size_t *at)
{
    if (z.size() < END_SIZE)
        return false;
    size_t lowest = z.size() > END_SIZE + MAX_COMMENT ? z.size() - END_SIZE - MAX_COMMENT : 0;
    for (size_t i = z.size() - END_SIZE + 1; i-- > lowest;) {
        if (le32(&z[i]) == SIG_END && i + END_SIZE + le16(&z[i + 20]) == z.size()) {
            *at = i;
            return true;
        }
    }
    return false;
}

bool read_directory(const std::vector<unsigned char> &z, std::vector<member> &out, std::string &error)
{
    size_t end = 0;
    if (!find_end(z, &end)) {
        error = "not a zip archive";
        return false;
    }
    uint16_t count = le16(&z[end + 10]);
    uint32_t size = le32(&z[end + 12]);
    uint32_t offset = le32(&z[end + 16]);
    if (uint64_t(offset) + size > end) {
        error = "bad central directory";
        return false;
    }
    size_t p = offset;
    for (uint16_t i = 0; i < count; ++i) {
        if (p + 46 > end || le32(&z[p]) != SIG_CENTRAL) {
            error = "bad central directory";
            return false;
        }
        const unsigned char *h = &z[p];
        size_t namelen = le16(h + 28), extralen = le16(h + 30), commentlen = le16(h + 32);
        if (p + 46 + namelen + extralen + commentlen > end) {
            error = "bad central directory";
            return false;
        }
        member m;
        m.name.assign(reinterpret_cast<const char *>(h + 46), namelen);
        m.flags = le16(h + 8);
        m.method = le16(h + 10);
        m.crc = le32(h + 16);
        m.csize = le32(h + 20);
        m.usize = le32(h + 24);
        m.local = le32(h + 42);
        uint32_t attributes = le32(h + 38);
        m.link = (h[5] == HOST_UNIX) && S_ISLNK(attributes >> 16);
        out.push_back(m);
        p += 46 + namelen + extralen + commentlen;
    }
    return true;
}

// The member's bytes, inflated and checked; false with the reason.
bool extract(const std::vector<unsigned char> &z, const member &m, std::string &data, std::string &why)
{
    if (m.csize == 0xFFFFFFFF || m.usize == 0xFFFFFFFF || m.local == 0xFFFFFFFF) {
        why = "zip64 members are not supported";
        return false;
    }
    if (m.flags & 1) {
        why = "encrypted";
        return false;
    }
    if (uint64_t(m.local) + 30 > z.size() || le32(&z[m.local]) != SIG_LOCAL) {
        why = "bad local header";
        return false;
    }
    uint64_t start = uint64_t(m.local) + 30 + le16(&z[m.local + 26]) + le16(&z[m.local + 28]);
    if (start + m.csize > z.size()) {
        why = "truncated";
        return false;
    }
    const unsigned char *src = z.data() + start;
    if (m.method == 0) {
        if (m.csize != m.usize) {
            why = "bad size";
            return false;
        }
        data.assign(reinterpret_cast<const char *>(src), m.csize);
    } else if (m.method == 8) {
        data.assign(m.usize, '\0');
        z_stream s{};
        if (inflateInit2(&s, -MAX_WBITS) != Z_OK) {
            why = "inflate failed";
            return false;
        }
        s.next_in = const_cast<Bytef *>(src);
        s.avail_in = m.csize;
        s.next_out = reinterpret_cast<Bytef *>(data.data());
        s.avail_out = m.usize;
        int r = inflate(&s, Z_FINISH);
        uLong produced = s.total_out;
        inflateEnd(&s);
        // The output is bounded by the declared size: more data is an error,
        // never a larger buffer.
        if (r != Z_STREAM_END || produced != m.usize) {
            why = "bad compressed data";
            return false;
        }
    } else {
        why = "unsupported compression method";
        return false;
    }
    if (crc32(0L, reinterpret_cast<const Bytef *>(data.data()), static_cast<uInt>(data.size())) != m.crc) {
        why = "bad CRC";
        return false;
    }
    return true;
}

} // namespace

bool zip_name_is_safe(const std::string &name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find('\0') != std::string::npos)
        return false;
    if (name.size() > 1 && name[1] == ':')
        return false; // a drive letter
    size_t i = 0;
    while (i <= name.size()) {
        size_t j = name.find_first_of("/\\", i);
        if (j == std::string::npos)
            j = name.size();
        if (name.compare(i, j - i, "..") == 0 && j - i == 2)
            return false;
        i = j + 1;
    }
    return true;
}

zip_unpack_result zip_unpack(const std::string &archive, const std::string &destination)
{
    zip_unpack_result result;
    std::vector<unsigned char> z;
    if (!read_all(archive, z)) {
        result.error = "cannot read " + archive;
        return result;
    }
    std::vector<member> members;
    if (!read_directory(z, members, result.error))
        return result;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(destination, ec);
    if (ec) {
        result.error = "cannot make " + destination;
        return result;
    }
    for (const member &m : members) {
        if (!zip_name_is_safe(m.name)) {
            result.refused.push_back(m.name + ": outside the folder");
            continue;
        }
        if (m.link) {
            result.refused.push_back(m.name + ": a link");
            continue;
        }
        fs::path target = fs::path(destination) / m.name;
        if (m.name.back() == '/') {
            fs::create_directories(target, ec);
            if (ec)
                result.refused.push_back(m.name + ": cannot make the folder");
            else
                ++result.written;
            continue;
        }
        std::string data, why;
        if (!extract(z, m, data, why)) {
            result.refused.push_back(m.name + ": " + why);
            continue;
        }
        fs::create_directories(target.parent_path(), ec);
        // An existing link in the way is replaced rather than followed.
        if (fs::is_symlink(fs::symlink_status(target, ec)))
            fs::remove(target, ec);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out.write(data.data(), static_cast<std::streamsize>(data.size()));
        out.close();
        if (!out) {
            result.refused.push_back(m.name + ": cannot write");
            continue;
        }
        ++result.written;
    }
    return result;
}
