/*
 * Drives the zip tool object by sending it messages with path arguments, and checks what lands on
 * disk, what it returns and how many console lines it posts. Archives to unpack are built in
 * memory and written to a temporary folder; archives it packs are read back by Python, by the
 * unzip command and by the tool itself. Pointer-sized method results are narrowed to long, where 0
 * is success and -1 failure. The tests that check packed archives therefore need python3, and some
 * also unzip, on the path.
 */
#include "core/path/collectives/xpcoll.h"
#include "platform/zip/zip_archive.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/zip_writer.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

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

    // Uses one fixed name, so a second call in the same test replaces the first archive.
    std::string write_zip(const zip_writer &z)
    {
        zov_test::write_file(tmp / "a.zip", z.bytes());
        return tmp / "a.zip";
    }

    temp_folder tmp;
};

TEST_F(Zovzlib, unpacks_stored_and_deflated_members_and_folders)
{
    // Bytes that vary at every seventh position keep the data from being one long run, and the
    // first of them is zero, so handling it as a C string would lose everything.
    std::string big(50000, 'z');
    for (size_t i = 0; i < big.size(); i += 7)
        big[i] = char(i);
    zip_writer z;
    z.add("media/", "", zip_writer::folder);
    z.add("media/one.txt", "hello", zip_writer::stored);
    // No member names media/deep as a folder, so the unpacker has to create it. In the expected
    // tree "/" marks a folder.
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
    // One refused member doesn't stop the rest: the good file comes after three bad ones and is
    // still written. The result is -1 all the same, with one console line for each of the four
    // refusals. The link is refused for being a link, as its own name is harmless.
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
    // Only a component that is exactly ".." counts, so "..a" and "a.." pass. The path isn't
    // resolved first: "a/../b" is refused although it would end up inside. Backslashes act as
    // separators and a drive prefix is refused on every platform, as is an empty name.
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
    // Finds the central directory header by its signature; the length is given explicitly so that
    // exactly four bytes are matched.
    size_t central = good.find(std::string("PK\1\2", 4));
    std::string bad_crc = good; // the central directory's CRC is the one checked
    // The CRC field starts 16 bytes into a central directory header, so flipping one bit there
    // leaves the member's data intact and only the check value wrong.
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
        // Each damaged archive yields exactly one console line and leaves no a.txt behind, even
        // where the data itself could be unpacked.
        EXPECT_EQ(console.size(), 1u) << c.what;
        EXPECT_FALSE(std::filesystem::exists(tmp / "out/a.txt")) << c.what;
    }
    EXPECT_EQ(unzip(tmp / "missing.zip", tmp / "out"), -1);
}

TEST_F(Zovzlib, packs_a_folder_under_its_name_that_python_and_unzip_read_back)
{
    std::string big(70000, 'q');
    for (size_t i = 0; i < big.size(); i += 5)
        big[i] = char(i * 7);
    zov_test::write_file(tmp / "Pkg/package-info.json", "{}");
    zov_test::write_file(tmp / "Pkg/media/big.bin", big);
    zov_test::write_file(tmp / "Pkg/empty.txt", "");
    // An empty folder has no file to imply it, so it only survives if it gets a member of its own,
    // seen below as "Pkg/hollow/".
    std::filesystem::create_directories(tmp / "Pkg/hollow");
    t_object *tool = static_cast<t_object *>(object_new(gensym("nobox"), gensym("zovzlib")));
    ASSERT_NE(tool, nullptr);
    // Sends every request to the same tool object, so this test also covers reuse across messages,
    // failures included.
    auto zipext = [&](const std::string &folder, const std::string &archive) {
        return long(reinterpret_cast<t_ptr_int>(
            object_method(tool, gensym("zipext"), folder.c_str(), archive.c_str(), ".zovpack")));
    };
    EXPECT_EQ(zipext(zov_test::disk(tmp / "Pkg"), zov_test::disk(tmp / "a")), 0) << "the extension is added";
    EXPECT_EQ(zipext(tmp / "Pkg", tmp / "b.zovpack"), 0) << "and not twice";
    EXPECT_TRUE(std::filesystem::exists(tmp / "a.zovpack"));
    EXPECT_TRUE(std::filesystem::exists(tmp / "b.zovpack"));
    EXPECT_FALSE(std::filesystem::exists(tmp / "b.zovpack.zovpack"));
    {
        // The capture is limited to this block, so its count covers just the missing folder.
        zov_test::console_capture console;
        EXPECT_EQ(zipext(tmp / "Missing", tmp / "c"), -1);
        EXPECT_EQ(console.size(), 1u);
    }
    // testzip reads every member and returns None when all CRCs match. A failed assert makes
    // Python exit with a nonzero status, which the check on the command catches before the output
    // is compared.
    zov_test::write_file(tmp / "check.py", "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\n"
                                           "assert z.testzip() is None\nprint(' '.join(z.namelist()))\n"
                                           "print(len(z.read('Pkg/media/big.bin')))\n");
    const std::string out = tmp / "out.txt";
    ASSERT_EQ(std::system(("python3 '" + (tmp / "check.py") + "' '" + (tmp / "a.zovpack") + "' > '" + out + "'").c_str()),
              0);
    std::ifstream in(out);
    // Stream-buffer iterators keep spaces and newlines, which the exact comparison needs.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "Pkg/ Pkg/empty.txt Pkg/hollow/ Pkg/media/ Pkg/media/big.bin Pkg/package-info.json\n70000\n");

    // The result is an array of string objects owned by the caller. The names are copied into
    // std::string before the array is freed, as the string pointers aren't to be used after that.
    auto *list = static_cast<t_atomarray *>(object_method(tool, gensym("getfilelist"), (tmp / "a.zovpack").c_str()));
    ASSERT_NE(list, nullptr);
    long n = 0;
    t_atom *atoms = nullptr;
    atomarray_getatoms(list, &n, &atoms);
    std::vector<std::string> names;
    for (long i = 0; i < n; ++i)
        names.push_back(string_getptr(reinterpret_cast<t_string *>(atom_getobj(atoms + i))));
    object_free(list);
    EXPECT_EQ(names, (std::vector<std::string>{"Pkg/", "Pkg/empty.txt", "Pkg/hollow/", "Pkg/media/",
                                               "Pkg/media/big.bin", "Pkg/package-info.json"}));
    char *data = nullptr;
    long size = -1;
    EXPECT_EQ(long(reinterpret_cast<t_ptr_int>(object_method(tool, gensym("getfiledata"), (tmp / "a.zovpack").c_str(),
                                                             "Pkg/media/big.bin", &data, &size))),
              0);
    ASSERT_NE(data, nullptr);
    // Compares by the returned size: the first byte of this data is zero, so a C string would come
    // out empty.
    EXPECT_EQ(std::string(data, size_t(size)), big);
    sysmem_freeptr(data);
    {
        zov_test::console_capture console;
        EXPECT_EQ(long(reinterpret_cast<t_ptr_int>(object_method(
                      tool, gensym("getfiledata"), (tmp / "a.zovpack").c_str(), "Pkg/none", &data, &size))),
                  -1);
        // The pointer still held the freed buffer's address before this call, so null here shows
        // that a failed lookup clears it.
        EXPECT_EQ(data, nullptr);
        EXPECT_EQ(object_method(tool, gensym("getfilelist"), (tmp / "missing.zip").c_str()), nullptr);
    }
    EXPECT_EQ(unzip(tmp / "b.zovpack", tmp / "back"), 0);
    EXPECT_EQ(file_tree(tmp / "back/Pkg/media")["big.bin"], big);
    object_free(tool);
}

}

namespace {

// Adds the project messages to the same set-up, each sent to a new tool so that no state passes
// between calls.
class ZovzlibProjects : public Zovzlib {
protected:
    long send(const char *message, const std::string &a, const std::string &b)
    {
        t_object *tool = static_cast<t_object *>(object_new(gensym("nobox"), gensym("zovzlib")));
        const long r = long(reinterpret_cast<t_ptr_int>(object_method(tool, gensym(message), a.c_str(), b.c_str())));
        object_free(tool);
        return r;
    }
    // Besides the result, the message fills in the project file's name and the path id of its
    // folder; both are passed as pointers the tool writes through.
    long unzovzip(const std::string &archive, const std::string &dest, char *name, short *folder)
    {
        t_object *tool = static_cast<t_object *>(object_new(gensym("nobox"), gensym("zovzlib")));
        const long r = long(reinterpret_cast<t_ptr_int>(
            object_method(tool, gensym("unzovzip"), archive.c_str(), dest.c_str(), name, folder)));
        object_free(tool);
        return r;
    }
    // The member names and whether `unzip -t` finds the archive sound.
    std::string namelist(const std::string &archive)
    {
        zov_test::write_file(tmp / "names.py", "import zipfile,sys\nz=zipfile.ZipFile(sys.argv[1])\n"
                                               "assert z.testzip() is None\nprint(' '.join(z.namelist()))\n");
        const std::string out = tmp / "names.txt";
        // Returns a word instead of a list when Python rejects the archive, so the caller's
        // comparison fails with a readable message.
        if (std::system(("python3 '" + (tmp / "names.py") + "' '" + archive + "' > '" + out + "'").c_str()) != 0)
            return "unreadable";
        EXPECT_EQ(std::system(("unzip -tq '" + archive + "' > /dev/null").c_str()), 0);
        return zov_test::read_file(out);
    }
};

TEST_F(ZovzlibProjects, zovzip_packs_a_project_folder_that_unzovzip_unpacks_and_names)
{
    zov_test::write_file(tmp / "Song_1/Song_1.zovproj", "{}");
    zov_test::write_file(tmp / "Song_1/media/a.wav", "RIFF");
    EXPECT_EQ(send("zovzip", tmp / "Song_1", tmp / "Song_1.zovzip"), 0);
    EXPECT_EQ(namelist(tmp / "Song_1.zovzip"), "Song_1/ Song_1/Song_1.zovproj Song_1/media/ Song_1/media/a.wav\n");
    // Starts with a text that can't be the answer, so the match below proves the name was written.
    char name[2048] = "left";
    short folder = 0;
    EXPECT_EQ(unzovzip(tmp / "Song_1.zovzip", tmp / "Projects", name, &folder), 0);
    EXPECT_STREQ(name, "Song_1.zovproj");
    // The folder is the one that holds the project file, Projects/Song_1, and not the destination
    // that was passed in.
    EXPECT_EQ(folder, zov_test::folder_id(tmp / "Projects/Song_1"));
    EXPECT_EQ(zov_test::read_file(tmp / "Projects/Song_1/media/a.wav"), "RIFF");
}

TEST_F(ZovzlibProjects, unzovzip_refuses_names_that_leave_the_destination)
{
    zip_writer z;
    // The valid project comes first, so the name stays empty only if a later refused member
    // withholds it for the whole archive.
    z.add("Evil/Evil.zovproj", "{}");
    z.add("../outside.txt", "x");
    z.add("/abs.txt", "x");
    zov_test::console_capture console;
    char name[2048] = "";
    short folder = 0;
    EXPECT_EQ(unzovzip(write_zip(z), tmp / "Projects", name, &folder), -1);
    EXPECT_STREQ(name, "") << "a hostile archive names no project to open";
    EXPECT_FALSE(std::filesystem::exists(tmp / "outside.txt"));
    // A file of that name may already exist on the machine, so the check fails only if it holds
    // the text this archive carries.
    EXPECT_FALSE(std::filesystem::exists("/abs.txt") && zov_test::read_file("/abs.txt") == "x");
    EXPECT_GE(console.size(), 2u);
}

TEST_F(ZovzlibProjects, an_archive_without_a_project_file_unpacks_and_names_none)
{
    zip_writer z;
    z.add("Loose/a.txt", "a");
    // Both start with values other than empty and zero, to show that the call clears them when it
    // finds no project. That case still counts as success.
    char name[2048] = "x";
    short folder = 1;
    EXPECT_EQ(unzovzip(write_zip(z), tmp / "Projects", name, &folder), 0);
    EXPECT_STREQ(name, "");
    EXPECT_EQ(folder, 0);
    EXPECT_EQ(zov_test::read_file(tmp / "Projects/Loose/a.txt"), "a");
}

TEST_F(ZovzlibProjects, zip_packs_one_file_under_its_name)
{
    zov_test::write_file(tmp / "dev/Song_1.zdev", std::string(5000, 'z'));
    EXPECT_EQ(send("zip", tmp / "dev/Song_1.zdev", tmp / "Song_1.zdev.zip"), 0);
    // A single file is stored under its bare name, without the dev folder it came from, whereas a
    // packed folder keeps its own name as a prefix.
    EXPECT_EQ(namelist(tmp / "Song_1.zdev.zip"), "Song_1.zdev\n");
    zov_test::console_capture console;
    EXPECT_EQ(send("zip", tmp / "dev/missing.zdev", tmp / "m.zip"), -1);
    // A missing source must not leave an archive behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(tmp / "m.zip"));
    EXPECT_EQ(console.size(), 1u);
}

}
