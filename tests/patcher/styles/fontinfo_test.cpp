/*
 * Checks the lookups between font numbers and names, and the conversion of encoded text to UTF-8.
 * The two lookups are not inverses: number 1 gives Arial, while Arial gives 139. Converted text
 * comes back either in new memory that the caller frees or in the same handle, resized.
 */
#include "zov/fontinfo.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

class fontinfo_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        zov_test::kernel_init();
        fontinfo_init();
    }
};

// Number 315 has its own name, while 316 and negative numbers fall back to Arial.
TEST_F(fontinfo_test, names_of_numbers)
{
    struct {
        short number;
        const char *name;
    } cases[] = {
        {0, "Arial"}, {1, "Arial"}, {3, "Geneva"}, {12077, "Arial Black"}, {24, "Wingdings"},
        {315, "WST_Span"}, {316, "Arial"}, {-5, "Arial"},
    };
    for (const auto &c : cases)
        EXPECT_STREQ(fontinfo_getname(c.number)->s_name, c.name) << c.number;
}

TEST_F(fontinfo_test, numbers_of_names_keep_the_last_row)
{
    struct {
        const char *name;
        long number;
    } cases[] = {
        {"ARIAL", 139},        {"Geneva", 3},          {"Times New Roman", 140}, {"Courier New", 141},
        {"wingdings", 24},     {"MS Sans Serif", 133}, {"Arial Black", 12077},   {"No Such Face", -1},
    };
    // Names match without regard to case, and an unknown name gives -1. Where several numbers
    // share a name, as 1 and 139 do for Arial, the last row decides.
    for (const auto &c : cases)
        EXPECT_EQ(fontinfo_getnumber(gensym(c.name)), c.number) << c.name;
}

TEST_F(fontinfo_test, add_replaces_rows_in_both_tables)
{
    fontinfo_add(nullptr, 9000, gensym("Zov Sans"));
    EXPECT_STREQ(fontinfo_getname(9000)->s_name, "Zov Sans");
    EXPECT_EQ(fontinfo_getnumber(gensym("zov sans")), 9000);
}

TEST_F(fontinfo_test, sizes_scale_by_one)
{
    EXPECT_DOUBLE_EQ(fontinfo_getsize(9), 9.0);
    EXPECT_EQ(fontinfo_getencoding(), 0);
    EXPECT_EQ(fontinfo_prefcheckencoding(), 1);
}

TEST_F(fontinfo_test, convert_reads_exactly_length_bytes)
{
    // Mac Roman 0x8E is e with acute; the text is neither terminated nor free
    // of zero bytes, and the length alone bounds it.
    char text[] = {'a', '\x8e', 0, 'b', 'X', 'X'};
    char *out = nullptr;
    // Four input bytes become five, because 0x8E turns into the two bytes c3 a9. The zero byte is
    // carried through and the two X bytes are never read.
    EXPECT_EQ(fontinfo_convert(nullptr, text, 4, 0, &out), 0);
    ASSERT_NE(out, nullptr);
    // Both strings are given a length of 5, since without it they would end at the embedded zero.
    EXPECT_EQ(std::string(out, 5), std::string("a\xc3\xa9\0b", 5));
    EXPECT_EQ(out[5], 0);
    sysmem_freeptr(out);
}

TEST_F(fontinfo_test, convert_reports_substitutes_and_unknown_encodings)
{
    zov_test::console_capture console;
    char sjis[] = {'\x82', '\xa0', '\xff'};
    char *out = nullptr;
    // The pair 82 a0 is a Shift-JIS kana and converts normally, while ff is not valid there. The
    // result is an error code, yet the text is still delivered and must be freed.
    EXPECT_EQ(fontinfo_convert(nullptr, sjis, 3, 1, &out), -8783);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::strncmp(out, "\xe3\x81\x82", 3), 0);
    sysmem_freeptr(out);

    // A marker address that is never dereferenced. It shows that an unknown encoding leaves the
    // output pointer untouched, so there is nothing to free.
    char *kept = reinterpret_cast<char *>(0x1);
    EXPECT_EQ(fontinfo_convert(nullptr, sjis, 3, 0x7777, &kept), -1);
    EXPECT_EQ(kept, reinterpret_cast<char *>(0x1));
    ASSERT_FALSE(console.texts().empty());
    EXPECT_EQ(console.texts().back(), "error -1 converting text");
}

TEST_F(fontinfo_test, reconverthandle_rereads_mac_roman_text_in_another_encoding)
{
    // Windows-1252 0x80 (the euro sign) read as Mac Roman became A with diaeresis.
    const char misread[] = "price \xc3\x84";
    t_handle h = sysmem_newhandle(sizeof(misread));
    std::memcpy(*h, misread, sizeof(misread));
    // The text grows from 9 to 10 bytes with its terminator, as the two-byte letter becomes the
    // three-byte euro sign. The block may move, so the checks read through *h again.
    fontinfo_reconverthandle(nullptr, h, 0x500);
    EXPECT_STREQ(*h, "price \xe2\x82\xac");
    EXPECT_EQ(sysmem_handlesize(h), static_cast<t_ptr_size>(std::strlen("price \xe2\x82\xac") + 1));
    sysmem_freehandle(h);
}

}
