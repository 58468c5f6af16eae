/*
 * Checks how a linked list of search folders is built, copied, trimmed and rescanned. The fixture
 * makes the same small tree of folders before each test and owns a list, which names() turns into
 * paths below tmp so that whole lists can be compared in order. The rescan tests work on the
 * global path_searchlist instead, since path_pathcache_notifyfolderchanged acts on that one, and
 * they must leave it empty again.
 */
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "core/path/paths/pathcache.h"
#include "core/path/paths/pathlist.h"
#include "support/forwarding_db.h"
#include "support/path_helpers.h"
#include "support/search_path.h"
#include "zov/path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using zov_test::folder_id;
using zov_test::temp_folder;

namespace {

class PathList : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override
    {
        // .git and node_modules have sub-folders of their own, so a walk that wrongly entered them
        // would show in names().
        for (const char *d : {"top/a/deep", "top/b", "top/.git/x", "top/node_modules/m", "other/z"})
            fs::create_directories(tmp / d);
    }
    // The list may still be null here, as it is after the refused root.
    void TearDown() override { path_freelist(list); }

    // The list's folders as paths below tmp.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (t_pathlink *l = list; l; l = l->l_next) {
            std::string n = zov_test::pathname_of(l->l_path);
            // Cuts tmp and the slash after it: "/x/tmp/top/a" becomes "top/a". An entry outside
            // tmp would give a wrong name, or throw if its path is shorter.
            out.push_back(n.substr(zov_test::disk(tmp.path()).size() + 1));
        }
        return out;
    }

    temp_folder tmp;
    t_pathlink *list = nullptr;
};

TEST_F(PathList, a_recursive_build_walks_sub_folders_depth_first)
{
    short top = folder_id(tmp / "top");
    path_build(&list, top, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"top", "top/a", "top/a/deep", "top/b"}));
    // l_root is the folder the build started from, while l_parent is the folder directly above:
    // top/a/deep has top as its root but top/a as its parent.
    EXPECT_EQ(list->l_root, top);
    EXPECT_EQ(list->l_next->l_parent, top);
    EXPECT_EQ(list->l_next->l_next->l_parent, folder_id(tmp / "top/a"));

    // Built again: no second entry, but new sub-folders join at the end.
    fs::create_directories(tmp / "top/c");
    path_build(&list, top, 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"top", "top/a", "top/a/deep", "top/b", "top/c"}));

    t_pathlink *copy = nullptr;
    path_copylist(list, &copy);
    size_t n = 0;
    // Both lists are walked in step, which checks the order too. The count of 5 afterwards shows
    // that the copy did not end early.
    for (t_pathlink *l = copy, *o = list; l; l = l->l_next, o = o->l_next, ++n) {
        EXPECT_EQ(l->l_path, o->l_path);
        EXPECT_EQ(l->l_root, o->l_root);
        EXPECT_EQ(l->l_mark, 0);
    }
    EXPECT_EQ(n, 5u);
    path_freelist(copy);
}

TEST_F(PathList, a_plain_build_adds_the_folder_alone)
{
    path_build(&list, folder_id(tmp / "top"), 0);
    EXPECT_EQ(names(), std::vector<std::string>{"top"});
    path_build(&list, 0, 1);
    EXPECT_EQ(names().size(), 1u) << "id 0 does nothing";
}

TEST_F(PathList, a_link_back_up_is_walked_once)
{
    // The link leads from top/b back to top. Followed without a check it would never end; here it
    // does not even add an entry of its own.
    fs::create_directory_symlink(tmp / "top", tmp / "top/b/loop");
    path_build(&list, folder_id(tmp / "top"), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"top", "top/a", "top/a/deep", "top/b"}));
}

TEST_F(PathList, removal_takes_what_the_addition_brought)
{
    short a = folder_id(tmp / "top/a");
    // Listed first and alone, so top/a has itself as root. The build of top does not take it over,
    // which is why it outlives the removal of top, although top/a/deep does not.
    path_build(&list, a, 0);
    short top = folder_id(tmp / "top");
    path_build(&list, top, 1);
    path_build(&list, folder_id(tmp / "other"), 1);
    path_removefromlist(&list, top);
    EXPECT_EQ(names(), (std::vector<std::string>{"top/a", "other", "other/z"}))
        << "top/a was listed before under its own root";
}

TEST_F(PathList, the_root_is_refused)
{
    zov_test::console_capture console;
    path_build(&list, folder_id("/"), 1);
    // Nothing was added before the refusal, not even the root folder alone.
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"cannot build search path from root directory"});
}

}

namespace {

TEST_F(PathList, a_rescan_follows_the_folders_changes)
{
    zov_test::search_path_set({});
    short top = folder_id(tmp / "top");
    path_build(&path_searchlist, top, 1);
    // names() reads only the member list, so the global one is swapped in for the check and
    // swapped back after it. The swap back has to come before the next notification, which works
    // on path_searchlist.
    std::swap(list, path_searchlist);
    EXPECT_EQ(names(), (std::vector<std::string>{"top", "top/a", "top/a/deep", "top/b"}));
    std::swap(list, path_searchlist);
    fs::remove_all(tmp / "top/a");
    fs::create_directories(tmp / "top/new/inside");
    // One notification for the top folder is enough for changes at two depths: top/a goes with its
    // sub-folder, and top/new joins together with top/new/inside.
    path_pathcache_notifyfolderchanged(nullptr, top);
    std::swap(list, path_searchlist);
    EXPECT_EQ(names(), (std::vector<std::string>{"top", "top/b", "top/new", "top/new/inside"}));
    std::swap(list, path_searchlist);

    fs::remove_all(tmp / "top");
    // The id is still used after the folder has been deleted; the rescan has to cope with that and
    // drop the entries.
    path_pathcache_notifyfolderchanged(nullptr, top);
    EXPECT_EQ(path_searchlist, nullptr) << "a folder that is gone leaves with everything below it";
}

// The folders the file database is told of.
class added_folders final : public zov_test::forwarding_db {
public:
    void *zovdb_addfolder(short path) override
    {
        added.push_back(path);
        return nullptr;
    }
    // Ids in the order of the calls, repeats included, so a folder reported twice would fail the
    // comparison.
    std::vector<short> added;
};

TEST_F(PathList, a_rescanned_folder_is_read_again_into_the_cache_and_the_database)
{
    zov_test::search_path_set({});
    path_buildcache();
    short top = folder_id(tmp / "top");
    path_build(&path_searchlist, top, 1);
    // Written after the build, so only the rescan can bring it into the cache.
    zov_test::write_file(tmp / "top/fresh.txt", "new");
    // Made after the build as well, so that it records the calls of the rescan alone.
    added_folders db;
    path_pathcache_notifyfolderchanged(nullptr, top);
    // The sub-folders are in the list too, but they did not change and are not reported.
    EXPECT_EQ(db.added, std::vector<short>{top});
    auto *cache = static_cast<t_pathcache_fast *>(path_getcache());
    char name[MAX_PATH_CHARS] = "fresh.txt";
    short found = 0;
    uint32_t type = 0;
    EXPECT_EQ(pathcache_fast_locatefile(cache, name, &found, &type, nullptr, 0), 0);
    EXPECT_EQ(found, top);
    // Empties the global list again before tmp is destroyed.
    path_removefromlist(&path_searchlist, top);
}

}
