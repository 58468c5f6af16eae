/*
 * Builds collective files byte by byte in memory and checks how their directory is read into
 * entries. A file is a 16-byte header, the data and a "dlst" chunk holding one "dire" chunk per
 * entry, whose fields are chunks as well. The small builder functions nest to produce this layout,
 * and load() runs the reader on the result, leaving the collective in the fixture for the checks.
 */
#include "core/path/collectives/xpcoll.h"
#include "support/kernel_fixture.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Most significant byte first, so 16 becomes the bytes 0, 0, 0, 16.
std::string be32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

std::string chunk(const std::string &tag, const std::string &data)
{
    // The length counts the tag and itself as well as the data: "fnam" with "abcdef" gets 14. This
    // holds for four-character tags.
    return tag + be32(uint32_t(8 + data.size())) + data;
}

std::string number(const char *tag, uint32_t v)
{
    return chunk(tag, be32(v));
}

// A collective file: header, the given data, then the directory.
std::string collective(const std::string &data, const std::string &directory)
{
    // The last header word is the directory's offset: with the 4 bytes "data" it is 20, and the
    // data itself begins at 16.
    return "zv@c" + be32(16) + be32(0) + be32(uint32_t(16 + data.size())) + data + directory;
}

class XpcollDirectory : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }

    // Reads the bytes' directory; the collective stays for the checks.
    long load(const std::string &bytes)
    {
        // Kept in the fixture because the file handle is opened on this buffer, which has to
        // outlive load().
        bytes_ = bytes;
        t_filehandle f = nullptr;
        EXPECT_EQ(sysfile_openptrsize(bytes_.data(), bytes_.size(), 0, &f), 0);
        x_ = xpcoll_new(gensym("test.zvf"), XPCOLL_MEMORY_PATH, f, true);
        return xpcoll_loaddirectory(x_);
    }
    size_t count() const { return x_->c_entries->size(); }
    t_xpcentry *entry(size_t i) const { return (*x_->c_entries)[i]; }
    void TearDown() override { xpcoll_free(x_); }

    std::string bytes_;
    t_xpcoll *x_ = nullptr;
};

TEST_F(XpcollDirectory, reads_every_field_and_skips_unknown_chunks)
{
    // The explicit length 12 keeps the three padding zeros, which a plain C string would lose.
    // Near the end, an unknown "what" chunk and a two-byte "flag" must both be passed over,
    // leaving the earlier flag value of 33.
    std::string dire = number("type", 0x78636631) /* any */ + chunk("fnam", std::string("Notes.TXT\0\0\0", 12)) +
                       number("sz32", 4) + number("of32", 16) + number("vers", 3) + number("rsrc", 0x50494354) +
                       number("rsid", 0x10080) + chunk("rnam", std::string("pic\0", 4)) +
                       chunk("auth", std::string("me\0\0", 4)) + number("crea", 0x7a6f7620) + number("cvrs", 7) +
                       number("comp", 9) + number("flag", 33) + number("mdat", 1234) + number("cksm", 55) +
                       chunk("what", "ignored") + chunk("flag", "ab");
    // The "junk" chunk makes no entry, so two remain. The second entry gives its type twice, and
    // the later one counts.
    std::string dir = chunk("dlst", chunk("junk", "xx") + chunk("dire", dire) +
                                        chunk("dire", number("type", 0x78636663 /* "xcfc" */) +
                                                          number("type", 0x7863666d /* "xcfm" */)));
    ASSERT_EQ(load(collective("data", dir)), 0);
    ASSERT_EQ(count(), 2u);
    t_xpcentry *e = entry(0);
    EXPECT_STREQ(e->e_storedname->s_name, "Notes.TXT");
    EXPECT_STREQ(e->e_name->s_name, "notes.txt");
    EXPECT_EQ(e->e_size, 4u);
    EXPECT_EQ(e->e_offset, 16u);
    EXPECT_EQ(e->e_version, 3);
    EXPECT_EQ(e->e_restype, 0x50494354u);
    // 0x10080 does not fit in 16 bits; the low half, 0x80, is what remains.
    EXPECT_EQ(e->e_resid, short(0x80)) << "16 bits used";
    EXPECT_STREQ(e->e_resname->s_name, "pic");
    EXPECT_STREQ(e->e_author->s_name, "me");
    EXPECT_EQ(e->e_creator, 0x7a6f7620u);
    EXPECT_EQ(e->e_creatorversion, 7);
    EXPECT_EQ(e->e_compression, 9);
    EXPECT_EQ(e->e_flags, 33) << "a numeric field under 4 bytes is skipped";
    EXPECT_EQ(e->e_moddate, 1234u);
    EXPECT_EQ(e->e_checksum, 55);
    EXPECT_EQ(e->e_mergeaction, 2);
    EXPECT_EQ(entry(1)->e_type, 0x694c6146u) << "xcfm reads as iLaF";
    // An entry without an "fnam" field has a null name, not an empty one.
    EXPECT_EQ(entry(1)->e_name, nullptr);
}

TEST_F(XpcollDirectory, strings_without_a_zero_end_with_their_chunk_and_stop_at_511)
{
    // The bytes right after "abcdef" are the next entry's "dire" tag, so reading on to a zero
    // would pull them into the name. The 600 characters of the second entry are cut to 511.
    std::string dir = chunk("dlst", chunk("dire", chunk("fnam", "abcdef")) +
                                        chunk("dire", chunk("auth", std::string(600, 'q') + '\0')));
    ASSERT_EQ(load(collective("", dir)), 0);
    ASSERT_EQ(count(), 2u);
    EXPECT_STREQ(entry(0)->e_storedname->s_name, "abcdef");
    EXPECT_EQ(std::string(entry(1)->e_author->s_name), std::string(511, 'q'));
}

TEST_F(XpcollDirectory, conforms_names_to_composed_form)
{
    std::string decomposed = "e\xcc\x81.txt"; // e + combining acute
    std::string dir = chunk("dlst", chunk("dire", chunk("fnam", decomposed + '\0')));
    ASSERT_EQ(load(collective("", dir)), 0);
    ASSERT_EQ(count(), 1u);
    // The two code points, e and the combining accent, become the single U+00E9, encoded as c3 a9.
    EXPECT_STREQ(entry(0)->e_storedname->s_name, "\xc3\xa9.txt");
}

// Each malformed directory is refused as a whole: no entry is made.
TEST_F(XpcollDirectory, refuses_malformed_files)
{
    // Placed ahead of the broken chunk in two cases below, so that an entry already read has to be
    // dropped again when a later one fails.
    std::string good_dire = chunk("dire", number("type", 1));
    // A length of 4 is less than the 8 bytes of tag and length that it has to include.
    std::string bad_length = "dire" + be32(4);
    std::string past_end = "dire" + be32(100) + "x";
    struct {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"not dlst at the offset", collective("", chunk("dlsx", good_dire))},
        {"offset past the end", "zv@c" + be32(16) + be32(0) + be32(999) + chunk("dlst", good_dire)},
        {"header under 16", "zv@c" + be32(12) + be32(0) + chunk("dlst", good_dire)},
        {"empty file", ""},
        {"entry chunk under 8", collective("", chunk("dlst", good_dire + bad_length))},
        {"entry chunk past the directory", collective("", chunk("dlst", good_dire + past_end))},
        {"field past its entry", collective("", chunk("dlst", chunk("dire", "type" + be32(40) + be32(1))))},
        {"directory past the file", collective("", "dlst" + be32(4000) + good_dire)},
        {"directory length under 8", collective("", "dlst" + be32(3))},
    };
    for (const auto &c : cases) {
        EXPECT_NE(load(c.bytes), 0) << c.what;
        EXPECT_EQ(count(), 0u) << c.what;
        // Freed in every round because load() overwrites both x_ and the bytes behind it; without
        // the reset to null, TearDown would free the last collective again.
        xpcoll_free(x_);
        x_ = nullptr;
    }
}

}
