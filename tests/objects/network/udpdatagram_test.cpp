/*
 * Checks the buffer that a udpdatagram carries: its capacity (getsize), the bytes in use (getlen)
 * and the storage itself (getbuf). copyto fills the buffer and enlarges it when the data does not
 * fit. Each test makes its own object and frees it.
 */
#include "zov/udp.h"

#include "support/kernel_fixture.h"
#include "support/net_helpers.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class UdpDatagramTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        udp_init();
    }
};

// object_method returns an untyped pointer; for these methods its value is the number itself, so
// it is cast and not followed.
long call_long(t_object *o, const char *sel)
{
    return reinterpret_cast<long>(object_method(o, gensym(sel)));
}

TEST_F(UdpDatagramTest, copyto_fills_and_grows_the_buffer)
{
    auto *d = static_cast<t_object *>(zov_test::nobox_new("udpdatagram", (void *)8));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(call_long(d, "getsize"), 8);
    EXPECT_EQ(call_long(d, "getlen"), 0);
    // Three bytes fit into eight, so only the length changes.
    object_method(d, gensym("copyto"), (void *)"abc", (void *)3);
    EXPECT_EQ(call_long(d, "getsize"), 8);
    EXPECT_EQ(call_long(d, "getlen"), 3);
    const std::string longer = "a datagram longer than eight bytes";
    // These 34 bytes do not fit, so the capacity grows to exactly 34.
    object_method(d, gensym("copyto"), (void *)longer.c_str(), (void *)longer.size());
    EXPECT_EQ(call_long(d, "getsize"), static_cast<long>(longer.size()));
    EXPECT_EQ(call_long(d, "getlen"), static_cast<long>(longer.size()));
    auto *buf = static_cast<char *>(object_method(d, gensym("getbuf")));
    EXPECT_EQ(std::string(buf, longer.size()), longer);
    // Shortens the used part by hand, without a copy.
    object_method(d, gensym("setlen"), (void *)5);
    EXPECT_EQ(call_long(d, "getlen"), 5);
    object_free(d);
}

TEST_F(UdpDatagramTest, a_datagram_of_size_0_has_no_buffer_until_copied_to)
{
    auto *d = static_cast<t_object *>(zov_test::nobox_new("udpdatagram", (void *)0));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(call_long(d, "getsize"), 0);
    EXPECT_EQ(object_method(d, gensym("getbuf")), nullptr);
    object_method(d, gensym("copyto"), (void *)"xy", (void *)2);
    EXPECT_EQ(call_long(d, "getsize"), 2);
    // Compares exactly two bytes, with no reliance on a terminating null.
    EXPECT_EQ(std::memcmp(object_method(d, gensym("getbuf")), "xy", 2), 0);
    object_free(d);
}

} // namespace
