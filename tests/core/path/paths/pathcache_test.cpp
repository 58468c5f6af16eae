/*
 * Exercises a cache of file names kept by folder, with real files below a temporary folder. The
 * fixture owns a private cache for the length of a test; add scans a folder into it, and locate
 * asks it for a name and returns what it answers. Tests of the search path use another cache
 * instead: they set the global search list, call path_buildcache and fetch the cache with
 * path_getcache. Order matters throughout, because folders added earlier win over later ones and a
 * file written after the scan is unknown until something rescans.
 */
#include "core/object/interfaces/logging_support.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/sched_driver.h"
#include "support/search_path.h"
#include "platform/folderwatch/folderwatch.h"
#include "core/path/files/fileformat.h"
#include "core/path/paths/pathcache.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <chrono>
#include <string>
#include <thread>
#include <utime.h>

namespace fs = std::filesystem;
using zov_test::folder_id;

namespace {

constexpr uint32_t kJSON = 0x4a534f4e; // 'JSON', the type of ".zovpat"
constexpr uint32_t kTEXT = 0x54455854; // 'TEXT'

class PathCache : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override { cache = pathcache_fast_new(0); }
    void TearDown() override
    {
        // Runs while tmp still exists, since gtest destroys the fixture's members after TearDown.
        // The search list is global, so without the reset the next test would start with this
        // test's folders in it.
        pathcache_fast_free(cache);
        zov_test::search_path_set({});
    }

    // Makes the folder if a test has not written into it yet, so an empty folder can be added as
    // well. The check is EXPECT because ASSERT cannot be used in a function that returns a value;
    // the id comes back even if the add failed.
    short add(const std::string &folder)
    {
        fs::create_directories(tmp / folder);
        short id = folder_id(tmp / folder);
        EXPECT_EQ(pathcache_fast_addfolder(cache, id), 0) << folder;
        return id;
    }
    // The name found and its folder, or "(not found)".
    std::string locate(const char *name, std::vector<uint32_t> types = {}, short *where = nullptr)
    {
        // The lookup writes its answer over the request, so it needs a writable buffer: "foo" goes
        // in and "foo.zovpat" may come out. The caller's name is never touched.
        char buf[MAX_PATH_CHARS];
        std::snprintf(buf, sizeof buf, "%s", name);
        short path = 0;
        uint32_t type = 0;
        // Zero means found. An empty type list is passed as a count of 0, which makes the lookup
        // take the name as a full name.
        if (pathcache_fast_locatefile(cache, buf, &path, &type, types.data(), static_cast<short>(types.size())))
            return "(not found)";
        // Written on a hit alone; after a miss the caller's variable keeps its former value.
        if (where)
            *where = path;
        return buf;
    }

    zov_test::temp_folder tmp;
    // Lives from SetUp to TearDown. A cache obtained from path_getcache belongs to the path code,
    // and the tests do not free it.
    t_pathcache_fast *cache = nullptr;
};

TEST_F(PathCache, a_name_in_two_search_folders_gives_the_first_and_warns_once)
{
    zov_test::write_file(tmp / "A/foo.txt", "a");
    zov_test::write_file(tmp / "B/foo.txt", "b");
    zov_test::search_path_set({tmp / "A", tmp / "B"});
    path_buildcache();
    auto *search = static_cast<t_pathcache_fast *>(path_getcache());
    ASSERT_NE(search, nullptr);
    char name[MAX_PATH_CHARS] = "foo.txt";
    short path = 0;
    uint32_t type = 0;
    // Opened after the build, so the rows compared below come from the lookup and not from
    // building the cache.
    zov_test::console_capture console;
    ASSERT_EQ(pathcache_fast_locatefile(search, name, &path, &type, nullptr, 0), 0);
    EXPECT_EQ(path, folder_id(tmp / "A"));
    EXPECT_EQ(console.texts(), (std::vector<std::string>{
                                   "you have multiple files in your search path with the name foo.txt",
                                   "  using this file: " + zov_test::disk(tmp / "A/foo.txt"),
                                   "here are the other files with this name:",
                                   "  " + zov_test::disk(tmp / "B/foo.txt"),
                               }));
    // The rows of the first lookup are dropped, so a size of 0 after the second one means that it
    // printed nothing new.
    console.clear();
    ASSERT_EQ(pathcache_fast_locatefile(search, name, &path, &type, nullptr, 0), 0);
    EXPECT_EQ(console.size(), 0u);
}

TEST_F(PathCache, a_base_name_takes_an_exact_name_else_the_earliest_listed_type)
{
    zov_test::write_file(tmp / "A/foo.txt", "");
    zov_test::write_file(tmp / "A/foo.zovpat", "");
    add("A");
    // Both files are in one folder, so only the order of the types decides: JSON first gives the
    // .zovpat file, TEXT first gives the .txt file.
    EXPECT_EQ(locate("foo", {kJSON, kTEXT}), "foo.zovpat");
    EXPECT_EQ(locate("foo", {kTEXT, kJSON}), "foo.txt");
    EXPECT_EQ(locate("foo"), "(not found)"); // no types: a full name
    zov_test::write_file(tmp / "B/foo", "");
    short b = add("B");
    // The name has no suffix to tell a type by, so the type is stated here.
    pathcache_fast_addfile(cache, "foo", b, kTEXT);
    // The exact name wins twice over: B was added after A, and JSON, which stands first in the
    // list, would have matched foo.zovpat in A.
    EXPECT_EQ(locate("foo", {kJSON, kTEXT}), "foo");
}

TEST_F(PathCache, a_base_drops_only_the_suffix_of_the_files_own_type)
{
    // Added while still empty, so the entries below come from the single-file adds, with the type
    // of the row and not one found by a scan.
    short a = add("A");
    struct row {
        const char *file;
        // The type handed to the add; 0 leaves it to be worked out from the suffix.
        uint32_t type;
        const char *asked;
        const char *found;
    } rows[] = {
        {"Bar.TXT", kTEXT, "bar", "Bar.TXT"},       // its own suffix, in any case
        {"baz.txt", kJSON, "baz", "(not found)"},   // a suffix of another type stays
        {"baz.txt", kJSON, "baz.txt", "baz.txt"},
        {"plain", kTEXT, "plain", "plain"},         // no suffix
        {"Mixed.zovpat", 0, "mixed", "Mixed.zovpat"}, // typed by its suffix
    };
    // The rows are all added before the first lookup, so each answer is given with the others
    // present. baz.txt stands in two rows and is therefore added twice, and must still be found.
    for (const row &r : rows) {
        zov_test::write_file(tmp / (std::string("A/") + r.file), "");
        pathcache_fast_addfile(cache, r.file, a, r.type);
    }
    for (const row &r : rows) {
        // The row with type 0 is asked for as JSON, the type that its .zovpat suffix stands for.
        // If the suffix had not set the type, "mixed" would not match "Mixed.zovpat".
        uint32_t type = r.type ? r.type : kJSON;
        EXPECT_EQ(locate(r.asked, {type}), r.found) << r.file << " asked as " << r.asked;
    }
}

TEST_F(PathCache, lookups_ignore_case_and_answer_the_name_on_disk)
{
    zov_test::write_file(tmp / "A/foo.txt", "");
    fs::create_directories(tmp / "A/Sub");
    add("A");
    // The stored spelling replaces the request in the buffer, so a caller that goes on to open the
    // file uses the real name, even where the file system tells case apart.
    EXPECT_EQ(locate("FOO.TXT"), "foo.txt");
    EXPECT_EQ(locate("sub"), "Sub"); // a sub-folder is an entry too
}

TEST_F(PathCache, a_bundle_folder_keeps_its_package_type_and_a_plain_folder_is_a_folder)
{
    constexpr uint32_t kExternal = 0x694c6158; // 'iLaX'
    fs::create_directories(tmp / "A/zovtest.osc~.zvo/Contents/Linux");
    // A folder whose name merely ends like a patch file. It is typed as a folder, so "notes" asked
    // with JSON misses, while the full name with no types still finds it.
    fs::create_directories(tmp / "A/notes.zovpat");
    short a = add("A");
    struct {
        const char *name;
        std::vector<uint32_t> types;
        const char *found;
        uint32_t type;
    } rows[] = {
        {"zovtest.osc~", {kExternal, kJSON}, "zovtest.osc~.zvo", kExternal},
        {"zovtest.osc~.zvo", {}, "zovtest.osc~.zvo", kExternal},
        {"notes", {kJSON}, "(not found)", 0},
        {"notes.zovpat", {}, "notes.zovpat", FILETYPE_FOLDER},
    };
    for (const auto &row : rows) {
        char buf[MAX_PATH_CHARS];
        std::snprintf(buf, sizeof buf, "%s", row.name);
        short path = 0;
        uint32_t type = 0;
        bool hit = pathcache_fast_locatefile(cache, buf, &path, &type, row.types.data(),
                                             static_cast<short>(row.types.size())) == 0;
        EXPECT_EQ(hit ? std::string(buf) : "(not found)", row.found) << row.name;
        // Folder and type are compared on a hit only; the 0 in the row that misses is a filler.
        if (hit) {
            EXPECT_EQ(path, a) << row.name;
            EXPECT_EQ(type, row.type) << row.name;
        }
    }
}

TEST_F(PathCache, hidden_entries_and_node_modules_are_never_cached)
{
    zov_test::write_file(tmp / "A/.DS_Store", "");
    zov_test::write_file(tmp / "A/node_modules/x.txt", "");
    zov_test::write_file(tmp / "node_modules/y.txt", "");
    add("A");
    // The name is refused at the top as well as inside a scanned folder: adding it directly gives
    // -1 and leaves the folder count at 1, for A alone.
    EXPECT_EQ(pathcache_fast_addfolder(cache, folder_id(tmp / "node_modules")), -1);
    long folders = 0, names = 0, bases = 0;
    pathcache_fast_counts(cache, &folders, &names, &bases);
    EXPECT_EQ(folders, 1);
    // A holds two entries on disk, the hidden file and node_modules, and neither one is counted.
    EXPECT_EQ(names, 0);
    EXPECT_EQ(locate(".DS_Store"), "(not found)");
}

TEST_F(PathCache, a_file_gone_from_disk_leaves_at_the_next_lookup_that_meets_it)
{
    zov_test::write_file(tmp / "A/foo.txt", "");
    zov_test::write_file(tmp / "B/foo.zovpat", "");
    add("A");
    add("B");
    // The cache is not told, so its entry for foo.txt is stale until a lookup runs into it.
    fs::remove(tmp / "A/foo.txt");
    // TEXT is listed first, so the lookup meets the stale foo.txt, drops it and goes on to the
    // JSON match in B. The count of names then falls from 2 to 1.
    EXPECT_EQ(locate("foo", {kTEXT, kJSON}), "foo.zovpat");
    long folders = 0, names = 0, bases = 0;
    pathcache_fast_counts(cache, &folders, &names, &bases);
    EXPECT_EQ(names, 1);
    fs::remove(tmp / "B/foo.zovpat");
    // The answer of this first lookup is left unchecked; the rule tested is that the one after it
    // misses.
    locate("foo.zovpat"); // a gone full name no longer answers later lookups
    EXPECT_EQ(locate("foo.zovpat"), "(not found)");
}

TEST_F(PathCache, a_rescanned_later_copy_never_takes_the_first_copys_place)
{
    zov_test::write_file(tmp / "A/foo.txt", "a");
    zov_test::write_file(tmp / "B/foo.txt", "b");
    short a = add("A");
    short b = add("B");
    // B rescanned: its copy is freed and added again.
    pathcache_fast_removefolder(cache, b);
    // The new copy has to line up behind the one from A. Put in front, it would make the lookup
    // below answer B, and a mere rescan would change which file gets opened.
    pathcache_fast_addfolder(cache, b);
    short where = 0;
    EXPECT_EQ(locate("foo.txt", {}, &where), "foo.txt");
    EXPECT_EQ(where, a);
    // With the first copy gone, the later one answers by full name.
    pathcache_fast_removefolder(cache, a);
    EXPECT_EQ(locate("foo.txt", {}, &where), "foo.txt");
    EXPECT_EQ(where, b);
}

TEST_F(PathCache, single_files_are_added_and_removed_by_folder)
{
    zov_test::write_file(tmp / "loose/patch.txt", "");
    short loose = folder_id(tmp / "loose");
    // The folder itself was never added: a single file can be cached without its folder being
    // scanned.
    ASSERT_EQ(pathcache_fast_addfile(cache, "patch.txt", loose, 0), 0);
    short where = 0;
    EXPECT_EQ(locate("patch.txt", {}, &where), "patch.txt");
    EXPECT_EQ(where, loose);
    EXPECT_EQ(pathcache_fast_removefileinfolder(cache, "patch.txt", loose), 0);
    EXPECT_EQ(locate("patch.txt"), "(not found)");
    // A second removal finds nothing and says so with -1.
    EXPECT_EQ(pathcache_fast_removefileinfolder(cache, "patch.txt", loose), -1);
}

TEST_F(PathCache, a_folder_signature_follows_its_entries_and_dates)
{
    short empty = add("E");
    char *sig = nullptr;
    // A folder without entries has no signature, so there is no string to free here.
    EXPECT_EQ(pathcache_fast_getfoldersignature(cache, empty, &sig), -1);
    zov_test::write_file(tmp / "E/a.txt", "1");
    // Fixed dates make the two signatures differ by date alone, as name and contents stay the
    // same. The second date is 9 seconds later, enough for a file system that keeps coarse times.
    utimbuf t1{1000000, 1000000};
    ::utime((tmp / "E/a.txt").c_str(), &t1);
    // The signature is made from what the cache holds, so the folder is read again before asking.
    pathcache_fast_addfolder(cache, empty);
    ASSERT_EQ(pathcache_fast_getfoldersignature(cache, empty, &sig), 0);
    // Copied before the free, because the caller owns the returned string and the first signature
    // is needed for the comparison later.
    std::string first = sig;
    sysmem_freeptr(sig);
    EXPECT_EQ(first.size(), 32u);
    utimbuf t2{1000009, 1000009};
    ::utime((tmp / "E/a.txt").c_str(), &t2);
    pathcache_fast_addfolder(cache, empty);
    ASSERT_EQ(pathcache_fast_getfoldersignature(cache, empty, &sig), 0);
    EXPECT_NE(first, sig);
    sysmem_freeptr(sig);
}

TEST_F(PathCache, the_search_cache_follows_folders_joining_and_leaving_the_search_list)
{
    zov_test::write_file(tmp / "A/one.txt", "");
    zov_test::write_file(tmp / "B/two.txt", "");
    zov_test::search_path_set({tmp / "A"});
    path_buildcache();
    auto *search = static_cast<t_pathcache_fast *>(path_getcache());
    short b = folder_id(tmp / "B");
    // Changes the global list without a new path_buildcache; the cache already built has to pick
    // up B, and lose it again on removal, by itself.
    path_build(&path_searchlist, b, 0);
    EXPECT_TRUE(pathcache_fast_containsfolder(search, b));
    path_removefromlist(&path_searchlist, b);
    EXPECT_FALSE(pathcache_fast_containsfolder(search, b));
    t_object *paths = pathcache_fast_getpaths(search);
    EXPECT_EQ(linklist_getsize(reinterpret_cast<linklist *>(paths)), 1);
    // The list of folders is made for the caller, who frees it. By now it holds one entry, for A.
    object_free(paths);
}

TEST_F(PathCache, a_file_added_later_is_found_once_the_watcher_clock_fired)
{
    zov_test::sched_driver driver;
    fs::create_directories(tmp / "A");
    zov_test::search_path_set({tmp / "A"});
    path_buildcache();
    auto *search = static_cast<t_pathcache_fast *>(path_getcache());
    driver.settime(0);
    // Read before the file is written; taken later, the count might already include the event and
    // the loop would run to its limit.
    long before = platform_folderwatch_events();
    zov_test::write_file(tmp / "A/late.txt", "");
    // Waits for the watcher in steps of 5 ms, at most 1000 of them, so about 5 seconds.
    for (int i = 0; i < 1000 && platform_folderwatch_events() == before; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The loop ends at the first event; this leaves time for any others from the same write.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    char name[MAX_PATH_CHARS] = "late.txt";
    short path = 0;
    uint32_t type = 0;
    // The event has arrived, but the cache changes only when the clock fires, and scheduler time
    // still stands at 0. The miss must also leave name intact, as the next lookup uses it again.
    EXPECT_EQ(pathcache_fast_locatefile(search, name, &path, &type, nullptr, 0), -1);
    driver.advance(1000);
    EXPECT_EQ(pathcache_fast_locatefile(search, name, &path, &type, nullptr, 0), 0);
    EXPECT_EQ(path, folder_id(tmp / "A"));
    EXPECT_EQ(type, kTEXT);
}

TEST_F(PathCache, the_dump_names_each_folder_by_its_absolute_path_name)
{
    zov_test::write_file(tmp / "D/one.txt", "1");
    add("D");
    logging_shutdown();
    zov_test::log_session log;
    pathcache_fast_dump(cache);
    std::vector<std::string> folders;
    // Takes what follows the last run of four spaces on a "folder: " line. A line ending in four
    // spaces and "/x/D" gives "/x/D".
    for (const zov_test::log_line &line : log.finish())
        if (line.text.rfind("folder: ", 0) == 0)
            folders.push_back(line.text.substr(line.text.rfind("    ") + 4));
    EXPECT_EQ(folders, std::vector<std::string>{zov_test::disk(tmp / "D")});
}

}
