/*
 * Checks how the path and sysfile calls answer when they cannot do their work, and what creating a
 * file does to bytes already there. The kernel is started once for the suite, while each test has
 * a temporary folder of its own. A test reaches a file there in two ways: by a full name with
 * folder 0, or by a short name with the id that folder_id() returns. Failures show up as negative
 * results from the path calls and as ERR_FAILED from the sysfile calls.
 */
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

    // Written in binary mode, so the bytes land unchanged, zeros and line ends included. A failed
    // open is recorded by EXPECT, which does not stop the function, so the pointer is tested again
    // before it is used; ASSERT cannot stand in a function that returns a value.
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

TEST_F(PathLeastTest, opening_and_creating_report_failures)
{
    // The made-up non-null value shows that the failing call itself clears the output. Starting
    // from null, the check would pass even if f were left untouched. It is set again before the
    // create for the same reason.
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
    // The handle is a real one, so the null file is what the read has to refuse.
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
