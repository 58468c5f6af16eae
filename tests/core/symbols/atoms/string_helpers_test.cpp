/*
 * Pins down the C string helpers by running them on small tables of inputs and comparing both the
 * text and the return value. Most tests loop over a local table whose rows carry the input, the
 * arguments and the expected result, and SCOPED_TRACE names the failing row. Helpers that edit in
 * place get a fresh stack or vector buffer per row, while those that return a block have its size
 * checked before it is freed. Null arguments, zero sizes and texts at the buffer limits are mostly
 * tried after the table. The tests share no state, so they can run in any order.
 */
#include "core/symbols/atoms/string_helpers.h"

#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Takes ownership of the block: the text is copied out before the free, so the caller can compare
// it but must not use the pointer again. A null block reads as "<null>", which keeps it apart from
// an empty text.
std::string taken(char *block)
{
    std::string s = block ? block : "<null>";
    sysmem_freeptr(block);
    return s;
}

// The attribute has the compiler check the arguments from the fourth on against the format in the
// third.
void vformat(char *buf, size_t size, const char *fmt, ...) __attribute__((format(printf, 3, 4)));
// Wraps the variadic arguments in a va_list so that vsnprintf_zero can be run on the same rows as
// snprintf_zero. Its return value is dropped; the rows compare only the text it wrote.
void vformat(char *buf, size_t size, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    vsnprintf_zero(buf, size, fmt, args);
    va_end(args);
}

TEST(StringHelpersTest, snprintf_zero_always_terminates_within_size)
{
    // The result is the length of the full text, not of what was stored. "ab 12" has 5 characters,
    // so size 4 keeps "ab " plus the terminator and still returns 5.
    struct row {
        size_t size;
        std::string text;
        int result;
    } rows[] = {
        {16, "ab 12", 5},
        {4, "ab ", 5},
        {1, "", 5},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.size);
        char buf[16];
        // The fill leaves no zero byte in the buffer, so the terminator that ends the comparison
        // has to come from the call.
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(snprintf_zero(buf, r.size, "%s %d", "ab", 12), r.result);
        EXPECT_EQ(std::string(buf), r.text);
        std::memset(buf, 'x', sizeof buf);
        vformat(buf, r.size, "%s %d", "ab", 12);
        EXPECT_EQ(std::string(buf), r.text);
    }
    char one = 'x';
    EXPECT_EQ(snprintf_zero(&one, 0, "abc"), 3) << "size 0 writes nothing";
    EXPECT_EQ(one, 'x');
    EXPECT_EQ(snprintf_zero(nullptr, 8, "abc"), 3);
}

TEST(StringHelpersTest, strncpy_and_strncat_zero_stay_in_size)
{
    // The size counts the whole destination with its terminator, not the bytes to add. Appending
    // "abc" to "12" with size 4 leaves room for one character, giving "12a". A null result means
    // nothing was changed: the size is zero or negative, or the destination has no terminator
    // within it, as "1234" with size 4. "123" with size 4 is full but valid, so it returns the
    // buffer.
    struct row {
        const char *name;
        bool cat;
        const char *dst;
        const char *src;
        long size;
        bool null_result;
        std::string text;
    } rows[] = {
        {"copy fits", false, "", "abc", 8, false, "abc"},
        {"copy cut", false, "", "abcdef", 4, false, "abc"},
        {"copy size 1", false, "zz", "abc", 1, false, ""},
        {"copy size 0", false, "zz", "abc", 0, true, "zz"},
        {"append cut", true, "12", "abc", 4, false, "12a"},
        {"append fits", true, "12", "abc", 8, false, "12abc"},
        {"append to a full text", true, "123", "abc", 4, false, "123"},
        {"destination fills size", true, "1234", "abc", 4, true, "1234"},
        {"append size 0", true, "12", "abc", 0, true, "12"},
        {"append negative size", true, "12", "abc", -1, true, "12"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        char buf[16] = {};
        std::strcpy(buf, r.dst);
        char *got = r.cat ? strncat_zero(buf, r.src, r.size) : strncpy_zero(buf, r.src, r.size);
        EXPECT_EQ(got == nullptr, r.null_result);
        if (!r.null_result) {
            EXPECT_EQ(got, buf);
        }
        EXPECT_EQ(std::string(buf), r.text);
    }
    char buf[4] = "ab";
    EXPECT_EQ(strncpy_zero(nullptr, "a", 4), nullptr);
    EXPECT_EQ(strncpy_zero(buf, nullptr, 4), nullptr);
    EXPECT_EQ(strncat_zero(buf, nullptr, 4), nullptr);
}

TEST(StringHelpersTest, newstr_copies_into_a_block)
{
    char *s = newstr("hello");
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s, "hello");
    // Five characters and the terminator.
    EXPECT_EQ(sysmem_ptrsize(s), 6);
    freestring(s);
    EXPECT_EQ(newstr(nullptr), nullptr);
    freestring(nullptr);
}

TEST(StringHelpersTest, case_conversion_touches_ascii_letters_only)
{
    // The two bytes before Q are one UTF-8 letter outside ASCII; both must survive each conversion
    // unchanged.
    char text[] = "aZ9-\xc3\xa9Q";
    lower_string(text);
    EXPECT_STREQ(text, "az9-\xc3\xa9q");
    upper_string(text);
    EXPECT_STREQ(text, "AZ9-\xc3\xa9Q");
    // The punctuation rows sit directly beside the letter ranges: '@' and '[' enclose A to Z, '`'
    // and '{' enclose a to z. An off-by-one in a range check shows up here. The last row is a byte
    // above 127, which is negative where char is signed.
    struct row {
        char in, lower, upper;
    } rows[] = {{'a', 'a', 'A'}, {'Z', 'z', 'Z'}, {'@', '@', '@'}, {'[', '[', '['}, {'`', '`', '`'}, {'{', '{', '{'}, {'\xe9', '\xe9', '\xe9'}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(char_tolower(r.in), r.lower);
        EXPECT_EQ(char_toupper(r.in), r.upper);
    }
    lower_string(nullptr);
    upper_string(nullptr);
}

TEST(StringHelpersTest, pascal_copies)
{
    // A Pascal string needs at most 256 bytes, one for the length and 255 for the text, so the
    // 300-character source below cannot overrun this array.
    unsigned char p[300];
    ctopcpy(p, "abc");
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(std::memcmp(p + 1, "abc", 3), 0);

    std::string longer(300, 'x');
    ctopcpy(p, longer.c_str());
    EXPECT_EQ(p[0], 255) << "the length byte is capped";

    // The length byte says 2, so the 'Z' after it is not part of the text and must not reach the C
    // string.
    const unsigned char src[] = {2, 'h', 'i', 'Z'};
    char c[8];
    std::memset(c, 'x', sizeof c);
    ptoccpy(c, src);
    EXPECT_STREQ(c, "hi");

    unsigned char dst[8] = {};
    // pstrcpy takes the source first and the destination second, the reverse of ptoccpy and
    // ctopcpy above.
    pstrcpy(src, dst);
    EXPECT_EQ(std::memcmp(dst, src, 3), 0);
    EXPECT_EQ(dst[3], 0) << "only the length byte and its bytes";
}

TEST(StringHelpersTest, ostypestring_writes_the_code_most_significant_first)
{
    // The highest byte comes first: 0x54, 0x45, 0x58, 0x54 are the ASCII codes of T, E, X, T.
    EXPECT_STREQ(OSTypeString(0x54455854), "TEXT");
    EXPECT_STREQ(OSTypeString(0x7a6f7662), "zovb");
}

TEST(StringHelpersTest, debracket_and_unquote)
{
    // A leading bracket costs the text its last character too, whether or not that is a closing
    // bracket: "[x" becomes empty. Nested pairs go in one call, and a closing bracket without a
    // leading one stays.
    struct row {
        const char *in;
        std::string out;
    } brackets[] = {
        {"[x", ""}, {"[[a]]", "a"}, {"[a b]", "a b"}, {"a]", "a]"}, {"[", ""}, {"", ""}, {"[[x", ""},
    };
    for (const row &r : brackets) {
        SCOPED_TRACE(r.in);
        char buf[16];
        std::strcpy(buf, r.in);
        debracket(buf);
        EXPECT_EQ(std::string(buf), r.out);
    }
    debracket(nullptr);

    // The opening quote is skipped by returning buf + 1, not by shifting the text, so callers must
    // use the returned pointer. Both ends need the same quote character. A lone quote yields an
    // empty text, still one byte in.
    struct qrow {
        const char *in;
        std::string out;
        bool moved;
    } quotes[] = {
        {"\"abc\"", "abc", true},
        {"'abc'", "abc", true},
        {"\"abc'", "\"abc'", false},
        {"abc", "abc", false},
        {"\"", "", true},
        {"", "", false},
    };
    for (const qrow &r : quotes) {
        SCOPED_TRACE(r.in);
        char buf[16];
        std::strcpy(buf, r.in);
        char *got = unquote_string(buf);
        EXPECT_EQ(std::string(got), r.out);
        EXPECT_EQ(got == buf + 1, r.moved);
    }
    EXPECT_EQ(unquote_string(nullptr), nullptr);
}

TEST(StringHelpersTest, quotestring_quotes_texts_with_white_space)
{
    // When no quotes are needed the input pointer itself comes back, so a caller can't assume a
    // separate copy. A text that is already quoted counts as such, even with a space inside.
    struct row {
        const char *in;
        std::string out;
        bool same;
    } rows[] = {
        {"a b", "\"a b\"", false},
        {"a\tb", "\"a\tb\"", false},
        {"ab", "ab", true},
        {"", "", true},
        {"\"a b\"", "\"a b\"", true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.in);
        const char *got = quotestring(r.in);
        EXPECT_EQ(std::string(got), r.out);
        EXPECT_EQ(got == r.in, r.same);
    }
    // White space only beyond the first 2,045 bytes does not count; a long
    // text with early white space is cut to 2,045 bytes between the quotes.
    std::string late(2045, 'x');
    // This puts the space at index 2,045, the first position that is no longer searched.
    late += " y";
    EXPECT_EQ(quotestring(late.c_str()), late.c_str());
    std::string early = "a " + std::string(3000, 'x');
    std::string got = quotestring(early.c_str());
    // 2,045 bytes of text plus two quotes.
    EXPECT_EQ(got.size(), 2047u);
    EXPECT_EQ(got, "\"" + early.substr(0, 2045) + "\"");
    EXPECT_EQ(quotestring(nullptr), nullptr);
}

TEST(StringHelpersTest, quotestring_copy_per_flags)
{
    // Without force, only white space brings quotes. Forcing a text that has white space gives two
    // levels: outer quotes around an inner pair written with backslashes. Escape puts a backslash
    // before the quotes already enclosing the text and adds no further pair, even with force set.
    // A lone quote is not a pair and stays as it is.
    struct row {
        const char *src;
        long force;
        long escape;
        std::string out;
    } rows[] = {
        {"ab", 0, 0, "ab"},
        {"ab", 1, 0, "\"ab\""},
        {"a b", 0, 0, "\"a b\""},
        {"a b", 1, 0, "\"\\\"a b\\\"\""},
        {"\"ab\"", 0, 1, "\\\"ab\\\""},
        {"\"a b\"", 1, 1, "\\\"a b\\\""},
        {"\"ab\"", 0, 0, "\"ab\""},
        {"\"", 0, 1, "\""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.src) + " force " + std::to_string(r.force) + " escape " + std::to_string(r.escape));
        char buf[32];
        quotestring_copy(r.src, buf, r.force, r.escape);
        EXPECT_EQ(std::string(buf), r.out);
    }
}

TEST(StringHelpersTest, requote_quotes_spaces_and_numbers)
{
    // A number here is an optional minus, digits and at most one point, so "1.2.3", "-" and "1-2"
    // stay bare. When quotes are added, a backslash before a comma or space is dropped, while one
    // before a backslash or a quote is kept.
    struct row {
        const char *in;
        std::string out;
    } rows[] = {
        {"abc", "abc"},
        {"a b", "\"a b\""},
        {"12", "\"12\""},
        {"-1.5", "\"-1.5\""},
        {".5", "\".5\""},
        {"1.2.3", "1.2.3"},
        {"-", "-"},
        {"1-2", "1-2"},
        {"", ""},
        {"a\\,b c", "\"a,b c\""},
        {"a\\\\b c", "\"a\\\\b c\""},
        {"a\\\"b c", "\"a\\\"b c\""},
        {"a\\ b", "\"a b\""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.in);
        // requote gets no size and may grow the text in place, so the buffer has the full 32,768
        // bytes.
        std::vector<char> buf(32768);
        std::strcpy(buf.data(), r.in);
        requote(buf.data());
        EXPECT_EQ(std::string(buf.data()), r.out);
    }
    std::vector<char> buf(32768, 'x');
    // The leading space forces quoting of a text that already fills the buffer. Two quotes would
    // need 32,769 characters, so the text loses two and the closing quote lands at index 32,766.
    buf[0] = ' ';
    buf[32767] = '\0';
    requote(buf.data());
    EXPECT_EQ(std::strlen(buf.data()), 32767u) << "the quoted text stays inside the buffer";
    EXPECT_EQ(buf[32766], '"');
}

TEST(StringHelpersTest, slash_flags_escapes_what_message_text_needs)
{
    // Bit 1 of the flags leaves commas alone and bit 2 semicolons; quotes and backslashes are
    // escaped even with both set. A dollar is escaped before a 1 but not before 0 or a letter.
    // Result 0 means nothing needed escaping, and the output is then emptied, not filled with a
    // copy, so the caller must go on using the source.
    struct row {
        const char *src;
        long flags;
        long result;
        std::string out;
    } rows[] = {
        {"plain", 0, 0, ""},
        {"$1", 0, 1, "\\$1"},
        {"$1a,", 0, 1, "\\$1a,"},
        {"$0", 0, 0, ""},
        {"$a", 0, 0, ""},
        {"a,b", 0, 1, "a\\,b"},
        {"a,b", 1, 0, ""},
        {"a;b", 0, 1, "a\\;b"},
        {"a;b", 2, 0, ""},
        {"a;b,c", 3, 0, ""},
        {"q\"", 3, 1, "q\\\""},
        {"b\\s", 0, 1, "b\\\\s"},
        {"a,b;c", 1, 1, "a,b\\;c"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.src) + " flags " + std::to_string(r.flags));
        char buf[64] = "junk";
        EXPECT_EQ(slash_flags(buf, r.src, r.flags), r.result);
        EXPECT_EQ(std::string(buf), r.out);
    }
    // Escaping doubles the text to 40,000 bytes, more than the buffer holds. The output stops
    // after 16,383 whole pairs, which is 32,766 bytes.
    std::string many(20000, ',');
    std::vector<char> buf(32768);
    EXPECT_EQ(slash_flags(buf.data(), many.c_str(), 0), 1);
    EXPECT_EQ(std::strlen(buf.data()), 32766u) << "escapes stop at 32,766 bytes, pairs whole";
    EXPECT_EQ(slash_flags(buf.data(), nullptr, 0), 0);
}

TEST(StringHelpersTest, eatzeros_trims_and_corrects_float_text)
{
    // Trailing zeros go but the point stays, so "12.000000" becomes "12.". A run of nines near the
    // end rounds up, as "12.129990" to "12.13", and a small tail after zeros is cut, as
    // "12.120001" to "12.12". When all decimals are nines the text is rebuilt from intpart, one
    // further from zero: 12 gives "13." and -12 gives "-13.". With an intpart of -1, 0 or 1 such a
    // text is left alone.
    struct row {
        const char *in;
        long intpart;
        std::string out;
    } rows[] = {
        {"12.129990", 12, "12.13"},
        {"12.999999", 12, "13."},
        {"-12.999999", -12, "-13."},
        {"1.999999", 1, "1.999999"},
        {"-1.999999", -1, "-1.999999"},
        {"0.999999", 0, "0.999999"},
        {"12.500000", 12, "12.5"},
        {"12.000000", 12, "12."},
        {"12", 12, "12"},
        {"12.399999", 12, "12.4"},
        {"12.149991", 12, "12.15"},
        {"12.149701", 12, "12.149701"},
        {"12.120001", 12, "12.12"},
        {"12.100001", 12, "12.1"},
        {"12.000001", 12, "12."},
        {"12.102001", 12, "12.102001"},
        {"12.300401", 12, "12.3"},
        {"12.000401", 12, "12."},
        {"12.303401", 12, "12.303401"},
        {"12.1234", 12, "12.1234"},
        {"99.999999", 99, "100."},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.in);
        char buf[32];
        std::strcpy(buf, r.in);
        eatzeros(buf, r.intpart);
        EXPECT_EQ(std::string(buf), r.out);
    }
    eatzeros(nullptr, 5);
}

TEST(StringHelpersTest, substitute_replaces_every_occurrence_left_to_right)
{
    // The search resumes after the matched text and does not look at what was inserted: "aaa" with
    // "aa" to "b" gives "ba", and replacing "ab" by "abab" ends. An empty or null search text
    // gives a plain copy, and a null replacement deletes. Ignoring case covers ASCII only, so the
    // accented capital in the last row does not match its small form.
    struct row {
        const char *text;
        const char *oldtext;
        const char *newtext;
        long ignorecase;
        std::string out;
    } rows[] = {
        {"a-b-c", "-", "+", 0, "a+b+c"},
        {"aaa", "aa", "b", 0, "ba"},
        {"abab", "ab", "abab", 0, "abababab"},
        {"Foo foo FOO", "foo", "x", 0, "Foo x FOO"},
        {"Foo foo FOO", "foo", "x", 1, "x x x"},
        {"abc", "", "x", 0, "abc"},
        {"abc", "b", "", 0, "ac"},
        {"abc", "b", nullptr, 0, "ac"},
        {"abc", nullptr, "x", 0, "abc"},
        {"ab", "abc", "x", 0, "ab"},
        {"", "a", "b", 0, ""},
        {"caf\xc3\xa9 caf\xc3\xa9", "\xc3\xa9", "e", 0, "cafe cafe"},
        {"\xc3\x89t\xc3\xa9", "\xc3\xa9", "e", 1, "\xc3\x89te"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.text) + " / " + (r.oldtext ? r.oldtext : "null"));
        char *got = stringutils_substitute(r.text, r.oldtext, r.newtext, r.ignorecase);
        ASSERT_NE(got, nullptr);
        EXPECT_EQ(sysmem_ptrsize(got), static_cast<t_ptr_size>(r.out.size() + 1)) << "exactly the length and a zero";
        EXPECT_EQ(taken(got), r.out);
    }
    EXPECT_EQ(stringutils_substitute(nullptr, "a", "b", 0), nullptr);
}

TEST(StringHelpersTest, sql_escapes_bracket_wildcards)
{
    // The backslash variant differs only in the percent sign; the underscore gets brackets in
    // both.
    struct row {
        const char *text;
        std::string plain;
        std::string backslash;
    } rows[] = {
        {"a_b%", "a[_]b[%]", "a[_]b\\%"},
        {"", "", ""},
        {"abc", "abc", "abc"},
        {"%%", "[%][%]", "\\%\\%"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        char *plain = sqlstring_escape(r.text);
        ASSERT_NE(plain, nullptr);
        // The block is sized for the worst case, where every byte turns into three: "a_b%" gets 13
        // bytes though its result needs 9. The size has to be read before taken frees the block.
        EXPECT_EQ(sysmem_ptrsize(plain), static_cast<t_ptr_size>(3 * std::strlen(r.text) + 1));
        EXPECT_EQ(taken(plain), r.plain);
        EXPECT_EQ(taken(sqlstring_escape_backslash(r.text)), r.backslash);
    }
    EXPECT_EQ(sqlstring_escape(nullptr), nullptr);
    EXPECT_EQ(sqlstring_escape_backslash(nullptr), nullptr);
}

}
