// The configuration pass over an "interfaces" folder on the search list:
// filters and exclusions the crawl follows, internal-object rows, tags;
// and the package rules of paths.
#include "database/index/zovdb_config.h"

#include "database/index/zovdb_crawl.h"
#include "database/packages/packages.h"
#include "platform/files/files.h"
#include "support/path_helpers.h"
#include "support/kernel_fixture.h"
#include "support/search_path.h"
#include "support/temp_home.h"
#include "support/zovdb_fixture.h"
#include "core/sched/timing/sched_poll.h"
#include "zov/dictionary_text.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// The export compiler's build server as its package binds it.
long s_server_ready = 0;
// -1 means the server was never asked. The pass asks with 0, so a starting value of 0 would hide a
// missing call.
long s_server_asked = -1;

// Records the argument and answers whatever the test has put in s_server_ready, so one bound
// function plays both the ready and the unready server.
long server_ready(long arg)
{
    s_server_asked = arg;
    return s_server_ready;
}

// The stream is a temporary that closes at the end of the statement, so the text is on disk before
// a crawl can read it. The default text is an empty JSON object, enough for a patcher file that
// only has to exist.
void write(const fs::path &file, const std::string &text = "{}")
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Drops a leading volume name, which SQLite could not open: for "Disk:/home/x" the ":/" is at 4,
// and the text from 5 on is "/home/x". A path without ":/" comes back unchanged.
std::string native(const std::string &file)
{
    const size_t volume = file.find(":/");
    return volume == std::string::npos ? file : file.substr(volume + 1);
}

// The home and the database are shared by the whole suite, while tree is new for each test. Rows
// therefore outlive the test that made them, and a new test should use names that the others do
// not. The home is made before the kernel starts and deleted only after the database is closed.
class zovdb_configuration : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = new zov_test::temp_home;
        zov_test::kernel_init_editor();
        ASSERT_TRUE(zov_test::zovdb_start());
    }
    static void TearDownTestSuite()
    {
        zovdb_free();
        delete home;
    }
    static std::vector<std::string> rows(const std::string &sql)
    {
        return zov_test::sqlite_rows(native(zovdb_getfilepath()), sql);
    }
    // Runs one complete pass and returns when its rows can be read. The search list and path cache
    // must be in place before the update starts. The update runs on its own, so the helper waits
    // first for it and then for the worker, and the flush writes out what is still pending, since
    // rows() reads the file separately. It returns void because ASSERT_TRUE needs that.
    void crawl(const std::vector<std::string> &folders)
    {
        zov_test::search_path_set(folders);
        path_buildcache();
        zovdb_update(nullptr);
        ASSERT_TRUE(zov_test::zovdb_wait([] { return !zovdb_update_running(); }));
        ASSERT_TRUE(zov_test::zovdb_wait([] { return !zovdb_worker_running(); }));
        zovdb_transaction_flush();
    }
    std::string conformed(const std::string &path)
    {
        char out[MAX_PATH_CHARS];
        zovdb_pathname_conform(path.c_str(), out);
        return out;
    }

    static inline zov_test::temp_home *home = nullptr;
    zov_test::temp_folder tree;
};

TEST_F(zovdb_configuration, filters_exclusions_internals_and_tags_reach_the_crawl)
{
    // The / operator binds tighter than +, so each full path is built before the JSON pieces are
    // joined, and the filters name absolute paths in this test's own folder.
    write(tree / "interfaces/zov.db.json", R"({"zovdb": {
        "filters": [{"filter": "ignore", "path": ")" + tree / "skip" + R"(", "kind": "folder"},
                    {"filter": "include", "path": ")" + tree / "only" + R"(", "kind": "patcher"}],
        "exclusions": ["secretname"],
        "internals": ["myinternal"],
        "tags": [{"name": "tagme", "kind": "patcher", "tag": "Fancy"}]}})");
    write(tree / "skip/a.zovpat");
    // "skipped" merely begins with "skip", yet b is missing from the expected rows too: a filter
    // path without a wildcard matches as a text prefix, not folder by folder.
    write(tree / "skipped/b.zovpat");
    write(tree / "only/c.zovpat");
    write(tree / "only/d.zovhelp");
    write(tree / "kept/secretname.zovpat");
    write(tree / "kept/tagme.zovpat");
    crawl({tree / "interfaces", tree / "skip", tree / "skipped", tree / "only", tree / "kept"});
    // a and b fall to the ignore filter, and d is missing because the include filter lets only
    // patchers through from its folder. An excluded name still gets a row, but with the status
    // hidden.
    EXPECT_EQ(rows("SELECT _name || ':' || _status FROM _things WHERE _name IN ('a', 'b', 'c', 'd', 'secretname', "
                   "'tagme') ORDER BY _name"),
              (std::vector<std::string>{"c:", "secretname:hidden", "tagme:"}));
    EXPECT_EQ(rows("SELECT _kind || ':' || _typedesc || ':' || _package || ':' || _status FROM _things WHERE _name = "
                   "'myinternal'"),
              std::vector<std::string>{"object:Internal object:Zov:"});
    const auto config = rows("SELECT _value FROM _environment WHERE _key = 'config'");
    ASSERT_EQ(config.size(), 1u);
    EXPECT_EQ(config[0].back(), ' ');
    // A second pass confirms the internal row instead of adding one, and
    // tags the row it now finds.
    crawl({tree / "interfaces", tree / "kept"});
    EXPECT_EQ(rows("SELECT count(*) FROM _things WHERE _name = 'myinternal'"), std::vector<std::string>{"1"});
    EXPECT_EQ(rows("SELECT _tags FROM _things WHERE _name = 'tagme'"), std::vector<std::string>{"Fancy"});
}

TEST_F(zovdb_configuration, pattern_filters_match_a_folder_name_anywhere)
{
    zovdb_filter(gensym("ignore"), gensym("*/build"), gensym("folder"));
    t_dictionary *kinds = nullptr;
    short include = 0;
    EXPECT_EQ(zovdb_getfiltered_kinds(gensym("/x/build"), &kinds, &include), -1);
    EXPECT_EQ(zovdb_getfiltered_kinds(gensym("/x/build/y"), &kinds, &include), -1);
    // With a pattern the folder name has to match whole: "/x/build" and what lies below it are
    // ignored, while "/x/builder" passes.
    EXPECT_EQ(zovdb_getfiltered_kinds(gensym("/x/builder"), &kinds, &include), 0);
    EXPECT_EQ(kinds, nullptr);
    // The filter went straight into the shared configuration. Left there, it would make later
    // tests ignore whatever lies below a folder called build.
    zovdb_config_free();
}

TEST_F(zovdb_configuration, package_of_a_path)
{
    // A folder under packages gives its own name, while sonra-help, vdr-things and z4d map to
    // names that are not in the path. Other paths on the ORV volume, such as "ORV:/help/x", fall
    // back to Zov. A path that is neither on the volume nor under "./packages" is not found.
    const struct {
        const char *path;
        long found;
        const char *package;
    } cases[] = {{"ORV:/packages/Foo/help/x.zovhelp", 1, "Foo"},
                 {"./packages/Bar/x", 1, "Bar"},
                 {"ORV:/resources/sonra-help/x", 1, "Sonra"},
                 {"ORV:/vdr-things/x", 1, "Vidra"},
                 {"ORV:/z4d", 1, "Zov for Dova"},
                 {"ORV:/help/x", 1, "Zov"},
                 {"/elsewhere/x", 0, ""}};
    for (const auto &c : cases) {
        // Starts with text in it, so the last case shows that a path without a package empties the
        // buffer instead of leaving it alone.
        char package[512] = "junk";
        EXPECT_EQ(zovdb_path2package(c.path, 0, package), c.found) << c.path;
        EXPECT_STREQ(package, c.package) << c.path;
    }
}

// A package beside the program (both application roots are its folder
// here): its "interfaces" folder configures the crawl, "package@this" naming
// its own folder; once it is no longer installed its rows are orphans.
TEST_F(zovdb_configuration, a_packages_interfaces_folder_and_its_removal)
{
    // This folder lies beside the executable and not in the temp tree, so nothing removes it but
    // the last line of the test.
    const fs::path pk = fs::path(platform_files_executable()).parent_path() / "packages/Pk";
    write(pk / "interfaces/zov.db.json", R"({"zovdb": {
        "filters": [{"filter": "ignore", "path": "package@this:/hidden", "kind": "folder"}],
        "internals": ["pkinternal"]}})");
    write(pk / "hidden/a.zovpat");
    write(pk / "patchers/b.zovpat");
    // The known packages are dropped and rebuilt so that the folder just written is noticed;
    // without an entry for Pk, "package@this" could not be tested.
    packages_reset();
    packages_path_build();
    ASSERT_NE(packages_getpackageinfo(gensym("Pk")), nullptr);
    crawl({pk / "interfaces", pk / "hidden", pk / "patchers"});
    // a is missing because "package@this:/hidden" resolved to the package's own hidden folder,
    // which is on the search list here.
    EXPECT_EQ(rows("SELECT _name || ':' || _package || ':' || _status FROM _things WHERE _name IN ('a', 'b') "
                   "ORDER BY _name"),
              std::vector<std::string>{"b:Pk:"});
    EXPECT_EQ(rows("SELECT count(*) FROM _things WHERE _name = 'pkinternal'"), std::vector<std::string>{"1"});
    // _paths stores the database form, so the folder is converted before it goes into the query.
    const std::string patchers = conformed(zov_test::disk(pk / "patchers"));
    EXPECT_EQ(rows("SELECT count(*) FROM _paths WHERE _fullpath = '" + patchers + "'"),
              std::vector<std::string>{"1"});

    // The package's files stay on disk until the end of the test, so the orphan status does not
    // come from their deletion. The crawl over an empty list then carries the removal into both
    // tables.
    packages_markremoved(gensym("Pk"));
    packages_path_build();
    crawl({});
    EXPECT_EQ(rows("SELECT _status FROM _things WHERE _name = 'b'"), std::vector<std::string>{"orphan"});
    EXPECT_EQ(rows("SELECT count(*) FROM _paths WHERE _fullpath = '" + patchers + "'"),
              std::vector<std::string>{"0"});
    packages_reset();
    fs::remove_all(pk.parent_path());
}

// The package roots that "package@*" filters are made from.
TEST_F(zovdb_configuration, the_package_roots_as_texts)
{
    const fs::path packages = fs::path(platform_files_executable()).parent_path() / "packages";
    packages_reset();
    packages_path_build();
    // Without packages the answer is a null pointer, not an empty list, so callers must test for
    // it before asking for a size. This relies on the earlier test having removed its packages
    // folder.
    EXPECT_EQ(zovdb_config_initpackagepaths(), nullptr);

    write(packages / "Pa/help/a.zovhelp");
    write(packages / "Pb/patchers/b.zovpat");
    packages_reset();
    packages_path_build();
    // The caller owns the list. Its texts are copied into std::string before object_free, so the
    // comparisons below do not touch freed memory.
    linklist *roots = zovdb_config_initpackagepaths();
    ASSERT_NE(roots, nullptr);
    std::vector<std::string> texts;
    for (long i = 0, n = linklist_getsize(roots); i < n; ++i)
        texts.push_back(string_getptr(static_cast<t_string *>(linklist_getindex(roots, i))));
    object_free(roots);
    ASSERT_EQ(texts.size(), 2u);
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string tail = i == 0 ? "/packages/Pa" : "/packages/Pb";
        // Checked first because the subtraction below is unsigned: a text shorter than its tail
        // would wrap around and make substr throw.
        ASSERT_GE(texts[i].size(), tail.size());
        EXPECT_EQ(texts[i].substr(texts[i].size() - tail.size()), tail);
    }
    packages_reset();
    fs::remove_all(packages);
}

TEST_F(zovdb_configuration, aliases_operators_pseudo_objects_and_metadata)
{
    // Several entries are here to be dropped: "lost" names a file that does not exist, two aliases
    // have an empty side, and "other" lacks the "tarnobject_" prefix. What follows that prefix
    // becomes the category, so "tarnobject_math" gives "Tarn operator (math)".
    write(tree / "interfaces/zov.db.json", R"({"zovdb": {
        "internals": ["realone"],
        "externals": {"extobj": {"object": "extfile.zvo"}, "lost": {"object": "nowhere.zvo"}},
        "aliases": {"ro": "realone", "": "x", "empty": ""},
        "tarnobjects": {"tarnobject_math": ["plus", "minus"], "other": ["ignored"]},
        "fakeobjects": {"pseudo": {"package": "Pk", "text": "it's   spaced"}},
        "metadata": {"tags": {"Shiny": [{"kind": "patcher", "names": ["meta1", "meta2"]}]}}}})");
    write(tree / "kept/meta1.zovpat");
    write(tree / "kept/meta2.zovpat");
    write(tree / "exts/extfile.zvo", "");
    crawl({tree / "interfaces", tree / "kept", tree / "exts"});
    // The second pass is needed for the tags, as the rows of meta1 and meta2 first appear during
    // the first walk. It also shows that configured rows are found again and not doubled, which
    // the count for plus checks.
    crawl({tree / "interfaces", tree / "kept", tree / "exts"});
    // Once: the second pass finds its row. (Its folder's walk marks it as
    // no file of that name is there.)
    EXPECT_EQ(rows("SELECT _name || ':' || _filename || ':' || _kind || ':' || _type || ':' || _typedesc FROM "
                   "_things WHERE _name IN ('extobj', 'lost')"),
              std::vector<std::string>{"extobj:extfile.zvo:object:iLaX:External object"});
    // ifnull keeps a NULL type description or package from turning the whole joined text into NULL
    // and hiding which column was empty.
    EXPECT_EQ(rows("SELECT _name || ':' || _kind || ':' || ifnull(_typedesc, '') || ':' || ifnull(_package, '') || "
                   "':' || _status FROM _things WHERE _name IN ('ro', 'plus', 'minus', 'ignored', 'pseudo', "
                   "'empty') ORDER BY _name"),
              (std::vector<std::string>{"minus:tarnobject_math:Tarn operator (math):Tarn:",
                                        "plus:tarnobject_math:Tarn operator (math):Tarn:",
                                        "pseudo:fakeobject:Object:Pk:", "ro:object:Internal object:Zov:"}));
    EXPECT_EQ(rows("SELECT count(*) FROM _things WHERE _name = 'plus'"), std::vector<std::string>{"1"});
    EXPECT_EQ(rows("SELECT _aliasof FROM _things WHERE _name = 'ro'"), std::vector<std::string>{"realone"});
    const auto meta = rows("SELECT _meta FROM _things WHERE _name = 'pseudo'");
    ASSERT_EQ(meta.size(), 1u);
    // The three spaces have become one, and the quote mark is stored once, as it was written.
    EXPECT_NE(meta[0].find("\"it's spaced\""), std::string::npos) << meta[0];
    EXPECT_EQ(rows("SELECT _name FROM _search WHERE _search MATCH 'plus'"), std::vector<std::string>{"plus"});
    EXPECT_EQ(rows("SELECT _name || ':' || _tags FROM _things WHERE _name IN ('meta1', 'meta2') ORDER BY _name"),
              (std::vector<std::string>{"meta1:Shiny", "meta2:Shiny"}));
}

// After each pass the export compiler's objects are asked for; its rows are
// replaced by each list and removed with none.
TEST_F(zovdb_configuration, the_export_compilers_objects_follow_its_list)
{
    write(tree / "interfaces/zov.db.json", R"({"zovdb": {}})");
    using fn = void (*)(t_dictionary *);
    // Other code reaches this function through a symbol's s_thing, which holds a function pointer
    // here and not an object, hence the double cast. Both names must lead to the same function.
    for (const char *name : {"zovdb_addpexoobjects", "##zovdb_addpexoobjects##"})
        EXPECT_EQ(reinterpret_cast<fn>(reinterpret_cast<void *>(gensym(name)->s_thing)), zovdb_addpexoobjects) << name;

    // Three shapes of entry: px.gate fills the columns, px.plain is empty and falls back to its
    // own name as the file name, and notanobject is a number, so it gets no row.
    t_dictionary *list = dictionary_fromjson(
        "{\"px.gate\": {\"classname\": \"pexo_gate\", \"digest\": \"Pass or block\", \"helpname\": \"gate\", "
        "\"tags\": {\"Control\": 1, \"Audio\": 1}}, \"px.plain\": {}, \"notanobject\": 3}");
    ASSERT_NE(list, nullptr);
    // Both slots have to be filled before the first pass, since the server's answer and the list
    // are read from them.
    gensym("##pexobuildserver_ready##")->s_thing = reinterpret_cast<t_object *>(reinterpret_cast<void *>(server_ready));
    gensym("##pexo_refdict##")->s_thing = reinterpret_cast<t_object *>(list);
    const auto pexo_rows = [] {
        return rows("SELECT _name || '|' || _filename || '|' || _typedesc || '|' || _desc || '|' || _tags || '|' || "
                    "_package || '|' || _meta FROM _things WHERE _kind = 'pexoobject' ORDER BY _name");
    };
    const auto pass = [&] {
        crawl({tree / "interfaces"});
        // The list is asked for from the scheduler's queue after the crawl has ended, so the queue
        // gets several turns, and the second flush writes out the rows they add.
        for (int i = 0; i < 10; ++i)
            sched_dequeue();
        zovdb_transaction_flush();
    };

    s_server_ready = 0;
    pass();
    EXPECT_EQ(s_server_asked, 0);
    EXPECT_TRUE(pexo_rows().empty()) << "the server is not ready";

    s_server_ready = 1;
    pass();
    // A tag list lists its tags in its dictionary's key order, which no
    // build fixes: either order of the two is the same list.
    std::vector<std::string> got = pexo_rows();
    if (!got.empty()) {
        const std::string swapped = "|Control,Audio|";
        if (const size_t at = got[0].find(swapped); at != std::string::npos)
            got[0].replace(at, swapped.size(), "|Audio,Control|");
    }
    // classname, digest and tags move into columns of their own, and only what is left, here
    // helpname, is kept as _meta. Nothing is left for px.plain, so its _meta is empty.
    EXPECT_EQ(got, (std::vector<std::string>{
                       "px.gate|pexo_gate|Pexo Object|Pass or block|Audio,Control|Pexo|{ \"helpname\" : \"gate\" }",
                       "px.plain|px.plain|Pexo Object|||Pexo|"}));
    pass();
    EXPECT_EQ(pexo_rows().size(), 2u) << "replaced, not added again";

    // A null list clears the rows although the server is still ready and the symbol still holds
    // the old list.
    zovdb_addpexoobjects(nullptr);
    zovdb_transaction_flush();
    EXPECT_TRUE(pexo_rows().empty());
    // Both symbols are cleared before the list is freed, so that no later pass follows them to
    // freed memory. The list stayed the test's own through all the passes, so it is freed here,
    // once.
    gensym("##pexobuildserver_ready##")->s_thing = nullptr;
    gensym("##pexo_refdict##")->s_thing = nullptr;
    object_free(list);
}

TEST_F(zovdb_configuration, collapsed_json_text)
{
    // Runs of white space become one space, those at the end vanish, and a single quote is doubled
    // so that the text can stand inside an SQL literal. The result is newly allocated and the
    // caller frees it.
    char *text = zovdb_collapsejsonstring("one\n\t two 'q'  \n");
    EXPECT_STREQ(text, "one two ''q''");
    sysmem_freeptr(text);
}

}
