#include "platform/zip/zip_archive.h"

#include <zlib.h>

#include <cstdint>
#include <algorithm>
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

namespace {

bool load(const std::string &archive, std::vector<unsigned char> &z, std::vector<member> &members, std::string &error)
{
    if (!read_all(archive, z)) {
        error = "cannot read " + archive;
        return false;
    }
    return read_directory(z, members, error);
}

} // namespace

bool zip_list(const std::string &archive, std::vector<std::string> &names, std::string &error)
{
    std::vector<unsigned char> z;
    std::vector<member> members;
    if (!load(archive, z, members, error))
        return false;
    names.clear();
    for (const member &m : members)
        names.push_back(m.name);
    return true;
}

bool zip_read_member(const std::string &archive, const std::string &name, std::string &data, std::string &error)
{
    std::vector<unsigned char> z;
    std::vector<member> members;
    if (!load(archive, z, members, error))
        return false;
    for (const member &m : members)
        if (m.name == name && !m.link)
            return extract(z, m, data, error);
    error = "no member " + name;
    return false;
}

namespace {

void put16(std::string &out, uint16_t v)
{
    out += char(v & 0xff);
    out += char(v >> 8);
}

void put32(std::string &out, uint32_t v)
{
    put16(out, uint16_t(v & 0xffff));
    put16(out, uint16_t(v >> 16));
}

bool deflate_raw(const std::string &data, std::string &out)
{
    z_stream s{};
    if (deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    out.assign(deflateBound(&s, uLong(data.size())), '\0');
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(out.size());
    const int r = deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return r == Z_STREAM_END;
}

// Writes the local header and data now, the central entry later.
struct zip_builder {
    std::ofstream out;
    std::string central;
    uint32_t offset = 0;
    uint16_t count = 0;

    bool add(const std::string &name, const std::string &data, bool folder)
    {
        std::string body;
        uint16_t method = 0;
        if (!folder && !data.empty()) {
            if (!deflate_raw(data, body))
                return false;
            method = 8;
        }
        const uint32_t crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef *>(data.data()), uInt(data.size())));
        if (uint64_t(offset) + 30 + name.size() + body.size() > 0xFFFFFFF0ull || count == 0xFFFF)
            return false; // would need zip64
        std::string h;
        put32(h, SIG_LOCAL);
        put16(h, 20);
        put16(h, 0x0800); // UTF-8 names
        put16(h, method);
        put32(h, 0); // time and date
        put32(h, crc);
        put32(h, uint32_t(body.size()));
        put32(h, uint32_t(data.size()));
        put16(h, uint16_t(name.size()));
        put16(h, 0);
        h += name;
        out.write(h.data(), std::streamsize(h.size()));
        out.write(body.data(), std::streamsize(body.size()));
        const uint32_t mode = folder ? 040755u : 0100644u;
        put32(central, SIG_CENTRAL);
        put16(central, uint16_t(HOST_UNIX << 8 | 20));
        put16(central, 20);
        put16(central, 0x0800);
        put16(central, method);
        put32(central, 0);
        put32(central, crc);
        put32(central, uint32_t(body.size()));
        put32(central, uint32_t(data.size()));
        put16(central, uint16_t(name.size()));
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put16(central, 0);
        put32(central, mode << 16);
        put32(central, offset);
        central += name;
        offset += uint32_t(h.size() + body.size());
        ++count;
        return bool(out);
    }

    bool finish()
    {
        std::string end;
        put32(end, SIG_END);
        put16(end, 0);
        put16(end, 0);
        put16(end, count);
        put16(end, count);
        put32(end, uint32_t(central.size()));
        put32(end, offset);
        put16(end, 0);
        out.write(central.data(), std::streamsize(central.size()));
        out.write(end.data(), std::streamsize(end.size()));
        out.close();
        return bool(out);
    }
};

// Members in name order, so that an archive of one folder is the same
// whatever order the disk lists it in.
bool add_tree(zip_builder &b, const std::filesystem::path &folder, const std::string &prefix, std::string &error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    if (ec) {
        error = "cannot list " + folder.string();
        return false;
    }
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry &a, const fs::directory_entry &b) { return a.path() < b.path(); });
    for (const fs::directory_entry &e : entries) {
        const std::string name = prefix + e.path().filename().string();
        if (e.is_symlink(ec))
            continue;
        if (e.is_directory(ec)) {
            if (!b.add(name + "/", "", true) || !add_tree(b, e.path(), name + "/", error)) {
                if (error.empty())
                    error = "cannot write " + name;
                return false;
            }
            continue;
        }
        if (!e.is_regular_file(ec))
            continue;
        std::vector<unsigned char> bytes;
        if (!read_all(e.path().string(), bytes)) {
            error = "cannot read " + e.path().string();
            return false;
        }
        if (!b.add(name, std::string(bytes.begin(), bytes.end()), false)) {
            error = "cannot write " + name;
            return false;
        }
    }
    return true;
}

// Writes a new archive through fill; a failed one is removed.
template <typename Fill>
bool write_archive(const std::string &archive, std::string &error, Fill fill)
{
    zip_builder b;
    b.out.open(archive, std::ios::binary | std::ios::trunc);
    if (!b.out) {
        error = "cannot write " + archive;
        return false;
    }
    if (!fill(b) || !b.finish()) {
        if (error.empty())
            error = "cannot write " + archive;
        b.out.close();
        std::error_code ec;
        std::filesystem::remove(archive, ec);
        return false;
    }
    return true;
}

} // namespace

bool zip_pack(const std::string &folder, const std::string &archive, std::string &error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path top = fs::path(folder);
    while (top.has_relative_path() && top.filename().empty())
        top = top.parent_path();
    if (!fs::is_directory(top, ec)) {
        error = "no folder " + folder;
        return false;
    }
    const std::string name = top.filename().string() + "/";
    return write_archive(archive, error,
                         [&](zip_builder &b) { return b.add(name, "", true) && add_tree(b, top, name, error); });
}

bool zip_pack_file(const std::string &file, const std::string &archive, std::string &error)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<unsigned char> bytes;
    if (!fs::is_regular_file(file, ec) || !read_all(file, bytes)) {
        error = "cannot read " + file;
        return false;
    }
    return write_archive(archive, error, [&](zip_builder &b) {
        return b.add(fs::path(file).filename().string(), std::string(bytes.begin(), bytes.end()), false);
    });
}
