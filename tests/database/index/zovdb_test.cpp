/*
 * Exercises the live file index from outside: files are written into a temporary folder, crawled
 * or added one by one, and the rows are then read from the database file with plain SQL. One
 * database serves the whole suite, so rows, the search list and the queue of folder requests carry
 * over from test to test. Tests that count requests therefore empty the queue first, and row
 * checks use names or folders of their own. Writes have to be committed before they can be read,
 * which is why crawls end with a flush. Crawling, the worker and the notifications run beside the
 * test, so tests wait for a condition before they look.
 */
#include "database/index/zovdb.h"

#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "database/index/zovdb_crawl.h"
#include "database/index/zovdb_things.h"
#include "app/interface/jmenu_records.h"
#include "support/forwarding_core_interface.h"
#include "support/kernel_fixture.h"
#include "support/menu_texts.h"
#include "support/search_path.h"
#include "support/temp_home.h"
#include "support/zovdb_fixture.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/linklist.h"
#include "zov/nametab.h"
#include "zov/path.h"
#include "zov/db.h"
#include "zov/external.h"
#include "zov/hashtab.h"
#include "zov/jmenu.h"
#include "zov/zstring.h"
#include "zov/registration.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

using zov_test::sqlite_rows;

namespace fs = std::filesystem;

namespace {

// Hears the listener's "update" notifications and keeps their progress.
struct progress_client {
    // The object header comes first, so that a pointer to the client can be used as a pointer to
    // an object.
    t_object ob;
};

// Guards s_heard in the notify method, in crawl, which clears it, and in the tests that compare
// it.
std::mutex s_heard_mutex;
std::vector<long> s_heard;

void client_notify(progress_client *, t_symbol *, t_symbol *msg, void *, void *data)
{
    // Only an "update" that carries a value counts; without this test the null data of another
    // notification would be followed.
    if (msg != gensym("update") || !data)
        return;
    std::lock_guard<std::mutex> l(s_heard_mutex);
    s_heard.push_back(static_cast<long>(*static_cast<t_atom_long *>(data)));
}

t_class *client_class()
{
    // The static local registers the class once, at the first call, and later calls return the
    // same class. Its constructor returns null because the client is made with object_alloc and
    // never through the constructor.
    static t_class *c = [] {
        t_class *k = class_new("zovdb_test_client", fn_cast<method>(+[]() -> void * { return nullptr; }), nullptr,
                               sizeof(progress_client), nullptr, 0);
        class_addmethod(k, fn_cast<method>(client_notify), "notify", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

void write(const fs::path &file, const std::string &text = "{}")
{
    fs::create_directories(file.parent_path());
    // The temporary stream is closed when the statement ends, so the file is complete when write
    // returns and a crawl may follow directly.
    std::ofstream(file) << text;
}

// The home folder, the database and the client last for the suite; tree is a new folder for each
// test, which keeps files of different tests apart even though their rows share one index.
class zovdb_index : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = new zov_test::temp_home;
        zov_test::kernel_init_editor();
        ASSERT_TRUE(zov_test::zovdb_start());
        client = static_cast<progress_client *>(object_alloc(client_class()));
        // Attaching the client to the listener is what brings the progress values into s_heard.
        object_attach_byptr_register(client, zovdb_getlistener(), _sym_nobox);
    }
    static void TearDownTestSuite()
    {
        // The client leaves the listener while both still exist; freeing either one first would
        // leave the other with a dead pointer. The home folder goes last, after the database in it
        // has been shut down.
        object_detach_byptr(client, zovdb_getlistener());
        object_free(client);
        zovdb_free();
        delete home;
    }

    // The index file's native path (the database keeps the volume form).
    static std::string index()
    {
        // Only the part after the volume name is a path that SQLite and std::filesystem can open;
        // the slash behind the colon is kept.
        const std::string file = zovdb_getfilepath();
        const size_t volume = file.find(":/");
        return volume == std::string::npos ? file : file.substr(volume + 1);
    }
    // Reads by the file's path and not through the index's own connection, so it sees committed
    // rows only.
    static std::vector<std::string> rows(const std::string &sql) { return sqlite_rows(index(), sql); }

    // The search list of the given folders, its cache rebuilt, one update run.
    void crawl(const std::vector<std::string> &folders)
    {
        zov_test::search_path_set(folders);
        path_buildcache();
        {
            // Cleared after the cache is rebuilt and just before the update, so that the list
            // holds the progress of this one run.
            std::lock_guard<std::mutex> l(s_heard_mutex);
            s_heard.clear();
        }
        zovdb_update(nullptr);
        ASSERT_TRUE(zov_test::zovdb_wait([] { return !zovdb_update_running(); }));
        // Building the cache also queued each new folder for the worker, and
        // the update has crawled them already: drop what is still queued and
        // let a worker that took them finish, so that nothing crawls them
        // again behind the test's back.
        std::vector<zovdb_folder_request> queued;
        zovdb_folder_queue_take(queued);
        ASSERT_TRUE(zov_test::zovdb_wait([] { return !zovdb_worker_running(); }));
        zovdb_transaction_flush();
    }

    // The form in which the index stores a folder. A test must compare _path and _fullpath with
    // this text, not with the path it created.
    std::string folder_text(const fs::path &p)
    {
        char conformed[MAX_PATH_CHARS];
        zovdb_pathname_conform(p.c_str(), conformed);
        return conformed;
    }

    static inline zov_test::temp_home *home = nullptr;
    static inline progress_client *client = nullptr;
    zov_test::temp_folder tree;
};

// The file name has to work on any file system and be the same for every spelling of the
// application's name, so it must hold no separator, no colon and no capital letter.
TEST_F(zovdb_index, index_file_is_named_by_the_application_and_lies_in_database)
{
    const fs::path file = index();
    EXPECT_EQ(file.parent_path().filename(), "Database");
    const std::string name = file.filename();
    EXPECT_TRUE(name.ends_with(".x64.zovdb")) << name;
    EXPECT_EQ(name.find_first_of("/:\\ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos) << name;
    EXPECT_TRUE(fs::exists(file.parent_path() / "userdata.zovdb"));
    EXPECT_EQ(zovdb_getstate(), 1);
}

// SQLite keeps the text of CREATE TABLE as it was written, so tabs and spaces count in these
// comparisons. The _environment tables of the two databases differ in a single tab before the last
// TEXT, and their versions are separate: 9.0.4a for the index, 1.1 for the user's data.
TEST_F(zovdb_index, schema_texts_and_versions_are_exact)
{
    EXPECT_EQ(rows("SELECT sql FROM sqlite_master WHERE name = '_environment'"),
              std::vector<std::string>{"CREATE TABLE _environment ( _id\t\tINTEGER PRIMARY KEY NOT NULL, _key\t\tTEXT "
                                       "UNIQUE ON CONFLICT REPLACE, _value\tTEXT )"});
    EXPECT_EQ(rows("SELECT sql FROM sqlite_master WHERE name = '_paths'"),
              std::vector<std::string>{"CREATE TABLE _paths ( _id\t\t\tINTEGER PRIMARY KEY NOT NULL, _fullpath\t\tTEXT "
                                       "COLLATE NOCASE, _signature\t\tTEXT )"});
    EXPECT_EQ(rows("SELECT _value FROM _environment WHERE _key = 'version'"), std::vector<std::string>{"9.0.4a"});
    const auto built = rows("SELECT _value FROM _environment WHERE _key = 'builddate'");
    ASSERT_EQ(built.size(), 1u);
    // The date itself changes with each run, so only its shape is checked: 19 characters and a
    // line feed that is part of the stored value.
    EXPECT_EQ(built[0].size(), 20u);
    EXPECT_EQ(built[0].back(), '\n');
    for (const char *table : {"_things", "_search", "_autocomplete", "_rankFactors"})
        EXPECT_EQ(rows(std::string("SELECT count(*) FROM sqlite_master WHERE name = '") + table + "'"),
                  std::vector<std::string>{"1"})
            << table;
    const std::string user = fs::path(index()).parent_path() / "userdata.zovdb";
    EXPECT_EQ(sqlite_rows(user, "SELECT sql FROM sqlite_master WHERE name = '_environment'"),
              std::vector<std::string>{"CREATE TABLE _environment ( _id\t\tINTEGER PRIMARY KEY NOT NULL, _key\t\tTEXT "
                                       "UNIQUE ON CONFLICT REPLACE, _value\t\tTEXT )"});
    EXPECT_EQ(sqlite_rows(user, "SELECT _value FROM _environment WHERE _key = 'version'"),
              std::vector<std::string>{"1.1"});
}

// A second copy finds the lock taken at once.
TEST_F(zovdb_index, write_lock_is_held_until_shut_down)
{
    std::string lock = index();
    // The lock is a file beside the index: for a name ending in ".x64.zovdb" it ends in
    // ".x64_lock.zovdb".
    lock = lock.substr(0, lock.find(".zovdb")) + "_lock.zovdb";
    ASSERT_TRUE(fs::exists(lock));
    sqlite3 *conn = nullptr;
    ASSERT_EQ(sqlite3_open(lock.c_str(), &conn), SQLITE_OK);
    // With no waiting time the attempt to write must fail at once, as it would for a second copy
    // at its start.
    sqlite3_busy_timeout(conn, 0);
    EXPECT_EQ(sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_BUSY);
    sqlite3_close(conn);
}

// Names with a leading dot or with "_orv_" in front get no row, and neither does a file inside a
// hidden folder. The expected texts end in a colon because the status of a live row is empty.
TEST_F(zovdb_index, crawl_indexes_files_reports_progress_and_skips_hidden_names)
{
    write(tree / "a/one.zovpat");
    write(tree / "a/.secret.zovpat");
    write(tree / "a/_orv_inner.zovpat");
    write(tree / "b/two.zovpat");
    write(tree / "c/three.zovpat");
    write(tree / ".hidden/four.zovpat");
    crawl({tree / "a", tree / "b", tree / "c", tree / ".hidden"});
    EXPECT_EQ(rows("SELECT _name || ':' || _kind || ':' || _status FROM _things WHERE _name IN ('one', 'two', "
                   "'three', 'four', '.secret', '_orv_inner') ORDER BY _name"),
              (std::vector<std::string>{"one:patcher:", "three:patcher:", "two:patcher:"}));
    EXPECT_EQ(rows("SELECT _path FROM _things WHERE _name = 'one'"),
              std::vector<std::string>{folder_text(tree / "a")});
    EXPECT_EQ(rows("SELECT count(*) FROM _search WHERE _name = 'one'"), std::vector<std::string>{"1"});
    std::lock_guard<std::mutex> l(s_heard_mutex);
    // Four folders give steps of 100 / (4 + 1) = 20, so the hidden folder counts in the progress
    // although nothing in it is indexed. The last value is 80, not 100.
    EXPECT_EQ(s_heard, (std::vector<long>{20, 40, 60, 80}));
}

TEST_F(zovdb_index, progress_of_three_folders)
{
    for (const char *f : {"a", "b", "c"})
        write(fs::path(tree / f) / "x.zovpat");
    crawl({tree / "a", tree / "b", tree / "c"});
    std::lock_guard<std::mutex> l(s_heard_mutex);
    // The same rule with three folders: 100 / (3 + 1) = 25 for each, ending at 75.
    EXPECT_EQ(s_heard, (std::vector<long>{25, 50, 75}));
}

TEST_F(zovdb_index, unchanged_folder_is_not_walked_and_a_changed_one_orphans_what_went)
{
    write(tree / "a/keep.zovpat");
    write(tree / "a/gone.zovpat");
    crawl({tree / "a"});
    const std::string id = rows("SELECT _id FROM _things WHERE _name = 'keep'").at(0);
    // A row the walk would mark: it keeps its status while the signature holds.
    const std::string folder = folder_text(tree / "a");
    const char *values[] = {folder.c_str()};
    // The planted status works as a probe, since a walk would set it back to empty. After an
    // unchanged crawl "mark" must still be there.
    zovdb_query_bound_nofb(nullptr, "UPDATE _things SET _status = 'mark' WHERE _path = ?", 1, values);
    crawl({tree / "a"});
    EXPECT_EQ(rows("SELECT _status FROM _things WHERE _name = 'keep'"), std::vector<std::string>{"mark"});
    // One file goes and another comes, which changes the folder's signature and makes the next
    // crawl walk it. The missing file's row becomes an orphan instead of being deleted, and the
    // surviving file keeps its _id, on which other tables depend.
    fs::remove(tree / "a/gone.zovpat");
    write(tree / "a/new.zovpat");
    crawl({tree / "a"});
    EXPECT_EQ(rows("SELECT _name || ':' || _status FROM _things WHERE _path = '" + folder + "' ORDER BY _name"),
              (std::vector<std::string>{"gone:orphan", "keep:", "new:"}));
    EXPECT_EQ(rows("SELECT _id FROM _things WHERE _name = 'keep'"), std::vector<std::string>{id});
    EXPECT_EQ(rows("SELECT count(*) FROM _paths WHERE _fullpath = '" + folder + "'"), std::vector<std::string>{"1"});
}

TEST_F(zovdb_index, add_and_remove_one_file)
{
    write(tree / "s/one.zovpat");
    t_atom_long first = 0, second = 0;
    const std::string file = tree / "s/one.zovpat";
    ASSERT_EQ(zovdb_addfile(file.c_str(), &first), 0);
    ASSERT_GT(first, 0);
    const auto added = rows("SELECT _added FROM _things WHERE _id = " + std::to_string(first));
    // Waits past a full second, so that a second add which wrote _added anew would store a
    // different time even at a resolution of one second.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    ASSERT_EQ(zovdb_addfile(file.c_str(), &second), 0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(rows("SELECT _added FROM _things WHERE _id = " + std::to_string(first)), added);
    EXPECT_EQ(zovdb_removefile(file.c_str()), 0);
    EXPECT_TRUE(rows("SELECT _id FROM _things WHERE _id = " + std::to_string(first)).empty());
    // The row is already gone, so removing it again is an error, as is adding a file from a folder
    // that does not exist.
    EXPECT_EQ(zovdb_removefile(file.c_str()), -1);
    EXPECT_EQ(zovdb_addfile((tree / "missing/x.zovpat").c_str(), &first), -1);
}

// Blanks and tabs around a typed name are dropped before it is looked up, so both calls count for
// the same row.
TEST_F(zovdb_index, typed_names_count_their_use_trimmed)
{
    write(tree / "t/counted.zovpat");
    t_atom_long id = 0;
    ASSERT_EQ(zovdb_addfile((tree / "t/counted.zovpat").c_str(), &id), 0);
    zovdb_object_typed(nullptr, gensym("  counted\t"));
    zovdb_object_typed(nullptr, gensym("counted"));
    EXPECT_EQ(rows("SELECT _used FROM _things WHERE _id = " + std::to_string(id)), std::vector<std::string>{"2"});
}

// A value written in double quotes reads as a column when one matches:
// "_fullpath" would have deleted every folder row.
TEST_F(zovdb_index, a_folder_named_like_a_column_removes_only_itself)
{
    write(tree / "v/file.zovpat");
    crawl({tree / "v"});
    const auto before = rows("SELECT count(*) FROM _paths");
    // The same row goes in twice, once by the bound call and once by the direct one. No such
    // folder exists on disk, so the validation has to remove both, and the count must return to
    // exactly what it was before.
    zovdb_query_bound_nofb(nullptr, "INSERT INTO _paths (_fullpath, _signature) VALUES ('_fullpath', 'x')", 0,
                           nullptr);
    zovdb_query_direct_nofb(nullptr, "INSERT INTO _paths (_fullpath, _signature) VALUES ('_fullpath', 'x')");
    zovdb_validate_db_paths();
    EXPECT_EQ(rows("SELECT count(*) FROM _paths"), before);
    // The real folder's file must still be live, which would fail had its folder row been deleted
    // along with the others.
    EXPECT_EQ(rows("SELECT count(*) FROM _things WHERE _name = 'file' AND _status = ''"),
              std::vector<std::string>{"1"});
}

// A "begins with" condition by LIKE would take "my_a" for "myXa/".
TEST_F(zovdb_index, removing_a_folder_leaves_folders_that_only_look_alike)
{
    // In LIKE an underscore stands for any single character, so a pattern made from "my_a" also
    // fits "myXa". The two folders differ in just that character.
    write(tree / "my_a/in.zovpat");
    write(tree / "myXa/sub/other.zovpat");
    crawl({tree / "my_a", tree / "myXa/sub"});
    short path = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname((tree / "my_a").c_str(), &path, name), 0);
    zovdb_removefolder(path);
    EXPECT_EQ(rows("SELECT _name || ':' || _status FROM _things WHERE _name IN ('in', 'other') ORDER BY _name"),
              (std::vector<std::string>{"in:orphan", "other:"}));
}

// A folder queued between updates is crawled by the worker thread, whose
// pass ends on the main thread with a notification.
TEST_F(zovdb_index, queued_folders_are_crawled_by_the_worker)
{
    write(tree / "late/arrived.zovpat");
    short path = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname((tree / "late").c_str(), &path, name), 0);
    zovdb_addfolder(path);
    // Its pass commits when it ends.
    EXPECT_TRUE(zov_test::zovdb_wait([] {
        return !zovdb_worker_running() &&
               rows("SELECT count(*) FROM _things WHERE _name = 'arrived'") == std::vector<std::string>{"1"};
    }));
}

TEST_F(zovdb_index, folder_requests_queue_a_tree_outermost_first)
{
    fs::create_directories(tree / "q/r/s");
    short path = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname((tree / "q").c_str(), &path, name), 0);
    std::vector<zovdb_folder_request> taken;
    // Taking the queue empties it, so requests left by earlier tests do not count here. The
    // vector's former contents are replaced, not added to.
    zovdb_folder_queue_take(taken);
    zovdb_folder_request request{};
    request.path = path;
    // With these flags the single request becomes three: the folder and the two nested below it. A
    // parent has to come before its children in the queue.
    request.flags = 2;
    zovdb_addfolder_ext_append(&request);
    zovdb_folder_queue_take(taken);
    ASSERT_EQ(taken.size(), 3u);
    std::vector<std::string> names;
    for (const auto &r : taken) {
        short parent = 0;
        path_getname(r.path, name, &parent);
        names.emplace_back(name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"q", "r", "s"}));
}

// The snippet path cache, standing in for the snippet browser's: it answers
// "getpaths" with the folders set here.
struct snippet_cache {
    t_object ob;
    std::vector<short> *paths;
};

// Null means that there is no cache. The test sets it around a single call.
snippet_cache *s_snippets = nullptr;

t_object *snippet_cache_getpaths(snippet_cache *x)
{
    linklist *list = linklist_new();
    // The list holds folder numbers cast to pointers, so it must not treat its entries as objects
    // when it is freed.
    linklist_flags(list, CONTAINER_FLAG_REF);
    for (short p : *x->paths)
        linklist_append(list, reinterpret_cast<void *>(static_cast<t_ptr_int>(p)));
    return reinterpret_cast<t_object *>(list);
}

}

// Stands outside the unnamed namespace and has C linkage, so that the index's call by this name is
// linked to it.
extern "C" void *snippet_getpathcache(void)
{
    return s_snippets;
}

namespace {

TEST_F(zovdb_index, snippet_folders_are_queued_as_snippet_files_of_the_cache)
{
    static t_class *c = [] {
        t_class *k = class_new("zovtest_snippetcache", nullptr, nullptr, sizeof(snippet_cache), nullptr, 0, 0);
        class_addmethod(k, fn_cast<method>(snippet_cache_getpaths), "getpaths", 0);
        class_register(_sym_nobox, k);
        return k;
    }();
    fs::create_directories(tree / "snips/a");
    fs::create_directories(tree / "snips/b");
    short a = 0, b = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname((tree / "snips/a").c_str(), &a, name), 0);
    ASSERT_EQ(path_frompathname((tree / "snips/b").c_str(), &b, name), 0);
    std::vector<zovdb_folder_request> taken;
    zovdb_folder_queue_take(taken);
    taken.clear();
    // Without a cache nothing is queued.
    zovdb_appendsnippets();
    zovdb_folder_queue_take(taken);
    EXPECT_TRUE(taken.empty());

    // The 0 in the middle is no folder and must be skipped, which leaves two requests in the order
    // of the cache.
    std::vector<short> paths{a, 0, b};
    auto *cache = static_cast<snippet_cache *>(object_alloc(c));
    cache->paths = &paths;
    s_snippets = cache;
    zovdb_appendsnippets();
    zovdb_folder_queue_take(taken);
    // Reset before the checks, so that a failing one cannot leave later tests with a pointer to a
    // freed cache.
    s_snippets = nullptr;
    ASSERT_EQ(taken.size(), 2u);
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].path, i ? b : a);
        EXPECT_EQ(taken[i].kind, gensym("snippetfile"));
        EXPECT_EQ(taken[i].flags, 0);
        EXPECT_EQ(taken[i].project, nullptr);
        EXPECT_EQ(taken[i].package, nullptr);
        // Each request names the cache as its owner, which is how it can be told from a folder
        // queued by anyone else.
        EXPECT_EQ(taken[i].owner, &cache->ob);
    }
    object_free(cache);
}

// Queries come from the index when it is ready and from the factory
// database while one is built.
TEST_F(zovdb_index, the_path_answered_is_the_index_when_ready_and_the_factory_while_building)
{
    EXPECT_EQ(zovdb_getstate(), 1);
    EXPECT_EQ(zovdb_getpath(), gensym(zovdb_getfilepath()));

    // The factory database ships in the support folder: a copy of the index stands in.
    char factory[MAX_PATH_CHARS] = "";
    path_nameconform("ORV:/support/orv.zovdb", factory, pathstyle_native, pathform_boot);
    ASSERT_NE(factory[0], 0);
    fs::create_directories(fs::path(factory).parent_path());
    fs::copy_file(index(), factory, fs::copy_options::overwrite_existing);
    // The cache is rebuilt after the copy is made, so that the new file can be found by its path.
    path_buildcache();
    // Clearing this flag is enough to make a finished index look like one still being built. Both
    // answers are taken first, the flag is restored and the copy removed, and only then are they
    // compared, so a failure does not harm the tests that follow.
    zovdb_flags().ready = 0;
    const long building = zovdb_getstate();
    t_symbol *answered = zovdb_getpath();
    zovdb_flags().ready = 1;
    fs::remove(factory);
    EXPECT_EQ(building, 0);
    EXPECT_EQ(answered, gensym("ORV:/support/orv.zovdb"));
}

// A condition of its own: only the names beginning with "x".
t_string *only_x(long, short)
{
    return string_new("_filename LIKE 'x%'");
}

TEST_F(zovdb_index, a_crawled_folder_is_listed_into_a_menu_from_the_index)
{
    // Written in reverse order on purpose: the menu must be sorted by name. The hidden file and
    // the one in the other folder must not show up in it.
    write(tree / "list/y.zovpat");
    write(tree / "list/x.zovpat");
    write(tree / "list/.hidden.zovpat");
    write(tree / "other/z.zovpat");
    crawl({tree / "list", tree / "other"});
    short folder = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname((tree / "list").c_str(), &folder, name), 0);
    jmenu_init();
    t_jcommand *c = jcommand_new(gensym("zovdbtest_open"), gensym("zovdbtest_open"), gensym("zov"), nullptr, nullptr,
                                 nullptr, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                 nullptr, 0, nullptr);
    // From top to bottom: all files; names with the suffix replaced by dots; the extra condition,
    // which leaves x.zovpat alone; and a type filter that no file here meets, which must give an
    // empty menu.
    const struct {
        long flags;
        t_zovdb_enumfilter filter;
        long typeflags;
        std::vector<std::string> shown;
    } rows[] = {
        {0, nullptr, 0, {"x.zovpat", "y.zovpat"}},
        {0x2 | 0x4, nullptr, TYPELIST_ZOVFILES, {"x...", "y..."}},
        {0, only_x, 0, {"x.zovpat"}},
        {0, nullptr, TYPELIST_SNIPPETS, {}},
    };
    for (const auto &r : rows) {
        t_jmenu *m = jmenu_new(gensym("zovdbtest_menu"), gensym("zovdbtest_menu"), nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, 0, 0, 0, nullptr);
        ASSERT_NE(m, nullptr);
        // A new table for each menu, since it leads from an item's command number to its file and
        // must not hold items of the case before.
        t_hashtab *table = hashtab_new(0);
        zovdb_enumerate_path(m, c, folder, r.flags, r.filter, r.typeflags, table);
        EXPECT_EQ(zov_test::menu_texts(m), r.shown) << r.flags << " " << r.typeflags;
        // Each item names its file, in the folder, with its type.
        ASSERT_EQ(m->items->size(), r.shown.size());
        for (size_t i = 0; i < m->items->size(); ++i) {
            uint32_t type = 0;
            short where = 0;
            char file[MAX_PATH_CHARS] = "";
            ASSERT_EQ(jmenu_enumerate_getfile(table, (*m->items)[i]->cmdid, &type, file, &where, nullptr), ERR_NONE);
            // Even where the menu shows "x...", the table must give the full file name, so a
            // shortened item still opens its file.
            EXPECT_EQ(std::string(file), i ? "y.zovpat" : "x.zovpat");
            EXPECT_EQ(where, folder);
            EXPECT_EQ(type, 0x4A534F4Eu); // 'JSON', a patcher
        }
        object_free(table);
        object_free(m);
    }
}

// A project the current event belongs to, answered by the core table.
struct test_project {
    t_object ob;
    t_symbol *name;
};

// While an object of this type exists, the core's question for the current event's project is
// answered with the member below; the other calls are passed on.
struct project_events : zov_test::forwarding_core_interface {
    t_object *project = nullptr;
    t_object *event_getproject(t_object **) override { return project; }
};

TEST_F(zovdb_index, a_folder_handed_over_during_a_projects_event_is_filed_under_it)
{
    static t_class *c = [] {
        t_class *k = class_new("zovtest_dbproject", nullptr, nullptr, sizeof(test_project), nullptr, 0, 0);
        // Makes the field readable as the attribute "name", so the project's name can be asked for
        // without knowing this struct.
        class_addattr(k, attr_offset_new("name", _sym_symbol, 0, nullptr, nullptr,
                                         static_cast<long>(offsetof(test_project, name))));
        class_register(_sym_nobox, k);
        return k;
    }();
    auto *x = static_cast<test_project *>(object_alloc(c));
    x->name = gensym("Song");
    std::vector<zovdb_folder_request> taken;
    zovdb_folder_queue_take(taken);
    taken.clear();
    {
        // The block bounds the event: when events is destroyed at its end, requests are no longer
        // made on behalf of the project.
        project_events events;
        events.project = &x->ob;
        zovdb_folder_request request{};
        request.path = 1;
        zovdb_addfolder_ext_append(&request);
        // A request that names its own project keeps it.
        request.flags = 1;
        // With a project already named and its flag set, the request must not be overwritten with
        // "Song".
        request.project = gensym("Other");
        zovdb_addfolder_ext_append(&request);
    }
    zovdb_folder_request outside{};
    outside.path = 1;
    zovdb_addfolder_ext_append(&outside);
    zovdb_folder_queue_take(taken);
    ASSERT_EQ(taken.size(), 3u);
    // The lowest flag bit and the project's name go together: set with "Song" here, clear with a
    // null project for the request made outside the event.
    EXPECT_EQ(taken[0].flags & 1, 1);
    EXPECT_EQ(taken[0].project, gensym("Song"));
    EXPECT_EQ(taken[1].project, gensym("Other"));
    EXPECT_EQ(taken[2].flags & 1, 0);
    EXPECT_EQ(taken[2].project, nullptr);
    object_free(&x->ob);
}

// Appends from several threads while another takes the queue: none lost.
TEST_F(zovdb_index, folder_queue_loses_no_request_taken_meanwhile)
{
    std::vector<zovdb_folder_request> taken;
    zovdb_folder_queue_take(taken);
    taken.clear();
    // Set only after all appenders have been joined, so once the taker sees it no further request
    // can arrive.
    std::atomic<bool> done{false};
    size_t total = 0;
    std::thread taker([&] {
        std::vector<zovdb_folder_request> some;
        while (!done) {
            zovdb_folder_queue_take(some);
            total += some.size();
        }
        // One more take after the loop picks up requests that were appended between the last round
        // and the end; without it the total could fall short.
        zovdb_folder_queue_take(some);
        total += some.size();
    });
    std::vector<std::thread> appenders;
    // Four threads with 2000 requests each make the 8000 expected below. The total needs no lock,
    // as the taker alone writes it and it is read after the join.
    for (int t = 0; t < 4; ++t)
        appenders.emplace_back([] {
            zovdb_folder_request r{};
            r.path = 1;
            for (int i = 0; i < 2000; ++i)
                zovdb_addfolder_ext_append(&r);
        });
    for (auto &a : appenders)
        a.join();
    done = true;
    taker.join();
    EXPECT_EQ(total, 8000u);
}

TEST_F(zovdb_index, user_tags_come_back_to_a_file_s_row)
{
    write(tree / "u/tagged.zovpat");
    const std::string user = fs::path(index()).parent_path() / "userdata.zovdb";
    // The user's record has to fit the file in name, file name and kind, with package and project
    // empty. The tags are given in the user's spelling, with a space after the comma and quotes
    // around two words.
    const char *values[] = {"tagged", "tagged.zovpat", "patcher", "", "", "Mine, \"two words\""};
    // Start and stop form a pair around the use of the user's database; it is stopped before the
    // file is added, since adding must read the same record.
    t_database *db = userdb_getdb_start(0);
    ASSERT_NE(db, nullptr);
    db_query_bound(db, nullptr,
                   "INSERT INTO _filemeta (_name, _filename, _kind, _package, _project, _tags) VALUES (?, ?, ?, ?, "
                   "?, ?)",
                   6, values);
    userdb_getdb_stop(0);
    t_atom_long id = 0;
    ASSERT_EQ(zovdb_addfile((tree / "u/tagged.zovpat").c_str(), &id), 0);
    const auto tags = rows("SELECT _tags FROM _things WHERE _id = " + std::to_string(id));
    ASSERT_EQ(tags.size(), 1u);
    // Either order is right, because a tag list follows the order of its dictionary. The quotes
    // and the space after the comma are gone, but the space inside the tag stays.
    EXPECT_TRUE(tags[0] == "Mine,two words" || tags[0] == "two words,Mine") << tags[0];
}

TEST_F(zovdb_index, tags_of_a_thing_are_written_back_and_kept_across_its_row)
{
    // No row yet: id 0, tags kept in memory.
    t_object *early = dbthing_get_withdbid("later", "patcher", 0);
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(dbthing_getid(early), 0);
    zovdb_tags_append(dbthing_gettags(early), "early");
    write(tree / "w/later.zovpat");
    t_atom_long id = 0;
    ASSERT_EQ(zovdb_addfile((tree / "w/later.zovpat").c_str(), &id), 0);
    t_object *found = dbthing_get_withdbid("later", "patcher", 0);
    EXPECT_EQ(found, early);
    EXPECT_EQ(dbthing_getid(found), id);
    // Adds a second tag and writes the whole list to the row, which also brings the tag that was
    // set before the row existed.
    zovdb_tag("later", "patcher", "bpatcher");
    const auto tags = rows("SELECT _tags FROM _things WHERE _id = " + std::to_string(id));
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_TRUE(tags[0] == "early,bpatcher" || tags[0] == "bpatcher,early") << tags[0];
}

// Blanks around a tag go, blanks inside it stay, quotes are dropped and empty tags vanish:
// "one,,two" becomes "one,two".
TEST_F(zovdb_index, tag_text_normal_form)
{
    const struct {
        const char *text;
        const char *normal;
    } cases[] = {{"a b, x", "a b,x"}, {"\"b x\", d", "b x,d"}, {"  lead ,trail  ", "lead,trail"},
                 {"one,,two", "one,two"}};
    for (const auto &c : cases) {
        char *text = const_cast<char *>(c.text);
        char *normal = zovdb_normalizetagstring(text, ",");
        EXPECT_STREQ(normal, c.normal) << c.text;
        // A text that needed changes comes back as a new block, which the caller must free. One
        // already in normal form is returned as the same pointer and must not be freed, as the
        // check with "plain" shows.
        if (normal != text)
            sysmem_freeptr(normal);
    }
    char plain[] = "plain";
    EXPECT_EQ(zovdb_normalizetagstring(plain, ","), plain);
}

TEST_F(zovdb_index, tag_lists_keep_one_entry_per_key_with_its_first_letters)
{
    t_object *tags = zovdb_tags_new();
    EXPECT_STREQ(zovdb_tags_tostring(tags), "");
    // The key ignores case and quotes, so the three calls name one tag, and the spelling that came
    // first is the one shown.
    zovdb_tags_append(tags, "Synth");
    zovdb_tags_append(tags, "synth");
    zovdb_tags_append(tags, "\"synth\"");
    EXPECT_STREQ(zovdb_tags_tostring(tags), "Synth");
    object_free(tags);
    tags = zovdb_tags_new();
    zovdb_tags_fromstring(tags, "x, y", nullptr);
    const std::string both = zovdb_tags_tostring(tags);
    EXPECT_TRUE(both == "x,y" || both == "y,x") << both;
    t_object *remove = zovdb_tags_new();
    // Removal goes by the same key, so "X" takes out "x".
    zovdb_tags_append(remove, "X");
    zovdb_tags_remove_fromtags(tags, remove);
    EXPECT_STREQ(zovdb_tags_tostring(tags), "y");
    object_free(remove);
    object_free(tags);
    EXPECT_STREQ(zovdb_tags_tostring(nullptr), "");
}

TEST_F(zovdb_index, notification_count_and_progress)
{
    const long start = zovdb_notifications_count();
    // Each 0 lowers the count by one and each 1 raises it: two down and one up give start - 1. The
    // extra call after the check brings it back to start, so that later tests are notified as
    // before.
    zovdb_enablenotifications(0);
    zovdb_enablenotifications(0);
    zovdb_enablenotifications(1);
    EXPECT_EQ(zovdb_notifications_count(), start - 1);
    zovdb_enablenotifications(1);
    zovdb_notify(nullptr);
    // With no update running there is no progress to report, and -1 says so.
    EXPECT_EQ(zovdb_getprogress(), -1);
}

TEST_F(zovdb_index, reset_while_idle_rebuilds_the_index)
{
    write(tree / "r/again.zovpat");
    crawl({tree / "r"});
    zovdb_reset();
    // Both conditions count: the update must be over and the index ready again, as a reset passes
    // through a time when it is neither.
    ASSERT_TRUE(zov_test::zovdb_wait([] { return !zovdb_update_running() && zovdb_getstate() == 1; }));
    zovdb_transaction_flush();
    // The file comes back because its folder is still on the search path; the reset itself keeps
    // no rows.
    EXPECT_EQ(rows("SELECT count(*) FROM _things WHERE _name = 'again'"), std::vector<std::string>{"1"});
    EXPECT_EQ(rows("SELECT _value FROM _environment WHERE _key = 'version'"), std::vector<std::string>{"9.0.4a"});
}

}

TEST_F(zovdb_index, a_rebuilt_index_takes_back_the_single_files_the_user_added)
{
    write(tree / "alone/lone.zovpat");
    // The search list names a folder that was never made in this test, so the crawl does not cover
    // the file and only its single entry can bring it back.
    crawl({tree / "r"});
    const std::string file = tree / "alone/lone.zovpat";
    ASSERT_EQ(path_addfile(file.c_str()), 0);
    zovdb_transaction_flush();
    ASSERT_EQ(rows("SELECT count(*) FROM _things WHERE _name = 'lone'"), std::vector<std::string>{"1"});
    zovdb_reset();
    ASSERT_TRUE(zov_test::zovdb_wait([] { return !zovdb_update_running() && zovdb_getstate() == 1; }));
    // The user's files may come in after the update has ended, so the row is waited for on its
    // own, with a flush at each try to make it readable.
    EXPECT_TRUE(zov_test::zovdb_wait([this] {
        zovdb_transaction_flush();
        return rows("SELECT count(*) FROM _things WHERE _name = 'lone'") == std::vector<std::string>{"1"};
    }));
    // Takes the file off the user's list again, or later rebuilds in this suite would look for it.
    path_removefile(file.c_str());
}

// An external's file gives a row per further name it provides, or, when the
// multichannel wrapper shares its help, a "wv." row per name; each takes the
// file's type and dates and reaches the completion and search indexes.
TEST_F(zovdb_index, an_external_gives_rows_for_its_aliases_and_its_wrapped_names)
{
    // The first two names belong to one library file, and the next two are names of the wrapper,
    // each paired with the object it wraps. The name table must be filled before the crawl, which
    // reads it to add the further rows.
    nametab_add(gensym("zt_alias_b"), gensym("zt_lib"), nullptr, nullptr);
    nametab_add(gensym("zt_alias_c"), gensym("zt_lib"), nullptr, nullptr);
    nametab_add(gensym("wv.zt_osc~"), gensym("wv.wrapper~"), gensym("zt_osc~"), nullptr);
    nametab_add(gensym("wv.zt_saw~"), gensym("wv.wrapper~"), gensym("zt_saw~"), nullptr);
    write(tree / "ext/zt_lib.zvo", "");
    write(tree / "ext/zt_osc~.zvo", "");
    write(tree / "ext/zt_saw~.zvo", "");
    // Only zt_osc~ gets a help file under its wrapped name. Its row therefore names "wv.zt_osc~"
    // for help, while the other falls back to "zt_saw~"; the reference page name is the wrapped
    // one in both.
    write(tree / "ext/wv.zt_osc~.zovhelp");
    crawl({tree / "ext"});
    const std::string own = "SELECT _modified || ':' || _created FROM _things WHERE _name = ";
    const struct {
        const char *name;
        std::string row;
    } cases[] = {
        {"zt_alias_b", "object:iLaX:zt_lib::"},
        {"zt_alias_c", "object:iLaX:zt_lib::"},
        {"wv.zt_osc~", "object:iLaX::wv.zt_osc~:{ \"helpname\" : \"wv.zt_osc~\", \"refpagename\" : \"wv.zt_osc~\" }"},
        {"wv.zt_saw~", "object:iLaX::wv.zt_saw~:{ \"helpname\" : \"zt_saw~\", \"refpagename\" : \"wv.zt_saw~\" }"},
    };
    for (const auto &c : cases) {
        const std::string name = std::string("'") + c.name + "'";
        // The columns are kind, type, alias, file name and metadata. ifnull is needed because a
        // single null would make the whole joined text null.
        EXPECT_EQ(rows("SELECT _kind || ':' || _type || ':' || ifnull(_aliasof, '') || ':' || ifnull(_filename, '') "
                       "|| ':' || ifnull(_meta, '') FROM _things WHERE _name = " + name),
                  std::vector<std::string>{c.row})
            << c.name;
        // The derived row carries the dates of the file it comes from.
        const std::string from = c.name[0] == 'w' ? std::string(c.name).substr(3) : "zt_lib";
        EXPECT_EQ(rows(own + name), rows(own + "'" + from + "' AND _filename IS NOT NULL")) << c.name;
        EXPECT_EQ(rows("SELECT count(*) FROM _search WHERE _name = " + name), std::vector<std::string>{"1"})
            << c.name;
    }
    EXPECT_EQ(rows("SELECT _typedesc FROM _things WHERE _name = 'wv.zt_osc~'"),
              std::vector<std::string>{"Multichannel Object"});
    EXPECT_EQ(rows("SELECT count(*) FROM _things WHERE _name = 'zt_lib'"), std::vector<std::string>{"1"});
    // The library and its aliases get no wrapped rows, as the name table pairs none of them with
    // the wrapper.
    EXPECT_EQ(rows("SELECT count(*) FROM _things WHERE _name IN ('wv.zt_lib', 'wv.zt_alias_b', 'zt_osc~x')"),
              std::vector<std::string>{"0"});
    // One completion entry for each of the two alias rows, so a typed alias can be completed like
    // the file's own name.
    EXPECT_EQ(rows("SELECT count(*) FROM _autocomplete WHERE _id IN (SELECT _id FROM _things WHERE _aliasof = "
                   "'zt_lib')"),
              std::vector<std::string>{"2"});
}

// A row's type description is its suffix's, a double suffix included; a
// plug-in's row names it decoded from the name the disk keeps.
TEST_F(zovdb_index, rows_describe_double_suffixes_and_decode_plug_in_names)
{
    // The formats have to be known before the crawl, since a row takes its type and description
    // from them.
    fileformat_add(gensym(".ztpage.xml"), gensym("zTpg"), 0, gensym("Test page"), gensym("zt_page"));
    fileformat_add(gensym(".ztplug"), gensym("zTpl"), 0, gensym("Test plug-in"), gensym("audioplugin"));
    write(tree / "d/one.ztpage.xml", "<a/>");
    // The disk name spells the colon as "&#58;". In the row both the name and the file name must
    // show the plain colon.
    write(tree / "d/Acme&#58; Synth.ztplug", "");
    crawl({tree / "d"});
    // The folder listing types a file by its last suffix alone: the page is
    // inserted as a caller that knows its type would.
    short folder = 0;
    char name[MAX_PATH_CHARS];
    ASSERT_EQ(path_frompathname((tree / "d/one.ztpage.xml").c_str(), &folder, name), 0);
    const std::string path = folder_text(tree / "d");
    // Starts zeroed, so fields not set below are null or 0. The record only points to name and
    // path, which must live until the insert returns.
    zovdb_insert_record page{};
    page.filename = name;
    page.path = folder;
    page.type = 0x7A547067; // 'zTpg'
    page.folderpath = path.c_str();
    page.package = "";
    ASSERT_EQ(zovdb_insertfile(&page), 0);
    // The condition on _type leaves out any row without a type. Sorted by name, the plug-in comes
    // first, since a capital letter sorts before a small one.
    EXPECT_EQ(rows("SELECT _name || '|' || _filename || '|' || _typedesc FROM _things WHERE _path = '" + path +
                   "' AND _type != '' ORDER BY _name"),
              (std::vector<std::string>{"Acme: Synth|Acme: Synth.ztplug|Test plug-in",
                                        "one|one.ztpage.xml|Test page"}));
}
