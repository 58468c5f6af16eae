#include "zov/osc.h"

#include "support/atom_builders.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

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
    for (int32_t capacity : {0, 4, 28, 64}) {
        SCOPED_TRACE("capacity " + std::to_string(capacity));
        encoded e = encode("/p", {L(1), F(2.5), S("ab")}, capacity);
        ASSERT_EQ(e.err, ERR_NONE);
        ASSERT_EQ(e.end, 28);
        EXPECT_GE(e.capacity, 28);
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
    const row rows[] = {
        {"no address, no atoms", nullptr, {}, std::string("\0\0\0\x08\0\0\0\0,\0\0\0", 12)},
        {"address of four bytes pads to eight", "/abc", {}, std::string("\0\0\0\x0c/abc\0\0\0\0,\0\0\0", 16)},
        {"negative and cut integers", "/i", {L(-2), L(0x100000005LL)},
         std::string("\0\0\0\x10/i\0\0,ii\0\xff\xff\xff\xfe\0\0\0\x05", 20)},
        {"empty symbol", "/s", {S("")}, std::string("\0\0\0\x0c/s\0\0,s\0\0\0\0\0\0", 16)},
        {"a null object is skipped and ends the tags early", "/n", {O(nullptr), L(7)},
         std::string("\0\0\0\x0c/n\0\0,\0i\0\0\0\0\x07", 16)},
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
    object_free(d);
    ASSERT_EQ(e.err, ERR_NONE);
    ASSERT_GT(e.bytes.size(), 12u);
    EXPECT_EQ(e.bytes.substr(4, 8), std::string("/d\0\0,s\0\0", 8));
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
    EXPECT_EQ(osc_packet_appendptr(p, 6, six.data()), 1);
    EXPECT_EQ(p->capacity, 8 + 8192);
    const std::vector<char> big(20000, 'y');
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

TEST_F(OscPacketTest, bundle_header_without_a_time_tag_is_zero)
{
    char buf[16];
    std::memset(buf, 0x55, sizeof buf);
    EXPECT_EQ(osc_util_writeOSCBundleHeader(buf, nullptr), 16);
    EXPECT_EQ(bytes_of(buf, 16), std::string("#bundle\0\0\0\0\0\0\0\0\0", 16));
    const unsigned char be[4] = {0xff, 0xff, 0xff, 0xfe};
    EXPECT_EQ(osc_util_readInt32(be), -2);
}

} // namespace
