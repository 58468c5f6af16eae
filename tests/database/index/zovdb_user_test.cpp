// The user database's records: singletons, user tags that survive the
// index, and the validated external bundles.
#include "database/index/zovdb_user.h"

#include "core/object/interfaces/zovdb_interface.h"
#include "database/index/zovdb.h"
#include "database/index/zovdb_things.h"
#include "support/zovdb_suite.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

using rows_t = std::vector<std::string>;

// The suite starts once for all the tests here, so they share one user database, and rows left by
// one test are visible to the next. The temporary folder is a plain member, so each test gets its
// own.
class zovdb_user : public zov_test::zovdb_suite {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(start_suite()); }
    static void TearDownTestSuite() { stop_suite(); }
    static rows_t user_rows(const std::string &sql)
    {
        // Queries the database file by path instead of going through the functions under test, so
        // the expectations hold for what was actually written.
        return zov_test::sqlite_rows(*home / ".local/share/Orvane/Zov 9/Database/userdata.zovdb", sql);
    }
    zov_test::temp_folder tree;
};

TEST_F(zovdb_user, singletons_are_conformed_and_unique_without_case)
{
    // Empties the shared table first, since the check below compares the complete list of rows.
    zovdb_user_singleton_drop();
    const std::string a = tree / "Song.zovpat";
    std::string upper = a;
    // "Song.zovpat" has 11 characters, so size() - 11 is where the file name starts and the 4
    // replaced characters are "Song". The folder part keeps its case.
    upper.replace(upper.size() - 11, 4, "SONG");
    zovdb_user_singleton_add(a.c_str());
    zovdb_user_singleton_add(a.c_str());
    // An exact repeat and a case variant must both collapse into the first row, which keeps the
    // spelling it was first added with.
    zovdb_user_singleton_add(upper.c_str());
    char conformed[MAX_PATH_CHARS];
    path_nameconform(a.c_str(), conformed, 0, 10);
    EXPECT_EQ(user_rows("SELECT _path FROM _singletons"), rows_t{conformed});
    EXPECT_EQ(zovdb_user_singleton_exists(upper.c_str()), 1);
    // Through the file-database table as the patcher code asks.
    EXPECT_TRUE(interface_zovdb_user_singleton_exists(a.c_str()));
    t_atomarray *all = zovdb_user_singleton_getall();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(atomarray_getsize(all), 1);
    object_free(all);
    zovdb_user_singleton_remove(upper.c_str());
    EXPECT_EQ(zovdb_user_singleton_exists(a.c_str()), 0);
    // With no singletons left the result is null, not an empty array, so callers must test it
    // before asking for its size.
    EXPECT_EQ(zovdb_user_singleton_getall(), nullptr);
    t_atom paths[2];
    atom_setsym(paths, gensym(a.c_str()));
    atom_setsym(paths + 1, gensym((tree / "Other.zovpat").c_str()));
    t_atomarray *imported = atomarray_new(2, paths);
    zovdb_user_singleton_import(imported);
    object_free(imported);
    EXPECT_EQ(user_rows("SELECT count(*) FROM _singletons"), rows_t{"2"});
    zovdb_user_singleton_drop();
    EXPECT_EQ(user_rows("SELECT count(*) FROM _singletons"), rows_t{"0"});
}

TEST_F(zovdb_user, user_tags_replace_add_and_remove)
{
    const char *folder = "ORV:/tagged/folder";
    const char *row[] = {"tagged", "tagged.zovpat", folder};
    // The three bound values fill _name, _filename and _path in that order. The status
    // "project:Demo" matters: the tag row is later looked up with _project = 'Demo'.
    zovdb_query_bound(nullptr,
                      "INSERT INTO _things (_name, _filename, _path, _kind, _package, _tags, _status) VALUES (?, ?, "
                      "?, 'patcher', '', 'old', 'project:Demo')",
                      3, row);
    t_dictionary *file = dictionary_new();
    dictionary_appendsym(file, gensym("filename"), gensym("tagged.zovpat"));
    dictionary_appendsym(file, gensym("path"), gensym(folder));
    t_atom a;
    atom_setobj(&a, file);
    t_atomarray *files = atomarray_new(1, &a);
    char *out = nullptr;
    EXPECT_EQ(zovdb_user_tags_set(files, "Red, Blue", &out), 0);
    ASSERT_NE(out, nullptr);
    // The text handed back through out belongs to the caller.
    sysmem_freeptr(out);
    object_free(files);
    object_free(file);
    const std::string meta = "SELECT _tags FROM _filemeta WHERE _name = 'tagged' AND _project = 'Demo'";
    auto tags_now = [&] {
        rows_t r = user_rows(meta);
        // The marker keeps a missing row apart from a row with empty tags, and avoids calling
        // front() on an empty result.
        return r.empty() ? std::string("<none>") : r.front();
    };
    const std::string replaced = tags_now();
    // Either order is accepted. The whole-string match also shows that "old" is gone and the space
    // after the comma was dropped.
    EXPECT_TRUE(replaced == "Red,Blue" || replaced == "Blue,Red") << replaced;
    t_object *more = zovdb_tags_new();
    zovdb_tags_fromstring(more, "green", ",");
    // A last argument of 1 adds to the stored tags; 2, used below, removes from them.
    EXPECT_EQ(zovdb_user_tags_doset(more, "tagged.zovpat", folder, 1), 0);
    EXPECT_NE(tags_now().find("green"), std::string::npos);
    t_object *less = zovdb_tags_new();
    // The upper-case spelling must still remove the stored "Red".
    zovdb_tags_fromstring(less, "RED", ",");
    EXPECT_EQ(zovdb_user_tags_doset(less, "tagged.zovpat", folder, 2), 0);
    EXPECT_EQ(tags_now().find("Red"), std::string::npos) << tags_now();
    // Setting, adding and removing all work on one row. This also rules out "Red" having vanished
    // merely because the row did.
    EXPECT_EQ(user_rows("SELECT count(*) FROM _filemeta WHERE _name = 'tagged'"), rows_t{"1"});
    // A file the index does not know.
    EXPECT_EQ(zovdb_user_tags_doset(less, "unknown.zovpat", folder, 0), -1);
    object_free(more);
    object_free(less);
}

TEST_F(zovdb_user, a_bundle_counts_as_checked_until_it_changes)
{
    const fs::path bundle = fs::path(tree.path()) / "Thing.zvo";
    fs::create_directories(bundle);
    // Written before the bundle is marked, because creating an entry can change the folder's own
    // modification time.
    std::ofstream(bundle / "binary") << "x";
    short folder = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname(tree.path().c_str(), &folder, name), 0);
    // A non-empty name means the last path component was split off, so it is resolved into the
    // folder id that the bundle calls need.
    if (name[0]) {
        ASSERT_EQ(path_getpath(folder, name, &folder), 0);
    }
    EXPECT_EQ(userdb_external_bundleload_alreadychecked(folder, "Thing.zvo"), 0);
    userdb_external_bundleload_markaschecked(folder, "Thing.zvo");
    EXPECT_EQ(userdb_external_bundleload_alreadychecked(folder, "Thing.zvo"), 1);
    // Only the bundle folder's timestamp moves, with its name and contents untouched, and that
    // alone must void the mark.
    fs::last_write_time(bundle, fs::last_write_time(bundle) + std::chrono::seconds(5));
    EXPECT_EQ(userdb_external_bundleload_alreadychecked(folder, "Thing.zvo"), 0);
    // Marking again accepts the new timestamp, so the reset below has a valid mark to clear.
    userdb_external_bundleload_markaschecked(folder, "Thing.zvo");
    EXPECT_EQ(userdb_external_bundleload_alreadychecked(folder, "Thing.zvo"), 1);
    userdb_reset_validatedexterns();
    EXPECT_EQ(userdb_external_bundleload_alreadychecked(folder, "Thing.zvo"), 0);
}

} // namespace
