#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/search_path.h"
#include "support/singleton_db.h"
#include "support/temp_home.h"
#include "core/path/collectives/xpcoll.h"
#include "core/path/paths/pathcache.h"
#include "core/object/interfaces/project_interface.h"
#include "zov/kernel.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <string>

namespace fs = std::filesystem;
using zov_test::disk;
using zov_test::folder_id;

namespace {

// The folders new projects and devices are made in.
class project_folders final : public interface_project {
public:
    short project_getdefaultpotentialvol(bool device) override { return device ? devices : projects; }
    long project_object_locatefile(t_object *, char *, short *, uint32_t *, const uint32_t *, short, long) override
    {
        return -1;
    }
    t_object *project_newfrompatcherdictionary(t_object *, dictionary *) override { return nullptr; }
    t_object *project_newfromdevicepatcher(t_symbol *, t_object *) override { return nullptr; }
    short project_getpackagepath(const char *) override { return 0; }
    short projects = 0, devices = 0;
};

class SingleFiles : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init_editor();
    }
    void SetUp() override
    {
        zov_test::write_file(home / "search/in.txt", "");
        zov_test::write_file(home / "loose/patch.txt", "");
        zov_test::search_path_set({home / "search"});
        path_buildcache();
    }
    void TearDown() override
    {
        zov_test::search_path_set({});
    }
    std::string locate(const char *name)
    {
        char buf[MAX_PATH_CHARS];
        std::snprintf(buf, sizeof buf, "%s", name);
        short path = 0;
        uint32_t type = 0;
        auto *cache = static_cast<t_pathcache_fast *>(path_getcache());
        return pathcache_fast_locatefile(cache, buf, &path, &type, nullptr, 0) ? "(not found)" : buf;
    }

    zov_test::temp_home home;
    zov_test::singleton_db db;
};

TEST_F(SingleFiles, a_single_file_joins_the_cache_and_is_remembered)
{
    std::string file = disk(home / "loose/patch.txt");
    ASSERT_EQ(path_addfile(file.c_str()), 0);
    EXPECT_EQ(locate("patch.txt"), "patch.txt");
    EXPECT_TRUE(path_file_inpreferences(file.c_str()));
    EXPECT_EQ(path_removefile(file.c_str()), 0);
    EXPECT_EQ(locate("patch.txt"), "(not found)");
    EXPECT_FALSE(path_file_inpreferences(file.c_str()));
}

TEST_F(SingleFiles, an_unrecorded_file_of_a_search_folder_belongs_to_its_folder)
{
    std::string file = disk(home / "search/in.txt");
    EXPECT_EQ(path_removefile(file.c_str()), -1);
    EXPECT_EQ(locate("in.txt"), "in.txt");
}

TEST_F(SingleFiles, a_missing_file_is_forgotten)
{
    std::string file = disk(home / "gone/x.txt");
    zov_test::singleton_db::singles().insert(file);
    EXPECT_EQ(path_addfile(file.c_str()), -1);
    EXPECT_TRUE(zov_test::singleton_db::singles().empty());
}

TEST_F(SingleFiles, folders_inside_the_user_folder_or_a_project_are_refused)
{
    fs::create_directories(home / "Documents/Zov 9/inner");
    EXPECT_FALSE(path_canaddpath(folder_id(home / "Documents/Zov 9/inner")));
    EXPECT_FALSE(path_canaddpath(folder_id(home / "search"))); // already cached
    fs::create_directories(home / "beside");
    EXPECT_TRUE(path_canaddpath(folder_id(home / "beside")));
}

TEST_F(SingleFiles, the_folders_for_new_projects_and_devices_and_what_lies_inside_are_project_folders)
{
    for (const char *f : {"Projects/song/media/deep", "Devices/kit", "elsewhere/inner"})
        fs::create_directories(home / f);
    project_folders table;
    table.projects = folder_id(home / "Projects");
    table.devices = folder_id(home / "Devices");
    set_project_interface(&table);
    const struct {
        const char *folder;
        long inproject;
    } cases[] = {{"Projects", 1}, {"Projects/song/media/deep", 1}, {"Devices", 1}, {"Devices/kit", 1},
                 {"elsewhere/inner", 0}, {"elsewhere", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(path_inprojectfolder(folder_id(home / c.folder)), c.inproject) << c.folder;
    EXPECT_FALSE(path_canaddpath(folder_id(home / "Projects/song")));
    set_project_interface(nullptr);
    EXPECT_EQ(path_inprojectfolder(folder_id(home / "Projects/song/media/deep")), 0);
}

TEST_F(SingleFiles, inpath_walks_up_through_the_parents)
{
    fs::create_directories(home / "a/b/c");
    short a = folder_id(home / "a"), c = folder_id(home / "a/b/c");
    EXPECT_TRUE(path_inpath(c, a));
    EXPECT_TRUE(path_inpath(a, a));
    EXPECT_FALSE(path_inpath(a, c));
    EXPECT_FALSE(path_inpath(0, a));
}

TEST_F(SingleFiles, known_locations_are_exact)
{
    fs::create_directories(home / "Documents/inner");
    EXPECT_TRUE(path_isknownlocation(path_userfolder()));
    EXPECT_TRUE(path_isknownlocation(folder_id(home / "Documents")));
    EXPECT_FALSE(path_isknownlocation(folder_id(home / "Documents/inner")));
    EXPECT_TRUE(path_isknownlocation(folder_id(home / ".local/share/Orvane")));
}

TEST_F(SingleFiles, names_folder_tells_folders_from_files)
{
    fs::create_directories(home / "f/dir");
    zov_test::write_file(home / "f/file.txt", "");
    short f = folder_id(home / "f");
    EXPECT_TRUE(path_namesfolder(f, "dir", 1));
    EXPECT_FALSE(path_namesfolder(f, "file.txt", 1));
    EXPECT_FALSE(path_namesfolder(f, "missing", 0));
}

TEST_F(SingleFiles, a_collective_volume_names_its_file_and_folder)
{
    short folder = folder_id(home / "search");
    t_xpcoll *x = xpcoll_new(gensym("Synth.zvf"), folder, nullptr, true);
    ASSERT_NE(x, nullptr);
    short path = 0;
    char name[MAX_PATH_CHARS] = "";
    EXPECT_EQ(path_collpathnamefrompath(xpcoll_getvol(x), &path, name), 0);
    EXPECT_EQ(path, folder);
    EXPECT_STREQ(name, "Synth.zvf");
    // A folder or a volume no collective holds is none.
    for (short other : {folder, short(0), short(xpcoll_getvol(x) + 7)}) {
        path = 1;
        EXPECT_EQ(path_collpathnamefrompath(other, &path, name), -1) << other;
        EXPECT_EQ(path, 1) << other;
    }
    xpcoll_free(x);
}

}
