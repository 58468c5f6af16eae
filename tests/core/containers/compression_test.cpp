/*
 * Exercises the packing of JSON text into printable compressed text and back, in a framed form
 * with markers and 60-character lines and in a headless form on one line, along with marker
 * recognition and MD5 digests. Text passes through zlib, then a base64 variant, then the frame;
 * the tests start with fixed vectors for the base64 layer and go on to round trips. Results land
 * in handles that the called functions resize and a local struct releases. Damage is treated
 * differently by the two readers: the framed one returns ERR_NONE with what inflates, the headless
 * one ERR_FAILED.
 */
#include "core/containers/compression.h"

#include "support/kernel_fixture.h"
#include "zov/dictionary_text.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using zov_compression::toolkit_base64_decode;
using zov_compression::toolkit_base64_encode;

// Both markers are 38 characters long. The size sums and the length limits below (39, 42, 115)
// depend on that.
const std::string kBegin = "----------begin_zov5_patcher----------";
const std::string kEnd = "-----------end_zov5_patcher-----------";

// A handle released at the end of the test.
struct handle {
    // Starts with zero bytes. The functions under test resize the block behind h, so text() and
    // size() look it up afresh on each call.
    t_handle h = sysmem_newhandle(0);
    ~handle() { sysmem_freehandle(h); }
    std::string text() const { return *h; } // up to the first NUL
    t_ptr_size size() const { return sysmem_handlesize(h); }
    // Every byte after the text is a NUL.
    bool zero_tail() const
    {
        // Starts at the terminator itself, since strlen gives its index, and runs to the handle's
        // size, not to the text's end.
        for (t_ptr_size i = static_cast<t_ptr_size>(std::strlen(*h)); i < size(); ++i)
            if ((*h)[i] != 0)
                return false;
        return true;
    }
};

std::vector<unsigned char> bytes(const std::string &s)
{
    return std::vector<unsigned char>(s.begin(), s.end());
}

std::string compressed(const std::string &text)
{
    // The text is passed with its length and needs no JSON syntax: the noisy texts below are
    // packed the same way.
    handle out;
    EXPECT_EQ(compression_compressjson(text.data(), static_cast<long>(text.size()), out.h), ERR_NONE);
    return out.text();
}

std::string decompressed(const std::string &text, t_zov_err expected = ERR_NONE)
{
    handle out;
    EXPECT_EQ(compression_decompressjson(text.c_str(), static_cast<long>(text.size()), out.h), expected);
    // After an expected failure the content of the handle is left unchecked, so callers get an
    // empty string and the size check below is skipped.
    if (expected != ERR_NONE)
        return "";
    EXPECT_EQ(out.size(), static_cast<t_ptr_size>(std::strlen(*out.h) + 1)) << "text and terminator only";
    return out.text();
}

// A text of n bytes that compresses badly, so that its data spans lines.
std::string noisy_text(size_t n)
{
    // A linear congruential generator with a fixed seed, so each run gives the same text and a
    // shorter text is a prefix of a longer one. The multiplication wraps modulo 2^32. The upper
    // half of v is used because the low bits of such a generator repeat after short periods. The
    // characters run from '!' to '!' + 89, which is 'z', so no NUL or white space occurs.
    std::string s;
    uint32_t v = 12345;
    while (s.size() < n) {
        v = v * 1103515245u + 12345u;
        s += static_cast<char>('!' + (v >> 16) % 90);
    }
    return s;
}

class CompressionTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

// Vectors worked out by hand from the toolkit's algorithm: the byte count,
// '.', then six bits at a time from the least significant bit of each
// byte on, as characters of ".A-Za-z0-9+".
TEST_F(CompressionTest, encodes_as_the_ui_toolkit_does)
{
    // Traced for "A", 0x41 or 01000001: the low six bits are 000001, index 1, which is 'A'; the
    // two bits left are 01, again index 1, so the text is "1.AA". Index 0 is '.', which is why
    // zero bytes show up as dots after the one that ends the count.
    const struct {
        std::vector<unsigned char> data;
        const char *text;
    } cases[] = {
        {{}, "0."},
        {bytes("A"), "1.AA"},
        {bytes("ab"), "2.gIF"},
        {bytes("abc"), "3.gI1X"},
        {{0x00, 0xff, 0x10, 0x80}, "4..7OD.B"},
        {{0, 1, 2, 3, 4, 5, 6}, "7..Df.CPPAF."},
        {{0xff, 0xff, 0xff}, "3.++++"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(toolkit_base64_encode(c.data.data(), c.data.size()), c.text);
        std::vector<unsigned char> back;
        ASSERT_TRUE(toolkit_base64_decode(c.text, std::strlen(c.text), &back)) << c.text;
        EXPECT_EQ(back, c.data) << c.text;
    }
}

TEST_F(CompressionTest, decodes_damaged_text_as_the_ui_toolkit_does)
{
    // In "3.gI-1X" the '-' supplies six zero bits: the second byte keeps only its low half, 0x02,
    // and the third gets 54 << 2 = 0xd8 from '1'. In "5.gIF" three characters carry 18 bits, which
    // fill two bytes and touch a third, hence the extra NUL. The two huge counts match a count
    // reduced to 32 signed bits: 4000000000 becomes negative and gives nothing, as -3 does, while
    // 99999999999999 becomes 276447231 and is limited by the characters. A text without '.' is the
    // case that returns false.
    const struct {
        const char *text;
        bool ok;
        std::string data;
    } cases[] = {
        // Characters from '+' to 'z' outside the alphabet count as zero bits.
        {"3.gI-1X", true, std::string("a\x02\xd8", 3)},
        {"2.g,IF", true, "!\x90"},
        // Others are skipped.
        {"3.gI 1X", true, "abc"},
        {"3.g\nI\r1X", true, "abc"},
        // The count sizes the block; white space may precede it.
        {" 2.gIF", true, "ab"},
        {"1.gIF", true, "a"},
        {"0.", true, ""},
        {"x.AA", true, ""},
        {"-3.gI1X", true, ""},
        // A count beyond what the characters fill stops at what they fill.
        {"5.gIF", true, std::string("ab\0", 3)},
        {"4000000000.gIF", true, ""},
        {"99999999999999.gIF", true, std::string("ab\0", 3)},
        {"abc", false, ""},
        {"", false, ""},
    };
    for (const auto &c : cases) {
        // Filled beforehand to show that decoding replaces the old content, also when it returns
        // false.
        std::vector<unsigned char> out{1, 2};
        EXPECT_EQ(toolkit_base64_decode(c.text, std::strlen(c.text), &out), c.ok) << c.text;
        EXPECT_EQ(std::string(out.begin(), out.end()), c.data) << c.text;
    }
    std::vector<unsigned char> out;
    // Only "3.gI1" is read. The '1' is 54, binary 110110: its low four bits complete 'b' and the
    // remaining 11 becomes the partial third byte, 3.
    ASSERT_TRUE(toolkit_base64_decode("3.gI1Xzzzz", 5, &out)) << "only length bytes count";
    EXPECT_EQ(std::string(out.begin(), out.end()), "ab\x03");
    ASSERT_TRUE(toolkit_base64_decode("3.gI\0" "1X", 7, &out)) << "a NUL ends the text";
    EXPECT_EQ(std::string(out.begin(), out.end()), "a\x02");
}

TEST_F(CompressionTest, encoding_round_trips_every_byte_value_and_length)
{
    std::vector<unsigned char> all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<unsigned char>(255 - i));
    // Goes one by one up to 8 bytes, which covers the three remainders of grouping 3 bytes into 4
    // characters, and then in growing steps.
    for (size_t n = 0; n <= all.size(); n += 1 + n / 8) {
        std::string text = toolkit_base64_encode(all.data(), n);
        // Digits of the count, the '.', and the bits divided by six, rounded up: 7 bytes are 56
        // bits, so (56 + 5) / 6 = 10 characters.
        EXPECT_EQ(text.size(), std::to_string(n).size() + 1 + (n * 8 + 5) / 6);
        std::vector<unsigned char> back;
        ASSERT_TRUE(toolkit_base64_decode(text.data(), text.size(), &back));
        EXPECT_EQ(back, std::vector<unsigned char>(all.begin(), all.begin() + static_cast<long>(n))) << n;
    }
}

// Expected data: zlib at level 9 of the text, in the toolkit's form.
TEST_F(CompressionTest, writes_the_framed_text_exactly)
{
    const std::string one_line = "15.3o8pVoDUxJCqE..BpHPB";
    const std::string two_lines = "44.3o8plKNUpfDKI4LRsHkTvJEplKN4TojxuhTKFDunUPgX4hyZ4pVt.7baILL";
    // The 60-character limit includes the count and its '.', so this text splits into lines of 60
    // and 2.
    ASSERT_EQ(two_lines.size(), 62u);
    const struct {
        std::string text;
        std::string data_lines;
        std::string headless;
    } cases[] = {
        {"{\"a\":1}", one_line + "\r", one_line},
        {"{\n\t\"patcher\" : {\n\t\t\"boxes\" : [  ]\n\t}\n}\n", two_lines.substr(0, 60) + "\r" + two_lines.substr(60) + "\r",
         two_lines},
    };
    for (const auto &c : cases) {
        handle full;
        ASSERT_EQ(compression_compressjson(c.text.data(), static_cast<long>(c.text.size()), full.h), ERR_NONE);
        EXPECT_EQ(full.text(), "<pre><code>\r" + kBegin + "\r" + c.data_lines + kEnd + "\r</code></pre>\r");
        t_ptr_size e = static_cast<t_ptr_size>(c.headless.size());
        // The handle is larger than the text. For e = 23 it has 23 + 0 + 115 = 138 bytes, while
        // the text takes 128: 12 for the opening tags, 39 for the begin marker, 24 for the data,
        // 39 for the end marker and 14 for the closing tags, carriage returns included. The other
        // 10 are NULs, so the text must be measured by its terminator and not by the handle size.
        EXPECT_EQ(full.size(), e + e / 60 + 115);
        EXPECT_TRUE(full.zero_tail());

        handle bare;
        ASSERT_EQ(compression_compressjson_headless(c.text.data(), static_cast<long>(c.text.size()), bare.h), ERR_NONE);
        EXPECT_EQ(bare.text(), c.headless);
        // Room for line ends is counted here too, although the headless text has none: e = 62
        // gives 62 + 1 + 11 = 74.
        EXPECT_EQ(bare.size(), e + e / 60 + 11);
        EXPECT_TRUE(bare.zero_tail());
    }
}

TEST_F(CompressionTest, round_trips_in_lines_of_sixty)
{
    for (size_t n : {0u, 1u, 44u, 45u, 3000u, 100000u}) {
        std::string text = noisy_text(n);
        std::string packed = compressed(text);
        ASSERT_EQ(packed.rfind("<pre><code>\r" + kBegin + "\r", 0), 0u);
        // 12 bytes of opening tags with their carriage return, then the marker and its own: 12 +
        // 38 + 1 = 51.
        size_t start = 12 + kBegin.size() + 1;
        size_t stop = packed.find(kEnd);
        ASSERT_NE(stop, std::string::npos);
        std::vector<std::string> lines;
        for (size_t p = start; p < stop;) {
            size_t cr = packed.find('\r', p);
            // A carriage return must precede the end marker, so the last data line is closed even
            // when it is short.
            ASSERT_LT(cr, stop);
            lines.push_back(packed.substr(p, cr - p));
            p = cr + 1;
        }
        ASSERT_FALSE(lines.empty());
        // Only the last line may be shorter. Writing i + 1 < size() avoids the unsigned wrap that
        // size() - 1 would give for an empty list.
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            EXPECT_EQ(lines[i].size(), 60u) << n << " line " << i;
        EXPECT_GE(lines.back().size(), 1u);
        EXPECT_LE(lines.back().size(), 60u);
        EXPECT_EQ(packed.find('\n'), std::string::npos) << "carriage returns only";
        EXPECT_EQ(decompressed(packed), text) << n;
    }
}

TEST_F(CompressionTest, decompressing_skips_what_is_not_data)
{
    const std::string text = noisy_text(500);
    const std::string packed = compressed(text);
    // Index of the first data character, just past the marker and its carriage return. The first
    // line takes 60 characters and a carriage return, so data + 61 is the start of the second
    // line.
    size_t data = packed.find(kBegin) + kBegin.size() + 1;
    auto with_inserted = [&](size_t at, const std::string &extra) {
        std::string s = packed;
        s.insert(at, extra);
        return s;
    };
    std::string crlf = packed;
    for (size_t p = 0; (p = crlf.find('\r', p)) != std::string::npos; p += 2)
        crlf.insert(p + 1, "\n");
    // The characters "-,;" would count as zero bits in toolkit_base64_decode and shift what
    // follows, so the framed reader has to drop them before decoding. In the unwrapped variant, 12
    // and 14 are the lengths of the opening and closing tags with their carriage returns.
    const std::string variants[] = {
        with_inserted(data + 7, "  \n\t "),
        with_inserted(data + 61, "\n\n"),
        with_inserted(data + 30, "-,;*"),
        crlf,
        "Here is my patch:\n" + packed + "\nThanks!",
        packed.substr(12, packed.size() - 12 - 14), // no wrapper
        packed.substr(0, packed.find(kEnd)),        // cut before the end marker
    };
    for (const auto &v : variants)
        EXPECT_EQ(decompressed(v), text) << v.substr(0, 120);
}

TEST_F(CompressionTest, decompressing_needs_a_begin_marker)
{
    const std::string packed = compressed("{}");
    const std::string missing[] = {
        "",
        "{ \"a\" : 1 }",
        packed.substr(packed.find(kBegin) + 1),
        std::string("x\0", 2) + packed,     // scanning stops at a NUL
        kBegin,                             // must start below length - 38
    };
    for (const auto &text : missing)
        decompressed(text, ERR_FAILED);
    // A null text or a null handle fails even though the other arguments are usable.
    handle out;
    EXPECT_EQ(compression_decompressjson(nullptr, 10, out.h), ERR_FAILED);
    EXPECT_EQ(compression_decompressjson(packed.c_str(), static_cast<long>(packed.size()), nullptr), ERR_FAILED);
    const std::string from_marker = packed.substr(packed.find(kBegin));
    // The marker starts at 0, below 40 - 38 = 2, so it is found. What remains is its carriage
    // return and one character of the count, which decodes to nothing but is no error.
    EXPECT_EQ(compression_decompressjson(from_marker.c_str(), 40, out.h), ERR_NONE)
        << "the marker fits, the data does not";
    EXPECT_EQ(out.text(), "");
}

TEST_F(CompressionTest, damaged_data_gives_what_inflates)
{
    const std::string text = noisy_text(2000);
    std::string packed = compressed(text);
    size_t data = packed.find(kBegin) + kBegin.size() + 1;
    // Cut the stream in half: the first part still inflates.
    std::string cut = packed.substr(0, data + (packed.find(kEnd) - data) / 2) + "\r" + kEnd + "\r";
    // The expected result is still ERR_NONE, so a caller of the framed reader can't tell a
    // truncated text from a whole one by the error code.
    std::string got = decompressed(cut);
    EXPECT_LT(got.size(), text.size());
    // The bits after the cut are missing, so the last few symbols may be
    // wrong; what comes before them is the text.
    size_t same = 0;
    while (same < got.size() && got[same] == text[same])
        ++same;
    EXPECT_GT(same, text.size() / 4) << got.size();
    // Not zlib at all.
    EXPECT_EQ(decompressed(kBegin + "\r5.abcdefgh\r" + kEnd), "");
    // Without a '.' the base64 step returns false, yet the framed reader reports ERR_NONE and an
    // empty text once it has found the marker.
    EXPECT_EQ(decompressed(kBegin + "\rno count here\r" + kEnd), "");
}

TEST_F(CompressionTest, headless_text_round_trips_and_plain_text_fails)
{
    for (size_t n : {0u, 70u, 50000u}) {
        std::string text = noisy_text(n);
        handle packed;
        ASSERT_EQ(compression_compressjson_headless(text.data(), static_cast<long>(n), packed.h), ERR_NONE);
        std::string bare = packed.text();
        // No carriage return is in this set, so the headless text is a single line whatever its
        // length.
        EXPECT_EQ(bare.find_first_not_of(".+0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"),
                  std::string::npos);
        handle out;
        ASSERT_EQ(compression_decompressjson_headless(bare.c_str(), static_cast<long>(bare.size()), out.h), ERR_NONE);
        EXPECT_EQ(out.text(), text);
        EXPECT_EQ(out.size(), static_cast<t_ptr_size>(n + 1));
        // Line ends inside, as when pasted.
        std::string broken = bare.substr(0, 5) + "\r\n " + bare.substr(5);
        handle again;
        ASSERT_EQ(compression_decompressjson_headless(broken.c_str(), static_cast<long>(broken.size()), again.h),
                  ERR_NONE);
        EXPECT_EQ(again.text(), text);
    }
    // Texts that begin with a digit but hold no compressed stream.
    for (const char *plain : {"5", "123 abc", "1.5", "44.3o8plKNUpfDKI4LRsHk", "", "{}"}) {
        handle out;
        // The longest of these is the start of a valid stream. Cut short like this it is an error
        // here, whereas the framed reader would return ERR_NONE.
        EXPECT_EQ(compression_decompressjson_headless(plain, static_cast<long>(std::strlen(plain)), out.h), ERR_FAILED)
            << plain;
    }
    handle out;
    EXPECT_EQ(compression_decompressjson_headless(nullptr, 0, out.h), ERR_FAILED);
    // 23 is the full length of this text: "15." and 20 characters for 15 bytes.
    EXPECT_EQ(compression_decompressjson_headless("15.3o8pVoDUxJCqE..BpHPB", 23, nullptr), ERR_FAILED);
    EXPECT_EQ(compression_decompressjson_headless("15.3o8pVoDUxJCqE..BpHPB", 23, out.h), ERR_NONE);
    EXPECT_EQ(out.text(), "{\"a\":1}");
    EXPECT_EQ(compression_decompressjson_headless("15.3o8pVoDUxJCqE..BpHPBxxxx", 23, out.h), ERR_NONE)
        << "only length bytes are read";
}

TEST_F(CompressionTest, compressing_rejects_bad_arguments)
{
    handle out;
    EXPECT_EQ(compression_compressjson("abc", 3, nullptr), ERR_FAILED);
    EXPECT_EQ(compression_compressjson("abc", -1, out.h), ERR_FAILED);
    EXPECT_EQ(compression_compressjson(nullptr, 3, out.h), ERR_FAILED);
    EXPECT_EQ(compression_compressjson_headless("abc", 3, nullptr), ERR_FAILED);
    EXPECT_EQ(compression_compressjson_headless("abc", -1, out.h), ERR_FAILED);
    EXPECT_EQ(compression_compressjson_headless(nullptr, 3, out.h), ERR_FAILED);
    // A null text is accepted only together with length 0; the rows above show it failing with
    // length 3.
    EXPECT_EQ(compression_compressjson(nullptr, 0, out.h), ERR_NONE) << "an empty text compresses";
    EXPECT_EQ(decompressed(out.text()), "");
}

TEST_F(CompressionTest, recognises_the_begin_marker)
{
    const std::string pad = "xyz";
    // The marker must start below length - 38. After the 3 bytes of pad, length 41 allows starts
    // below 3 and fails, while 42 allows 3. A length beyond the text does no harm in these rows
    // because the scan stops at the NUL.
    const struct {
        std::string text;
        long length;
        long expected;
    } cases[] = {
        {kBegin + "\r", 39, 1},
        {kBegin, 38, 0},                                   // starts exactly 38 bytes before the length
        {pad + kBegin + "\r", 41, 0},
        {pad + kBegin + "\r", 42, 1},
        {pad + kBegin + "\r", 100, 1},
        {std::string("ab\0", 3) + kBegin + "\r", 42, 0},   // after a NUL
        {kEnd + "\r", 39, 0},
        {"---------begin_zov5_patcher----------\r\r", 39, 0}, // one dash short
        {kBegin + "\r", -5, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(compression_istextcompressedjson(c.text.c_str(), c.length), c.expected) << c.text << " " << c.length;
    EXPECT_EQ(compression_istextcompressedjson(nullptr, 100), 0);
    // The opening tags put the marker at offset 12 here, so it is found away from the start of the
    // text too.
    EXPECT_EQ(compression_istextcompressedjson(compressed("{}").c_str(), 200), 1);
}

TEST_F(CompressionTest, md5_gives_the_rfc_1321_digests)
{
    const struct {
        const char *data;
        const char *digest;
    } cases[] = {
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto &c : cases) {
        char *text = nullptr;
        ASSERT_EQ(md5_hash(c.data, static_cast<long>(std::strlen(c.data)), &text), ERR_NONE);
        EXPECT_STREQ(text, c.digest);
        // 32 hexadecimal digits and the terminator. The text is allocated by md5_hash and released
        // by the caller with sysmem_freeptr.
        EXPECT_EQ(sysmem_ptrsize(text), 33);
        sysmem_freeptr(text);
    }
    char *text = nullptr;
    EXPECT_EQ(md5_hash(nullptr, 3, &text), ERR_FAILED);
    // Length 0 is refused, so the table above has no digest for the empty message.
    EXPECT_EQ(md5_hash("abc", 0, &text), ERR_FAILED);
    EXPECT_EQ(md5_hash("abc", -1, &text), ERR_FAILED);
    EXPECT_EQ(md5_hash("abc", 3, nullptr), ERR_FAILED);
    // The failed calls leave the caller's pointer as it was.
    EXPECT_EQ(text, nullptr);
    // The bytes count, NULs included.
    ASSERT_EQ(md5_hash("a\0b", 3, &text), ERR_NONE);
    // This is the digest of "a" alone, which would come out if hashing stopped at the NUL.
    EXPECT_STRNE(text, "0cc175b9c0f1b6a831c399e269772661");
    sysmem_freeptr(text);
}

}
