#include "patcher/documents/legacy_encodings.h"

#include "support/kernel_fixture.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct conversion {
    long encoding;
    std::string bytes;
    long status;
    std::string utf8;
};

TEST(legacy_encodings_test, classic_numbers_convert_through_their_converters)
{
    zov_test::kernel_init();
    const conversion cases[] = {
        {0, "caf\x8e", 0, "caf\xc3\xa9"},
        {1, "\x82\xa0", 0, "\xe3\x81\x82"},
        {7, "\x80", 0, "\xd0\x90"},
        {0x500, "\x80", 0, "\xe2\x82\xac"},
        {0x8000100, "ok", 0, "ok"},
        {0x500, "", 0, ""},
        {1, "\xff", kLegacyEncodingFallbackUsed, ""},
    };
    for (const conversion &c : cases) {
        char *out = nullptr;
        long len = -1;
        EXPECT_EQ(legacy_encoding_to_utf8(c.encoding, c.bytes.data(), static_cast<long>(c.bytes.size()), &out, &len),
                  c.status)
            << c.encoding;
        ASSERT_NE(out, nullptr);
        if (c.status == 0) {
            EXPECT_EQ(std::string(out, static_cast<size_t>(len)), c.utf8) << c.encoding;
        }
        sysmem_freeptr(out);
    }
}

TEST(legacy_encodings_test, unknown_numbers_leave_the_output_alone)
{
    char *out = nullptr;
    EXPECT_EQ(legacy_encoding_to_utf8(0x7777, "a", 1, &out, nullptr), kLegacyEncodingUnknown);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(legacy_encoding_name(0x7777), nullptr);
}

TEST(legacy_encodings_test, every_listed_number_has_a_working_converter)
{
    for (long n = 0; n < 0x10000; ++n) {
        if (!legacy_encoding_name(n))
            continue;
        char *out = nullptr;
        EXPECT_EQ(legacy_encoding_to_utf8(n, "a", 1, &out, nullptr), 0) << n << " " << legacy_encoding_name(n);
        sysmem_freeptr(out);
    }
}

}
