#include "core/path/collectives/xpcoll.h"
#include "platform/zip/zip_archive.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/zip_writer.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using zov_test::file_tree;
using zov_test::temp_folder;
using zov_test::zip_writer;

class Zovzlib : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        xpcoll_init();
    }

    // Sends "unzip" to a fresh tool, as collectives use it.
    long unzip(const std::string &archive, const std::string &dest)
    {
        t_object *tool = static_cast<t_object *>(object_new(gensym("nobox"), gensym("zovzlib")));
        EXPECT_NE(tool, nullptr);
        if (!tool)
            return -2;
        long r = long(reinterpret_cast<t_ptr_int>(
            object_method(tool, gensym("unzip"), archive.c_str(), dest.c_str())));
        object_free(tool);
        return r;
    }

    std::string write_zip(const zip_writer &z)
    {
        zov_test::write_file(tmp / "a.zip", z.bytes());
        return tmp / "a.zip";
    }

    temp_folder tmp;
};

TEST_F(Zovzlib, unpacks_stored_and_deflated_members_and_folders)
{
    std::string big(50000, 'z');
    for (size_t i = 0; i < big.size(); i += 7)
        big[i] = char(i);
    zip_writer z;
    z.add("media/", "", zip_writer::folder);
    z.add("media/one.txt", "hello", zip_writer::stored);
    z.add("media/deep/two.bin", big);
    z.add("empty.txt", "");
    std::string zip = write_zip(z);
    EXPECT_EQ(unzip(zov_test::disk(zip), zov_test::disk(tmp / "out")), 0) << "system path names";
    EXPECT_EQ(file_tree(tmp / "out"), (std::map<std::string, std::string>{{"empty.txt", ""},
                                                                           {"media", "/"},
                                                                           {"media/deep", "/"},
                                                                           {"media/deep/two.bin", big},
                                                                           {"media/one.txt", "hello"}}));
    EXPECT_EQ(unzip(zip, tmp / "posix"), 0) << "POSIX paths";
    EXPECT_EQ(file_tree(tmp / "posix").size(), 5u);
}

TEST_F(Zovzlib, refuses_members_outside_the_folder_and_links)
{
    zip_writer z;
    z.add("../escape.txt", "x");
    z.add("/abs.txt", "x");
    z.add("a/../../b.txt", "x");
    z.add("ok/..x/fine.txt", "fine");
    z.add("lnk", "/etc/passwd", zip_writer::link);
    std::string zip = write_zip(z);
    zov_test::console_capture console;
    EXPECT_EQ(unzip(zip, tmp / "out"), -1) << "a refused member fails the unpack";
    EXPECT_EQ(file_tree(tmp / "out"),
              (std::map<std::string, std::string>{{"ok", "/"}, {"ok/..x", "/"}, {"ok/..x/fine.txt", "fine"}}));
    EXPECT_EQ(console.size(), 4u);
    EXPECT_FALSE(std::filesystem::exists(tmp.path() + "/../escape.txt"));
    EXPECT_FALSE(std::filesystem::exists("/abs.txt"));
}

TEST_F(Zovzlib, names_that_leave_the_folder)
{
    struct {
        const char *name;
        bool safe;
    } cases[] = {{"a.txt", true},     {"synth/executable", true}, {"..a", true},      {"a..", true},
                 {"..", false},       {"../a", false},            {"a/..", false},    {"a/../b", false},
                 {"/a", false},       {"\\a", false},             {"a\\..\\b", false}, {"C:a", false},
                 {"", false}};
    for (const auto &c : cases)
        EXPECT_EQ(zip_name_is_safe(c.name), c.safe) << c.name;
}

TEST_F(Zovzlib, damaged_archives_are_reported)
{
    zip_writer z;
    z.add("a.txt", std::string(1000, 'a'));
    std::string good = z.bytes();
    size_t central = good.find(std::string("PK\1\2", 4));
    std::string bad_crc = good; // the central directory's CRC is the one checked
    bad_crc[central + 16] ^= 1;
    std::string cut = good.substr(0, 40) + good.substr(central); // the member's data cut short
    struct {
        const char *what;
        std::string bytes;
    } cases[] = {{"not a zip", "hello"}, {"bad CRC", bad_crc}, {"truncated data", cut}, {"empty", ""}};
    for (const auto &c : cases) {
        zov_test::write_file(tmp / "bad.zip", c.bytes);
        zov_test::console_capture console;
        EXPECT_EQ(unzip(tmp / "bad.zip", tmp / "out"), -1) << c.what;
        EXPECT_EQ(console.size(), 1u) << c.what;
        EXPECT_FALSE(std::filesystem::exists(tmp / "out/a.txt")) << c.what;
    }
    EXPECT_EQ(unzip(tmp / "missing.zip", tmp / "out"), -1);
}

}
