// Package discovery: the roots beside the program ("resources/packages",
// "packages") and the user's "packages" folder, admission by domain, the
// platform check, the preferences file, the search path and the sub-path
// lists.
#include "database/packages/packages.h"
#include "database/packages/packages_paths.h"

#include "database/index/zovdb_config.h"
#include "patcher/record/jpatcher.h"
#include "platform/files/files.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysinfo.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// The toolkit's font registration and the lesson browser, which the
// application's library reaches by name: here they note what reached them.
std::vector<std::string> g_font_folders;
// Counts calls to the lesson browser. It is never cleared by the fixture, so a test that reads it
// sets it to 0 first.
int g_harvests = 0;

// Turns the folder id into a full path name before storing it, so tests can compare text and need
// not know the id.
void iterateFontsFolder(short path)
{
    char name[MAX_PATH_CHARS] = "";
    path_topathname(path, "", name);
    g_font_folders.push_back(name);
}

// C linkage keeps the plain symbol name by which the library reaches this function.
extern "C" void lessonbrowser_harvestlessons(void)
{
    ++g_harvests;
}

namespace {

// The application roots lie beside the running test program, so the fixture creates and deletes
// real folders there.
fs::path program_folder()
{
    return fs::path(platform_files_executable()).parent_path();
}

// Makes the missing parent folders first, since a stream cannot create them. An existing file is
// replaced, and the stream is closed before the function returns, so a following build reads the
// whole text.
void write(const fs::path &file, const std::string &text = "{}")
{
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Gives 0 when the conversion fails or when part of the path is left over as a file name. Only a
// path that resolves wholly to a folder yields an id.
short folder_id(const fs::path &folder)
{
    short id = 0;
    char name[MAX_PATH_CHARS];
    if (path_frompathname(folder.c_str(), &id, name) != 0 || name[0])
        return 0;
    return id;
}

// Brings a path id to the form std::filesystem uses, so the two can be compared as strings.
// "Disk:/a/b/" is cut after the colon to "/a/b/", then loses its last slash and becomes "/a/b". A
// lone "/" is kept.
std::string posix(short id)
{
    char name[MAX_PATH_CHARS] = "";
    path_topathname(id, "", name);
    std::string s = name;
    if (const size_t volume = s.find(":/"); volume != std::string::npos)
        s = s.substr(volume + 1);
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

// Adds the volume prefix that posix() strips: "/a/b" becomes "Disk:/a/b".
std::string zov_test_disk(const fs::path &p)
{
    return "Disk:" + p.string();
}

// Compares ids along the linked search list. A folder that has no id counts as absent, even if the
// list held a zero entry.
bool on_search_path(const fs::path &folder)
{
    const short id = folder_id(folder);
    for (t_pathlink *l = path_searchlist; l; l = l->l_next)
        if (id && l->l_path == id)
            return true;
    return false;
}

// Gives -1 for a null record as well as for a missing key, so the tests can chain it onto a
// lookup. An expected -1 therefore means "not there", or a stored -1.
t_atom_long value(t_dictionary *record, const char *key)
{
    t_atom_long v = -1;
    if (record)
        dictionary_getlong(record, gensym(key), &v);
    return v;
}

// Missing text becomes an empty string, because a std::string cannot be built from a null pointer.
std::string text(t_dictionary *record, const char *key)
{
    const char *t = packages_record_text(record, key);
    return t ? t : "";
}

// The roots live in two places: two beside the test program and one in the temporary home. Each
// test starts with all three empty, no preferences file and an empty search path, then lays out
// folders and calls packages_path_build to have them read. What a test sets in other globals, such
// as the safe mode flag or the translation, it has to put back itself.
class packages_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The support folder is found when the kernel starts: "resources"
        // must exist by then, or both roots are one folder.
        fs::create_directories(program_folder() / "resources/packages");
        fs::create_directories(program_folder() / "packages");
        home = new zov_test::temp_home;
        zov_test::kernel_init_editor();
    }
    static void TearDownTestSuite()
    {
        // The packages are reset before their folders are deleted, and the home goes last because
        // paths under it come from the pointer.
        packages_reset();
        fs::remove_all(program_folder() / "resources");
        fs::remove_all(program_folder() / "packages");
        delete home;
    }
    void SetUp() override
    {
        // Drops the state of the previous test before the folders it was read from are emptied.
        packages_reset();
        for (const fs::path &root : {orv(), app(), user()}) {
            fs::remove_all(root);
            fs::create_directories(root);
        }
        fs::remove(fs::path(home->settings()) / "zovpackages.json");
        // The list is freed and the pointer cleared together; otherwise on_search_path or the next
        // build would walk freed nodes.
        path_freelist(path_searchlist);
        path_searchlist = nullptr;
    }
    static fs::path orv() { return program_folder() / "resources/packages"; }
    static fs::path app() { return program_folder() / "packages"; }
    static fs::path user() { return fs::path(home->path()) / "Documents/Zov 9/packages"; }
    static fs::path prefs_file() { return fs::path(home->settings()) / "zovpackages.json"; }

    static inline zov_test::temp_home *home = nullptr;
};

TEST_F(packages_test, roots_are_the_application_folders_then_the_users)
{
    // Only the roots are set up here; no package is read. The zero expected in the fourth place is
    // the end mark that callers loop to.
    packages_initpaths();
    const short *roots = packages_roots();
    ASSERT_NE(roots[0], 0);
    ASSERT_NE(roots[1], 0);
    ASSERT_NE(roots[2], 0);
    EXPECT_EQ(roots[3], 0);
    EXPECT_EQ(posix(roots[0]), orv().string());
    EXPECT_EQ(posix(roots[1]), app().string());
    EXPECT_EQ(posix(roots[2]), user().string());
    EXPECT_EQ(packages_orvroot(), roots[0]);
}

TEST_F(packages_test, the_smaller_domain_wins_unless_the_user_chose_the_other)
{
    fs::create_directories(orv() / "Twice");
    fs::create_directories(app() / "Twice");
    fs::create_directories(orv() / "Sonra");
    fs::create_directories(orv() / "Mine");
    fs::create_directories(user() / "Mine");
    fs::create_directories(user() / "Vidra");
    fs::create_directories(user() / "Chosen");
    // The versions are picked so that numeric and text order differ: 1.10.0 is newer than 1.2.0,
    // though as text it sorts before it.
    write(orv() / "Older/package-info.json", R"({"version": "1.10.0"})");
    write(user() / "Older/package-info.json", R"({"version": "1.2.0"})");
    // Written before the build, so that the choice for "Vidra" is known when its copies are
    // compared.
    write(prefs_file(), R"({"Vidra": {"domain": 4}})");
    packages_path_build();
    // "domains" gathers the domain of each copy as bits, while "domain" is the winner's alone.
    // "Mine" has an application copy (32) and a user copy (4), so 32 + 4 = 36 and the smaller, 4,
    // wins. "Vidra" has a built-in record (1) and a user copy (4), giving 5; there 1 would win,
    // but the preference names 4.
    const struct {
        const char *name;
        fs::path folder;
        // The -1 in the last column stands for a record with no "orvinstall" key, as value()
        // reports it. It is expected wherever the user's copy won.
        t_atom_long domain, domains, orvinstall;
    } cases[] = {
        // Two application-root copies: the later root replaces the earlier.
        {"Twice", app() / "Twice", 32, 32, 1},
        {"Sonra", orv() / "Sonra", 1, 1, 1},
        {"Mine", user() / "Mine", 4, 36, -1},
        // A user preference for the newcomer's domain beats a smaller one.
        {"Vidra", user() / "Vidra", 4, 5, -1},
        {"Chosen", user() / "Chosen", 4, 4, -1},
        // The application root's copy is newer: it stays.
        {"Older", orv() / "Older", 32, 36, 1},
    };
    for (const auto &c : cases) {
        t_dictionary *r = packages_getpackageinfo(gensym(c.name));
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(text(r, "path").empty(), false) << c.name;
        EXPECT_EQ(posix(static_cast<short>(value(r, "vol"))), c.folder.string()) << c.name;
        EXPECT_EQ(value(r, "domain"), c.domain) << c.name;
        EXPECT_EQ(value(r, "domains"), c.domains) << c.name;
        EXPECT_EQ(value(r, "orvinstall"), c.orvinstall) << c.name;
        EXPECT_EQ(value(r, "removable"), c.domain == 4 ? 1 : 0) << c.name;
        EXPECT_EQ(text(r, "type"), "package") << c.name;
    }
    // A core package that no root holds keeps its own record.
    EXPECT_EQ(value(packages_getpackageinfo(gensym("Tarn")), "domain"), 1);
    // No folder was found for it, so there is no "vol" and value() gives its default.
    EXPECT_EQ(value(packages_getpackageinfo(gensym("Tarn")), "vol"), -1);
    EXPECT_EQ(packages_getpackageinfo(gensym("Nowhere")), nullptr);
}

// Bundles ask the system's version as packages name it: the release of
// the running kernel, any address left out.
TEST_F(packages_test, the_system_version_for_bundles)
{
    struct utsname u {};
    ASSERT_EQ(uname(&u), 0);
    long expected[3] = {0, 0, 0};
    // Reads up to three leading numbers and stops at the first character that does not fit:
    // "6.8.0-45-generic" gives 6, 8 and 0. Parts that are missing keep their 0.
    std::sscanf(u.release, "%ld.%ld.%ld", expected, expected + 1, expected + 2);
    long major = -1, minor = -1, patch = -1;
    sysinfo_getosversion(&major, &minor, &patch);
    EXPECT_EQ((std::vector<long>{major, minor, patch}), (std::vector<long>{expected[0], expected[1], expected[2]}));
    EXPECT_GT(major, 0);
    long only = -1;
    // A caller may pass null for the parts it does not want; the others are still filled in.
    sysinfo_getosversion(nullptr, &only, nullptr);
    EXPECT_EQ(only, expected[1]);
}

TEST_F(packages_test, the_platform_check)
{
    long major = 0;
    sysinfo_getosversion(&major, nullptr, nullptr);
    // One major version above the running system, so the refusal does not depend on the machine:
    // on release 6.x this asks for 7.0.0.
    const std::string above = std::to_string(major + 1) + ".0.0";
    // The engine minimum of 99.0.0 is admitted silently here, while the plugin tests expect it to
    // be refused. For the platform, one matching entry in the list is enough, and a "min_version"
    // that is no version, such as "none", sets no limit. The expectations hold for a 64-bit x64
    // Linux build.
    const struct {
        std::string json;
        long admitted;
        std::string warning;
    } cases[] = {
        {R"({"zov_version_min": "99.0.0"})", 1, ""},
        {R"({"os": {"macintosh": {"platform": ["x64"]}}})", 0,
         "Could not load package 'P', unsupported platform 'linux'."},
        {R"({"os": {"linux": {"platform": ["x64", "aarch64"], "min_version": "none"}}})", 1, ""},
        {R"({"os": {"linux": {"platform": ["aarch64"]}}})", 0,
         "Could not load package 'P', 64-bit architecture unsupported."},
        {R"({"os": {"linux": {"min_version": ")" + above + R"("}}})", 0,
         "Could not load package 'P', OS version unsupported."},
        {R"({"os": {"linux": {"min_version": "1.0.0"}}})", 1, ""},
        {R"({"os": {"linux": {"min_version": "not a version"}}})", 1, ""},
    };
    for (const auto &c : cases) {
        t_dictionary *d = dictionary_fromjson(c.json.c_str());
        ASSERT_NE(d, nullptr) << c.json;
        zov_test::console_capture console;
        EXPECT_EQ(packages_verifyversions(gensym("P"), d), c.admitted) << c.json;
        const auto rows = console.rows();
        if (c.warning.empty()) {
            EXPECT_TRUE(rows.empty()) << c.json;
        } else {
            // Exactly one row: a refusal gives its first reason and stops there.
            ASSERT_EQ(rows.size(), 1u) << c.json;
            EXPECT_EQ(rows[0].kind, 2) << c.json;
            EXPECT_EQ(rows[0].text, c.warning) << c.json;
        }
        object_free(d);
    }
    // A refused package is not admitted.
    write(app() / "Elsewhere/package-info.json", R"({"os": {"macintosh": {}}})");
    packages_path_build();
    EXPECT_EQ(packages_getpackageinfo(gensym("Elsewhere")), nullptr);
}

TEST_F(packages_test, the_registry_is_ordered_by_name_ignoring_case)
{
    // The mixed case matters: in plain byte order "Delta" would come before "beta". The remaining
    // expected names are core packages, listed though no root holds a folder for them.
    for (const char *name : {"beta", "Alpha", "gamma", "Delta"})
        fs::create_directories(app() / name);
    packages_path_build();
    long n = 0;
    t_symbol **keys = nullptr;
    // The key array belongs to the caller and goes back through dictionary_freekeys with the same
    // count. The names are copied out before that.
    ASSERT_EQ(dictionary_getkeys_ordered(packages_registry(), &n, &keys), 0);
    std::vector<std::string> names;
    for (long i = 0; i < n; ++i)
        names.push_back(keys[i]->s_name);
    dictionary_freekeys(packages_registry(), n, keys);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "Delta", "gamma", "Sonra", "Tarn", "Vidra", "Zov",
                                               "Zov for Dova"}));
}

TEST_F(packages_test, names_from_the_record_and_lookups_ignoring_case)
{
    // The folder is "folder" but its record says "Folder". The record's name becomes the key, so
    // the package in "other" is found as "Given" and not as "other".
    write(app() / "folder/package-info.json", R"({"name": "Folder"})");
    write(app() / "other/package-info.json", R"({"name": "Given"})");
    packages_path_build();
    t_dictionary *r = packages_getpackageinfo(gensym("Folder"));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(posix(static_cast<short>(value(r, "vol"))), (app() / "folder").string());
    EXPECT_NE(packages_getpackageinfo(gensym("Given")), nullptr);
    EXPECT_EQ(packages_getpackageinfo(gensym("other")), nullptr);
    // The answer is the registry's own spelling, not the one asked for. When nothing matches, as
    // with "none" below, packages_verifypackagename gives the empty symbol and not null.
    EXPECT_EQ(packages_checkduplicatepackagename(gensym("FOLDER")), gensym("Folder"));
    EXPECT_EQ(packages_verifypackagename(gensym("given")), gensym("Given"));
    EXPECT_EQ(packages_verifypackagename(gensym("none")), gensym(""));
    EXPECT_EQ(posix(packages_getpackagepath_caseinsensitive("folder")), (app() / "folder").string());
}

TEST_F(packages_test, enabled_sub_folders_join_the_search_path_snippets_are_only_recorded)
{
    fs::create_directories(app() / "On/help/deeper");
    fs::create_directories(app() / "On/snippets");
    fs::create_directories(app() / "On/unknown");
    fs::create_directories(app() / "Off/help");
    // A disabled package keeps its record, with "enable" at 0, but none of its sub-folders reach
    // the search path.
    write(prefs_file(), R"({"Off": {"enable": 0}})");
    packages_path_build();
    EXPECT_TRUE(on_search_path(app() / "On/help"));
    // Folders inside a known sub-folder are added too, at any rate one level down, and still lead
    // back to their package.
    EXPECT_TRUE(on_search_path(app() / "On/help/deeper"));
    EXPECT_FALSE(on_search_path(app() / "On/snippets"));
    EXPECT_FALSE(on_search_path(app() / "On/unknown"));
    EXPECT_EQ(packages_packageofpath(folder_id(app() / "On/snippets")), gensym("On"));
    EXPECT_EQ(packages_packageofpath(folder_id(app() / "On/help/deeper")), gensym("On"));
    ASSERT_NE(packages_getpackageinfo(gensym("Off")), nullptr);
    EXPECT_EQ(value(packages_getpackageinfo(gensym("Off")), "enable"), 0);
    EXPECT_FALSE(on_search_path(app() / "Off/help"));
    char package[512];
    // The path text names no such folder, so the package has to be found from the folder id.
    EXPECT_EQ(zovdb_path2package("/no/such/place", folder_id(app() / "On/help"), package), 1);
    EXPECT_STREQ(package, "On");
}

TEST_F(packages_test, sub_path_lists_in_registry_order_with_a_base_first)
{
    fs::create_directories(app() / "B/help");
    fs::create_directories(app() / "A/help");
    fs::create_directories(app() / "C/help");
    fs::create_directories(app() / "C/help");
    // Disabled, so "C" must be missing from the lists below, although it has the same sub-folder
    // as the others.
    write(prefs_file(), R"({"C": {"enable": 0}})");
    packages_path_build();
    // Takes ownership of the list and frees it, so each list may be passed only once. The slots
    // hold path ids stored as pointer-sized integers, not pointers to objects; they are cast back
    // to an integer and must not be dereferenced.
    auto names = [](linklist *list) {
        std::vector<std::string> out;
        for (long i = 0; i < linklist_getsize(list); ++i)
            out.push_back(posix(static_cast<short>(reinterpret_cast<t_atom_long>(linklist_getindex(list, i)))));
        object_free(list);
        return out;
    };
    EXPECT_EQ(names(packages_createsubpathlist("help", 0)),
              (std::vector<std::string>{(app() / "A/help").string(), (app() / "B/help").string()}));
    // The sub-path "." stands for the package folder itself. Core packages without a folder add
    // nothing, so only "A" and "B" appear.
    EXPECT_EQ(names(packages_createsubpathlist(".", 0)),
              (std::vector<std::string>{(app() / "A").string(), (app() / "B").string()}));
    const short base = folder_id(app());
    // Path ids can be negative, as here; code that tests for a valid id must compare with 0 and
    // not ask for a positive number.
    ASSERT_LT(base, 0);
    linklist *records = nullptr;
    // Gives two lists in step: entry i of the records names the package whose folder is entry i of
    // the paths. The base comes first under the empty name, so the count is 3: the base, "A" and
    // "B". Both lists are freed by the caller, each on its own.
    linklist *list = packages_createsubpathlist_ext("help", base, &records);
    ASSERT_NE(records, nullptr);
    ASSERT_EQ(linklist_getsize(records), 3);
    EXPECT_EQ(static_cast<t_packages_subpath *>(linklist_getindex(records, 0))->name, gensym(""));
    EXPECT_EQ(static_cast<t_packages_subpath *>(linklist_getindex(records, 1))->name, gensym("A"));
    object_free(records);
    EXPECT_EQ(names(list), (std::vector<std::string>{app().string(), (app() / "A/help").string(),
                                                     (app() / "B/help").string()}));
    // With 1 as the second argument the application's "resources" folder is put in front of the
    // packages.
    EXPECT_EQ(names(packages_createsubpathlist(".", 1)).front(), (program_folder() / "resources").string());
}

TEST_F(packages_test, enable_state_is_written_whole_to_the_preferences)
{
    fs::create_directories(app() / "Pkg/help");
    // "Keep" has no folder in any root. Its entry must still be there after "Pkg" is written, so
    // saving may not drop the preferences of packages that were not found.
    write(prefs_file(), R"({"Keep": {"domain": 2}})");
    packages_path_build();
    ASSERT_TRUE(on_search_path(app() / "Pkg/help"));
    // Takes effect at once: the search path, the record and the file on disk are all checked
    // without another build.
    packages_enablepackage(gensym("Pkg"), 0);
    EXPECT_FALSE(on_search_path(app() / "Pkg/help"));
    EXPECT_EQ(value(packages_getpackageinfo(gensym("Pkg")), "enable"), 0);
    t_dictionary *written = nullptr;
    ASSERT_EQ(dictionary_read("zovpackages.json", folder_id(home->settings()), &written), 0);
    // The entries are borrowed from the dictionary that was read and go with it when it is freed,
    // so they are not freed separately.
    t_object *entry = nullptr;
    ASSERT_EQ(dictionary_getdictionary(written, gensym("Pkg"), &entry), 0);
    EXPECT_EQ(value(reinterpret_cast<t_dictionary *>(entry), "enable"), 0);
    ASSERT_EQ(dictionary_getdictionary(written, gensym("Keep"), &entry), 0);
    EXPECT_EQ(value(reinterpret_cast<t_dictionary *>(entry), "domain"), 2);
    object_free(written);
    packages_enablepackage(gensym("Pkg"), 1);
    EXPECT_TRUE(on_search_path(app() / "Pkg/help"));
    // Forgetting removes the entry.
    packages_enablepackage_internal(gensym("Pkg"), -1, 0);
    ASSERT_EQ(dictionary_read("zovpackages.json", folder_id(home->settings()), &written), 0);
    EXPECT_FALSE(dictionary_hasentry(written, gensym("Pkg")));
    object_free(written);
}

TEST_F(packages_test, removed_packages_stay_out_and_the_versions_clone)
{
    write(app() / "Gone/package-info.json", R"({"version": "2.0.0"})");
    write(app() / "Versioned/package-info.json", R"({"version": "1.2.3"})");
    write(orv() / "Zov/package-info.json", R"({"version": "9.0.0"})");
    packages_markremoved(gensym("Gone"));
    // Built twice, to show that the removal mark outlasts one build; the folder itself is still on
    // disk.
    packages_path_build();
    packages_path_build();
    EXPECT_EQ(packages_getpackageinfo(gensym("Gone")), nullptr);
    // The copy maps each package name to its version as a symbol. It belongs to the caller, who
    // frees it.
    t_dictionary *versions = packages_cloneinfo(1);
    ASSERT_NE(versions, nullptr);
    t_symbol *v = nullptr;
    EXPECT_EQ(dictionary_getsym(versions, gensym("Versioned"), &v), 0);
    EXPECT_EQ(v, gensym("1.2.3"));
    EXPECT_EQ(dictionary_getsym(versions, gensym("Zov"), &v), 0);
    EXPECT_EQ(v, gensym("9.0.0"));
    // A core package without a version is left out.
    EXPECT_FALSE(dictionary_hasentry(versions, gensym("Sonra")));
    object_free(versions);
}

TEST_F(packages_test, sub_folder_contents_and_the_getsubpaths_message)
{
    // "same.txt" is in both packages to force a clash, and "other.json" has to be filtered out by
    // its extension.
    write(app() / "A/misc/same.txt");
    write(app() / "A/misc/zeta.txt");
    write(app() / "A/misc/other.json");
    write(app() / "B/misc/same.txt");
    write(app() / "B/misc/Alpha.txt");
    packages_path_build();
    zov_test::console_capture console;
    linklist *list = nullptr;
    t_dictionary *contents = nullptr;
    // Fills two results that the caller frees: the list has one entry for each of the two "misc"
    // folders, and the dictionary has one for each file name kept.
    EXPECT_EQ(packages_getsubpathcontents("misc", ".txt", 0, &list, &contents), 0);
    ASSERT_NE(contents, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(linklist_getsize(list), 2);
    object_free(list);
    ASSERT_EQ(console.rows().size(), 1u);
    // The message gives the file name without its extension, and the single clash gives a single
    // row.
    EXPECT_EQ(console.rows()[0].text, "multiple misc files named 'same', only the first one will be used");
    long n = 0;
    t_symbol **keys = nullptr;
    ASSERT_EQ(dictionary_getkeys_ordered(contents, &n, &keys), 0);
    std::vector<std::string> names;
    // Each value is an entry holding a file name and its folder id. Joining them as "file@folder"
    // shows which copy won: "same.txt" comes from "A", the earlier package in registry order.
    for (long i = 0; i < n; ++i) {
        t_object *o = nullptr;
        dictionary_getobject(contents, keys[i], &o);
        auto *e = reinterpret_cast<t_packages_subpath_entry *>(o);
        names.push_back(std::string(e->file->s_name) + "@" + posix(e->path));
    }
    dictionary_freekeys(contents, n, keys);
    object_free(contents);
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha.txt@" + (app() / "B/misc").string(),
                                               "same.txt@" + (app() / "A/misc").string(),
                                               "zeta.txt@" + (app() / "A/misc").string()}));

    t_atom args[1], rv;
    atom_setsym(args, gensym("misc"));
    // Set to no type beforehand, so an unanswered message cannot pass for an object result.
    rv.a_type = ATOM_NONE;
    ASSERT_NE(packages_globalobj(), nullptr);
    object_method_typed(packages_globalobj(), gensym("getsubpaths"), 1, args, &rv);
    ASSERT_EQ(rv.a_type, ATOM_OBJECT);
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(atom_getobj(&rv)), &ac, &av);
    ASSERT_EQ(ac, 2);
    // The message answers with path texts that carry the volume prefix and no closing slash,
    // unlike the ids that the C functions give.
    EXPECT_EQ(std::string(atom_getsym(av)->s_name), zov_test_disk(app() / "A/misc"));
    // The array in the return value belongs to the caller.
    object_free(atom_getobj(&rv));
}

// A translation's package folder stands for the package of its name, the
// real folder its base, whose sub-folders fill in what the translation lacks.
TEST_F(packages_test, a_translation_stands_for_its_packages)
{
    const fs::path translation = fs::path(home->path()) / "translation";
    fs::create_directories(translation / "packages/Real/help");
    fs::create_directories(translation / "packages/Only");
    fs::create_directories(app() / "Real/examples");
    fs::create_directories(app() / "Real/help");
    // Has to precede the build, which is when the translated folders are matched with the real
    // ones.
    packages_settranslation(gensym("xx"), folder_id(translation));
    packages_path_build();
    t_dictionary *real = packages_getpackageinfo(gensym("Real"));
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(posix(static_cast<short>(value(real, "vol"))), (translation / "packages/Real").string());
    EXPECT_EQ(posix(static_cast<short>(value(real, "basevol"))), (app() / "Real").string());
    // A translated package keeps the domain of the real one, 32. "Only" has no real folder to take
    // it from and gets 2.
    EXPECT_EQ(value(real, "domain"), 32);
    EXPECT_EQ(value(packages_getpackageinfo(gensym("Only")), "domain"), 2);
    EXPECT_TRUE(on_search_path(translation / "packages/Real/help"));
    // The translation's "help" replaces the real one, while "examples", which it lacks, still
    // comes from the base folder.
    EXPECT_FALSE(on_search_path(app() / "Real/help"));
    EXPECT_TRUE(on_search_path(app() / "Real/examples"));
    // Clears the translation for the tests that follow, since SetUp does not do so explicitly.
    packages_settranslation(nullptr, 0);
}

TEST_F(packages_test, a_delayed_start_up_builds_nothing_until_resumed)
{
    fs::create_directories(app() / "Later/help");
    // Gives 0 when the delay is accepted, which has to be before start-up; later, as checked at
    // the end, it gives -1.
    EXPECT_EQ(packages_suspend_startup(), 0);
    packages_startup();
    packages_path_build();
    EXPECT_EQ(packages_registry(), nullptr);
    EXPECT_FALSE(on_search_path(app() / "Later/help"));
    // Resuming makes up for both calls that were held back: the registry and the search path are
    // there without calling them again.
    packages_resume_startup();
    EXPECT_NE(packages_getpackageinfo(gensym("Later")), nullptr);
    EXPECT_TRUE(on_search_path(app() / "Later/help"));
    // Suspending after start-up changes nothing.
    EXPECT_EQ(packages_suspend_startup(), -1);
    packages_path_build();
    EXPECT_NE(packages_getpackageinfo(gensym("Later")), nullptr);
}

TEST_F(packages_test, start_up_registers_the_fonts_of_enabled_packages)
{
    fs::create_directories(app() / "Typo/fonts");
    fs::create_directories(app() / "Plain/help");
    fs::create_directories(app() / "Hidden/fonts");
    write(prefs_file(), R"({"Hidden": {"enable": 0}})");
    // The list is global and the fixture leaves it alone, so folders noted by earlier tests have
    // to be cleared.
    g_font_folders.clear();
    // The search path is built first, as in the program.
    packages_path_build();
    packages_startup();
    ASSERT_EQ(g_font_folders.size(), 1u);
    // Searched for as a part of the text, since the recorded name also carries the volume in
    // front.
    EXPECT_NE(g_font_folders[0].find((app() / "Typo/fonts").string()), std::string::npos) << g_font_folders[0];
}

// Enabling or disabling a package with lessons has the lesson browser
// collect again; a package without a lesson, or start-up itself, does not.
TEST_F(packages_test, a_package_with_lessons_has_them_collected_again)
{
    // Only a lesson file counts: "Empty" has a "lessons" folder too, but with nothing except a
    // text file in it.
    write(app() / "Teach/lessons/first.zovlesson");
    fs::create_directories(app() / "Empty/lessons");
    write(app() / "Empty/lessons/notes.txt");
    write(prefs_file(), R"({"Teach": {"enable": 0}})");
    g_harvests = 0;
    packages_startup();
    EXPECT_EQ(g_harvests, 0) << "nothing while starting";
    // Turning the package on and then off each adds one collection, so the count goes from 0 to 1
    // to 2 and stays there while "Empty" is switched.
    packages_enablepackage(gensym("Teach"), 1);
    EXPECT_EQ(g_harvests, 1);
    packages_enablepackage(gensym("Teach"), 0);
    EXPECT_EQ(g_harvests, 2);
    packages_enablepackage(gensym("Empty"), 0);
    packages_enablepackage(gensym("Empty"), 1);
    EXPECT_EQ(g_harvests, 2) << "no lesson in it";
}

TEST_F(packages_test, nothing_in_safe_mode)
{
    fs::create_directories(app() / "Pkg/help");
    g_zov_safemode = 1;
    packages_path_build();
    // The build leaves no registry at all, yet asking for sub-paths below still gives a list,
    // which is empty and has to be freed.
    EXPECT_EQ(packages_registry(), nullptr);
    linklist *list = packages_createsubpathlist(".", 0);
    EXPECT_EQ(linklist_getsize(list), 0);
    object_free(list);
    // The flag is global, and left at 1 it would keep later tests from building anything.
    g_zov_safemode = 0;
}

}

// Enabling rebuilds, and the Extras menu reads the list the rebuild made.
TEST_F(packages_test, a_rebuild_replaces_the_extras_list)
{
    fs::create_directories(app() / "Pkg/extras");
    fs::create_directories(app() / "Other/help");
    write(prefs_file(), R"({"Pkg": {"enable": 0}})");
    packages_path_build();
    // Reads the list without freeing it, because it is kept by the packages code and not handed
    // over. A null list counts as empty. The entries are path ids in pointer slots.
    auto extras = [] {
        std::vector<std::string> out;
        linklist *l = packages_getextraspaths();
        for (long i = 0, n = l ? linklist_getsize(l) : 0; i < n; ++i)
            out.push_back(posix(static_cast<short>(reinterpret_cast<t_atom_long>(linklist_getindex(l, i)))));
        return out;
    };
    EXPECT_TRUE(extras().empty());
    packages_enablepackage(gensym("Pkg"), 1);
    // The list is fetched anew after each change, because a rebuild may replace the one seen
    // before.
    EXPECT_EQ(extras(), std::vector<std::string>{(app() / "Pkg/extras").string()});
    packages_enablepackage(gensym("Pkg"), 0);
    // After the rebuild the folder must be gone from the list: a rebuild starts the list afresh
    // and does not add to the old one.
    packages_rebuild(0);
    EXPECT_TRUE(extras().empty());
}
