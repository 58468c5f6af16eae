/*
 * Checks the mDNS reader, name decoder and query builder against datagrams assembled by hand.
 * Packet appends fields in network byte order, and parse runs the reader with collect as its
 * callback, which gathers the reported entries into a vector. Tests mostly compare that vector
 * whole, so order, count and content all matter. Name tests call the extract and skip functions
 * directly with an offset, which moves on success and stays put on an unreadable name.
 */
#include "mdns.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Datagrams written byte by byte.
struct Packet {
    Bytes bytes;

    Packet &u8(std::uint8_t v) { bytes.push_back(v); return *this; }
    // High byte first: 0x8400 goes out as 84 then 00. u32 builds on this, so 120 becomes 00 00 00
    // 78.
    Packet &u16(std::uint16_t v) { return u8(v >> 8).u8(v & 0xff); }
    Packet &u32(std::uint32_t v) { return u16(v >> 16).u16(v & 0xffff); }
    Packet &raw(const std::string &s) { bytes.insert(bytes.end(), s.begin(), s.end()); return *this; }
    // One length byte, then the text. A length byte of 0xC0 or more would read as a pointer, so
    // labels must stay at 63 bytes or less.
    Packet &label(const std::string &s) { return u8(static_cast<std::uint8_t>(s.size())).raw(s); }
    // {"dev", "local"} gives 3 d e v 5 l o c a l 0, eleven bytes. A name ending in a pointer needs
    // label and pointer instead, since this writes the closing zero.
    Packet &name(std::initializer_list<std::string> labels)
    {
        for (const auto &l : labels)
            label(l);
        return u8(0);
    }
    // The two top bits mark a pointer and the other 14 hold an offset from the start of the
    // datagram: pointer(12) is C0 0C.
    Packet &pointer(std::size_t to) { return u16(static_cast<std::uint16_t>(0xC000 | to)); }
    // Six 16-bit fields, so what follows starts at offset 12. The counts are written as given,
    // whatever records come after, which lets a test claim more than the datagram holds.
    Packet &header(std::uint16_t questions, std::uint16_t answers, std::uint16_t authority = 0,
                   std::uint16_t additional = 0)
    {
        return u16(0).u16(0x8400).u16(questions).u16(answers).u16(authority).u16(additional);
    }
    // Type, class, TTL and the data length of `data`, then the data.
    Packet &record(std::uint16_t type, const Bytes &data)
    {
        u16(type).u16(1).u32(120).u16(static_cast<std::uint16_t>(data.size()));
        bytes.insert(bytes.end(), data.begin(), data.end());
        return *this;
    }
    std::size_t size() const { return bytes.size(); }
};

// Holds its own copies, so entries outlive the datagram. The optional value keeps "no value" apart
// from an empty string.
struct Entry {
    int kind;
    std::string owner, label;
    std::optional<std::string> value;
    bool operator==(const Entry &) const = default;
};

void collect(int kind, const std::string &owner, const std::string &label, const std::optional<std::string> &value,
             void *user)
{
    // The cast is right only because parse and the truncation test pass a vector of Entry as the
    // user pointer.
    static_cast<std::vector<Entry> *>(user)->push_back({kind, owner, label, value});
}

std::vector<Entry> parse(const Packet &p)
{
    std::vector<Entry> entries;
    mdns_datagram_parse(p.bytes.data(), p.size(), collect, &entries);
    return entries;
}

Bytes txt(std::initializer_list<std::string> strings)
{
    Packet p;
    for (const auto &s : strings)
        p.label(s);
    return p.bytes;
}

const std::string instance = "studio._oscjson._tcp.local.";

TEST(MdnsParse, reads_each_record_kind_of_an_answer)
{
    Packet p;
    p.header(0, 5);
    p.name({"studio", "_oscjson", "_tcp", "local"}); // at 12
    p.record(16, txt({"Description=pexo:studio", "LocalPort=7000"}));
    // Offset 12 is the length byte of "studio", so the owner reads as the full instance name. The
    // data is priority, weight and port, then the target; port 5678 does not appear in the
    // expected entry.
    p.pointer(12).record(33, Packet().u16(0).u16(0).u16(5678).name({"dev", "local"}).bytes);
    p.name({"dev", "local"}).record(1, {192, 168, 1, 20});
    p.name({"dev", "local"}).record(28, {0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    // The data is nothing but a pointer, so it can be read only against the whole datagram.
    p.name({"_oscjson", "_tcp", "local"}).record(12, Packet().pointer(12).bytes);
    EXPECT_EQ(parse(p), (std::vector<Entry>{
                            {MDNS_ENTRY_TXT, instance, "Description", "pexo:studio"},
                            {MDNS_ENTRY_TXT, instance, "LocalPort", "7000"},
                            {MDNS_ENTRY_SRV, instance, "name", "dev.local."},
                            {MDNS_ENTRY_A, "dev.local.", "ip", "192.168.1.20"},
                            {MDNS_ENTRY_AAAA, "dev.local.", "ip", "fe80::1"},
                            {MDNS_ENTRY_PTR, "_oscjson._tcp.local.", "name", instance},
                        }));
}

TEST(MdnsParse, malformed_record_data_gives_the_fixed_answers)
{
    Packet p;
    p.header(0, 5);
    p.name({"h", "local"}).record(1, {10, 0, 0}); // no entry: 0.0.0.0 would be this machine
    p.name({"h", "local"}).record(28, {1, 2, 3});
    // Three 16-bit fields and a lone zero as the name: an entry still comes out, with an empty
    // target, and reading goes on to the next record.
    p.name({"s", "local"}).record(33, {0, 0, 0, 0, 0, 0, 0});
    p.name({"p", "local"}).record(12, {0});
    p.name({"o", "local"}).record(99, {1, 2, 3, 4});
    EXPECT_EQ(parse(p), (std::vector<Entry>{
                            {MDNS_ENTRY_AAAA, "h.local.", "ip", "::"},
                            {MDNS_ENTRY_SRV, "s.local.", "name", ""},
                            {MDNS_ENTRY_PTR, "p.local.", "name", ""},
                        }));
}

TEST(MdnsParse, text_strings_need_a_printable_key_before_equals)
{
    Packet p;
    p.header(0, 1);
    p.name({"i", "local"});
    // The key ends at the first '=', so "k=v=w" gives "v=w". "key=" reports no value instead of an
    // empty one, and a space counts as printable. The literal with \x01 is split because the 'b'
    // would otherwise join the hex escape.
    p.record(16, txt({"=novalue", "a\x01" "b=c", "noequals", "key=", "k=v=w", "sp ace=1"}));
    EXPECT_EQ(parse(p), (std::vector<Entry>{
                            {MDNS_ENTRY_TXT, "i.local.", "key", std::nullopt},
                            {MDNS_ENTRY_TXT, "i.local.", "k", "v=w"},
                            {MDNS_ENTRY_TXT, "i.local.", "sp ace", "1"},
                        }));

    // Nothing usable: no entry at all.
    Packet none;
    none.header(0, 1).name({"i", "local"}).record(16, txt({"=x", "plain"}));
    EXPECT_TRUE(parse(none).empty());
}

TEST(MdnsParse, text_strings_stop_at_an_overrun_and_after_128)
{
    // The second string claims more bytes than the record holds.
    Bytes data = txt({"a=1"});
    // A length of 40 with only three bytes behind it. The string before it is still reported.
    data.push_back(40);
    data.insert(data.end(), {'b', '=', '2'});
    Packet p;
    p.header(0, 1).name({"i", "local"}).record(16, data);
    EXPECT_EQ(parse(p), (std::vector<Entry>{{MDNS_ENTRY_TXT, "i.local.", "a", "1"}}));

    Bytes many;
    for (int i = 0; i < 130; ++i) {
        std::string s = "k" + std::to_string(i) + "=v";
        many.push_back(static_cast<std::uint8_t>(s.size()));
        many.insert(many.end(), s.begin(), s.end());
    }
    Packet q;
    q.header(0, 1).name({"i", "local"}).record(16, many);
    auto entries = parse(q);
    // Keys run from k0 to k129; the last two are dropped without losing the others.
    ASSERT_EQ(entries.size(), 128u);
    EXPECT_EQ(entries.back().label, "k127");
}

// The name read through `chain` pointers in a row.
std::string through_pointers(int chain)
{
    Packet p;
    p.header(0, 0);
    // Each pointer aims at the one before it, and reading starts at the last. With a chain of 2
    // the name fills 12 to 22 and the pointers sit at 23 and 25, so the path is 25, 23, 12.
    std::size_t target = p.size();
    p.name({"far", "local"});
    for (int i = 0; i < chain; ++i) {
        std::size_t here = p.size();
        p.pointer(target);
        target = here;
    }
    std::size_t offset = target;
    return mdns_string_extract(p.bytes.data(), p.size(), &offset);
}

TEST(MdnsNames, pointer_chains_read_up_to_16)
{
    EXPECT_EQ(through_pointers(1), "far.local.");
    EXPECT_EQ(through_pointers(16), "far.local.");
    EXPECT_EQ(through_pointers(17), "");
}

TEST(MdnsNames, unreadable_names_read_empty_and_are_not_skipped)
{
    struct Case {
        const char *what;
        Bytes bytes;
    };
    std::vector<Case> cases = {
        {"label past the end", {5, 'a', 'b'}},
        {"no terminating zero", {1, 'a'}},
        {"pointer outside", {0xC0, 0x40}},
        {"half a pointer", {0xC0}},
        {"pointer to itself", {0xC0, 0x00}},
    };
    for (const auto &c : cases) {
        std::size_t offset = 0;
        // Both calls share one offset, so the final check shows that neither moved it.
        EXPECT_EQ(mdns_string_extract(c.bytes.data(), c.bytes.size(), &offset), "") << c.what;
        EXPECT_FALSE(mdns_string_skip(c.bytes.data(), c.bytes.size(), &offset)) << c.what;
        EXPECT_EQ(offset, 0u) << c.what;
    }
    // 64 labels read; a 65th makes the name unreadable.
    for (int labels : {64, 65}) {
        Packet p;
        // One-letter labels keep the text at 128 characters for 64 labels, well below the 256-byte
        // cut, so only the label count decides.
        for (int i = 0; i < labels; ++i)
            p.label("a");
        p.u8(0);
        std::size_t offset = 0;
        EXPECT_EQ(mdns_string_skip(p.bytes.data(), p.size(), &offset), labels == 64);
    }
}

TEST(MdnsNames, text_is_cut_at_256_bytes_and_reading_resumes_after_the_first_pointer)
{
    Packet p;
    // Each label gives 64 characters with its dot, 320 in all, so the text is cut. The offset
    // still passes the whole name.
    for (int i = 0; i < 5; ++i)
        p.label(std::string(63, 'x'));
    p.u8(0);
    std::size_t offset = 0;
    std::string text = mdns_string_extract(p.bytes.data(), p.size(), &offset);
    EXPECT_EQ(text.size(), 256u);
    EXPECT_EQ(offset, p.size());

    Packet q;
    q.name({"local"});
    std::size_t start = q.size();
    // "local" fills 0 to 6, "dev" 7 to 10 and the pointer 11 and 12. Reading must resume at 13,
    // the 0xAA byte, and not after the pointer's target.
    q.label("dev").pointer(0).u8(0xAA);
    offset = start;
    EXPECT_EQ(mdns_string_extract(q.bytes.data(), q.size(), &offset), "dev.local.");
    EXPECT_EQ(offset, q.size() - 1);
}

TEST(MdnsParse, datagrams_with_two_questions_or_a_bad_question_are_ignored)
{
    Packet two;
    two.header(2, 1).name({"q", "local"}).u16(12).u16(1).name({"q", "local"}).u16(12).u16(1);
    two.name({"h", "local"}).record(1, {10, 0, 0, 1});
    EXPECT_TRUE(parse(two).empty());

    Packet one;
    one.header(1, 1).name({"q", "local"}).u16(12).u16(1);
    one.name({"h", "local"}).record(1, {10, 0, 0, 1});
    EXPECT_EQ(parse(one).size(), 1u);

    Packet bad;
    // C0 7F points to offset 127, past the end of this datagram. The good answer behind the
    // question is not reported either.
    bad.header(1, 1).u8(0xC0).u8(0x7F).u16(12).u16(1);
    bad.name({"h", "local"}).record(1, {10, 0, 0, 1});
    EXPECT_TRUE(parse(bad).empty());
}

TEST(MdnsParse, a_section_read_in_part_stops_the_later_ones)
{
    // The answer claims two records but holds one: authority and additional are not read.
    Packet p;
    p.header(0, 2, 0, 1);
    p.name({"a", "local"}).record(1, {10, 0, 0, 1});
    // The data length says 40 but one byte follows, so this record gives no entry while the first
    // one stands.
    p.name({"b", "local"}).u16(1).u16(1).u32(0).u16(40).u8(1);
    EXPECT_EQ(parse(p), (std::vector<Entry>{{MDNS_ENTRY_A, "a.local.", "ip", "10.0.0.1"}}));

    Packet q;
    q.header(0, 1, 1, 1);
    q.name({"a", "local"}).record(1, {10, 0, 0, 1});
    q.name({"b", "local"}).record(1, {10, 0, 0, 2});
    q.name({"c", "local"}).record(1, {10, 0, 0, 3});
    EXPECT_EQ(parse(q).size(), 3u);
}

TEST(MdnsParse, truncated_datagrams_read_nothing_outside)
{
    Packet p;
    p.header(0, 3);
    p.name({"studio", "_oscjson", "_tcp", "local"});
    p.record(16, txt({"Description=pexo:studio"}));
    p.pointer(12).record(33, Packet().u16(0).u16(0).u16(5678).name({"dev", "local"}).bytes);
    p.name({"dev", "local"}).record(1, {192, 168, 1, 20});
    // Every cut of the datagram, copied so that a read past it is caught by the tools.
    for (std::size_t n = 0; n <= p.size(); ++n) {
        std::vector<std::uint8_t> cut(p.bytes.begin(), p.bytes.begin() + n);
        std::vector<Entry> entries;
        mdns_datagram_parse(cut.data(), cut.size(), collect, &entries);
        // The full datagram yields three entries, one for each record, so a cut may never yield
        // more.
        EXPECT_LE(entries.size(), 3u);
    }
}

TEST(MdnsQuery, builds_the_ptr_question)
{
    std::uint8_t buffer[2048];
    // 0x8001 is class 1 with the top bit set, which in an mDNS question asks for a unicast reply.
    std::size_t size = mdns_query_build(buffer, sizeof buffer, "_oscjson._tcp.local.", 0x8001);
    Packet expected;
    expected.u16(0).u16(0).u16(1).u16(0).u16(0).u16(0).name({"_oscjson", "_tcp", "local"}).u16(12).u16(0x8001);
    EXPECT_EQ(Bytes(buffer, buffer + size), expected.bytes);
    // Header 12, name at least 2034 with its length and zero, type and class 4: 2050 bytes do not
    // fit in 2048, and the result is 0.
    EXPECT_EQ(mdns_query_build(buffer, sizeof buffer, std::string(2048 - 16, 'a'), 1), 0u);
}

TEST(MdnsCopy, cpystr_cuts_to_fit_with_a_zero)
{
    char out[4];
    // The result counts the characters copied, without the zero: four bytes of room hold three.
    EXPECT_EQ(cpystr(out, sizeof out, "abcdef", 6), 3u);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(cpystr(out, sizeof out, "ab", 2), 2u);
    EXPECT_STREQ(out, "ab");
}

} // namespace
