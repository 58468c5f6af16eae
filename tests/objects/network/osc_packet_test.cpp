/*
 * Checks the writing side of OSC: encoding atoms into elements, the bundle header, and the
 * growable t_osc_packet that holds them. Expected output is mostly spelled out byte for byte, with
 * explicit lengths because the data is full of zeros. The encoder appends at the given offset and
 * may grow the buffer, updating offset, capacity and pointer, so it works on loose variables in
 * encode as well as on the fields of a packet. Packets are released by the test that made them.
 */
#include "zov/osc.h"

#include "support/atom_builders.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

class OscPacketTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_init(); }
};

std::string bytes_of(const char *p, long n)
{
    return std::string(p, static_cast<size_t>(n));
}

// One element encoded into a fresh buffer of the given capacity.
struct encoded {
    t_zov_err err;
    int32_t end;
    int32_t capacity;
    std::string bytes;
};

encoded encode(const char *address, std::vector<t_atom> atoms, int32_t capacity = 0)
{
    // Capacity 0 goes with a null buffer, which makes the encoder allocate its own. The call may
    // replace buf, so the pointer freed below is the one it leaves behind.
    char *buf = capacity ? static_cast<char *>(sysmem_newptrclear(capacity)) : nullptr;
    int32_t offset = 0;
    t_zov_err err = osc_util_ZovAtomsToOSCMessage(address, static_cast<long>(atoms.size()), atoms.data(),
                                                  &offset, &capacity, &buf);
    encoded e{err, offset, capacity, bytes_of(buf, offset)};
    sysmem_freeptr(buf);
    return e;
}

TEST_F(OscPacketTest, p_1_2_5_ab_is_one_element_of_28_bytes)
{
    // Nothing, too little, an exact fit and room to spare must give the same bytes.
    for (int32_t capacity : {0, 4, 28, 64}) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        encoded e = encode("/p", {L(1), F(2.5), S("ab")}, capacity);
        ASSERT_EQ(e.err, ERR_NONE);
        ASSERT_EQ(e.end, 28);
        EXPECT_GE(e.capacity, 28);
        // The leading 0x18 is 24: the size leaves out its own four bytes. Then come 4 for the
        // address, 8 for the tags with padding, and 4 each for 1, 2.5 and ab, 28 in all.
        const std::string expected("\0\0\0\x18/p\0\0,ifs\0\0\0\0\0\0\0\x01\x40\x20\0\0ab\0\0", 28);
        EXPECT_EQ(e.bytes, expected);
    }
}

TEST_F(OscPacketTest, element_shapes)
{
    struct row {
        const char *name;
        const char *address;
        std::vector<t_atom> atoms;
        std::string expected;
    };
    // 0x100000005 does not fit in 32 bits and keeps its low half, 5. Tags for eight atoms would
    // take 12 bytes with comma and padding, but with six null objects only two remain and take 4,
    // so the data must start 8 bytes earlier.
    const row rows[] = {
        {"no address, no atoms", nullptr, {}, std::string("\0\0\0\x08\0\0\0\0,\0\0\0", 12)},
        {"address of four bytes pads to eight", "/abc", {}, std::string("\0\0\0\x0c/abc\0\0\0\0,\0\0\0", 16)},
        {"negative and cut integers", "/i", {L(-2), L(0x100000005LL)},
         std::string("\0\0\0\x10/i\0\0,ii\0\xff\xff\xff\xfe\0\0\0\x05", 20)},
        {"empty symbol", "/s", {S("")}, std::string("\0\0\0\x0c/s\0\0,s\0\0\0\0\0\0", 16)},
        {"a null object takes neither a tag nor data", "/n", {O(nullptr), L(7)},
         std::string("\0\0\0\x0c/n\0\0,i\0\0\0\0\0\x07", 16)},
        {"atoms of no kind give their tag places back", "/n",
         {L(1), O(nullptr), O(nullptr), O(nullptr), O(nullptr), O(nullptr), O(nullptr), L(2)},
         std::string("\0\0\0\x10/n\0\0,ii\0\0\0\0\x01\0\0\0\x02", 20)},
        {"a float is written in 32 bits, rounded", "/f", {F(0.1)},
         std::string("\0\0\0\x0c/f\0\0,f\0\0\x3d\xcc\xcc\xcd", 16)},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        encoded e = encode(r.address, r.atoms);
        ASSERT_EQ(e.err, ERR_NONE);
        EXPECT_EQ(e.bytes, r.expected);
    }
}

TEST_F(OscPacketTest, an_object_travels_as_its_json_text)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, gensym("k"), 1);
    encoded e = encode("/d", {O(d)});
    // The element holds its own text by now, so the dictionary can go before the checks.
    object_free(d);
    ASSERT_EQ(e.err, ERR_NONE);
    ASSERT_GT(e.bytes.size(), 12u);
    EXPECT_EQ(e.bytes.substr(4, 8), std::string("/d\0\0,s\0\0", 8));
    // The text begins after 4 bytes each of size, address and tags, and c_str makes it stop at the
    // first zero, ahead of the padding.
    const std::string text(e.bytes.c_str() + 12);
    EXPECT_NE(text.find("\"k\" : 1"), std::string::npos) << text;
    EXPECT_EQ(e.bytes.size() % 4, 0u);
}

TEST_F(OscPacketTest, elements_append_after_a_bundle_header)
{
    t_osc_packet *p = osc_packet_alloc(0);
    ASSERT_NE(p, nullptr);
    const unsigned char tag[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    osc_packet_init(p, 64, 1, tag);
    ASSERT_EQ(p->length, 16);
    EXPECT_EQ(bytes_of(p->buffer, 16), std::string("#bundle\0\x01\x02\x03\x04\x05\x06\x07\x08", 16));
    t_atom a = L(5);
    ASSERT_EQ(osc_util_ZovAtomsToOSCMessage("/a", 1, &a, &p->length, &p->capacity, &p->buffer), ERR_NONE);
    ASSERT_EQ(osc_util_ZovAtomsToOSCMessage("/b", 1, &a, &p->length, &p->capacity, &p->buffer), ERR_NONE);
    // Each element is 16 bytes: size, address, tags and one integer. The first starts at 16 with
    // size 12, the second at 32, so its address is at 36.
    EXPECT_EQ(p->length, 16 + 2 * 16);
    EXPECT_EQ(osc_util_readInt32(p->buffer + 16), 12);
    EXPECT_EQ(bytes_of(p->buffer + 36, 2), "/b");
    osc_packet_deepfree(p);
}

TEST_F(OscPacketTest, appending_grows_in_steps_of_8192)
{
    t_osc_packet *p = osc_packet_alloc(8);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->capacity, 8);
    EXPECT_EQ(p->length, 0);
    const std::string six(6, 'x');
    EXPECT_EQ(osc_packet_appendptr(p, 6, six.data()), 0);
    // 6 + 6 is more than 8, so the buffer grows and the result is 1 instead of 0.
    EXPECT_EQ(osc_packet_appendptr(p, 6, six.data()), 1);
    EXPECT_EQ(p->capacity, 8 + 8192);
    const std::vector<char> big(20000, 'y');
    // 20012 bytes in all: one step more gives 16392, still too little, so two are taken at once,
    // up to 24584.
    EXPECT_EQ(osc_packet_appendptr(p, static_cast<long>(big.size()), big.data()), 1);
    EXPECT_EQ(p->capacity, 8 + 3 * 8192);
    EXPECT_EQ(p->length, 20012);
    EXPECT_EQ(p->buffer[20011], 'y');

    t_osc_packet *copy = osc_packet_alloc(0);
    EXPECT_EQ(osc_packet_clonetoexisting(copy, p), 20012);
    EXPECT_EQ(copy->capacity, p->capacity);
    EXPECT_EQ(bytes_of(copy->buffer, copy->length), bytes_of(p->buffer, p->length));
    osc_packet_freecontents(copy);
    EXPECT_EQ(copy->buffer, nullptr);
    osc_packet_deepfree(copy);
    osc_packet_deepfree(p);
    osc_packet_deepfree(nullptr);
    osc_packet_freecontents(nullptr);
}

TEST_F(OscPacketTest, one_null_object_between_two_integers_decodes_as_both)
{
    encoded e = encode("/m", {L(1), O(nullptr), L(2)});
    ASSERT_EQ(e.err, ERR_NONE);
    t_symbol *address = nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(osc_util_OSCMessageToZovAtoms(static_cast<long>(e.bytes.size() - 4), e.bytes.data() + 4, &address,
                                            &ac, &av),
              ERR_NONE);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getlong(av), 1);
    EXPECT_EQ(atom_getlong(av + 1), 2);
    sysmem_freeptr(av);
}

TEST_F(OscPacketTest, packets_made_with_a_bundle_header)
{
    const unsigned char tag[8] = {9, 8, 7, 6, 5, 4, 3, 2};
    const struct {
        long size;
        const void *timetag;
        int32_t capacity;
        int32_t length;
        std::string start;
    } rows[] = {
        {0, nullptr, 0, 0, ""},
        {8, nullptr, 8, 0, std::string(8, '\0')},
        {16, nullptr, 16, 16, std::string("#bundle\0\0\0\0\0\0\0\0\0", 16)},
        {64, tag, 64, 16, std::string("#bundle\0\x09\x08\x07\x06\x05\x04\x03\x02", 16)},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE("size " + std::to_string(r.size));
        // A header needs 16 bytes; at size 8 the buffer is made but stays zero with length 0.
        t_osc_packet *p = osc_packet_allocwithbundleheader(r.size, r.timetag);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->capacity, r.capacity);
        EXPECT_EQ(p->length, r.length);
        EXPECT_EQ(p->buffer == nullptr, r.size == 0);
        EXPECT_EQ(bytes_of(p->buffer, static_cast<long>(r.start.size())), r.start);
        osc_packet_deepfree(p);
    }
}

TEST_F(OscPacketTest, resizing_keeps_the_bytes_that_fit)
{
    const struct {
        long size;
        int32_t capacity;
        int32_t length;
    } rows[] = {
        {32, 32, 16}, // unchanged
        {64, 64, 16}, // grown, zero-filled
        {8, 8, 8},    // the length cut to the buffer
        {0, 0, 0},    // no buffer left
        {-4, 0, 0},   // refused
    };
    t_osc_packet *p = osc_packet_allocwithbundleheader(32, nullptr);
    ASSERT_NE(p, nullptr);
    // The rows act on one packet in turn, so their order matters: each starts from the capacity
    // and length that the row before it left.
    for (const auto &r : rows) {
        SCOPED_TRACE("size " + std::to_string(r.size));
        osc_packet_resize(p, r.size);
        EXPECT_EQ(p->capacity, r.capacity);
        EXPECT_EQ(p->length, r.length);
        // Seven characters, since the eighth byte of the header is a zero that the comparison
        // string lacks.
        EXPECT_EQ(bytes_of(p->buffer, std::min<long>(r.length, 7)), std::string("#bundle").substr(0, std::min<long>(r.length, 7)));
        if (r.capacity == 64) {
            EXPECT_EQ(bytes_of(p->buffer + 16, 48), std::string(48, '\0'));
        }
        if (r.capacity == 0) {
            EXPECT_EQ(p->buffer, nullptr);
        }
    }
    osc_packet_resize(nullptr, 8);
    osc_packet_deepfree(p);
}

TEST_F(OscPacketTest, clones_copy_the_used_bytes_into_the_same_capacity)
{
    t_osc_packet *p = osc_packet_allocwithbundleheader(100, nullptr);
    ASSERT_NE(p, nullptr);
    osc_packet_appendptr(p, 4, "abcd");
    t_osc_packet *copy = osc_packet_clone(p);
    ASSERT_NE(copy, nullptr);
    // Separate buffers, or freeing the copy would take the original's bytes with it.
    EXPECT_NE(copy->buffer, p->buffer);
    EXPECT_EQ(copy->capacity, 100);
    EXPECT_EQ(copy->length, 20);
    EXPECT_EQ(bytes_of(copy->buffer, 20), bytes_of(p->buffer, 20));
    osc_packet_deepfree(copy);

    t_osc_packet *empty = osc_packet_alloc(0);
    copy = osc_packet_clone(empty);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->capacity, 0);
    EXPECT_EQ(copy->length, 0);
    osc_packet_deepfree(copy);
    osc_packet_deepfree(empty);
    EXPECT_EQ(osc_packet_clone(nullptr), nullptr);

    // The buffer outlives a shallow free.
    char *kept = p->buffer;
    osc_packet_shallowfree(p);
    EXPECT_EQ(bytes_of(kept + 16, 4), "abcd");
    sysmem_freeptr(kept);
    osc_packet_shallowfree(nullptr);
}

TEST_F(OscPacketTest, bundle_header_without_a_time_tag_is_zero)
{
    char buf[16];
    // A pattern other than zero, so the zero time tag must really have been written.
    std::memset(buf, 0x55, sizeof buf);
    EXPECT_EQ(osc_util_writeOSCBundleHeader(buf, nullptr), 16);
    EXPECT_EQ(bytes_of(buf, 16), std::string("#bundle\0\0\0\0\0\0\0\0\0", 16));
    const unsigned char be[4] = {0xff, 0xff, 0xff, 0xfe};
    // Highest byte first and signed: ff ff ff fe is -2.
    EXPECT_EQ(osc_util_readInt32(be), -2);
}

} // namespace
