// What older installations left in the shared folder's "Packages/Zov" moves
// into the user's folder: files keep their names, a user's file of the same
// name is never replaced, and emptied folders go.
#include "core/path/paths/path_migrate.h"

#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "zov/path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Made when missing.
short folder_of(const fs::path &folder)
{
    fs::create_directories(folder);
    return zov_test::folder_id(folder);
}

// The parent folders are made first, because an ofstream does not create them and would fail
// without a sound, leaving no file to migrate.
void write(const fs::path &file, const std::string &text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// A missing file reads as empty text, not as an error, so the tests compare with non-empty
// contents to tell a moved file from an absent one.
std::string read(const fs::path &file)
{
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class path_migrate_test : public ::testing::Test {
protected:
    // The home is made before the kernel starts, since the kernel looks for its folders there, and
    // is deleted after the last test.
    static void SetUpTestSuite()
    {
        // The shared folder is found once a process: one home for the suite.
        home = new zov_test::temp_home;
        zov_test::kernel_init_editor();
    }
    static void TearDownTestSuite() { delete home; }
    // Without a shared folder the tests would mean nothing, and a failed ASSERT here keeps the
    // test body from running. Both trees are then removed, because the home is shared and files
    // left by one test would show up in the next.
    void SetUp() override
    {
        ASSERT_NE(path_systemzovfolder(), 0);
        fs::remove_all(old_zov());
        fs::remove_all(destination());
    }
    static fs::path old_zov() { return fs::path(home->path()) / "shared/Zov 9/Packages/Zov"; }
    static fs::path destination() { return fs::path(home->path()) / "Documents/Zov 9/Templates"; }

    static inline zov_test::temp_home *home = nullptr;
};

TEST_F(path_migrate_test, files_move_with_their_names_and_the_emptied_folders_go)
{
    write(old_zov() / "templates/Dark.zovpat", "dark");
    write(old_zov() / "templates/Light.zovpat", "light");
    write(old_zov() / ".hidden", "");
    // The first argument is the id of the folder that receives the files, the second the name of
    // the folder below the old one that is emptied.
    path_migrate_oldfolder(folder_of(destination()), "templates");
    EXPECT_EQ(read(destination() / "Dark.zovpat"), "dark");
    EXPECT_EQ(read(destination() / "Light.zovpat"), "light");
    EXPECT_FALSE(fs::exists(old_zov() / "templates"));
    EXPECT_FALSE(fs::exists(old_zov())) << "nothing but a hidden file was left in it";
    EXPECT_TRUE(fs::exists(old_zov().parent_path())) << "the shared packages folder stays";
}

TEST_F(path_migrate_test, a_users_file_of_the_same_name_is_kept_and_the_old_one_moves_once_it_is_gone)
{
    write(old_zov() / "templates/Dark.zovpat", "old dark");
    write(old_zov() / "templates/Light.zovpat", "light");
    write(destination() / "Dark.zovpat", "my dark");
    const short to = folder_of(destination());
    // One run gives a mixed result: Light.zovpat moves, while Dark.zovpat is held back by the
    // user's file. That one remaining file keeps both templates and the folder above it.
    path_migrate_oldfolder(to, "templates");
    EXPECT_EQ(read(destination() / "Dark.zovpat"), "my dark") << "never replaced";
    EXPECT_EQ(read(old_zov() / "templates/Dark.zovpat"), "old dark") << "left where it was";
    EXPECT_EQ(read(destination() / "Light.zovpat"), "light");
    EXPECT_TRUE(fs::exists(old_zov())) << "a folder with a file left stays";

    // Each run tries again.
    fs::remove(destination() / "Dark.zovpat");
    // With the user's file gone, old dark can move. This empties templates, and then the old
    // folder itself, so both disappear.
    path_migrate_oldfolder(to, "templates");
    EXPECT_EQ(read(destination() / "Dark.zovpat"), "old dark");
    EXPECT_FALSE(fs::exists(old_zov()));
}

TEST_F(path_migrate_test, other_contents_of_the_old_folder_stay)
{
    struct row {
        const char *what;
        const char *file; // below the old "Zov" folder
        const char *oldname;
    } rows[] = {
        {"another folder's files", "object-prototypes/slider/Big.zovproto", "templates"},
        {"a file of its own", "ReadMe.txt", "templates"},
        {"the other kind's folder", "templates/Dark.zovpat", "object-prototypes"},
    };
    // In each row the file lies outside the folder named by oldname, so a run must neither move it
    // nor remove the folders around it. The third row has a templates folder that would be
    // migrated under its own name, but object-prototypes is asked for.
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // The file of the row before is still there by design, so it is cleared to let each row
        // stand alone.
        fs::remove_all(old_zov());
        write(old_zov() / r.file, "x");
        path_migrate_oldfolder(folder_of(destination()), r.oldname);
        EXPECT_TRUE(fs::exists(old_zov() / r.file));
    }
    // No old folder at all: nothing happens.
    fs::remove_all(old_zov());
    path_migrate_oldfolder(folder_of(destination()), "templates");
    // The destination is not cleared between the rows, so this also shows that none of them moved
    // a file into it.
    EXPECT_TRUE(fs::is_empty(destination()));
}

}
