/*
 * Checks the folder calls that take a path id plus a name below it (copy or move, delete, clear an
 * extended attribute) and the two lookups of the user and shared data folders. Each test builds a
 * real tree in a temp_folder, turns its folders into ids with id_of, makes the calls and then
 * compares the disk with the expected tree. Ids handed back are turned into paths again by
 * folder_of_id. The copy and delete tests share one list of malformed names, and the last test
 * covers well-formed names that pass through symbolic links.
 */
#include "support/atom_builders.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/atomarray.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/platform.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/xattr.h>
#include <vector>

using zov_test::file_tree;
using zov_test::scoped_env;
using zov_test::temp_folder;
using zov_test::write_file;

namespace fs = std::filesystem;

namespace {

class PlatformFolders : public testing::Test {
protected:
    // googletest runs this once, before the first test of the suite, so all tests here share one
    // kernel and one path table.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        atomarray_init();
    }
};

// The folder's POSIX path.
std::string folder_of_id(short id)
{
    char name[MAX_PATH_CHARS], posix[MAX_PATH_CHARS];
    // Folder ids are negative, so zero and positive ids give "(none)" without a lookup, as does a
    // lookup or conversion that fails. Tests can therefore compare the result with a path
    // directly.
    if (id >= 0 || path_topathname(id, nullptr, name) || path_nameconform(name, posix, pathstyle_native, pathform_posix))
        return "(none)";
    return posix;
}

short id_of(const std::string &folder)
{
    short id = 0;
    char name[MAX_PATH_CHARS];
    // A failure is reported with the folder's name but does not stop the test, because
    // googletest's ASSERT macros cannot be used in a function that returns a value.
    EXPECT_EQ(path_frompathname(folder.c_str(), &id, name), 0) << folder;
    EXPECT_LT(id, 0) << folder;
    return id;
}

// Names that must be refused by their spelling. "in/../../out" climbs to a sibling of the base
// folder, while "in/./x" would stay inside and is refused all the same.
const char *const kBadNames[] = {nullptr, "", ".", "..", "../out", "in/../../out", "/abs", "in/./x"};

TEST_F(PlatformFolders, copyfolder_copies_or_moves_and_answers_the_new_folder)
{
    struct row {
        const char *what;
        std::vector<t_atom> skip; // empty: no atom array
        long move;
        bool existing;
        // The tree expected below the destination, where "/" as the text marks a folder.
        std::map<std::string, std::string> copied;
    };
    const std::map<std::string, std::string> all = {
        {".git", "/"}, {".git/config", "C"}, {"a.txt", "A"}, {"sub", "/"}, {"sub/build", "/"}, {"sub/build/o", "O"},
    };
    // Skipping "build" drops sub/build and with it sub/build/o, but sub itself is still made, now
    // empty. The number 7 among the atoms has no effect.
    const row rows[] = {
        {"everything", {}, 0, false, all},
        {"skip names as symbols; other atoms are ignored",
         {zov_test::S(".git"), zov_test::L(7), zov_test::S("build")}, 0, false,
         {{"a.txt", "A"}, {"sub", "/"}}},
        {"over an existing item", {zov_test::S("nothing")}, 0, true, all},
        {"a move ignores skip names", {zov_test::S(".git")}, 1, true, all},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        temp_folder tmp;
        // Only files are written; the folder entries of the table come into being as their
        // parents.
        for (const auto &[name, text] : all)
            if (text != "/")
                write_file(tmp / ("from/" + name), text);
        fs::create_directories(tmp / "parent");
        // No expected tree holds this file, so a copy that merged into the old folder instead of
        // replacing it would fail.
        if (r.existing)
            write_file(tmp / "parent/to/stale", "S");
        std::vector<t_atom> atoms = r.skip;
        t_atomarray *skip = atoms.empty() ? nullptr : atomarray_new(static_cast<long>(atoms.size()), atoms.data());
        short from = id_of(tmp / "from"), parent = id_of(tmp / "parent"), made = 0;
        EXPECT_EQ(cocoa_utils_path_copyfolder(from, parent, "to", &made, skip, r.move), 0);
        EXPECT_EQ(file_tree(tmp / "parent/to"), r.copied);
        EXPECT_EQ(fs::exists(tmp / "from"), r.move == 0);
        EXPECT_EQ(folder_of_id(made), tmp / "parent/to");
        // The array still belongs to the test after the call, so it is freed here.
        if (skip)
            object_free(skip);
    }
}

TEST_F(PlatformFolders, copyfolder_refuses_paths_it_cannot_form)
{
    temp_folder tmp;
    write_file(tmp / "from/a", "A");
    write_file(tmp / "parent/keep", "K");
    // Seen from parent, both "../out" and "in/../../out" lead to this file, so a name that got
    // through would meet a real item.
    write_file(tmp / "out", "O");
    short from = id_of(tmp / "from"), parent = id_of(tmp / "parent");
    for (const char *name : kBadNames) {
        SCOPED_TRACE(name ? name : "(null)");
        // A value no folder id can have, to show that a refused copy leaves the caller's id alone.
        short made = 5;
        EXPECT_EQ(cocoa_utils_path_copyfolder(from, parent, name, &made, nullptr, 0), 1);
        EXPECT_EQ(made, 5);
    }
    // An id or name that gives no path answers 1, also for -32000, which is negative like a real
    // id. Once both paths are formed, failures come back as errno values instead, such as EINVAL
    // and ENOENT below.
    EXPECT_EQ(cocoa_utils_path_copyfolder(3, parent, "to", nullptr, nullptr, 0), 1) << "a collective";
    EXPECT_EQ(cocoa_utils_path_copyfolder(from, 3, "to", nullptr, nullptr, 1), 1);
    EXPECT_EQ(cocoa_utils_path_copyfolder(-32000, parent, "to", nullptr, nullptr, 0), 1);
    EXPECT_EQ(cocoa_utils_path_copyfolder(from, from, "inner", nullptr, nullptr, 0), EINVAL) << "into itself";
    const std::map<std::string, std::string> untouched = {
        {"from", "/"}, {"from/a", "A"}, {"parent", "/"}, {"parent/keep", "K"}, {"out", "O"}};
    EXPECT_EQ(file_tree(tmp.path()), untouched);

    // The id stays usable after its folder has gone, so the missing source is only noticed by the
    // copy itself.
    fs::remove_all(tmp / "from");
    EXPECT_EQ(cocoa_utils_path_copyfolder(from, parent, "to", nullptr, nullptr, 0), ENOENT) << "a folder gone since";
}

TEST_F(PlatformFolders, deletefolder_deletes_the_named_item_only)
{
    temp_folder tmp;
    write_file(tmp / "f/inner/deep/x", "X");
    write_file(tmp / "f/file", "F");
    write_file(tmp / "out", "O");
    short f = id_of(tmp / "f");
    for (const char *name : kBadNames)
        EXPECT_EQ(cocoa_utils_path_deletefolder(f, name), 1) << (name ? name : "(null)");
    EXPECT_EQ(cocoa_utils_path_deletefolder(3, "inner"), 1);
    EXPECT_EQ(cocoa_utils_path_deletefolder(f, "missing"), 1);
    // The nested folder goes first, and the tree below still lists f/inner: deleting a nested item
    // must not take its parent along.
    EXPECT_EQ(cocoa_utils_path_deletefolder(f, "inner/deep"), 0);
    EXPECT_EQ(cocoa_utils_path_deletefolder(f, "file"), 0);
    EXPECT_EQ(file_tree(tmp.path()), (std::map<std::string, std::string>{{"f", "/"}, {"f/inner", "/"}, {"out", "O"}}));
    EXPECT_EQ(cocoa_utils_path_deletefolder(f, "inner"), 0);
    EXPECT_EQ(cocoa_utils_path_deletefolder(f, "inner"), 1);
}

TEST_F(PlatformFolders, removexattr_clears_the_item_and_everything_below)
{
    temp_folder tmp;
    const char *attr = "user.zov.quarantine";
    write_file(tmp / "f/g/b", "B");
    write_file(tmp / "f/a", "A");
    write_file(tmp / "sibling", "S");
    // The first attribute doubles as a probe: a file system without user attributes skips the
    // test, while later failures to set one count as errors.
    if (setxattr((tmp / "f").c_str(), attr, "1", 1, 0) != 0)
        GTEST_SKIP() << "extended attributes unavailable: " << std::strerror(errno);
    auto mark = [&](std::initializer_list<const char *> items) {
        for (const char *p : items)
            ASSERT_EQ(setxattr((tmp / p).c_str(), attr, "1", 1, 0), 0) << p;
    };
    // getxattr answers the size of the value, which is 1 for the "1" stored here, and -1 when the
    // attribute is absent.
    auto marked = [&](const char *p) {
        char v;
        return getxattr((tmp / p).c_str(), attr, &v, 1) == 1;
    };
    mark({"f/a", "f/g", "f/g/b", "sibling"});
    short root = id_of(tmp.path()), f = id_of(tmp / "f");

    EXPECT_EQ(cocoa_utils_removexattr(f, "g", attr), 0);
    EXPECT_FALSE(marked("f/g"));
    EXPECT_FALSE(marked("f/g/b"));
    EXPECT_TRUE(marked("f/a"));
    EXPECT_TRUE(marked("f"));

    // An empty name means the folder itself here, unlike in the copy and delete calls, which
    // refuse it.
    EXPECT_EQ(cocoa_utils_removexattr(f, "", attr), 0) << "the folder itself";
    EXPECT_FALSE(marked("f"));
    EXPECT_FALSE(marked("f/a"));
    EXPECT_TRUE(marked("sibling"));

    EXPECT_EQ(cocoa_utils_removexattr(root, "sibling", attr), 0);
    EXPECT_FALSE(marked("sibling"));

    // The sibling was cleared just above, so it is marked again. "../sibling" would reach it from
    // f, and the last check shows that it did not.
    mark({"sibling"});
    for (const char *name : {"..", "../sibling", "/abs", "missing"})
        EXPECT_EQ(cocoa_utils_removexattr(f, name, attr), -1) << name;
    EXPECT_EQ(cocoa_utils_removexattr(3, nullptr, attr), -1);
    EXPECT_EQ(cocoa_utils_removexattr(f, "a", nullptr), -1);
    EXPECT_TRUE(marked("sibling"));
}

TEST_F(PlatformFolders, appsupport_is_the_user_data_folder)
{
    temp_folder tmp;
    struct row {
        const char *what;
        const char *xdg; // null: unset
        std::string expected;
    };
    const row rows[] = {
        {"named, made when missing", "", tmp / "xdg/data"},
        {"unset", nullptr, tmp / "home/.local/share"},
        {"relative names are ignored", "relative/data", tmp / "home/.local/share"},
    };
    // HOME points to a folder that does not exist yet, so the fallback must make the whole of
    // home/.local/share, and stays inside the temporary folder.
    scoped_env home("HOME", (tmp / "home").c_str());
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // An empty xdg stands for the row's own expected path, since the variable must then name
        // that folder. "relative/data" is used as it is, and for null the string is not used at
        // all.
        std::string xdg = r.xdg && !*r.xdg ? r.expected : r.xdg ? r.xdg : "";
        scoped_env env("XDG_DATA_HOME", r.xdg ? xdg.c_str() : nullptr);
        short id = 0;
        cocoa_utils_appsupportfolderpath(&id);
        EXPECT_EQ(folder_of_id(id), r.expected);
        EXPECT_TRUE(fs::is_directory(r.expected));
    }
    // A null id pointer must be accepted; the call only has to return.
    cocoa_utils_appsupportfolderpath(nullptr);
}

TEST_F(PlatformFolders, usershared_is_the_first_shared_data_folder)
{
    temp_folder tmp;
    fs::create_directories(tmp / "b");
    fs::create_directories(tmp / "c");
    write_file(tmp / "file", "F");
    // The first three entries are a relative name, a missing folder and a plain file, and each
    // must be passed over. b is then the first usable entry, and c shows that the search stops
    // there.
    std::string list = "relative:" + (tmp / "missing") + ":" + (tmp / "file") + ":" + (tmp / "b") + ":" + (tmp / "c");
    {
        scoped_env env("XDG_DATA_DIRS", list.c_str());
        short id = 0;
        cocoa_utils_usersharedfolderpath(&id);
        EXPECT_EQ(folder_of_id(id), tmp / "b");
    }
    {
        std::string none = tmp / "missing";
        scoped_env env("XDG_DATA_DIRS", none.c_str());
        short id = 3;
        cocoa_utils_usersharedfolderpath(&id);
        EXPECT_EQ(id, 3) << "left alone";
    }
    {
        scoped_env env("XDG_DATA_DIRS", nullptr);
        short id = 0;
        cocoa_utils_usersharedfolderpath(&id);
        // With the variable unset the answer depends on the machine, so the expected folder is
        // worked out in the order of the default list. If neither exists, id stays 0 and reads as
        // "(none)".
        std::string expected = fs::is_directory("/usr/local/share") ? "/usr/local/share"
                               : fs::is_directory("/usr/share")     ? "/usr/share"
                                                                    : "(none)";
        EXPECT_EQ(folder_of_id(id), expected);
    }
    cocoa_utils_usersharedfolderpath(nullptr);
}

} // namespace

namespace {

TEST_F(PlatformFolders, names_through_a_link_stay_inside_the_folder)
{
    temp_folder tmp;
    write_file(tmp / "f/inner/x", "X");
    write_file(tmp / "outside/victim/v", "V");
    write_file(tmp / "src/a", "A");
    // away leads out of f and near stays within it. Neither name has a dot component, so the check
    // on spelling cannot tell them apart; the link has to be resolved.
    fs::create_directory_symlink(tmp / "outside", tmp / "f/away");
    fs::create_directory_symlink(tmp / "f/inner", tmp / "f/near");
    short f = id_of(tmp / "f");

    EXPECT_EQ(cocoa_utils_path_deletefolder(f, "away/victim"), 1);
    EXPECT_EQ(cocoa_utils_path_copyfolder(id_of(tmp / "src"), f, "away/copy", nullptr, nullptr, 0), 1);
    EXPECT_EQ(cocoa_utils_removexattr(f, "away/victim", "user.zovtest"), -1);
    EXPECT_TRUE(fs::exists(tmp / "outside/victim/v"));
    EXPECT_FALSE(fs::exists(tmp / "outside/copy"));

    // A link that stays inside is followed; the link itself is deleted, not its target.
    EXPECT_EQ(cocoa_utils_path_copyfolder(id_of(tmp / "src"), f, "near/copy", nullptr, nullptr, 0), 0);
    EXPECT_TRUE(fs::exists(tmp / "f/inner/copy/a"));
    EXPECT_EQ(cocoa_utils_path_deletefolder(f, "away"), 0);
    EXPECT_TRUE(fs::exists(tmp / "outside/victim/v"));
}

}
