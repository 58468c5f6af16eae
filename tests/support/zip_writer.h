// A small zip writer over zlib for tests: stored or deflated members,
// folders and links, with the central directory at the end.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zov_test {

// Members gather in two strings: out_ takes each local header with its data, central_ the matching
// directory entry. bytes() only joins them, so it can be called again after further members.
class zip_writer {
public:
    enum kind { stored, deflated, folder, link };

    // The name is written as given, so a folder's trailing slash must come from the caller; a
    // link's data is its target path.
    void add(const std::string &name, const std::string &data, kind k = deflated)
    {
        std::string body = data;
        uint16_t method = 0;
        if (k == deflated) {
            body = deflate_raw(data);
            method = 8;
        }
        // The checksum covers the data before compression, also for a deflated member, as readers
        // check it after inflating.
        uint32_t crc = uint32_t(crc32(0L, reinterpret_cast<const Bytef *>(data.data()), uInt(data.size())));
        // Taken before out_ grows: the directory entry must point at the start of this member's
        // local header.
        uint32_t offset = uint32_t(out_.size());
        out_ += le32(0x04034b50) + le16(20) + le16(0) + le16(method) + le32(0) + le32(crc) +
                le32(uint32_t(body.size())) + le32(uint32_t(data.size())) + le16(uint16_t(name.size())) + le16(0) +
                name + body;
        // Unix file modes with the type bits. The 0x0300 below marks the entry as made on Unix, so
        // readers look for the mode in the upper half of the attributes: 0100644 becomes
        // 0x81A40000.
        uint32_t mode = k == link ? 0120777u : k == folder ? 040755u : 0100644u;
        central_ += le32(0x02014b50) + le16(0x0300 | 20) + le16(20) + le16(0) + le16(method) + le32(0) +
                    le32(crc) + le32(uint32_t(body.size())) + le32(uint32_t(data.size())) +
                    le16(uint16_t(name.size())) + le16(0) + le16(0) + le16(0) + le16(0) + le32(mode << 16) +
                    le32(offset) + name;
        ++count_;
    }

    std::string bytes() const
    {
        return out_ + central_ + le32(0x06054b50) + le16(0) + le16(0) + le16(count_) + le16(count_) +
               le32(uint32_t(central_.size())) + le32(uint32_t(out_.size())) + le16(0);
    }

private:
    // Low byte first whatever the host's order: 0x0314 gives the bytes 14 03.
    static std::string le16(uint16_t v) { return {char(v), char(v >> 8)}; }
    static std::string le32(uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }

    static std::string deflate_raw(const std::string &data)
    {
        z_stream s{};
        // Negative window bits give a raw deflate stream without zlib's header and trailer, which
        // is what a zip member holds.
        deflateInit2(&s, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        // The bound is large enough for one deflate call with Z_FINISH; the string is cut to the
        // real length afterwards.
        std::string out(deflateBound(&s, uLong(data.size())), '\0');
        s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
        s.avail_in = uInt(data.size());
        s.next_out = reinterpret_cast<Bytef *>(out.data());
        s.avail_out = uInt(out.size());
        deflate(&s, Z_FINISH);
        out.resize(s.total_out);
        deflateEnd(&s);
        return out;
    }

    std::string out_, central_;
    uint16_t count_ = 0;
};

}
