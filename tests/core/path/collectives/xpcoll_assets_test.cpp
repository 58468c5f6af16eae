/*
 * Writes small collective files into a temporary folder, opens them and checks which contents are
 * unpacked to disk, where they land and how long they stay. Flagged entries and zipped folders go
 * under the collective's own temporary folder, packages under "packages" inside it, and plain
 * entries stay in the collective. Lookups by name must find both kinds, and the unpacked folder
 * disappears when the collective is freed.
 */
#include "core/path/collectives/xpcoll.h"
#include "support/collective_writer.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/forwarding_core_interface.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/zip_writer.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using zov_test::collective_item;
using zov_test::four_cc;
using zov_test::read_all;
using zov_test::temp_folder;

std::string posix_of(short path)
{
    // Starts as an empty string, so the result is empty if the conversion writes nothing.
    char out[MAX_PATH_CHARS] = "";
    path_toabsolutesystempath(path, nullptr, out);
    return out;
}

class XpcollAssets : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        xpcoll_init();
    }

    // Each call rewrites c.zvf and opens it from the same folder. gtest builds a new fixture
    // object for every test, so the fixed file name does not clash between tests.
    t_xpcoll *open(const std::vector<collective_item> &items)
    {
        zov_test::write_collective("c.zvf", folder(), items);
        return xpcoll_open("c.zvf", folder(), four_cc("zv@c"), 0, 0, nullptr);
    }
    short folder() { return zov_test::folder_id(tmp.path()); }

    temp_folder tmp;
};

// The map puts members into the archive sorted by name, not in the order a test lists them.
std::string zipped(const std::map<std::string, std::string> &members)
{
    zov_test::zip_writer z;
    for (const auto &[name, data] : members)
        z.add(name, data);
    return z.bytes();
}

TEST_F(XpcollAssets, support_files_are_unpacked_at_open_and_found_by_name)
{
    t_xpcoll *x = open({
        {"data/table.txt", "TEXT", XPCOLL_FLAG_EXTRACT, "1 2 3"},
        {"plain.txt", "TEXT", 0, "stays inside"},
        {"media/zipfolder", "fold", 0, zipped({{"media/clip.txt", "clip"}, {"media/deep/more.txt", "more"}})},
        {"mypkg/zipfolder", "pkg@", 0, zipped({{"mypkg/help.txt", "pkg help"}})},
    });
    ASSERT_NE(x, nullptr);
    short temp = xpcoll_gettemppath_forinstance(x);
    ASSERT_NE(temp, 0);
    std::string root = posix_of(temp);
    EXPECT_NE(root.find("/zvt/c_coll_"), std::string::npos) << root;
    auto tree = zov_test::file_tree(root);
    EXPECT_EQ(tree["data/table.txt"], "1 2 3");
    EXPECT_EQ(tree["media/clip.txt"], "clip");
    EXPECT_EQ(tree["media/deep/more.txt"], "more");
    EXPECT_EQ(tree["packages/mypkg/help.txt"], "pkg help");
    // Uses count because indexing with [] would insert an empty "plain.txt" and hide whether the
    // file was there.
    EXPECT_EQ(tree.count("plain.txt"), 0u) << "only support files are extracted";

    xpcoll_reference(x); // held, as a patcher loaded from it holds it
    short vol = xpcoll_getvol(x);
    struct row {
        const char *name;
        bool in_temp; // found in the temporary folder rather than as an entry
        const char *content;
    };
    const row rows[] = {
        {"clip.txt", true, "clip"},
        {"more.txt", true, "more"},
        {"table.txt", true, "1 2 3"},
        {"plain.txt", false, "stays inside"},
    };
    for (const row &r : rows) {
        char name[MAX_PATH_CHARS];
        std::snprintf(name, sizeof name, "%s", r.name);
        short path = 0;
        uint32_t type = 0;
        // Set to 1 beforehand so that the check for 0 below proves the search wrote it.
        short low = 1;
        ASSERT_EQ(xpcoll_filesearch(name, vol, &path, &type, nullptr, 0, &low), 0) << r.name;
        // A file found in the temporary folder comes back with a negative path id, one found as an
        // entry with an id of zero or more.
        EXPECT_EQ(path < 0, r.in_temp) << r.name;
        EXPECT_EQ(low, 0);
        EXPECT_EQ(xpcoll_findname(xpcoll_lowername(r.name)), x) << r.name;
        EXPECT_EQ(xpcoll_gettype(r.name, vol, nullptr, 0, &type), 0) << r.name;
        t_filehandle f = nullptr;
        ASSERT_EQ(xpcoll_openfile(r.name, vol, &f, PATH_READ_PERM), 0) << r.name;
        EXPECT_EQ(read_all(f), r.content);
        // The reference taken before the loop keeps x alive past this close; the next test shows
        // that closing the last file frees a collective nobody else holds.
        sysfile_close(f);
    }
    xpcoll_free(x);
    EXPECT_FALSE(fs::exists(root)) << "the temporary folder goes with the collective";
}

TEST_F(XpcollAssets, an_open_file_of_the_temporary_folder_holds_the_collective)
{
    t_xpcoll *x = open({{"keep.txt", "TEXT", XPCOLL_FLAG_EXTRACT, "kept"}});
    ASSERT_NE(x, nullptr);
    t_filehandle f = nullptr;
    ASSERT_EQ(xpcoll_openfile("keep.txt", xpcoll_getvol(x), &f, PATH_READ_PERM), 0);
    // The open file accounts for the whole count, so opening the collective added no reference of
    // its own.
    EXPECT_EQ(x->c_refcount, 1);
    // Read before the close, because x is gone afterwards and must be neither used nor freed; the
    // volume id is what remains to look it up by.
    short vol = xpcoll_getvol(x);
    sysfile_close(f);
    EXPECT_EQ(xpcoll_fromvolid(vol), nullptr) << "closing the last file frees an unloaded collective";
}

TEST_F(XpcollAssets, names_that_leave_the_folder_are_refused)
{
    temp_folder outside;
    std::string escape = "../" + fs::path(outside.path()).filename().string() + "/escaped.txt";
    std::string absolute = outside / "absolute.txt";
    // Has to exist before the open, since the refusals are posted while the collective is being
    // unpacked.
    zov_test::console_capture console;
    t_xpcoll *x = open({
        {absolute.c_str(), "TEXT", XPCOLL_FLAG_EXTRACT, "a"},
        {escape.c_str(), "TEXT", XPCOLL_FLAG_EXTRACT, "b"},
        {"fine.txt", "TEXT", XPCOLL_FLAG_EXTRACT, "c"},
        {"evil/zipfolder", "fold", 0, zipped({{"../evil.txt", "x"}, {"evil/ok.txt", "ok"}})},
    });
    ASSERT_NE(x, nullptr) << "opening still succeeds";
    std::string root = posix_of(xpcoll_gettemppath_forinstance(x));
    auto tree = zov_test::file_tree(root);
    EXPECT_EQ(tree["fine.txt"], "c");
    EXPECT_EQ(tree["evil/ok.txt"], "ok");
    EXPECT_FALSE(fs::exists(outside / "escaped.txt"));
    // Zip members are placed relative to the root, as evil/ok.txt shows, so "../evil.txt" would
    // have ended up right beside it.
    EXPECT_FALSE(fs::exists(fs::path(root).parent_path() / "evil.txt"));
    EXPECT_FALSE(fs::exists(absolute));
    int refused = 0;
    for (const std::string &t : console.texts())
        refused += t.find("refusing") != std::string::npos;
    // A lower bound, so additional console lines containing the word do not fail the test.
    EXPECT_GE(refused, 3) << "two entry names and one zip member";
    xpcoll_free(x);
}

TEST_F(XpcollAssets, a_collective_without_support_files_makes_no_folder)
{
    t_xpcoll *x = open({{"a.txt", "TEXT", 0, "a"}});
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->c_temppath, 0);
    xpcoll_free(x);
}

// The package handling hears of the "support" folder of each package.
struct support_folders : zov_test::forwarding_core_interface {
    std::vector<std::string> seen;
    void packages_handlesupportfolder(short path) override { seen.push_back(posix_of(path)); }
};

TEST_F(XpcollAssets, a_package_lands_in_packages_and_its_support_folder_is_handed_on)
{
    // Not passed to anything: it only has to be constructed before the open to receive the call
    // made during unpacking.
    support_folders handler;
    t_xpcoll *x = open({
        {"withsupport/zipfolder", "pkg@", 0, zipped({{"withsupport/support/lib.txt", "lib"}})},
        {"plainpkg/zipfolder", "pkg@", 0, zipped({{"plainpkg/readme.txt", "readme"}})},
    });
    ASSERT_NE(x, nullptr);
    std::string root = posix_of(xpcoll_gettemppath_forinstance(x));
    // Comparing the whole vector also proves that plainpkg, which has no support folder, caused no
    // call and that withsupport caused exactly one.
    EXPECT_EQ(handler.seen, std::vector<std::string>{root + "/packages/withsupport/support"});
    EXPECT_EQ(zov_test::read_file(root + "/packages/plainpkg/readme.txt"), "readme");
    xpcoll_free(x);
}

} // namespace
