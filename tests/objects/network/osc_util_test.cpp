/*
 * Checks the helpers that turn numbers, strings and addresses into OSC bytes and back, and the one
 * that sends a finished packet through an outlet. Most tests walk a table of rows and compare each
 * with literal bytes or symbols, naming the row through SCOPED_TRACE when it fails. The packet
 * test registers two small classes at run time, joins the outlet of one to the other and compares
 * what arrives. The kernel is started once for the suite, before symbols, classes or outlets are
 * used.
 */
#include "zov/osc.h"

#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class OscUtilTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

std::string bytes_of(const void *p, size_t n)
{
    return std::string(static_cast<const char *>(p), n);
}

TEST_F(OscUtilTest, padded_string_lengths)
{
    // A padded string takes its characters, at least one zero, and more zeros up to a multiple of
    // four: "abc" takes 4, but "abcd" takes 8 because its zero no longer fits. Null counts as 0,
    // while the empty string still takes 4.
    const struct {
        const char *text;
        long expected;
    } rows[] = {{nullptr, 0}, {"", 4}, {"a", 4}, {"abc", 4}, {"abcd", 8}, {"abcdefg", 8}, {"abcdefgh", 12}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.text ? r.text : "(none)");
        EXPECT_EQ(osc_pstrlen(r.text), r.expected);
    }
}

TEST_F(OscUtilTest, numbers_are_big_endian_both_ways)
{
    // Values holding zero bytes give std::string an explicit length, since the constructor taking
    // a bare literal stops at the first zero.
    const struct {
        int32_t value;
        std::string bytes;
    } ints[] = {
        {0, std::string(4, '\0')},
        {1, std::string("\0\0\0\x01", 4)},
        {-2, "\xff\xff\xff\xfe"},
        {0x7fffffff, "\x7f\xff\xff\xff"},
    };
    for (const auto &r : ints) {
        SCOPED_TRACE(r.value);
        unsigned char out[4];
        EXPECT_EQ(osc_util_writeInt32(out, r.value), 4);
        EXPECT_EQ(bytes_of(out, 4), r.bytes);
        EXPECT_EQ(osc_util_readInt32(r.bytes.data()), r.value);
    }
    const struct {
        float value;
        std::string bytes;
    } floats[] = {
        {2.5f, std::string("\x40\x20\0\0", 4)},
        {-1.0f, std::string("\xbf\x80\0\0", 4)},
        {0.1f, "\x3d\xcc\xcc\xcd"},
    };
    for (const auto &r : floats) {
        SCOPED_TRACE(r.value);
        unsigned char out[4];
        EXPECT_EQ(osc_util_writeFloat(out, r.value), 4);
        EXPECT_EQ(bytes_of(out, 4), r.bytes);
        // Exact comparison holds for floats here, because the four bytes carry every bit: 0.1f
        // goes out as 3d cc cc cd and comes back identical.
        EXPECT_EQ(osc_util_readFloat(r.bytes.data()), r.value);
    }
    EXPECT_EQ(osc_util_readDouble("\x3f\xf0\0\0\0\0\0\0"), 1.0);
    EXPECT_EQ(osc_util_readDouble("\xc0\x09\x21\xfb\x54\x44\x2d\x18"), -3.141592653589793);
    // NaN is unequal even to itself, so EXPECT_EQ could not check this value.
    EXPECT_TRUE(std::isnan(osc_util_readFloat("\x7f\xc0\0\0")));
}

TEST_F(OscUtilTest, strings_answer_their_padded_size)
{
    const struct {
        long count;
        long answer;
    } rows[] = {{0, 4}, {1, 4}, {3, 4}, {4, 8}, {5, 8}, {8, 12}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.count);
        std::vector<char> out(16, '\0');
        // The count decides how much is taken, not the end of the source: a count of 5 copies
        // "abcde" out of ten characters and answers 8.
        EXPECT_EQ(osc_util_writeString(out.data(), r.count, "abcdefghij"), r.answer);
        EXPECT_EQ(bytes_of(out.data(), static_cast<size_t>(r.count)), std::string("abcdefghij", r.count));
        EXPECT_EQ(out[static_cast<size_t>(r.count)], '\0');
    }
}

TEST_F(OscUtilTest, addresses_become_symbols_within_their_length)
{
    const struct {
        long length;
        const char *address;
        const char *symbol;
    } rows[] = {
        {8, "/abc\0\0\0", "/abc"},
        {3, "/abcdef", "/ab"}, // no zero inside the length: its bytes
        {0, "/abc", ""},
        {-4, "/abc", ""},
        {8, nullptr, ""},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::to_string(r.length) + " " + (r.address ? r.address : "(none)"));
        // The copy is exactly as long as the row says and has no zero after it, so a memory
        // checker can notice a read past the length. Rows without a positive length, or without an
        // address, pass their pointer unchanged.
        std::unique_ptr<char[]> exact;
        if (r.address && r.length > 0) {
            exact.reset(new char[static_cast<size_t>(r.length)]);
            std::memcpy(exact.get(), r.address, static_cast<size_t>(r.length));
        }
        EXPECT_EQ(osc_util_OSCAddressToSymbol(r.length, exact ? exact.get() : r.address), gensym(r.symbol));
    }
}

TEST_F(OscUtilTest, routed_addresses_lose_their_first_characters)
{
    const char address[] = "/synth/cut\0\0"; // 12 bytes
    // The offset counts from the start of the address: "/synth" has 6 characters, so offset 6
    // leaves "/cut". The length is applied too, so length 6 with offset 2 gives "ynth". A negative
    // offset, or one at or past the end, gives the empty symbol.
    const struct {
        long length;
        long offset;
        const char *symbol;
    } rows[] = {
        {12, 0, "/synth/cut"},
        {12, 6, "/cut"},
        {12, 9, "t"},
        {12, 10, ""}, // the address's length
        {12, 12, ""},
        {12, -1, ""},
        {6, 2, "ynth"}, // the length cuts the address
        {6, 6, ""},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(std::to_string(r.length) + " from " + std::to_string(r.offset));
        EXPECT_EQ(osc_util_routeOSCAddressToSymbol(r.length, address, r.offset), gensym(r.symbol));
    }
    EXPECT_EQ(osc_util_routeOSCAddressToSymbol(12, nullptr, 0), _sym_nothing);
}

// Keeps the bytes of each FullPacket it receives, which are valid during
// the call only.
struct packet_catcher {
    t_object ob;
    // These are pointers to vectors owned by the test, because object_alloc is given only the
    // class and runs no C++ constructor for the members.
    std::vector<std::string> *packets;
    std::vector<t_atom_long> *addresses;
};

// The address arrives as an integer and is cast back to reach the bytes. They are copied at once,
// while the address itself is kept only for comparison.
void catcher_fullpacket(packet_catcher *x, t_atom_long length, t_atom_long address)
{
    x->packets->push_back(bytes_of(reinterpret_cast<const char *>(address), static_cast<size_t>(length)));
    x->addresses->push_back(address);
}

struct sender {
    t_object ob;
    void *outlet;
};

TEST_F(OscUtilTest, packets_leave_an_outlet_as_fullpacket)
{
    static t_class *catcher_class = [] {
        t_class *c = class_new("osctestcatcher", nullptr, nullptr, sizeof(packet_catcher), nullptr, 0);
        // The types listed must match the handler's parameters after the object, length and then
        // address; the 0 ends the list.
        class_addmethod(c, fn_cast<method>(catcher_fullpacket), "FullPacket", ATOM_LONG, ATOM_LONG, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    static t_class *sender_class = [] {
        t_class *c = class_new("osctestsender", nullptr, nullptr, sizeof(sender), nullptr, 0);
        class_register(gensym("nobox"), c);
        return c;
    }();
    auto *catcher = static_cast<packet_catcher *>(object_alloc(catcher_class));
    std::vector<std::string> packets;
    std::vector<t_atom_long> addresses;
    catcher->packets = &packets;
    catcher->addresses = &addresses;
    auto *from = static_cast<sender *>(object_alloc(sender_class));
    from->outlet = outlet_new(from, nullptr);
    ASSERT_EQ(outlet_add(from->outlet, catcher), 0);

    // Eight bytes of "#bundle" with its zero, then eight zero bytes of time tag.
    const std::string empty("#bundle\0\0\0\0\0\0\0\0\0", 16);
    // Three groups of four: the address "/a", the type tags ",i" and the integer 7.
    const std::string message("/a\0\0,i\0\0\0\0\0\x07", 12);
    const struct {
        const char *name;
        long length;
        const char *bytes;
        std::string expected;
    } rows[] = {
        {"a message", 12, message.data(), message},
        {"length 0: the empty bundle", 0, message.data(), empty},
        {"no bytes: the empty bundle", 12, nullptr, empty},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        packets.clear();
        addresses.clear();
        osc_util_outletOSC(from, from->outlet, r.length, r.bytes);
        // Delivery happens inside the call, so the packet is already recorded here without any
        // waiting.
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0], r.expected);
        if (r.bytes && r.length > 0) {
            EXPECT_EQ(addresses[0], reinterpret_cast<t_atom_long>(r.bytes)); // not copied
        }
    }
    // A null outlet has to be accepted. Neither this call nor the next has a result to compare;
    // they only need to return.
    osc_util_outletOSC(from, nullptr, 12, message.data());
    osc_util_DictionaryToOSCBundle();
    object_free(from);
    object_free(catcher);
}

} // namespace
