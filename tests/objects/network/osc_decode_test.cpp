/*
 * Checks the decoding of OSC messages, bundles and size-prefixed elements into atoms and
 * dictionaries, mostly on bytes built by hand with osc_bytes. Input goes through exact_copy, into
 * a heap block with no spare room, so that reading too far shows under the address sanitizer.
 * Message results land in a decoded, which frees the atom array and the objects in it, while
 * bundle tests own their dictionary and free it themselves. Many cases break one size or tag and
 * check both the error and what was kept.
 */
#include "zov/osc.h"

#include "support/kernel_fixture.h"
#include "support/live_heap.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class OscDecodeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

// OSC bytes written by hand, so that tests can forge what the encoder
// never makes.
struct osc_bytes {
    std::string b;

    // Adds one to four zeros, never none, so the text is always terminated: ab gets two, a
    // four-character /abc gets four.
    osc_bytes &str(const std::string &s)
    {
        b += s;
        b.append(4 - s.size() % 4, '\0');
        return *this;
    }
    // Highest byte first, whatever the machine's own order; each cast keeps the low eight bits of
    // the shifted value. 0x40200000 becomes 40 20 00 00.
    osc_bytes &i32(uint32_t v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            b += static_cast<char>(v >> shift);
        return *this;
    }
    osc_bytes &f64(double d)
    {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        i32(static_cast<uint32_t>(bits >> 32));
        return i32(static_cast<uint32_t>(bits));
    }
    osc_bytes &raw(const std::string &s)
    {
        b += s;
        return *this;
    }
    // Writes the size, then the bytes, and adds no padding, so m should already be a multiple of
    // four long, as whatever str, i32 and f64 build is.
    osc_bytes &element(const osc_bytes &m)
    {
        i32(static_cast<uint32_t>(m.b.size()));
        return raw(m.b);
    }
    osc_bytes &blob(const osc_bytes &m) { return element(m); }
};

osc_bytes bundle_header()
{
    osc_bytes o;
    return o.raw(std::string("#bundle\0\0\0\0\0\0\0\0\0", 16));
}

// Decoded atoms with the objects inside them freed afterwards.
struct decoded {
    t_zov_err err = 0;
    t_symbol *address = nullptr;
    long ac = 0;
    t_atom *av = nullptr;

    decoded() = default;
    // Two copies would free the same array and objects. Declaring this also removes the implicit
    // default constructor, hence the line above.
    decoded(const decoded &) = delete;
    ~decoded()
    {
        for (long i = 0; i < ac; ++i)
            if (atom_gettype(av + i) == ATOM_OBJECT)
                object_free(atom_getobj(av + i));
        sysmem_freeptr(av);
    }
};

// The bytes in a block of exactly their size, so that a read past the
// end is caught by the address sanitizer.
std::unique_ptr<char[]> exact_copy(const std::string &s)
{
    // An empty message gets a block of one byte, passed on with length 0.
    std::unique_ptr<char[]> p(new char[s.size() ? s.size() : 1]);
    std::memcpy(p.get(), s.data(), s.size());
    return p;
}

void decode(const std::string &bytes, decoded &d)
{
    // Freed when decode returns, so nothing left in d may point into the message bytes.
    auto copy = exact_copy(bytes);
    d.err = osc_util_OSCMessageToZovAtoms(static_cast<long>(bytes.size()), copy.get(), &d.address, &d.ac, &d.av);
}

std::string text_of(const t_atom *a)
{
    // Decoded text arrives as a string object, not a symbol; any other atom gives the marker, so a
    // wrong type shows as a failed comparison.
    auto *s = static_cast<t_string *>(atom_getobjclass(a, gensym("string")));
    return s ? string_getptr(s) : "<not a string>";
}

t_atom_long get_long(t_dictionary *d, const char *key)
{
    // Left as it is when the lookup writes nothing, so a missing key shows up as -12345 rather
    // than as a believable 0.
    t_atom_long v = -12345;
    dictionary_getlong(d, gensym(key), &v);
    return v;
}

double get_float(t_dictionary *d, const char *key)
{
    double v = -12345;
    dictionary_getfloat(d, gensym(key), &v);
    return v;
}

// 24 bytes: the address at 0, the tags at 4, the integer 1 at 12, the float 2.5 at 16 and the text
// at 20. The cut table further down depends on these offsets.
osc_bytes p_message()
{
    osc_bytes m;
    return m.str("/p").str(",ifs").i32(1).i32(0x40200000).str("ab");
}

TEST_F(OscDecodeTest, message_gives_address_and_atoms)
{
    decoded d;
    decode(p_message().b, d);
    ASSERT_EQ(d.err, ERR_NONE);
    EXPECT_EQ(d.address, gensym("/p"));
    ASSERT_EQ(d.ac, 3);
    EXPECT_EQ(atom_gettype(d.av), ATOM_LONG);
    EXPECT_EQ(atom_getlong(d.av), 1);
    EXPECT_EQ(atom_gettype(d.av + 1), ATOM_FLOAT);
    EXPECT_DOUBLE_EQ(atom_getfloat(d.av + 1), 2.5);
    EXPECT_EQ(text_of(d.av + 2), "ab");
}

TEST_F(OscDecodeTest, encoded_element_decodes_back)
{
    t_atom in[3];
    atom_setlong(in, -7);
    // 0.25 has an exact 32-bit form, so the trip through the narrower type loses nothing.
    atom_setfloat(in + 1, 0.25);
    atom_setsym(in + 2, gensym("hello"));
    char *buf = nullptr;
    int32_t end = 0;
    int32_t cap = 0;
    ASSERT_EQ(osc_util_ZovAtomsToOSCMessage("/x/y", 3, in, &end, &cap, &buf), ERR_NONE);
    decoded d;
    // The encoder puts a four-byte size in front; the decoder wants the message alone.
    decode(std::string(buf + 4, static_cast<size_t>(end - 4)), d);
    sysmem_freeptr(buf);
    ASSERT_EQ(d.err, ERR_NONE);
    EXPECT_EQ(d.address, gensym("/x/y"));
    ASSERT_EQ(d.ac, 3);
    EXPECT_EQ(atom_getlong(d.av), -7);
    EXPECT_DOUBLE_EQ(atom_getfloat(d.av + 1), 0.25);
    EXPECT_EQ(text_of(d.av + 2), "hello");
}

TEST_F(OscDecodeTest, doubles_and_messages_without_arguments)
{
    {
        decoded d;
        // Far beyond the range of a 32-bit float, so the value survives only if all 64 bits are
        // read.
        decode(osc_bytes().str("/d").str(",d").f64(1.0e100).b, d);
        ASSERT_EQ(d.err, ERR_NONE);
        ASSERT_EQ(d.ac, 1);
        EXPECT_DOUBLE_EQ(atom_getfloat(d.av), 1.0e100);
    }
    for (const std::string &m : {osc_bytes().str("/e").str(",").b, osc_bytes().str("/e").b}) {
        decoded d;
        decode(m, d);
        EXPECT_EQ(d.err, ERR_NONE);
        EXPECT_EQ(d.ac, 0);
        EXPECT_NE(d.av, nullptr);
    }
}

TEST_F(OscDecodeTest, unknown_tag_keeps_the_atoms_before_it)
{
    decoded d;
    // The 4 is decoded, T is not known and ends the work, so the 5 after it is never reached.
    decode(osc_bytes().str("/u").str(",iTi").i32(4).i32(5).b, d);
    EXPECT_EQ(d.err, -1);
    ASSERT_EQ(d.ac, 1);
    EXPECT_EQ(atom_getlong(d.av), 4);
}

TEST_F(OscDecodeTest, cut_messages_are_malformed_and_never_read_past_the_length)
{
    const std::string whole = p_message().b;
    // Each cut inside the arguments keeps the atoms that are whole.
    const struct {
        size_t length;
        t_zov_err err;
        long ac;
    } cuts[] = {
        {0, -1, 0}, {1, -1, 0}, {2, -1, 0}, {4, 0, 0}, {6, -1, 0}, {8, -1, 0}, {10, -1, 0},
        {12, -1, 0}, {15, -1, 0}, {16, -1, 1}, {19, -1, 1}, {20, -1, 2}, {22, -1, 2}, {23, 0, 3}, {24, 0, 3},
    };
    for (const auto &c : cuts) {
        SCOPED_TRACE("length " + std::to_string(c.length));
        decoded d;
        decode(whole.substr(0, c.length), d);
        EXPECT_EQ(d.err, c.err);
        EXPECT_EQ(d.ac, c.ac);
    }
}

TEST_F(OscDecodeTest, forged_blob_sizes_are_malformed)
{
    // Sixteen bytes follow the size. 17 is one too many, 0xfffffff0 is -16 when read as signed,
    // and 0x7fffffff overflows 32 signed bits if it is rounded up to a multiple of four.
    for (uint32_t size : {0x7fffffffu, 0xfffffff0u, 17u}) {
        SCOPED_TRACE("blob size " + std::to_string(size));
        decoded d;
        decode(osc_bytes().str("/b").str(",ib").i32(3).i32(size).raw("abcdefghijklmnop").b, d);
        EXPECT_EQ(d.err, -1);
        ASSERT_EQ(d.ac, 1);
        EXPECT_EQ(atom_getlong(d.av), 3);
    }
}

TEST_F(OscDecodeTest, blob_holding_a_message_becomes_a_dictionary)
{
    decoded d;
    decode(osc_bytes().str("/b").str(",bi").blob(osc_bytes().str("/in").str(",ii").i32(1).i32(2)).i32(9).b, d);
    ASSERT_EQ(d.err, ERR_NONE);
    ASSERT_EQ(d.ac, 2);
    auto *dict = static_cast<t_dictionary *>(atom_getobjclass(d.av, gensym("dictionary")));
    ASSERT_NE(dict, nullptr);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(dict, gensym("/in"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getlong(av + 1), 2);
    // The integer after the blob shows that decoding went on at the right place behind it.
    EXPECT_EQ(atom_getlong(d.av + 1), 9);
}

TEST_F(OscDecodeTest, blob_holding_a_bundle_becomes_a_dictionary_of_its_messages)
{
    osc_bytes inner = bundle_header();
    inner.element(osc_bytes().str("/a").str(",i").i32(1)).element(osc_bytes().str("/b").str(",f").i32(0x3f800000));
    decoded d;
    decode(osc_bytes().str("/bb").str(",b").blob(inner).b, d);
    ASSERT_EQ(d.err, ERR_NONE);
    ASSERT_EQ(d.ac, 1);
    auto *dict = static_cast<t_dictionary *>(atom_getobjclass(d.av, gensym("dictionary")));
    ASSERT_NE(dict, nullptr);
    EXPECT_EQ(dictionary_getentrycount(dict), 2);
    EXPECT_EQ(get_long(dict, "/a"), 1);
    EXPECT_DOUBLE_EQ(get_float(dict, "/b"), 1.0);
}

TEST_F(OscDecodeTest, deeply_nested_blobs_are_refused)
{
    osc_bytes m = osc_bytes().str("/z").str(",");
    // Each round wraps the last message in 12 more bytes: address, tags and blob size. A decoder
    // that recursed without a limit would go 2000 levels deep on an input of only about 24 KB.
    for (int i = 0; i < 2000; ++i)
        m = osc_bytes().str("/n").str(",b").blob(m);
    decoded d;
    decode(m.b, d);
    EXPECT_EQ(d.err, -1);
}

TEST_F(OscDecodeTest, bundle_adds_one_entry_per_message)
{
    osc_bytes b = bundle_header();
    b.element(osc_bytes().str("/one").str(",i").i32(5));
    b.element(osc_bytes().str("/two").str(",ii").i32(6).i32(7));
    // Its tag is unknown, so it leaves no entry, yet the bundle as a whole still succeeds.
    b.element(osc_bytes().str("/bad").str(",x").i32(8));
    auto copy = exact_copy(b.b);
    t_dictionary *dict = dictionary_new();
    ASSERT_EQ(osc_util_OSCBundleToDictionary(static_cast<long>(b.b.size()), copy.get(), dict), ERR_NONE);
    EXPECT_EQ(dictionary_getentrycount(dict), 2);
    EXPECT_EQ(get_long(dict, "/one"), 5);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(dict, gensym("/two"), &ac, &av), ERR_NONE);
    EXPECT_EQ(ac, 2);
    object_free(dict);
}

TEST_F(OscDecodeTest, malformed_bundles_add_nothing)
{
    const osc_bytes good = osc_bytes().str("/one").str(",i").i32(5);
    // A good element stands ahead of the damage, so an entry count of 0 shows that even it is not
    // kept once a later size is wrong. Here 200 is far past the 12 bytes that follow.
    osc_bytes past_end = bundle_header();
    past_end.element(good).i32(200).raw(good.b);
    osc_bytes negative = bundle_header();
    negative.element(good).i32(0xfffffffcu).raw(good.b);
    osc_bytes no_size = bundle_header();
    no_size.element(good).raw(std::string(2, '\0'));
    osc_bytes wrong_tag = osc_bytes().raw(std::string("#bundlX\0\0\0\0\0\0\0\0\0", 16)).element(good);
    const struct {
        const char *name;
        std::string bytes;
        t_zov_err err;
    } rows[] = {
        {"element past the end", past_end.b, -1},
        {"negative element size", negative.b, -1},
        {"size not a multiple of 4", no_size.b, -1},
        {"no #bundle", wrong_tag.b, -1},
        {"header only", bundle_header().b, 0},
        {"empty", std::string(), 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        auto copy = exact_copy(r.bytes);
        t_dictionary *dict = dictionary_new();
        EXPECT_EQ(osc_util_OSCBundleToDictionary(static_cast<long>(r.bytes.size()), copy.get(), dict), r.err);
        EXPECT_EQ(dictionary_getentrycount(dict), 0);
        object_free(dict);
    }
}

TEST_F(OscDecodeTest, bundle_skips_elements_without_an_address)
{
    osc_bytes b = bundle_header();
    b.element(osc_bytes().str("").str(",i").i32(1));
    b.element(osc_bytes().str("/kept").str(",i").i32(2));
    auto copy = exact_copy(b.b);
    t_dictionary *dict = dictionary_new();
    ASSERT_EQ(osc_util_OSCBundleToDictionary(static_cast<long>(b.b.size()), copy.get(), dict), ERR_NONE);
    EXPECT_EQ(dictionary_getentrycount(dict), 1);
    EXPECT_EQ(get_long(dict, "/kept"), 2);
    EXPECT_FALSE(dictionary_hasentry(dict, _sym_nothing));
    object_free(dict);
}

TEST_F(OscDecodeTest, a_tag_string_of_a_comma_alone_gives_no_atoms)
{
    for (const char *address : {"/c", "/longer/address"}) {
        SCOPED_TRACE(address);
        auto bytes = osc_bytes().str(address).str(",").b;
        auto copy = exact_copy(bytes);
        long ac = -1;
        t_atom *av = nullptr;
        EXPECT_EQ(osc_util_OSCMessagePayloadToZovAtoms(static_cast<long>(bytes.size()), copy.get(), &ac, &av),
                  ERR_NONE);
        EXPECT_EQ(ac, 0);
        sysmem_freeptr(av);
    }
}

TEST_F(OscDecodeTest, routed_messages_lose_the_first_characters_of_their_address)
{
    const std::string m = osc_bytes().str("/synth/cut").str(",i").i32(5).b;
    // The address has 10 characters. Offset 6 drops /synth, 9 leaves the last letter, and 10 or
    // more, or a negative offset, give an empty selector without an error; the atoms are the same
    // each time.
    const struct {
        long offset;
        const char *selector;
    } rows[] = {
        {0, "/synth/cut"}, {6, "/cut"}, {9, "t"}, {10, ""}, {11, ""}, {-1, ""}, {1000, ""},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE("offset " + std::to_string(r.offset));
        decoded d;
        auto copy = exact_copy(m);
        d.err = osc_util_routeOSCMessageToZovAtoms(static_cast<long>(m.size()), copy.get(), r.offset, &d.address,
                                                   &d.ac, &d.av);
        EXPECT_EQ(d.err, ERR_NONE);
        EXPECT_EQ(d.address, gensym(r.selector));
        ASSERT_EQ(d.ac, 1);
        EXPECT_EQ(atom_getlong(d.av), 5);
    }
}

TEST_F(OscDecodeTest, elements_are_read_within_their_size)
{
    const osc_bytes message = osc_bytes().str("/el").str(",ii").i32(3).i32(4);
    const std::string whole = osc_bytes().element(message).b;
    std::string cut = whole;
    // Byte 3 is the lowest of the big-endian size. 20 - 4 - 4 is 12, which covers the address, the
    // tags and the first integer, so one atom is kept.
    cut[3] = static_cast<char>(whole.size() - 4 - 4); // the size ends inside the arguments
    std::string negative = whole;
    negative[0] = '\xff';
    const struct {
        const char *name;
        std::string bytes;
        long offset;
        t_zov_err err;
        const char *selector;
        long ac;
    } rows[] = {
        {"whole", whole, 0, 0, "/el", 2},
        {"routed", whole, 1, 0, "el", 2},
        {"offset at the address's length", whole, 3, 0, "", 2},
        {"size cut short", cut, 0, -1, "/el", 1},
        {"negative size", negative, 0, -1, "", 0},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        auto copy = exact_copy(r.bytes);
        decoded d;
        if (r.offset == 0)
            d.err = osc_util_OSCMessageElemToZovAtoms(copy.get(), &d.address, &d.ac, &d.av);
        else
            d.err = osc_util_routeOSCMessageElemToZovAtoms(copy.get(), r.offset, &d.address, &d.ac, &d.av);
        EXPECT_EQ(d.err, r.err);
        // The address starts out null, so the call must set a symbol even when it fails.
        EXPECT_EQ(d.address, gensym(r.selector));
        EXPECT_EQ(d.ac, r.ac);
    }
    decoded none;
    EXPECT_EQ(osc_util_OSCMessageElemToZovAtoms(nullptr, &none.address, &none.ac, &none.av), -1);
}

TEST_F(OscDecodeTest, blob_messages_that_go_nowhere_leave_nothing_behind)
{
    // A long string decoded, then a forged size: no address to file it under.
    const std::string text(64 * 1024, 'x');
    const osc_bytes inner = osc_bytes().str("").str(",sb").str(text).i32(0x7fffffff);
    const osc_bytes without_address = osc_bytes().str("/b").str(",b").blob(inner);
    const osc_bytes in_a_bundle = bundle_header().element(osc_bytes().str("").str(",s").str(text));
    for (const osc_bytes *m : {&without_address, &in_a_bundle}) {
        SCOPED_TRACE(m == &in_a_bundle ? "bundle element" : "blob");
        auto copy = exact_copy(m->b);
        auto once = [&] {
            if (m == &in_a_bundle) {
                t_dictionary *dict = dictionary_new();
                osc_util_OSCBundleToDictionary(static_cast<long>(m->b.size()), copy.get(), dict);
                object_free(dict);
            } else {
                decoded d;
                d.err = osc_util_OSCMessageToZovAtoms(static_cast<long>(m->b.size()), copy.get(), &d.address, &d.ac,
                                                      &d.av);
            }
        };
        // One run before measuring, so that memory set up once and kept is not counted as growth.
        once();
        const size_t before = zov_test::live_heap_bytes();
        for (int i = 0; i < 200; ++i)
            once();
        const long long growth =
            static_cast<long long>(zov_test::live_heap_bytes()) - static_cast<long long>(before);
        // A single text of 65,536 bytes lost per decoding would add up to 13,107,200, far above
        // this limit of 1,048,576, which leaves room for small changes elsewhere on the heap.
        EXPECT_LT(growth, 1024 * 1024) << "200 decodings left " << growth << " bytes behind";
    }
}

} // namespace
