/*
 * Checks conversion between named character sets, the guessing and validating of encodings,
 * stepping through UTF-8 by characters, and the passage to and from UTF-16. Most tests run a table
 * of inputs through one function and compare bytes, lengths and flags. Results that come back as
 * new blocks belong to the caller, so the tests release them with sysmem_freeptr. What a returned
 * length means differs between functions: it may include a closing 0, leave it out, or give the
 * size of the whole block.
 */
#include "core/symbols/text/charset.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"

#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using bytes = std::vector<unsigned char>;

// The kernel comes up before the character set code, once for the suite rather than once per test.
class CharsetTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        charset_init();
    }
};

bytes to_bytes(const char *p, long n)
{
    return bytes(reinterpret_cast<const unsigned char *>(p), reinterpret_cast<const unsigned char *>(p) + n);
}

// An exact-size heap copy, so a read past the end is caught.
struct exact_buffer {
    // Takes just the bytes given and adds no closing 0, so a row for a function that reads to the
    // terminator has to list the 0 itself.
    explicit exact_buffer(const bytes &b) : data(b) {}
    const char *get() const { return reinterpret_cast<const char *>(data.data()); }
    long size() const { return static_cast<long>(data.size()); }
    bytes data;
};

// The returned length counts the closing 0: one Mac Roman byte 0x8E gives three bytes, 0xC3 0xA9
// 0x00. One byte is added even after UTF-16 output, which then has an odd length. A byte order
// mark is converted like other text, and the pair 0xD834 0xDD1E becomes one four-byte character.
TEST_F(CharsetTest, charset_convert_converts_between_named_sets)
{
    struct row {
        const char *from;
        bytes in;
        const char *to;
        bytes out; // the trailing 0 byte included
    };
    const row rows[] = {
        {"macroman", {0x8E}, "utf-8", {0xC3, 0xA9, 0x00}},
        {"macroman", {0x8A, 'b'}, "utf-8", {0xC3, 0xA4, 'b', 0x00}},
        {"utf-8", {0xC3, 0xA9}, "macroman", {0x8E, 0x00}},
        {"iso-8859-1", {0xE9}, "utf-8", {0xC3, 0xA9, 0x00}},
        {"us-ascii", {'a', 'b', 'c'}, "utf-8", {'a', 'b', 'c', 0x00}},
        {"ms-ansi", {0x80}, "utf-8", {0xE2, 0x82, 0xAC, 0x00}},
        {"shift_jis", {0x82, 0xA0}, "utf-8", {0xE3, 0x81, 0x82, 0x00}},
        // UTF-16 sources are read in their own byte order, two bytes a unit.
        {"utf-16", {0x00, 'a', 0x00, 0xE9}, "utf-8", {'a', 0xC3, 0xA9, 0x00}},
        {"utf-16be", {0xFE, 0xFF, 0x00, 'a'}, "utf-8", {0xEF, 0xBB, 0xBF, 'a', 0x00}},
        {"utf-16be", {0xD8, 0x34, 0xDD, 0x1E}, "utf-8", {0xF0, 0x9D, 0x84, 0x9E, 0x00}},
        {"utf-16le", {'a', 0x00, 0xE9, 0x00}, "utf-8", {'a', 0xC3, 0xA9, 0x00}},
        {"utf-8", {'a', 0xC3, 0xA9}, "utf-16", {0x00, 'a', 0x00, 0xE9, 0x00}},
        // Output that already ends with a 0 byte gets none added.
        {"utf-8", {'a', 0xC3, 0xA9}, "utf-16le", {'a', 0x00, 0xE9, 0x00}},
        {"utf-8", {'a', 0x00}, "utf-8", {'a', 0x00}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.from) + " -> " + r.to);
        exact_buffer in(r.in);
        char *out = nullptr;
        // Starts at -1 so that a length left unwritten would not pass for a result.
        long len = -1;
        ASSERT_EQ(charset_convert(gensym(r.from), in.get(), in.size(), gensym(r.to), &out, &len), ERR_NONE);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(to_bytes(out, len), r.out);
        sysmem_freeptr(out);
    }
}

// Names are matched exactly, case included, so "UTF-8" is refused where "utf-8" works. Either side
// may be the bad one, and a null name fails in the same way as an unknown one.
TEST_F(CharsetTest, converter_new_refuses_unknown_or_missing_names)
{
    struct row {
        t_symbol *from;
        t_symbol *to;
    };
    const row rows[] = {
        {gensym("binary"), gensym("utf-8")},   {gensym("utf-8"), gensym("binary")},
        {gensym("latin-9"), gensym("utf-8")},  {gensym("UTF-8"), gensym("utf-8")},
        {nullptr, gensym("utf-8")},            {gensym("macroman"), nullptr},
        {gensym(""), gensym("utf-8")},
    };
    for (const row &r : rows) {
        // A new capture for each row, so the comparison also proves that a refusal posts exactly
        // one line.
        zov_test::console_capture console;
        EXPECT_EQ(charset_converter_new(r.from, r.to), nullptr);
        EXPECT_EQ(console.texts(),
                  std::vector<std::string>{
                      "charset: could not create new converter (bad or no character set supplied)"});
    }
}

// The same converter can be made as an object by class name and driven by message. The two atoms
// are the source and target names, in that order.
TEST_F(CharsetTest, converter_is_a_nobox_class_with_a_convert_method)
{
    EXPECT_NE(class_findbyname(gensym("nobox"), gensym("charset_converter")), nullptr);

    t_atom args[2];
    atom_setsym(args, gensym("macroman"));
    atom_setsym(args + 1, gensym("utf-8"));
    void *x = object_new_typed(gensym("nobox"), gensym("charset_converter"), 2, args);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_classname(x), gensym("charset_converter"));

    const char in[] = "\x8E";
    char *out = nullptr;
    long len = 0;
    // The method is called through a generic entry, so the length 1 is cast to a pointer-sized
    // argument and the result is cast back to an integer before the comparison.
    auto r = reinterpret_cast<t_ptr_int>(
        object_method(x, gensym("convert"), in, reinterpret_cast<void *>(static_cast<t_ptr_int>(1)), &out, &len));
    EXPECT_EQ(r, ERR_NONE);
    EXPECT_EQ(to_bytes(out, len), (bytes{0xC3, 0xA9}));
    sysmem_freeptr(out);
    EXPECT_EQ(object_free(x), ERR_NONE);

    // A typed creation without names is a missing character set.
    zov_test::console_capture console;
    EXPECT_EQ(object_new_typed(gensym("nobox"), gensym("charset_converter"), 0, nullptr), nullptr);
    EXPECT_EQ(console.texts(),
              std::vector<std::string>{"charset: could not create new converter (bad or no character set supplied)"});
}

// Both outputs are cleared on failure, so a caller can test the pointer alone. An empty or
// negative length is an error here, not a request to read up to the terminator as in some of the
// other functions.
TEST_F(CharsetTest, converter_convert_fails_on_missing_arguments)
{
    t_charset_converter *x = charset_converter_new(gensym("utf-8"), gensym("macroman"));
    ASSERT_NE(x, nullptr);
    // A pointer that is neither null nor usable: it must be overwritten before the check below can
    // succeed.
    char *out = reinterpret_cast<char *>(0x1);
    long len = 7;
    EXPECT_EQ(charset_converter_convert(x, nullptr, 3, &out, &len), ERR_FAILED);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(charset_converter_convert(x, "abc", 0, &out, &len), ERR_FAILED);
    EXPECT_EQ(charset_converter_convert(x, "abc", -1, &out, &len), ERR_FAILED);
    EXPECT_EQ(charset_converter_convert(x, "abc", 3, nullptr, &len), ERR_FAILED);
    EXPECT_EQ(charset_converter_convert(x, "abc", 3, &out, nullptr), ERR_FAILED);
    EXPECT_EQ(charset_converter_convert(nullptr, "abc", 3, &out, &len), ERR_FAILED);

    // Without the class's own 0 byte: exactly the bytes converted.
    ASSERT_EQ(charset_converter_convert(x, "ab", 2, &out, &len), ERR_NONE);
    EXPECT_EQ(to_bytes(out, len), (bytes{'a', 'b'}));
    sysmem_freeptr(out);
    object_free(x);
}

// Two ways to fail: a name no converter can be made for, which posts a message, and an empty text
// between known sets. Stale outputs are replaced by null and 0 in both cases.
TEST_F(CharsetTest, charset_convert_failure_leaves_no_text)
{
    zov_test::console_capture console;
    char *out = reinterpret_cast<char *>(0x1);
    long len = 9;
    EXPECT_EQ(charset_convert(gensym("klingon"), "a", 1, gensym("utf-8"), &out, &len), ERR_FAILED);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(console.texts(),
              std::vector<std::string>{"charset: could not create new converter (bad or no character set supplied)"});

    // Set to a stale value again, since the first call has already cleared it and would hide a
    // missing reset.
    out = reinterpret_cast<char *>(0x1);
    EXPECT_EQ(charset_convert(gensym("utf-8"), "", 0, gensym("macroman"), &out, &len), ERR_FAILED);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(len, 0);
}

// A negative length reads up to the terminator and counts it in the result, so five bytes of text
// give 0x8E, t, 0x8E, 0x00 and a length of 4.
TEST_F(CharsetTest, utf8_to_macroman_takes_the_terminator_with_a_negative_length)
{
    long len = -1;
    char *out = charset_utf8tomacroman("\xC3\xA9t\xC3\xA9", -1, &len);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(to_bytes(out, len), (bytes{0x8E, 't', 0x8E, 0x00}));
    sysmem_freeptr(out);

    // The length is in bytes, not characters: 2 covers the accented letter and stops before the t.
    // The closing 0 is present but left out of the returned length of 1.
    out = charset_utf8tomacroman("\xC3\xA9t", 2, &len);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(to_bytes(out, len), (bytes{0x8E}));
    EXPECT_EQ(out[len], 0);
    sysmem_freeptr(out);

    EXPECT_EQ(charset_utf8tomacroman(nullptr, 3, &len), nullptr);
    EXPECT_EQ(len, 0);
    // The length pointer is optional, and a length of 0 returns no block at all.
    EXPECT_EQ(charset_utf8tomacroman("abc", 0, nullptr), nullptr);
}

// No guess is made about the input. 0xC3 0xA9 would be one character as UTF-8, but is read as two
// Mac Roman characters and becomes five bytes. A name that is plain ASCII returns the very same
// symbol, and null stays null.
TEST_F(CharsetTest, macroman_symbols_become_utf8)
{
    struct row {
        const char *name;
        const char *expected;
    };
    const row rows[] = {
        {"plain", "plain"},
        {"caf\x8E", "caf\xC3\xA9"},
        {"\x8A\x9A", "\xC3\xA4\xC3\xB6"},
        // Valid UTF-8 is read as Mac Roman all the same.
        {"\xC3\xA9", "\xE2\x88\x9A\xC2\xA9"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(charset_macromantoutf8_sym(gensym(r.name)), gensym(r.expected));
    }
    t_symbol *ascii = gensym("ascii_name");
    EXPECT_EQ(charset_macromantoutf8_sym(ascii), ascii);
    EXPECT_EQ(charset_macromantoutf8_sym(nullptr), nullptr);
}

// Four threads convert in both directions at the same time, 300 rounds each, to show that shared
// converters do not mix up their output.
TEST_F(CharsetTest, cached_converters_serve_several_threads)
{
    t_symbol *in = gensym("\x8E\x8A\x9A\x9F");
    t_symbol *expected = gensym("\xC3\xA9\xC3\xA4\xC3\xB6\xC3\xBC");
    std::vector<std::thread> threads;
    // One counter per thread: each thread writes its own element, so no lock is needed, and the
    // totals are read after the join.
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                if (charset_macromantoutf8_sym(in) != expected)
                    ++wrong[t];
                long len = 0;
                char *m = charset_utf8tomacroman(expected->s_name, -1, &len);
                // Four characters of one byte each plus the terminator make 5, and comparing 5
                // bytes checks the closing 0 too.
                if (!m || len != 5 || std::memcmp(m, in->s_name, 5) != 0)
                    ++wrong[t];
                sysmem_freeptr(m);
            }
        });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
}

// Validity goes by lead byte, continuation bytes and length. 0xC0, 0xC1 and 0xF5 are refused as
// leads. A 0 byte is accepted as the last byte within the length but not before it: a, 0, b passes
// with length 2 and fails with 3. The ASCII flag is a separate answer, so a text can be invalid
// and still report 1.
TEST_F(CharsetTest, utf8_validity)
{
    struct row {
        bytes text;
        long len; // negative: up to the 0 byte
        long valid;
        long ascii;
    };
    const row rows[] = {
        {{0xC3, 0xA9}, 2, 1, 0},
        {{0xC0, 0x80}, 2, 0, 0},
        {{0xC1, 0xBF}, 2, 0, 0},
        {{0xED, 0xA0, 0x80}, 3, 1, 0},       // a surrogate passes
        {{0xE0, 0x80, 0x80}, 3, 1, 0},       // so does an overlong three-byte form
        {{0xF4, 0x8F, 0xBF, 0xBF}, 4, 1, 0},
        {{0xF5, 0x80, 0x80, 0x80}, 4, 0, 0},
        {{0xFF}, 1, 0, 0},
        {{0x80}, 1, 0, 0},
        {{0xE2, 0x82}, 2, 0, 0},             // cut short by the length
        {{0xE2, 0x82, 0xAC}, 2, 0, 0},
        {{0xC3, 'a'}, 2, 0, 0},
        {{'a', 0x00, 'b'}, 3, 0, 1},
        {{'a', 0x00, 'b'}, 2, 1, 1},
        {{'a', 'b', 0x00}, -1, 1, 1},
        {{'a', 0xC3, 0x00}, -1, 0, 0},       // the terminator is no continuation
        {{'a', 0xC3, 0xA9, 0x00, 0xFF}, -1, 1, 0},
        {{'a', 'b'}, 0, 1, 1},
        // The flag tells what was met before the scan stopped.
        {{'a', 0x00, 0xC3, 0xA9}, 4, 0, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(::testing::PrintToString(r.text) + " len " + std::to_string(r.len));
        exact_buffer in(r.text);
        long ascii = -1;
        EXPECT_EQ(charset_isvalidutf8(in.get(), r.len, &ascii), r.valid);
        EXPECT_EQ(ascii, r.ascii);
        // The flag pointer may be null, and leaving it out must not change the verdict.
        EXPECT_EQ(charset_isvalidutf8(in.get(), r.len, nullptr), r.valid);
    }
    EXPECT_EQ(charset_isvalidutf8(nullptr, 3, nullptr), 0);
}

// Fills n bytes with c, then overwrites the listed positions; filled(4, 'a', {{1, 0}}) gives a, 0,
// a, a. Positions are not checked, so they have to be below n.
bytes filled(size_t n, unsigned char c, std::initializer_list<std::pair<size_t, unsigned char>> at)
{
    bytes b(n, c);
    for (auto [i, v] : at)
        b[i] = v;
    return b;
}

// A byte order mark or valid UTF-8 settles the guess. Otherwise zero bytes decide between binary
// and Mac Roman: two zeros in one pair, or pairs with the zero first as well as pairs with it
// second, mean binary. The walk leaves out the tail of longer buffers, so the same zeros at 34 and
// 35 count in 40 bytes and go unseen in 41.
TEST_F(CharsetTest, encoding_guess)
{
    struct row {
        const char *what;
        bytes buf;
        const char *expected;
        long ascii;
    };
    const row rows[] = {
        {"ascii", {'a', 'b', 'c'}, "utf-8", 1},
        {"utf-8", {'a', 0xC3, 0xA9}, "utf-8", 0},
        {"utf-8 with its terminator", {'a', 0xC3, 0xA9, 0x00}, "utf-8", 0},
        {"little-endian mark", {0xFF, 0xFE, 'a', 0x00}, "utf-16le", 0},
        {"big-endian mark", {0xFE, 0xFF, 0x00, 'a'}, "utf-16be", 0},
        {"lone high byte", filled(100, 'a', {{50, 0xE9}}), "macroman", 0},
        {"zero pair", filled(100, 'a', {{0, 0xE9}, {20, 0}, {21, 0}}), "binary", 0},
        {"both zero orders", {0xE9, 0x00, 0x00, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I'}, "binary", 0},
        {"one zero order only", {0xE9, 0x00, 'b', 'c'}, "macroman", 0},
        {"utf-16le without a mark", filled(20, 0, {{0, 'a'}, {2, 0xE9}, {4, 'b'}, {6, 'c'}, {8, 'd'}, {10, 'e'},
                                                   {12, 'f'}, {14, 'g'}, {16, 'h'}, {18, 'i'}}),
         "binary", 1}, // the scan stopped at the first 0 byte
        // The last test looks at the start of the buffer, so a counted
        // terminator keeps a text Mac Roman; the odd tail is never paired.
        {"mac roman with its terminator", {'c', 'a', 'f', 0x8E, 0x00}, "macroman", 0},
        {"odd mac roman", {'c', 0x8E, 'f'}, "macroman", 0},
        // Above 40 bytes at least the last 10 stay unwalked.
        {"40 bytes, late zero pair", filled(40, 'a', {{0, 0xE9}, {34, 0}, {35, 0}}), "binary", 0},
        {"41 bytes, late zero pair", filled(41, 'a', {{0, 0xE9}, {34, 0}, {35, 0}}), "macroman", 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        exact_buffer in(r.buf);
        long ascii = -1;
        EXPECT_EQ(charset_whichencoding(in.get(), in.size(), &ascii), gensym(r.expected));
        EXPECT_EQ(ascii, r.ascii);
    }
    // A negative length reads to the terminator, and the flag pointer can be left out.
    EXPECT_EQ(charset_whichencoding("caf\x8E", -1, nullptr), gensym("macroman"));
    EXPECT_EQ(charset_whichencoding("caf\xC3\xA9", -1, nullptr), gensym("utf-8"));
}

// The length comes from the first byte alone: 0xC0 to 0xDF give 2, 0xE0 to 0xEF give 3, 0xF0 to
// 0xF7 give 4, and 0xF8 and up give 1. Continuation bytes and the terminator give 0, which a
// walker can take as its stop. This is looser than the validity check, which refuses 0xC0.
TEST_F(CharsetTest, walking_utf8_by_lead_bytes)
{
    struct length_row {
        bytes at;
        long length;
    };
    const length_row lengths[] = {
        {{'a'}, 1},  {{0x7F}, 1}, {{0xC0}, 2}, {{0xDF}, 2}, {{0xE0}, 3}, {{0xEF}, 3},
        {{0xF0}, 4}, {{0xF7}, 4}, {{0xF8}, 1}, {{0xFF}, 1}, {{0x80}, 0}, {{0xBF}, 0}, {{0x00}, 0},
    };
    for (const length_row &r : lengths) {
        SCOPED_TRACE(static_cast<int>(r.at[0]));
        EXPECT_EQ(charset_utf8_char_bytelength(reinterpret_cast<const char *>(r.at.data())), r.length);
    }
    EXPECT_EQ(charset_utf8_char_bytelength(nullptr), 0);

    struct count_row {
        bytes text; // with its terminator
        long count;
        long walked;
    };
    // Two results come from one walk: characters counted and bytes passed. The four-byte character
    // followed by x makes 2 characters and 5 bytes. The byte count covers just what was counted,
    // so a cut character adds to neither.
    const count_row counts[] = {
        {{'a', 0xC3, 0xA9, 'b', 0x00}, 3, 4},
        {{0xF0, 0x9D, 0x84, 0x9E, 'x', 0x00}, 2, 5},
        {{'a', 0x80, 'b', 0x00}, 1, 1},   // a stray continuation ends the count
        {{'a', 0xE2, 0x82, 0x00}, 1, 1},  // a character cut by the terminator is not counted
        {{0xF8, 'x', 0x00}, 2, 2},
        {{0x00}, 0, 0},
    };
    for (const count_row &r : counts) {
        SCOPED_TRACE(::testing::PrintToString(r.text));
        exact_buffer in(r.text);
        long walked = -1;
        EXPECT_EQ(charset_utf8_count(in.get(), &walked), r.count);
        EXPECT_EQ(walked, r.walked);
    }
    long walked = -1;
    EXPECT_EQ(charset_utf8_count(nullptr, &walked), 0);
    EXPECT_EQ(walked, 0);
}

// The move is given in characters and the reported offset in bytes. Three characters forward pass
// 1, 2 and 1 bytes and reach offset 4; two back from there pass b and the accented letter, which
// is -3.
TEST_F(CharsetTest, utf8_offset_moves_by_characters)
{
    // The literal is split because b and c are hex digits and would otherwise be taken into the
    // escape before them.
    const char text[] = "a\xC3\xA9" "bc";
    long off = 0;
    char *c = charset_utf8_offset(text, 3, &off);
    EXPECT_EQ(c, text + 4);
    EXPECT_EQ(off, 4);
    char *back = charset_utf8_offset(c, -2, &off);
    EXPECT_EQ(back, text + 1);
    EXPECT_EQ(off, -3);
    EXPECT_EQ(charset_utf8_offset(text, 0, &off), text);
    EXPECT_EQ(off, 0);

    // Forward stops at the terminator, also inside a cut character.
    EXPECT_EQ(charset_utf8_offset(text, 40, &off), text + 5);
    EXPECT_EQ(off, 5);
    exact_buffer cut({'a', 0xE2, 0x00});
    EXPECT_EQ(charset_utf8_offset(cut.get(), 2, &off), cut.get() + 2);
    EXPECT_EQ(off, 2);

    // A start on a continuation byte is not a character boundary, so there is no position to
    // return.
    EXPECT_EQ(charset_utf8_offset("\xA9x", 1, &off), nullptr);
    EXPECT_EQ(charset_utf8_offset(nullptr, 1, &off), nullptr);
    EXPECT_EQ(off, 0);
}

// n limits the characters and size the destination bytes, terminator included. With size 3 there
// is room for 2 bytes of text: a takes one, the next character needs two, and the copy stops
// rather than splitting it. The result counts characters, not bytes.
TEST_F(CharsetTest, copy_utf8_range_copies_whole_characters)
{
    struct row {
        bytes src; // with its terminator
        long n;
        long size;
        std::string expected;
        long copied;
    };
    const row rows[] = {
        {{'a', 0xC3, 0xA9, 'b', 0x00}, 2, 10, "a\xC3\xA9", 2},
        {{'a', 0xC3, 0xA9, 'b', 0x00}, 10, 10, "a\xC3\xA9" "b", 3},
        {{'a', 0xC3, 0xA9, 'b', 0x00}, 10, 3, "a", 1},  // the next character needs 2 of size - 1
        {{'a', 0xC3, 0xA9, 'b', 0x00}, 10, 4, "a\xC3\xA9", 2},
        {{'a', 0xC3, 0xA9, 'b', 0x00}, 0, 10, "", 0},
        {{'a', 0xC3, 0xA9, 'b', 0x00}, 10, 1, "", 0},
        {{'a', 0x80, 'b', 0x00}, 10, 10, "a", 1},
        {{'a', 0xE2, 0x82, 0x00}, 10, 10, "a", 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(::testing::PrintToString(r.src) + " n " + std::to_string(r.n) + " size " +
                     std::to_string(r.size));
        exact_buffer src(r.src);
        // Filled with X so that a missing terminator shows up as extra text or a read past the
        // end.
        std::vector<char> dst(static_cast<size_t>(r.size), 'X');
        EXPECT_EQ(charset_copyutf8range(src.get(), dst.data(), r.n, r.size), r.copied);
        EXPECT_EQ(std::string(dst.data()), r.expected);
    }
    char dst[4] = {'X', 'X', 'X', 'X'};
    // With a size of 0 there is no room even for the terminator, so the destination must stay
    // untouched.
    EXPECT_EQ(charset_copyutf8range("abc", dst, 3, 0), 0);
    EXPECT_EQ(dst[0], 'X');
    EXPECT_EQ(charset_copyutf8range(nullptr, dst, 3, 4), 0);
    EXPECT_EQ(charset_copyutf8range("abc", nullptr, 3, 4), 0);
}

// Escaping works byte by byte with capital hex digits, so a two-byte character becomes two
// escapes. A space becomes %20 and a plus sign stays as it is. The tilde is escaped, while the
// characters of the second row all pass unchanged.
TEST_F(CharsetTest, url_encoding)
{
    struct row {
        const char *in;
        const char *out;
    };
    const row rows[] = {
        {"a b~", "a%20b%7E"},
        {"!$&*+,-./0123456789;=?@AZ_`az", "!$&*+,-./0123456789;=?@AZ_`az"},
        {"\"#%'()<>:[\\]^{|}", "%22%23%25%27%28%29%3C%3E%3A%5B%5C%5D%5E%7B%7C%7D"},
        {"caf\xC3\xA9\t\x7F", "caf%C3%A9%09%7F"},
        {"", ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.in);
        // Worst case: each byte turns into three characters, plus one byte for the terminator. The
        // function takes no destination size, so the caller has to provide this room.
        std::vector<char> out(3 * std::strlen(r.in) + 1, 'X');
        EXPECT_EQ(charset_urlencode(r.in, out.data()), ERR_NONE);
        EXPECT_STREQ(out.data(), r.out);
    }
    char out[4];
    EXPECT_EQ(charset_urlencode(nullptr, out), ERR_FAILED);
    EXPECT_EQ(charset_urlencode("a", nullptr), ERR_FAILED);
}

// Accepts 9 to 13 and 32. The value is compared whole: 0x120 has the low byte of a space and is
// still refused, as are the Latin-1 blanks 0x85 and 0xA0.
TEST_F(CharsetTest, isspace_is_ascii_only)
{
    struct row {
        long c;
        long expected;
    };
    const row rows[] = {{' ', 1}, {9, 1},   {10, 1},  {11, 1},   {12, 1}, {13, 1},  {8, 0},
                        {14, 0},  {0, 0},   {'a', 0}, {0x85, 0}, {0xA0, 0}, {-1, 0}, {0x120, 0}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.c);
        EXPECT_EQ(charset_isspace(r.c), r.expected);
    }
}

TEST_F(CharsetTest, conform_composes_non_ascii_text)
{
    char *out = nullptr;
    long size = 0;
    // The length limits the search for a high byte, not the text converted: 5 ends inside the last
    // character, which still comes out whole.
    ASSERT_EQ(zovstring_conform("e\xCC\x81t\xC3\xA9", 5, &out, &size), 1);
    EXPECT_STREQ(out, "\xC3\xA9t\xC3\xA9");
    // The size is that of the block, reserved at three bytes per code unit plus the terminator.
    // That is 10 here, although the text takes 5 bytes.
    EXPECT_EQ(size, 3 * 3 + 1); // three code units in form C
    EXPECT_EQ(sysmem_ptrsize(out), size);
    sysmem_freeptr(out);

    struct row {
        const char *text;
        long len;
    };
    // A result of 0 means nothing was converted and the caller goes on with its own text. The
    // outputs are left as they were, unlike in charset_convert, which clears them.
    const row none[] = {
        {"plain", 5},
        {"ab\xC3\xA9", 2},   // the high bytes lie past the length
        {"ab\xC3\xA9", -1},
        {"ab", 40},          // the scan stops at the terminator
        {"caf\xE9", 4},      // not UTF-8
    };
    for (const row &r : none) {
        SCOPED_TRACE(r.text);
        out = nullptr;
        size = -1;
        EXPECT_EQ(zovstring_conform(r.text, r.len, &out, &size), 0);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(size, -1);
    }
    EXPECT_EQ(zovstring_conform("\xC3\xA9", 2, nullptr, &size), 0);
    EXPECT_EQ(zovstring_conform(nullptr, 2, &out, &size), 0);
}

// The returned length counts 16-bit units without the closing 0, so one character outside the
// basic range counts as 2. An empty text gives a block holding just the 0, while a null text gives
// no block.
TEST_F(CharsetTest, utf8_to_utf16)
{
    struct row {
        const char *text;
        std::vector<t_charset_unichar> units;
    };
    const row rows[] = {
        {"", {}},
        {"a\xC3\xA9", {'a', 0xE9}},
        {"\xF0\x9D\x84\x9E", {0xD834, 0xDD1E}},
        {"e\xCC\x81", {'e', 0x301}}, // not normalized
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        long len = -1;
        t_charset_unichar *u = UTF8ToUnicode(r.text, &len);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(std::vector<t_charset_unichar>(u, u + len), r.units);
        EXPECT_EQ(u[len], 0);
        sysmem_freeptr(u);
    }
    long len = -1;
    EXPECT_EQ(UTF8ToUnicode(nullptr, &len), nullptr);
    EXPECT_EQ(len, 0);

    t_charset_unichar *u = charset_utf8tounicode("ok", &len);
    EXPECT_EQ(std::vector<t_charset_unichar>(u, u + len), (std::vector<t_charset_unichar>{'o', 'k'}));
    sysmem_freeptr(u);
}

// Each offending byte is replaced on its own: 0xED and 0xA0 give two stars, and the text around
// them is kept.
TEST_F(CharsetTest, utf8_to_utf16_stars_bytes_that_are_not_utf8_and_says_so_once)
{
    zov_test::console_capture console;
    const std::vector<t_charset_unichar> expected{'a', '*', '*', 'b'};
    // Both rounds convert, but the message is expected once for the two of them.
    for (int i = 0; i < 2; ++i) {
        long len = 0;
        t_charset_unichar *u = UTF8ToUnicode("a\xED\xA0" "b", &len); // an encoded surrogate
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(std::vector<t_charset_unichar>(u, u + len), expected);
        EXPECT_EQ(u[len], 0);
        sysmem_freeptr(u);
    }
    EXPECT_EQ(console.texts(), std::vector<std::string>{"Attempting to convert non UTF-8 characters"});
}

// A count of 0 means up to the closing 0 unit, a positive count takes that many units. Text is
// composed on the way, so e and 0x301 become one character, and a lone surrogate becomes the
// replacement character 0xEF 0xBF 0xBD.
TEST_F(CharsetTest, utf16_to_utf8)
{
    struct row {
        std::vector<t_charset_unichar> units; // with a closing 0
        long count;
        std::string expected;
        bool ascii; // the out length is the text's length, else the block's size
    };
    const row rows[] = {
        {{'a', 'b', 'c', 0}, 3, "abc", true},
        {{'a', 'b', 'c', 0}, 0, "abc", true},
        {{'a', 'b', 'c', 0}, 2, "ab", true},
        {{'e', 0x301, 0}, 2, "\xC3\xA9", false},            // composed
        {{0xD834, 0xDD1E, 0}, 0, "\xF0\x9D\x84\x9E", false},
        {{'x', 0xD800, 0}, 2, "x\xEF\xBF\xBD", false},      // a lone surrogate
        {{0}, 0, "", true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.expected);
        long len = -1;
        char *out = UnicodeToUTF8(r.units.data(), r.count, &len);
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(out), r.expected);
        if (r.ascii) {
            EXPECT_EQ(len, static_cast<long>(r.expected.size()));
        } else {
            // For non-ASCII text the length is the block size, and the bytes after the text are
            // all 0. Code that needs the text length has to look for the terminator instead of
            // using this value.
            EXPECT_EQ(len, static_cast<long>(sysmem_ptrsize(out)));
            EXPECT_GT(len, static_cast<long>(r.expected.size()));
            EXPECT_EQ(std::string(out + r.expected.size(), static_cast<size_t>(len) - r.expected.size()),
                      std::string(static_cast<size_t>(len) - r.expected.size(), '\0'));
        }
        sysmem_freeptr(out);
    }
    long len = -1;
    EXPECT_EQ(UnicodeToUTF8(nullptr, 3, &len), nullptr);
    EXPECT_EQ(len, 0);

    const t_charset_unichar units[] = {0xE9, 0};
    // The length pointer may be null when the caller just wants the text.
    char *out = charset_unicodetoutf8(units, 1, nullptr);
    EXPECT_STREQ(out, "\xC3\xA9");
    sysmem_freeptr(out);
}

} // namespace
