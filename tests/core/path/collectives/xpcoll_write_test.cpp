/*
 * Pins down the bytes a collective writer produces, comparing them with chunks that small helpers
 * assemble without the writer's own code. Each collective is begun on a path or an open file
 * handle, is given entries, has its directory written, and is freed at the end. Some tests let it
 * write into a growable memory handle and others into a file in a temporary folder. The remaining
 * tests cover failure: a write that fails while an entry is added must still be known when the
 * collective is ended, and a file that can't be created fails at the beginning.
 */
#include "core/path/collectives/xpcoll.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "zov/path.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using zov_test::read_file;
using zov_test::temp_folder;

// The highest byte comes first, and each cast keeps the low eight bits of its shifted value: 116
// becomes the bytes 00 00 00 74 in hex.
std::string be32(uint32_t v)
{
    return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// The length field counts the whole chunk, itself included: 4 bytes of tag, 4 of length and 4 of
// value make 12. Exactly four characters are read from the tag.
std::string number(const char *tag, uint32_t v)
{
    return std::string(tag, 4) + be32(12) + be32(v);
}

// The handle holds just the bytes, with no terminator, so an entry made from it has the size of
// the string. The caller frees it.
t_handle handle_of(const std::string &bytes)
{
    t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

class XpcollWrite : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    temp_folder tmp;
};

TEST_F(XpcollWrite, one_entry_matches_the_layout_assembled_by_hand)
{
    short path = zov_test::folder_id(tmp.path());
    t_xpcoll *x = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("one.zvf", path, &x), 0);
    EXPECT_EQ(xpcoll_getvol(x), 0) << "a collective being written is no volume";
    std::string data(100, 'd');
    t_handle h = handle_of(data);
    // The last argument comes back in the mdat field. 3,700,000,000 is above the signed 32-bit
    // maximum of 2,147,483,647, so the upper half of the range is covered too.
    t_xpcentry *e = xpcoll_addhandle(x, h, "a.json", xp_tag("JSON"), 0, 0, 17, 3'700'000'000u);
    sysmem_freehandle(h);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->e_offset, 16u);
    EXPECT_EQ(e->e_size, 100u);
    EXPECT_EQ(xpcoll_endwrite(x), 0);
    xpcoll_free(x);

    // Six characters and two zero bytes fill 8, and with the tag and length the chunk is 16 bytes
    // long.
    std::string fnam = std::string("fnam") + be32(16) + "a.json" + std::string(2, '\0');
    std::string dire = number("type", xp_tag("JSON")) + fnam + number("sz32", 100) + number("of32", 16) +
                       number("vers", 0) + number("flag", 17) + number("mdat", 3'700'000'000u);
    // Lengths nest. The fields take 12 + 16 + 5 * 12 = 88 bytes, so dire is 96 with its own 8
    // bytes of head, and dlst around it is 104.
    dire = "dire" + be32(uint32_t(8 + dire.size())) + dire;
    std::string dlst = "dlst" + be32(uint32_t(8 + dire.size())) + dire;
    // The last header word is where the directory starts: 16 bytes of header plus 100 of data give
    // 116. Adding the 104 bytes of dlst gives the 220 checked below.
    std::string expected = "zv@c" + be32(16) + be32(0) + be32(116) + data + dlst;
    ASSERT_EQ(expected.size(), 220u);
    EXPECT_EQ(read_file(tmp / "one.zvf"), expected);
}

TEST_F(XpcollWrite, string_fields_pad_text_and_zero_to_four_bytes)
{
    struct {
        std::string text;
        uint32_t length;
    } cases[] = {{"a.txt", 16}, {"abcdefghijk", 20}, {"abcdefghijkl", 24}, {"", 12}};
    // Each length is 8 bytes of head plus the text and one zero, rounded up to four. Eleven
    // characters and the zero fill 12 exactly, giving 20; a twelfth character needs 13, rounded to
    // 16, giving 24. Empty text still takes four bytes.
    for (const auto &c : cases) {
        t_handle mem = sysmem_newhandle(0);
        t_filehandle f = nullptr;
        ASSERT_EQ(sysfile_openhandle(mem, SYSFILE_WRITE | SYSFILE_GROW, &f), 0);
        t_xpcoll *x = nullptr;
        ASSERT_EQ(xpcoll_beginwritetofilehandle("s", 0, f, &x), 0);
        // Positions are taken on both sides of the call, so whatever the beginning has already
        // written doesn't count.
        t_ptr_uint start = 0, end = 0;
        sysfile_getpos(f, &start);
        xpcoll_writechunkstring(x, xp_tag("fnam"), c.text.c_str());
        sysfile_getpos(f, &end);
        EXPECT_EQ(end - start, c.length) << c.text;
        EXPECT_EQ(std::string(*mem + start + 4, 4), be32(c.length)) << c.text;
        EXPECT_EQ(std::string(*mem + start + 8, c.text.size()), c.text);
        EXPECT_EQ((*mem)[start + 8 + c.text.size()], 0);
        xpcoll_free(x);
        sysmem_freehandle(mem);
    }
}

TEST_F(XpcollWrite, entries_follow_each_other_and_a_resource_type_hides_one)
{
    t_handle mem = sysmem_newhandle(0);
    t_filehandle f = nullptr;
    ASSERT_EQ(sysfile_openhandle(mem, SYSFILE_WRITE | SYSFILE_GROW, &f), 0);
    t_xpcoll *x = nullptr;
    ASSERT_EQ(xpcoll_beginwritetofilehandle(nullptr, 0, f, &x), 0);
    EXPECT_STREQ(x->c_name->s_name, "");
    t_handle a = handle_of(std::string(7, 'a'));
    t_handle b = handle_of(std::string(5, 'b'));
    t_xpcentry *ea = xpcoll_addhandle(x, a, "Main.ZovPat", xp_tag("JSON"), 0, 0, 17, 0);
    t_xpcentry *eb = xpcoll_addhandle(x, b, "pic", xp_tag("rsrc"), xp_tag("PICT"), 128, 0, 0);
    ASSERT_TRUE(ea && eb);
    // Data is packed without padding: the first entry starts at 16 and has 7 bytes, so the second
    // starts at 23.
    EXPECT_EQ(eb->e_offset, 23u);
    EXPECT_STREQ(ea->e_name->s_name, "main.zovpat");
    EXPECT_STREQ(ea->e_storedname->s_name, "Main.ZovPat");
    EXPECT_EQ(eb->e_flags, XPCOLL_FLAG_HIDDEN);
    EXPECT_EQ(ea->e_mergeaction, 2);
    // Both handles are gone before the directory is written, so an entry must not depend on the
    // memory it was added from.
    sysmem_freehandle(a);
    sysmem_freehandle(b);
    xpcoll_writedirectory(x);
    EXPECT_EQ(x->c_writeerr, 0);
    std::string bytes(*mem, sysmem_handlesize(mem));
    EXPECT_NE(bytes.find(number("rsid", 128)), std::string::npos);
    EXPECT_NE(bytes.find(number("rsrc", xp_tag("PICT"))), std::string::npos);
    xpcoll_free(x);
    sysmem_freehandle(mem);
}

TEST_F(XpcollWrite, copies_an_open_file_whole)
{
    // The pattern repeats every 256 bytes, since 13 is odd. A copy begun at position 500 would be
    // out of step with it, as 500 is no multiple of 256.
    std::string content(70000, 0);
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = char(i * 13);
    zov_test::write_file(tmp / "src.bin", content);
    short path = zov_test::folder_id(tmp.path());
    t_filehandle src = nullptr;
    ASSERT_EQ(path_opensysfile("src.bin", path, &src, PATH_READ_PERM), 0);
    sysfile_setpos(src, SYSFILE_FROMSTART, 500); // the copy starts at the file's start whatever its position
    t_xpcoll *x = nullptr;
    ASSERT_EQ(xpcoll_beginwrite("two.zvf", path, &x), 0);
    t_xpcentry *e = xpcoll_addfilehandle(x, "src.bin", src, xp_tag("????"), 5, 0);
    sysfile_close(src);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->e_size, content.size());
    EXPECT_EQ(xpcoll_endwrite(x), 0);
    xpcoll_free(x);
    EXPECT_EQ(read_file(tmp / "two.zvf").substr(16, content.size()), content);
}

// A full disk: the write comes back short. The entry is not added and the
// end of the collective reports the failure instead of success.
TEST_F(XpcollWrite, a_short_write_adds_no_entry_and_fails_the_end)
{
    char block[64];
    t_filehandle f = nullptr;
    ASSERT_EQ(sysfile_openptrsize(block, sizeof block, SYSFILE_WRITE, &f), 0);
    zov_test::console_capture console;
    t_xpcoll *x = nullptr;
    ASSERT_EQ(xpcoll_beginwritetofilehandle("full.zvf", 0, f, &x), 0);
    t_handle h = handle_of(std::string(10, 'x'));
    EXPECT_EQ(xpcoll_addhandle(x, h, "a.json", xp_tag("JSON"), 0, 0, 0, 0), nullptr);
    sysmem_freehandle(h);
    EXPECT_TRUE(x->c_entries->empty());
    EXPECT_EQ(xpcoll_endwrite(x), -1);
    // Capture began before the collective did, and comparing the whole list demands exactly one
    // message, so reporting the same failure twice would break this.
    EXPECT_EQ(console.texts(), std::vector<std::string>{"error -1 writing full.zvf"});
    xpcoll_free(x);
}

TEST_F(XpcollWrite, a_file_that_cannot_be_created_is_reported)
{
    zov_test::console_capture console;
    t_xpcoll *x = reinterpret_cast<t_xpcoll *>(1);
    short path = zov_test::folder_id(tmp.path());
    EXPECT_EQ(xpcoll_beginwrite("no/such/folder.zvf", path, &x), -1);
    ASSERT_EQ(console.size(), 1u);
    // A result of 0 from rfind with position 0 means that the text starts with this prefix; the
    // error number after it is left open.
    EXPECT_EQ(console.texts()[0].rfind("no/such/folder.zvf: can't create file error ", 0), 0u);
}

}
