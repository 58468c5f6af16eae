#include "core/path/locatefile.h"

#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/path.h"
#include "zov/sysfile.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

using zov_test::read_file;
using zov_test::temp_folder;

class PathLeastTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }

    temp_folder folder;

    std::string write_raw(const std::string &name, const std::string &bytes)
    {
        std::string file = folder / name;
        FILE *f = std::fopen(file.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        if (f) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return file;
    }

    // The file read with the flags; "error" when the read fails.
    std::string read_text(const std::string &bytes, long flags, t_ptr_size maxlen = 0)
    {
        std::string file = write_raw("in.txt", bytes);
        t_filehandle f = nullptr;
        EXPECT_EQ(path_opensysfile(file.c_str(), 0, &f, PATH_READ_PERM), 0);
        t_handle h = sysmem_newhandle(0);
        t_zov_err err = sysfile_readtextfile(f, h, maxlen, flags);
        std::string text(*h, static_cast<size_t>(sysmem_handlesize(h)));
        sysmem_freehandle(h);
        EXPECT_EQ(sysfile_close(f), ERR_NONE);
        return err == ERR_NONE ? text : "error";
    }

    // What the file holds after writing the handle's bytes with the flags.
    std::string written(const std::string &bytes, long flags, const std::string &before = "")
    {
        std::string file = write_raw("out.txt", before);
        t_filehandle f = nullptr;
        EXPECT_EQ(path_createsysfile("out.txt", folder_id(), 0x54455854, &f), 0);
        t_handle h = sysmem_newhandle(static_cast<t_ptr_size>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), *h);
        EXPECT_EQ(sysfile_writetextfile(f, h, flags), ERR_NONE);
        sysmem_freehandle(h);
        sysfile_close(f);
        return read_file(file);
    }

    short folder_id()
    {
        short path = 0;
        char name[512];
        EXPECT_EQ(path_frompathname(folder.path().c_str(), &path, name), 0);
        return path;
    }
};

TEST_F(PathLeastTest, reading_converts_line_breaks_as_asked)
{
    const std::string mixed = "a\r\nb\rc\nd\r\r\n\n";
    const struct {
        long flags;
        std::string text;
    } cases[] = {
        {0, mixed},
        {TEXT_LB_NATIVE, "a\nb\nc\nd\n\n\n"},
        {TEXT_LB_MAC, "a\rb\rc\rd\r\r\r"},
        {TEXT_LB_PC, "a\r\nb\r\nc\r\nd\r\n\r\n\r\n"},
        {TEXT_LB_UNIX, "a\nb\nc\nd\n\n\n"},
        {TEXT_LB_MAC | TEXT_LB_PC, "a\rb\rc\rd\r\r\r"}, // the first bit set chooses
        {TEXT_NULL_TERMINATE, mixed + std::string(1, '\0')},
        {TEXT_LB_NATIVE | TEXT_NULL_TERMINATE, std::string("a\nb\nc\nd\n\n\n\0", 11)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(read_text(mixed, c.flags), c.text) << c.flags;

    // A CR ending one 4,096-byte chunk and the LF starting the next are one break.
    std::string across(4095, 'x');
    across += "\r\ny";
    EXPECT_EQ(read_text(across, TEXT_LB_NATIVE), std::string(4095, 'x') + "\ny");
    EXPECT_EQ(read_text("abcdef", 0, 4), "abcd") << "a maximum length without break conversion";
    EXPECT_EQ(read_text("", TEXT_LB_NATIVE), "");
}

TEST_F(PathLeastTest, reading_gives_utf8)
{
    const struct {
        std::string bytes;
        long flags;
        std::string text;
    } cases[] = {
        {"\xEF\xBB\xBF{}", 0, "{}"},
        {"\xEF\xBB\xBF{}", TEXT_ENCODING_USE_FILE, "\xEF\xBB\xBF{}"},
        {"caf\xC3\xA9", 0, "caf\xC3\xA9"},
        {std::string("\xFF\xFE" "h\0i\0", 6), 0, "hi"},
        {std::string("\xFE\xFF\0h\0i", 6), 0, "hi"},
        {std::string("\x01\0\0\0\x02\0\0\0", 8) + std::string(64, '\0'), 0, "error"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(read_text(c.bytes, c.flags), c.text) << c.bytes;
}

TEST_F(PathLeastTest, writing_converts_line_breaks_and_ends_the_file)
{
    const std::string text = "a\nb\r\nc\rd";
    const struct {
        long flags;
        std::string file;
    } cases[] = {
        {0, text},
        {TEXT_LB_NATIVE, "a\nb\nc\nd"},
        {TEXT_LB_MAC, "a\rb\rc\rd"},
        {TEXT_LB_PC, "a\r\nb\r\nc\r\nd"},
        {TEXT_LB_UNIX, "a\nb\nc\nd"},
        {TEXT_NULL_TERMINATE, "a\nb\nc\nd"}, // no break bit: the native break
    };
    for (const auto &c : cases)
        EXPECT_EQ(written(text, c.flags, std::string(100, '#')), c.file) << c.flags;
    EXPECT_EQ(written(std::string("ab\0", 3), 0), "ab") << "a final NUL is not written";
    EXPECT_EQ(written(std::string("a\0b", 3), 0), std::string("a\0b", 3));
    std::string big(10000, 'y');
    big[4095] = '\r';
    big[4096] = '\n';
    EXPECT_EQ(written(big, TEXT_LB_PC).size(), 10000u) << "CR LF across the write buffer stays one break";
    EXPECT_EQ(sysfile_writetextfile(nullptr, nullptr, 1), ERR_NONE);
}

TEST_F(PathLeastTest, opening_and_creating_report_failures)
{
    t_filehandle f = reinterpret_cast<t_filehandle>(1);
    EXPECT_LT(path_opensysfile((folder / "missing").c_str(), 0, &f, PATH_READ_PERM), 0);
    EXPECT_EQ(f, nullptr);
    f = reinterpret_cast<t_filehandle>(1);
    EXPECT_LT(path_createsysfile((folder / "no/such").c_str(), 0, 0, &f), 0);
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(path_opensysfile("x", -30000, &f, PATH_READ_PERM), -1) << "an unknown folder";
    EXPECT_EQ(path_opensysfile(nullptr, 0, &f, PATH_READ_PERM), -1);
    EXPECT_EQ(path_opensysfile("", 0, &f, PATH_READ_PERM), -1);
    EXPECT_EQ(path_opensysfile("x", 0, nullptr, PATH_READ_PERM), -1);
    EXPECT_EQ(path_createsysfile("x", 0, 0, nullptr), -1);
    EXPECT_EQ(sysfile_close(nullptr), ERR_FAILED);
    t_handle h = sysmem_newhandle(0);
    EXPECT_EQ(sysfile_readtextfile(nullptr, h, 0, 0), ERR_FAILED);
    sysmem_freehandle(h);

    // Created files keep their content until a write ends them.
    write_raw("keep.txt", "kept");
    ASSERT_EQ(path_createsysfile("keep.txt", folder_id(), 0, &f), 0);
    sysfile_close(f);
    EXPECT_EQ(read_file(folder / "keep.txt"), "kept");
    ASSERT_EQ(path_createsysfile((folder / "new.txt").c_str(), 0, 0, &f), 0);
    sysfile_close(f);
    EXPECT_TRUE(zov_test::file_exists(folder / "new.txt"));
}

}
