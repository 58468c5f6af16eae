/*
 * Feeds line_read one byte at a time from a string and checks the line, result, length and buffer
 * size it hands back. Each test is a table of inputs run through read_from, which copies what it
 * needs out of the buffer and then frees it.
 */
#include "objects/network/line_reader.h"

#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct line_result {
    long result;
    std::string line;
    long length;
    long buffer_size;
};

// Reads from the bytes; past their end a read fails. Each empty slot in
// gaps gives one "nothing yet" first.
line_result read_from(const std::string &bytes, bool zero_ends, int gaps = 0)
{
    size_t at = 0;
    // Answers 1 with a byte in c, 0 for nothing yet and -1 at the end, so a 0 must make the reader
    // ask again rather than end the line.
    auto next = [&](char &c) {
        if (gaps > 0) {
            --gaps;
            return 0;
        }
        if (at >= bytes.size())
            return -1;
        c = bytes[at++];
        return 1;
    };
    char *text = nullptr;
    long length = -1;
    long r = line_read(next, zero_ends, &text, &length);
    line_result out{r, text ? std::string(text, static_cast<size_t>(length)) : "<none>", length,
                    text ? static_cast<long>(sysmem_ptrsize(text)) : 0};
    if (text) {
        EXPECT_EQ(text[length], '\0');
    }
    sysmem_freeptr(text);
    return out;
}

TEST(LineReader, lines_end_at_lf_and_drop_cr)
{
    const struct {
        std::string bytes;
        bool zero_ends;
        long result;
        std::string line;
    } rows[] = {
        {"abc\r\n", false, 0, "abc"},
        {"a\rb\n", false, 0, "ab"},
        {"\n", false, 0, ""},
        {"first\nsecond\n", false, 0, "first"},
        {std::string("a\0b\n", 4), false, 0, std::string("a\0b", 3)},
        {std::string("a\0b\n", 4), true, 0, "a"},
        {"cut", false, -1, "cut"},
        {"", false, -1, ""},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.bytes);
        line_result got = read_from(r.bytes, r.zero_ends, 3);
        EXPECT_EQ(got.result, r.result);
        EXPECT_EQ(got.line, r.line);
        EXPECT_EQ(got.length, static_cast<long>(r.line.size()));
    }
}

TEST(LineReader, the_buffer_doubles_from_256)
{
    const struct {
        size_t n;
        long size;
    } rows[] = {{0, 256}, {255, 256}, {256, 512}, {511, 512}, {1000, 1024}};
    // The text and its closing zero must both fit: 255 bytes need 256, while 256 need 257 and so
    // the next size, 512. In the same way 1000 needs 1001 and gets 1024.
    for (const auto &r : rows) {
        SCOPED_TRACE(r.n);
        line_result got = read_from(std::string(r.n, 'x') + "\n", false);
        EXPECT_EQ(got.result, 0);
        EXPECT_EQ(got.length, static_cast<long>(r.n));
        EXPECT_EQ(got.buffer_size, r.size);
    }
}

} // namespace
