// The external-bundle check under the editor flags: a bundle outside the
// support folder is checked until the user database records that it
// passed, the support folder's bundles never are, and refusals put one
// security error on the front patcher.
#include "core/object/classes/external_bundle_check.h"

#include "app/services/frontmost_patcher.h"
#include "core/object/classes/external_load.h"
#include "database/index/zovdb.h"
#include "database/index/zovdb_user.h"
#include "patcher/record/jpatcher_obtrusive.h"
#include "support/app_patchers.h"
#include "support/menu_fakes.h"
#include "support/recording_view.h"
#include "support/zovdb_suite.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using rows_t = std::vector<std::string>;

// Turns a native path into the folder id the bundle calls expect. path_frompathname yields a
// parent folder and a last name; the second step resolves that name to the id of the folder
// itself. An empty name means the first id is already the answer. Either step failing gives 0, so
// callers assert that the id is not 0 before they use it.
short folder_of(const std::string &native)
{
    short folder = 0;
    char name[MAX_PATH_CHARS] = "";
    if (path_frompathname(native.c_str(), &folder, name) != 0)
        return 0;
    if (name[0] && path_getpath(folder, name, &folder) != 0)
        return 0;
    return folder;
}

class external_bundle_check : public zov_test::zovdb_suite {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(start_suite([] { zov_test::app_patchers_init(); })); }
    static void TearDownTestSuite() { stop_suite(); }
    static rows_t user_rows(const std::string &sql)
    {
        // Reads the database file itself and not through the program's query calls, so a row
        // counts only once it has reached the disk.
        return zov_test::sqlite_rows(*home / ".local/share/Orvane/Zov 9/Database/userdata.zovdb", sql);
    }
    // An empty bundle folder: the loader checks it, then fails to load it.
    short bundle(const std::string &name)
    {
        // The id returned is that of the enclosing temp folder, since the bundle calls take a
        // folder and a bundle name separately.
        fs::create_directories(fs::path(tree.path()) / name);
        return folder_of(tree.path());
    }
    zov_test::temp_folder tree;
};

TEST_F(external_bundle_check, a_bundle_is_checked_once_and_remembered_as_it_is)
{
    const short folder = bundle("Checked.zvo");
    ASSERT_NE(folder, 0);
    EXPECT_EQ(external_bundleload_checkvalid(folder, "Checked.zvo"), 1);
    // The loader checks it and records it before it makes the bundle (which
    // has no executable to load).
    EXPECT_EQ(external_bundleload(nullptr, "Checked.zvo", gensym("Checked"), folder), -1);
    char conformed[MAX_PATH_CHARS] = "";
    // The table keeps paths in the conformed form, so the native path has to be converted before
    // the two can be compared.
    ASSERT_EQ(path_nameconform((tree / "Checked.zvo").c_str(), conformed, 0, 10), 0);
    EXPECT_EQ(user_rows("SELECT _path FROM _validatedexterns"), rows_t{conformed})
        << "kept in the user database's file";
    EXPECT_EQ(external_bundleload_checkvalid(folder, "Checked.zvo"), 0);

    // A changed bundle is checked again.
    const fs::path at = fs::path(tree.path()) / "Checked.zvo";
    // Only the modification time moves, not the content, and that is enough to make the stored
    // record stale. Five seconds still shows where file times are kept in whole seconds.
    fs::last_write_time(at, fs::last_write_time(at) + std::chrono::seconds(5));
    EXPECT_EQ(external_bundleload_checkvalid(folder, "Checked.zvo"), 1);
    // Marking the same path again has to replace its record: the count below stays 1 although the
    // bundle has been recorded twice.
    external_bundleload_markaschecked(folder, "Checked.zvo");
    EXPECT_EQ(external_bundleload_checkvalid(folder, "Checked.zvo"), 0);
    EXPECT_EQ(user_rows("SELECT count(*) FROM _validatedexterns"), rows_t{"1"});
    // With the records gone, the unchanged bundle that answered 0 a moment ago answers 1 again.
    userdb_reset_validatedexterns();
    EXPECT_EQ(external_bundleload_checkvalid(folder, "Checked.zvo"), 1);
    external_loadfailclear();
}

TEST_F(external_bundle_check, only_the_holder_of_the_write_lock_records)
{
    const short folder = bundle("Unrecorded.zvo");
    ASSERT_NE(folder, 0);
    // The flag is shared by the whole process, so it is cleared around this one call and set again
    // before the results are read; later recording depends on it.
    zovdb_flags().userdb_canwrite = 0;
    external_bundleload_markaschecked(folder, "Unrecorded.zvo");
    zovdb_flags().userdb_canwrite = 1;
    EXPECT_EQ(external_bundleload_checkvalid(folder, "Unrecorded.zvo"), 1);
    // The stored path starts with a temp folder that differs on each run, so the pattern matches
    // its end only.
    EXPECT_EQ(user_rows("SELECT count(*) FROM _validatedexterns WHERE _path LIKE '%Unrecorded.zvo'"), rows_t{"0"});
}

TEST_F(external_bundle_check, bundles_in_the_support_folder_are_never_checked)
{
    const short support = path_getsupportpath();
    ASSERT_NE(support, 0);
    // The test has made no such bundle at this point, so the answer rests on the folder alone.
    EXPECT_EQ(external_bundleload_checkvalid(support, "Own.zvo"), 0);
    // A folder inside it too.
    char native[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_toabsolutesystempath(support, nullptr, native), 0);
    // The process id in the name keeps two runs that share a support folder from deleting each
    // other's files.
    const fs::path inside = fs::path(native) / ("bundle_check_" + std::to_string(getpid())) / "externals";
    fs::create_directories(inside / "Own.zvo");
    const short folder = folder_of(inside);
    ASSERT_NE(folder, 0);
    EXPECT_EQ(external_bundleload_checkvalid(folder, "Own.zvo"), 0);
    // Loading takes the same route as for an outside bundle and fails the same way, but must leave
    // no record behind.
    EXPECT_EQ(external_bundleload(nullptr, "Own.zvo", gensym("Own"), folder), -1);
    EXPECT_EQ(user_rows("SELECT count(*) FROM _validatedexterns WHERE _path LIKE '%Own.zvo'"), rows_t{"0"});
    fs::remove_all(inside.parent_path());
    external_loadfailclear();
}

TEST_F(external_bundle_check, the_security_error_goes_to_the_front_patcher)
{
    // No front patcher and no console: shown nowhere, and nothing breaks.
    external_bundleload_obtrusiveerror();

    t_object *app = static_cast<t_object *>(gensym("zov")->s_thing);
    ASSERT_NE(app, nullptr);
    auto *patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    ASSERT_NE(patcher, nullptr);
    t_object *holder = zov_test::patcher_assoc_new(patcher);
    auto *window = zov_test::menu_window_new(holder);
    zov_test::recording_patcherview *view = zov_test::link_view(patcher);
    object_attr_setlong(view, gensym("visible"), 1);
    object_attr_setobj(app, gensym("activewindow"), &window->ob);
    // Confirms the chain from the application's active window through the holder to the patcher.
    // Without it, a wrong error count below could simply mean that no front patcher was found.
    ASSERT_EQ(jpatcher_frontmost_or_zovwindow(), patcher);

    external_bundleload_obtrusiveerror();
    external_bundleload_obtrusiveerror();
    ASSERT_EQ(jpatcher_obtrusiveerror_count(patcher), 1) << "one bar for a burst";
    // Starts as a non-null pointer, so the null expected below shows that the call wrote it.
    t_object *object = patcher;
    const char *message = nullptr, *linktext = nullptr, *hyperlink = nullptr;
    t_symbol *id = nullptr;
    ASSERT_EQ(jpatcher_get_obtrusiveerror(patcher, 0, &object, &message, nullptr, nullptr, &linktext, &hyperlink, &id),
              0);
    EXPECT_EQ(object, nullptr);
    EXPECT_STREQ(message, "Could not load external(s) due to system security policy.");
    EXPECT_EQ(id, gensym("external_bundleload_security"));
    // The link comes with the deployment's address, or not at all.
    if (hyperlink && hyperlink[0])
        EXPECT_STREQ(linktext, "Learn more...");
    else
        EXPECT_EQ(linktext, nullptr);

    // The application must let go of the window before it is freed, or its active window would
    // point at freed memory. The patcher goes last, after the view, window and holder built on it.
    object_attr_setobj(app, gensym("activewindow"), nullptr);
    zov_test::free_view(view);
    object_free(window);
    object_free(holder);
    object_free(patcher);
}

} // namespace
