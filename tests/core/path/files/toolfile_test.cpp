/*
 * Exercises a buffered file object in its three forms: reading a file, writing one, and reading
 * from a memory handle. Most tests put known bytes on disk, move through them by count, single
 * byte or seek, and compare the results with the same generated pattern. Writing tests look at the
 * disk both before and after the object is freed, because freeing is what flushes the remainder.
 */
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "zov/object.h"
#include "zov/toolfile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zov_test::read_file;
using zov_test::temp_folder;
using zov_test::write_file;

class Toolfile : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    temp_folder tmp;
};

// Byte i holds i * 7 modulo 256. As 7 is odd, the values repeat only every 256 bytes, so data
// shifted by any other distance fails to match.
std::string pattern(size_t n)
{
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i * 7);
    return s;
}

TEST_F(Toolfile, reads_to_the_end_until_a_seek)
{
    write_file(tmp / "in.bin", pattern(1000));
    t_toolfile *x = toolfile_new("in.bin", zov_test::folder_id(tmp.path()), 0);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(toolfile_length(x), 1000);
    char buf[1200];
    EXPECT_EQ(toolfile_fread(x, buf, 1200), 1000);
    EXPECT_EQ(std::string(buf, 1000), pattern(1000));
    EXPECT_EQ(toolfile_getc(x), -1);
    EXPECT_EQ(toolfile_getc(x), -1);
    toolfile_seek(x, 998);
    // 998 * 7 is 6986, which is 74 modulo 256. The seek also clears the end-of-file state that
    // made the two reads before it return -1.
    EXPECT_EQ(toolfile_getc(x), static_cast<unsigned char>(998 * 7));
    object_free(x);
    EXPECT_EQ(toolfile_new("absent", zov_test::folder_id(tmp.path()), 0), nullptr);
}

TEST_F(Toolfile, writes_through_its_buffer)
{
    // The old content is longer than the new, so any of it left behind would show in the final
    // comparison.
    write_file(tmp / "out.bin", std::string(2000, '#'));
    t_toolfile *x = toolfile_new("out.bin", zov_test::folder_id(tmp.path()), 0x54455854);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(toolfile_fwrite(x, pattern(513).data(), 513), 513);
    // Of the 513 bytes, 512 have reached the disk and the last one waits in the buffer until
    // object_free writes it.
    EXPECT_EQ(read_file(tmp / "out.bin").size(), 512u) << "cut to 0, then one full buffer";
    object_free(x);
    EXPECT_EQ(read_file(tmp / "out.bin"), pattern(513));
    EXPECT_EQ(toolfile_fwrite(nullptr, "x", 0), 0);
}

TEST_F(Toolfile, swallows_the_rest_of_a_file)
{
    write_file(tmp / "in.bin", pattern(1500));
    t_toolfile *x = toolfile_new("in.bin", zov_test::folder_id(tmp.path()), 0);
    ASSERT_NE(x, nullptr);
    // The swallow starts at the current position: 1500 - 100 leaves 1400 bytes, and offset 0
    // afterwards means byte 100 of the file.
    toolfile_seek(x, 100);
    toolfile_burp(x);
    EXPECT_EQ(toolfile_length(x), 1400);
    toolfile_seek(x, 0);
    char buf[1500];
    EXPECT_EQ(toolfile_fread(x, buf, 1500), 1400);
    EXPECT_EQ(std::string(buf, 1400), pattern(1500).substr(100));
    toolfile_freedata(x);
    object_free(x);

    // Bytes already buffered before the swallow are kept.
    x = toolfile_new("in.bin", zov_test::folder_id(tmp.path()), 0);
    EXPECT_EQ(toolfile_getc(x), 0);
    toolfile_burp(x);
    // Byte 0 was consumed before the swallow, so the next is byte 1, whose pattern value is 7.
    EXPECT_EQ(toolfile_getc(x), 7);
    toolfile_freedata(x);
    object_free(x);
}

TEST_F(Toolfile, handle_backed_and_header_checks)
{
    t_handle h = sysmem_newhandle(3);
    (*h)[0] = 'a';
    (*h)[1] = 'b';
    (*h)[2] = 'c';
    // The handle holds three bytes but the length is given as 2, so 'c' must stay out of reach.
    t_toolfile *x = toolfile_fromhandle(h, 2);
    EXPECT_EQ(toolfile_getc(x), 'a');
    EXPECT_EQ(toolfile_getc(x), 'b');
    EXPECT_EQ(toolfile_getc(x), -1) << "only the length given";
    EXPECT_EQ(toolfile_putc(x, 'x'), -1) << "read-only";
    for (long header : {2L, 3L})
        EXPECT_EQ(toolfile_check(x, header), 0);
    for (long header : {0L, 4L, 5L, 6L})
        EXPECT_EQ(toolfile_check(x, header), 1);
    object_free(x);
    // Freeing the object leaves the handle with the caller, so it can still be queried here and
    // must be freed separately.
    EXPECT_EQ(sysmem_lockhandle(h, 0), 0) << "its lock state put back";
    sysmem_freehandle(h);
}

}
