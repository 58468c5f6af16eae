/*
 * Builds one OSC message in a fixed buffer: address, tag string, then the argument data in the
 * same order as the tags. Writer remembers any overflow, so osc_packet writes everything without
 * checks and tests ok() once at the end.
 */
#include "osc_out.h"

#include <cstring>

namespace protocol {

namespace {

constexpr std::size_t packet_capacity = 1024;

// Appends into a fixed buffer; once anything does not fit, the whole
// message fails.
class Writer {
public:
    bool ok() const noexcept { return ok_; }
    std::vector<std::uint8_t> bytes() const { return {buffer_, buffer_ + size_}; }

    void string(const char *s, std::size_t n)
    {
        // Length 3 takes 4 bytes and length 4 takes 8.
        std::size_t padded = (n / 4 + 1) * 4; // at least one terminating zero
        if (!room(padded))
            return;
        std::memcpy(buffer_ + size_, s, n);
        std::memset(buffer_ + size_ + n, 0, padded - n);
        size_ += padded;
    }
    void big_endian(std::uint64_t v, int bytes)
    {
        if (!room(static_cast<std::size_t>(bytes)))
            return;
        // Writes the most significant byte first; the cast keeps the low eight bits of each shift.
        for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
            buffer_[size_++] = static_cast<std::uint8_t>(v >> shift);
    }

private:
    bool room(std::size_t n)
    {
        // A failure is permanent, so a later, smaller part cannot slip in after a skipped one.
        // `size_` never exceeds the capacity, so the subtraction cannot wrap.
        if (ok_ && n <= packet_capacity - size_)
            return true;
        ok_ = false;
        return false;
    }

    std::uint8_t buffer_[packet_capacity];
    std::size_t size_ = 0;
    bool ok_ = true;
};

// Must agree with write_argument: the tag chosen here tells the receiver how many bytes that
// visitor wrote.
struct tag_of {
    char operator()(double) const { return 'd'; }
    char operator()(std::int64_t) const { return 'h'; }
    char operator()(const std::string &) const { return 's'; }
    char operator()(bool b) const { return b ? 'T' : 'F'; }
};

struct write_argument {
    Writer &out;
    void operator()(double d) const
    {
        std::uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        out.big_endian(bits, 8);
    }
    void operator()(std::int64_t h) const { out.big_endian(static_cast<std::uint64_t>(h), 8); }
    void operator()(const std::string &s) const { out.string(s.data(), s.size()); }
    // The tag 'T' or 'F' already holds the value.
    void operator()(bool) const {}
};

} // namespace

std::optional<std::vector<std::uint8_t>> osc_packet(const std::string &address, const std::vector<OscOut> &args)
{
    Writer out;
    out.string(address.data(), address.size());
    // The comma is sent even when there are no arguments.
    std::string tags(1, ',');
    for (const OscOut &a : args)
        tags += std::visit(tag_of{}, a);
    out.string(tags.data(), tags.size());
    for (const OscOut &a : args)
        std::visit(write_argument{out}, a);
    if (!out.ok())
        return std::nullopt;
    return out.bytes();
}

} // namespace protocol
