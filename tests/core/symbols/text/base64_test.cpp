/*
 * Checks the base 64 encoders and decoders, each in a form with line breaks and a form on one
 * line. A small encoder written here supplies the expected text, and run calls any of the four
 * functions through one signature, copies the output and frees its block. The tests cover known
 * texts, malformed input, bad arguments and round trips. The last one checks that syscrypto_init
 * publishes the functions through symbols.
 */
#include "core/symbols/text/base64.h"

#include "support/kernel_fixture.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using codec = t_zov_err (*)(const char *, int32_t, char **, int32_t *);

// Base 64 written out by hand: lines of at most `line` characters, each
// ended by a line feed; line 0 means one line without a line feed.
std::string reference_b64(const std::string &bytes, size_t line)
{
    // A digit's position in this string is the six-bit value it stands for.
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string flat;
    // Three bytes form one 24-bit number that is cut into four six-bit digits. The bytes 3, 10, 17
    // give the values 0, 48, 40, 17, which is "AwoR". The byte 3 alone gives 0 and 48, and two
    // padding signs complete the group: "Aw==".
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The cast keeps bytes above 127 from being sign-extended into the upper bits.
        uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size())
            n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size())
            n |= static_cast<unsigned char>(bytes[i + 2]);
        flat += digits[(n >> 18) & 63];
        flat += digits[(n >> 12) & 63];
        flat += i + 1 < bytes.size() ? digits[(n >> 6) & 63] : '=';
        flat += i + 2 < bytes.size() ? digits[n & 63] : '=';
    }
    // Returning here also keeps the loop below from running with a step of 0.
    if (!line)
        return flat;
    std::string out;
    // The last line gets its line feed too, even when it is short, but empty input has no line and
    // so gives no line feed.
    for (size_t i = 0; i < flat.size(); i += line)
        out += flat.substr(i, line) + "\n";
    return out;
}

// The bytes run 3, 10, 17 and so on, wrapping at 256. As 7 is odd, 256 bytes in a row contain
// every value once, zero and the high ones included.
std::string counting_bytes(size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i)
        s += static_cast<char>(i * 7 + 3);
    return s;
}

struct result {
    t_zov_err err;
    std::string bytes;
    int32_t length;
    // Tells a block with no bytes from no block at all, since bytes is empty in both cases.
    bool block;
};

// The outputs start with junk so that a function which fails to set them shows up. Each codec has
// to set out even when it fails, because any non-null pointer is taken here for a block, read and
// freed.
result run(codec f, const std::string &in)
{
    char *out = reinterpret_cast<char *>(1);
    int32_t length = -7;
    t_zov_err err = f(in.data(), static_cast<int32_t>(in.size()), &out, &length);
    result r{err, {}, length, out != nullptr};
    if (out) {
        r.bytes.assign(out, length > 0 ? static_cast<size_t>(length) : 0);
        sysmem_freeptr(out);
    }
    return r;
}

// The reported length includes the terminating zero. 47 bytes make 64 digits, a line feed and the
// zero: 66. 49 bytes make 68 digits on two lines, so 70 characters and the zero: 71. Empty input
// still gives a block, with only the zero in it.
TEST(b64_encode, breaks_lines_every_64_characters_and_counts_the_zero)
{
    struct row {
        size_t size;
        std::string expected;
    };
    const row rows[] = {
        {0, ""},
        {1, "Aw==\n"},
        {2, "Awo=\n"},
        {3, "AwoR\n"},
        {47, reference_b64(counting_bytes(47), 64)},
        {48, reference_b64(counting_bytes(48), 64)},
        {49, reference_b64(counting_bytes(49), 64)},
        {100, reference_b64(counting_bytes(100), 64)},
        {1000, reference_b64(counting_bytes(1000), 64)},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.size);
        result got = run(b64_encode, counting_bytes(r.size));
        EXPECT_EQ(got.err, ERR_NONE);
        ASSERT_TRUE(got.block);
        EXPECT_EQ(got.length, static_cast<int32_t>(r.expected.size() + 1));
        EXPECT_EQ(got.bytes, r.expected + '\0');
    }
    // 48 bytes fill exactly one line; the 49th starts a second.
    EXPECT_EQ(reference_b64(counting_bytes(48), 64).size(), 65u);
    // Looks at the output directly, so the line length does not rest on the reference encoder
    // alone.
    EXPECT_EQ(run(b64_encode, counting_bytes(49)).bytes.find('\n'), 64u);
    EXPECT_EQ(run(b64_encode, counting_bytes(100)).bytes.substr(64, 1), "\n");
}

TEST(b64_encode_nonl, writes_one_line_without_a_line_feed)
{
    for (size_t size : {0, 1, 2, 3, 48, 49, 100, 1000}) {
        SCOPED_TRACE(size);
        std::string expected = reference_b64(counting_bytes(size), 0);
        result got = run(b64_encode_nonl, counting_bytes(size));
        EXPECT_EQ(got.err, ERR_NONE);
        EXPECT_EQ(got.length, static_cast<int32_t>(expected.size() + 1));
        EXPECT_EQ(got.bytes, expected + '\0');
    }
}

// Unlike encoding, decoding reports only the decoded bytes: "Zm9v" gives a length of 3, with no
// terminating zero counted.
TEST(b64_unencode, decodes_text_in_either_form)
{
    struct row {
        codec f;
        const char *what;
        std::string text;
        std::string bytes;
    };
    const std::string all = [] {
        std::string s;
        for (int i = 0; i < 256; ++i)
            s += static_cast<char>(i);
        return s;
    }();
    const row rows[] = {
        {b64_unencode, "one line", "Zm9v\n", "foo"},
        {b64_unencode, "padding", "Zg==\n", "f"},
        {b64_unencode, "two lines", "Zm9vYmFy\nYmF6\n", "foobarbaz"},
        {b64_unencode, "every byte value", reference_b64(all, 64), all},
        {b64_unencode, "a long text", reference_b64(counting_bytes(5000), 64), counting_bytes(5000)},
        {b64_unencode_nonl, "one line", "Zm9v", "foo"},
        {b64_unencode_nonl, "padding", "Zm8=", "fo"},
        {b64_unencode_nonl, "every byte value", reference_b64(all, 0), all},
        {b64_unencode_nonl, "a long text", reference_b64(counting_bytes(5000), 0), counting_bytes(5000)},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string(r.f == b64_unencode ? "b64_unencode " : "b64_unencode_nonl ") + r.what);
        result got = run(r.f, r.text);
        EXPECT_EQ(got.err, ERR_NONE);
        EXPECT_EQ(got.length, static_cast<int32_t>(r.bytes.size()));
        EXPECT_EQ(got.bytes, r.bytes);
    }
}

// Empty text is an error without a block, while text that cannot be decoded succeeds with a block
// and a length of 0. One bad group spoils the whole result: "Zm9v!!!!" does not yield the three
// bytes of its first half.
TEST(b64_unencode, empty_text_gives_no_memory_and_text_without_base64_no_bytes)
{
    struct row {
        codec f;
        std::string text;
        t_zov_err err;
        bool block;
    };
    const row rows[] = {
        {b64_unencode, "", ERR_NO_MEMORY, false},
        {b64_unencode_nonl, "", ERR_NO_MEMORY, false},
        {b64_unencode, "!!!!\n", ERR_NONE, true},
        {b64_unencode_nonl, "!!!!", ERR_NONE, true},
        {b64_unencode, "Zm9v!!!!\n", ERR_NONE, true},
        {b64_unencode_nonl, "Zm9", ERR_NONE, true},
        {b64_unencode_nonl, "Zm9vYmFy\nYmF6\n", ERR_NONE, true}, // broken lines where one is expected
        {b64_unencode, "\n", ERR_NONE, true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        result got = run(r.f, r.text);
        EXPECT_EQ(got.err, r.err);
        EXPECT_EQ(got.block, r.block);
        EXPECT_EQ(got.length, 0);
    }
}

// A failing encoder still clears both outputs, so the junk in out and length must be gone after
// the first call. The error depends on the function: a null text is ERR_FAILED for b64_encode but
// ERR_NO_MEMORY for b64_unencode.
TEST(b64, bad_arguments_fail_without_output)
{
    char *out = reinterpret_cast<char *>(1);
    int32_t length = 5;
    EXPECT_EQ(b64_encode(nullptr, 3, &out, &length), ERR_FAILED);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(b64_encode_nonl("abc", -1, &out, &length), ERR_FAILED);
    EXPECT_EQ(b64_encode("abc", 3, nullptr, &length), ERR_FAILED);
    EXPECT_EQ(b64_unencode(nullptr, 4, &out, &length), ERR_NO_MEMORY);
    EXPECT_EQ(b64_unencode_nonl("Zm9v", -4, &out, &length), ERR_FAILED);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(b64_unencode_nonl("Zm9v", 4, &out, nullptr), ERR_FAILED);
}

TEST(b64, round_trips_through_both_forms)
{
    // The sizes lie around the group of 3 bytes, the line of 48 bytes, and 768 bytes, which is 16
    // full lines.
    for (size_t size : {1, 2, 3, 4, 47, 48, 49, 64, 65, 767, 768, 769, 4096}) {
        SCOPED_TRACE(size);
        std::string bytes = counting_bytes(size);
        result text = run(b64_encode, bytes);
        // The decoder would otherwise get the zero as part of the text, since run passes the full
        // size of the string.
        text.bytes.pop_back(); // the terminating zero
        EXPECT_EQ(run(b64_unencode, text.bytes).bytes, bytes);
        result flat = run(b64_encode_nonl, bytes);
        flat.bytes.pop_back();
        EXPECT_EQ(run(b64_unencode_nonl, flat.bytes).bytes, bytes);
    }
}

TEST(syscrypto_init, binds_the_base64_functions_to_their_symbols)
{
    // These tests use no fixture, so the kernel is started here, before any symbol is made.
    zov_test::kernel_init();
    syscrypto_init();
    EXPECT_EQ(gensym("##b64_encode##")->s_thing, reinterpret_cast<void *>(b64_encode));
    EXPECT_EQ(gensym("##b64_encode_nonl##")->s_thing, reinterpret_cast<void *>(b64_encode_nonl));
    EXPECT_EQ(gensym("##b64_unencode##")->s_thing, reinterpret_cast<void *>(b64_unencode));
    EXPECT_EQ(gensym("##b64_unencode_nonl##")->s_thing, reinterpret_cast<void *>(b64_unencode_nonl));
    // Calls through the stored pointer, cast back to the signature it was bound with, as a caller
    // that knows only the symbol would.
    result got = run(reinterpret_cast<codec>(gensym("##b64_encode_nonl##")->s_thing), "foo");
    EXPECT_EQ(got.bytes, std::string("Zm9v") + '\0');
}

} // namespace
