#include "core/path/files/locatefile.h"

#include "core/object/interfaces/xpcoll_interface.h"
#include "core/object/messages/dispatch.h"
#include "core/path/files/fileformat.h"
#include "core/path/paths/pathcache.h"
#include "patcher/record/jpatcher.h"
#include "support/console_capture.h"
#include "support/forwarding_core_interface.h"
#include "support/file_tree.h"
#include "support/patcher_fixture.h"
#include "support/search_path.h"
#include "zov/eventcontext.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include "support/kernel_fixture.h"
#include "support/log_files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using zov_test::temp_folder;

namespace {

constexpr uint32_t kText = 0x54455854;     // 'TEXT'
constexpr uint32_t kJson = 0x4a534f4e;     // 'JSON'
constexpr uint32_t kExternal = 0x694c6158; // 'iLaX'
constexpr uint32_t kFolder = 0x666f6c64;   // 'fold'

// Makes missing parent folders too. The content is a single letter, so the type of such a file
// follows from its suffix.
void touch(const std::string &path)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "x";
}

// Bytes that no sniffer takes for a type.
const std::string kUntyped("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b", 12);

// Gives the id the path code uses for a folder, for comparison with what a search returns. A
// failure is recorded but does not stop the test, and the id is then not meaningful.
short id_of(const std::string &folder)
{
    short path = 0;
    char name[MAX_PATH_CHARS];
    EXPECT_EQ(path_frompathname(folder.c_str(), &path, name), 0) << folder;
    return path;
}

class LocateFile : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override
    {
        // "both.txt" is in both folders to show the order of the search path. "bare" is in the
        // second and "bare.txt" in the first, which sets the plain name against completion.
        touch(first / "both.txt");
        touch(second / "both.txt");
        touch(second / "second.txt");
        // No suffix, and bytes no sniffer knows: a file of no type.
        zov_test::write_file(second / "bare", kUntyped);
        touch(first / "bare.txt");
        touch(first / "notes.zovpat");
        fs::create_directories(second / "bundle.zvo/Contents");
        fs::create_directories(second / "plainfolder");
        zov_test::search_path_set({first.path(), second.path()});
    }
    // The search path is cleared while the temporary folders still exist, since the members are
    // destroyed only after this call.
    void TearDown() override { zov_test::search_path_set({}); }

    temp_folder first, second;
};

TEST_F(LocateFile, searches_the_folders_in_order_then_completes_suffixes)
{
    struct row {
        const char *name;
        std::vector<uint32_t> types;
        bool found;
        // The name as the buffer holds it afterwards: completed when a suffix was added, and
        // unchanged when nothing was found.
        const char *as_found;
        bool in_first;
        uint32_t type;
    };
    // Completion needs a wanted type to take suffixes from. "second" with TEXT becomes
    // "second.txt", and the same name with no types is not found. A suffix already present does
    // not help if the type is wrong, as "second.txt" shows when JSON is asked for.
    const row rows[] = {
        {"both.txt", {}, true, "both.txt", true, kText},
        {"second.txt", {kText}, true, "second.txt", false, kText},
        {"second", {kText}, true, "second.txt", false, kText},
        {"second", {}, false, "second", false, 0},
        {"second.txt", {kJson}, false, "second.txt", false, 0},
        // The name as it stands is tried in every folder before any completion.
        {"bare", {}, true, "bare", false, 0},
        {"bare", {kText}, true, "bare.txt", true, kText},
        {"notes", {kExternal, kJson}, true, "notes.zovpat", true, kJson},
        {"bundle", {kExternal}, true, "bundle.zvo", false, kExternal},
        {"bundle.zvo", {}, true, "bundle.zvo", false, kExternal},
        {"plainfolder", {}, true, "plainfolder", false, kFolder},
        {"nothing", {kText, kJson}, false, "nothing", false, 0},
        {"", {}, false, "", false, 0},
    };
    for (const row &r : rows) {
        char name[MAX_PATH_CHARS];
        std::strcpy(name, r.name);
        // Both outputs start at 1, a value that no found row here expects for the type, so the
        // not-found branch can check that a failed search leaves them alone.
        short vol = 1;
        uint32_t type = 1;
        short result = locatefile_extended(name, &vol, &type, r.types.data(), static_cast<short>(r.types.size()));
        EXPECT_EQ(result == 0, r.found) << r.name;
        EXPECT_STREQ(name, r.as_found) << r.name;
        if (r.found) {
            EXPECT_EQ(vol, id_of(r.in_first ? first.path() : second.path())) << r.name;
            EXPECT_EQ(type, r.type) << r.name;
        } else {
            EXPECT_EQ(vol, 1) << r.name;
            EXPECT_EQ(type, 1u) << r.name;
        }
    }
}

// A full path name is split on success: the buffer keeps only the last part and the folder comes
// back as its id.
TEST_F(LocateFile, takes_a_name_given_as_a_path)
{
    std::string full = second / "second.txt";
    char name[MAX_PATH_CHARS];
    std::strcpy(name, full.c_str());
    short vol = 0;
    uint32_t type = 0;
    ASSERT_EQ(locatefile_extended(name, &vol, &type, &kText, 1), 0);
    EXPECT_STREQ(name, "second.txt");
    EXPECT_EQ(vol, id_of(second.path()));
    EXPECT_EQ(type, kText);

    // One name is absent from an existing folder, the other has a folder that does not exist.
    // "nowhere/second.txt" fails although the search path has a "second.txt", so a path with a
    // missing folder is not reduced to its last part here. The buffer keeps the whole name.
    for (std::string missing : {second / "absent.txt", std::string("nowhere/second.txt")}) {
        std::strcpy(name, missing.c_str());
        EXPECT_NE(locatefile_extended(name, &vol, &type, nullptr, 0), 0) << missing;
        EXPECT_STREQ(name, missing.c_str());
    }
    std::strcpy(name, full.c_str());
    EXPECT_NE(locatefile_extended(name, &vol, &type, &kJson, 1), 0) << "not of a wanted type";
}


// Open collectives as the search sees them: entries by name, any volume.
class fake_collectives final : public interface_xpcoll {
public:
    // An entry of a collective: the volume it is on, the type it reports, and whether a file found
    // elsewhere may take its place.
    struct entry {
        short vol;
        uint32_t type;
        bool low;
    };
    // Keyed by the exact name, so an entry with a suffix is found only once the search itself has
    // added that suffix.
    std::map<std::string, entry> entries;
    // Records each name asked for, hits and misses alike, so a test can check the order and number
    // of questions.
    std::vector<std::string> asked;

    // A volume of 0 means any collective; another value must match the entry's. With an empty type
    // list every type is accepted. The outputs are written only on success, so a miss leaves the
    // caller's values as they were.
    short xpcoll_filesearch(char *name, short vol, short *path, uint32_t *type, const uint32_t *types, short count,
                            short *lowpriority) override
    {
        asked.push_back(name);
        auto it = entries.find(name);
        if (it == entries.end() || (vol && it->second.vol != vol))
            return -1;
        bool listed = count <= 0;
        for (short i = 0; i < count; ++i)
            listed = listed || types[i] == it->second.type;
        if (!listed)
            return -1;
        *path = it->second.vol;
        *type = it->second.type;
        // The caller may pass no pointer here, so the priority is reported only when it is wanted.
        if (lowpriority)
            *lowpriority = it->second.low;
        return 0;
    }
    // One open collective, on the volume given, with its temporary folder.
    short open_vol = 0, temp_folder = 0;
    // The fake hands out its own address as the handle of the open collective. The handle is only
    // compared, never read as a t_xpcoll. While open_vol is 0 nothing is open, whatever volume is
    // asked for.
    t_xpcoll *xpcoll_fromvolid(short vol) override
    {
        return vol && vol == open_vol ? reinterpret_cast<t_xpcoll *>(this) : nullptr;
    }
    short xpcoll_getpath(t_xpcoll *) override { return 0; }
    // The volumes of collectives handed out as objects.
    std::map<t_xpcoll *, short> vols;
    // Looks handles up by address, and an unknown one gives volume 0.
    short xpcoll_getvol(t_xpcoll *x) override
    {
        auto it = vols.find(x);
        return it == vols.end() ? 0 : it->second;
    }
    // Only the handle given out by xpcoll_fromvolid has a temporary folder; other handles get 0.
    short xpcoll_gettemppath_forinstance(t_xpcoll *x) override
    {
        return x == reinterpret_cast<t_xpcoll *>(this) ? temp_folder : 0;
    }
    // The remaining calls are part of the interface but give no collective content: they answer
    // with failure, zero or null.
    short xpcoll_gettype(const char *, short, const uint32_t *, short, uint32_t *) override { return -1; }
    long xpcoll_openfile(const char *, short, t_filehandle *, short) override { return -1; }
    short xpcoll_sourcetype(const char *, short) override { return 0; }
    short xpcoll_voltoname(short, char *) override { return -1; }
    short xpcoll_extload(const char *, t_symbol *, short) override { return -1; }
    t_xpcentry *xpcoll_getnamedentry(t_xpcoll *, t_symbol *) override { return nullptr; }
};

// What one search answered: "folder-label name TYPE", or "not found name".
struct search_case {
    const char *name;
    std::vector<uint32_t> types;
    long flags;
    // A plain pointer, like the name, so the text must outlive the call to expect. A string built
    // inside the braces of that call lasts just long enough, while cases stored in a variable
    // first would point to released text.
    const char *expected;
};

class FileLocation : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        // Adds ".json" as a further suffix of the type JSON. ".zovpat" was there before and stays
        // the first one tried, which the completion tests rely on.
        fileformat_add(gensym(".json"), gensym("JSON"), 0, gensym("JSON file"), gensym(""));
    }
    void SetUp() override
    {
        // A copy is kept because some tests free the default list and build their own.
        path_copylist(path_defaultlist, &saved_default);
        // Folder ids differ from run to run, so results are compared by label. Two folders must
        // not share an id, or the later label would replace the earlier one.
        labels[id_of(a.path())] = "a";
        labels[id_of(b.path())] = "b";
        labels[id_of(beside.path())] = "beside";
        labels[id_of(dflt.path())] = "default";
        labels[id_of(support.path())] = "support";
        labels[kVolume] = "coll";
        zov_test::search_path_set({a.path(), b.path()});
        // Installed last, and only for this test: the interface points to a member of the fixture.
        set_xpcoll_interface(&collectives);
    }
    void TearDown() override
    {
        // The interface is removed first, so nothing can reach the fake after the fixture is gone.
        set_xpcoll_interface(nullptr);
        g_collective_exclusive = 0;
        zov_test::search_path_set({});
        // The current default list, which a test may have replaced, is freed before the saved copy
        // takes over. From then on the copy belongs to the global and must not be freed here.
        path_freelist(path_defaultlist);
        path_defaultlist = saved_default;
        path_freelist(path_supportlist);
        path_supportlist = nullptr;
        // A test turns slow searching on, and leaving it on would change how later tests search
        // when there is a cache.
        locatefile_setslowbutcomplete(0);
    }
    // Runs one search and gives the answer as a single line, for example "b x.json JSON". The name
    // goes into a buffer of full size because the search writes the completed name back. On a miss
    // that buffer is part of the answer, which also checks that the name was restored.
    std::string search(const char *name, std::vector<uint32_t> types = {}, long flags = 0)
    {
        char buf[MAX_PATH_CHARS];
        std::snprintf(buf, sizeof buf, "%s", name);
        short vol = 0;
        uint32_t type = 0;
        if (locatefile_extended_flags(buf, &vol, &type, types.data(), static_cast<short>(types.size()), flags))
            return std::string("not found ") + buf;
        char text[5];
        fileformat_typetostring(type, text);
        auto l = labels.find(vol);
        // A volume without a label is shown as its number, so a wrong folder is readable in the
        // failure message.
        return (l == labels.end() ? std::to_string(vol) : l->second) + " " + buf + " " + text;
    }
    void expect(const std::vector<search_case> &cases)
    {
        for (const search_case &c : cases)
            EXPECT_EQ(search(c.name, c.types, c.flags), c.expected) << c.name;
    }

    // The volume number of the fake collectives. It is labelled "coll" and must not equal the id
    // of a folder used in the test.
    static constexpr short kVolume = 12;
    temp_folder a, b, beside, dflt, support;
    std::map<short, std::string> labels;
    fake_collectives collectives;
    t_pathlink *saved_default = nullptr;
};

TEST_F(FileLocation, completes_by_type_then_suffix_then_folder_after_every_plain_name)
{
    touch(b / "x.json");
    touch(a / "x.txt");
    touch(a / "y.zovpat");
    touch(b / "y.json");
    touch(b / "z.json.zovpat");
    touch(b / "z");
    zov_test::write_file(a / "w.pat", std::string("\x02\x00binary", 8)); // ".pat" read as binary
    touch(a / "thing.zovpat");
    fs::create_directories(b / "thing");
    // For "thing" the first pass finds the folder in b before ".zovpat" is ever added, although a
    // comes first. For "x" the order of the wanted types decides: with JSON first, ".json" is
    // tried in both folders before ".txt", so b wins over a.
    expect({
        // The plain name in every folder first: a folder in the last one wins.
        {"thing", {kFolder, kJson}, 0, "b thing fold"},
        {"x", {kJson, kText}, 0, "b x.json JSON"},
        {"x", {kText, kJson}, 0, "a x.txt TEXT"},
        {"y", {kJson}, 0, "a y.zovpat JSON"}, // ".zovpat" is JSON's first suffix
        // A name ending in a wanted type's suffix is not completed further.
        {"z.json", {kJson}, 0, "not found z.json"},
        // Completion reports the type found, not the one asked for.
        {"w", {kText}, 0, "a w.pat zovb"},
        // A suffix that is never added (".zovhelp") is not tried.
        {"help", {kJson}, 0, "not found help"},
    });
    // Now the file exists, and the search still fails: "help" is not extended with ".zovhelp".
    // Given in full, the same suffix is recognised and typed as JSON.
    touch(b / "help.zovhelp");
    EXPECT_EQ(search("help", {kJson}), "not found help");
    EXPECT_EQ(search("help.zovhelp", {kJson}), "b help.zovhelp JSON");
}

TEST_F(FileLocation, names_given_as_paths)
{
    touch(a / "x.txt");
    touch(b / "x.txt.json");
    std::string full = a / "x.txt";
    std::string missing = a / "nothere.txt";
    // The second row looks at x.txt in a, finds TEXT where JSON is wanted, and searches again for
    // the name "x.txt". Completion then gives "x.txt.json" in b. A path naming a folder succeeds
    // with an empty name, which leaves two spaces in the expected text.
    expect({
        {full.c_str(), {kText}, 0, "a x.txt TEXT"},
        // Found but not wanted: the search goes on with the file's own name.
        {full.c_str(), {kJson}, 0, "b x.txt.json JSON"},
        {missing.c_str(), {}, 0, ("not found " + missing).c_str()},
        {"foo/bar.txt", {}, 0, "not found foo/bar.txt"},
        {a.path().c_str(), {}, 0, "a  fold"},
    });
}

TEST_F(FileLocation, a_completed_name_never_outgrows_the_buffer)
{
    // The stem has MAX_PATH_CHARS - 6 characters. Adding the 5 of ".json" gives MAX_PATH_CHARS - 1
    // and leaves room for the closing zero. Adding the 7 of ".zovpat" would need two bytes more
    // than the buffer has.
    std::string stem(MAX_PATH_CHARS - 1 - 5, 'n'); // room for ".json" but not ".zovpat"
    char buf[MAX_PATH_CHARS];
    std::snprintf(buf, sizeof buf, "%s", stem.c_str());
    short vol = 0;
    uint32_t type = 0;
    EXPECT_NE(locatefile_extended(buf, &vol, &type, &kJson, 1), 0);
    // The comparison reads up to the closing zero, so a suffix left behind by a failed attempt
    // would show.
    EXPECT_EQ(std::string(buf), stem) << "restored, untouched past its end";
}

TEST_F(FileLocation, the_loading_patchers_folder_comes_before_the_search_path)
{
    // The same name is in the patcher's folder and on the search path, and the answer tells which
    // was looked at first.
    touch(beside / "abs.zovpat");
    touch(b / "abs.zovpat");
    touch(dflt / "dflt.txt");
    // The default list is replaced by one holding a single folder. TearDown frees this one and
    // restores the copy made in SetUp.
    path_freelist(path_defaultlist);
    path_defaultlist = nullptr;
    path_build(&path_defaultlist, id_of(dflt.path()), 0);

    zov_test::patcher_fixture top;
    // The folder of a patcher is read from its record, so setting p_path is enough to make it look
    // saved there.
    top.record()->p_path = id_of(beside.path());
    // The event names the patcher being loaded. Searches use its folder until the matching
    // eventcontext_end.
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_CONSTRUCTION, 0, top.patcher());
    expect({
        {"abs", {kJson}, 0, "beside abs.zovpat JSON"},
        {"abs", {kJson}, LOCATEFILE_NO_PATCHER_FOLDER, "b abs.zovpat JSON"},
        // The default folder is still searched, and is the default again afterwards.
        {"dflt.txt", {}, 0, "default dflt.txt TEXT"},
    });
    // The search may put the patcher's folder in the default's place while it runs, so the test
    // checks that the default folder is the old one afterwards.
    EXPECT_EQ(path_getdefault(), id_of(dflt.path()));
    eventcontext_end();

    // A patcher never saved has no folder: the default folder.
    zov_test::patcher_fixture unsaved;
    // The event is open again, but its patcher's record has no folder, so "abs" comes from the
    // search path.
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_CONSTRUCTION, 0, unsaved.patcher());
    expect({{"abs", {kJson}, 0, "b abs.zovpat JSON"}, {"dflt.txt", {}, 0, "default dflt.txt TEXT"}});
    eventcontext_end();
    // An event about an object that is in no patcher: the default folder.
    t_dictionary *loose = dictionary_new();
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_CONSTRUCTION, 0, &loose->d_obj);
    expect({{"abs", {kJson}, 0, "b abs.zovpat JSON"}, {"dflt.txt", {}, 0, "default dflt.txt TEXT"}});
    eventcontext_end();
    // The object is freed only after the event that refers to it has ended.
    object_free(loose);
    // Without the patcher's folder the default folder is left out too: the file that was found
    // there a moment ago is now missing.
    expect({{"dflt.txt", {}, LOCATEFILE_NO_PATCHER_FOLDER, "not found dflt.txt"}});
}

TEST_F(FileLocation, collectives_come_first_unless_they_mark_an_entry_low_priority)
{
    touch(a / "both.txt");
    touch(a / "lowalso.txt");
    // The third value is the low-priority mark. Only "both.txt" and "lowalso.txt" also exist as
    // files in a, so the marked and unmarked case can be compared.
    collectives.entries["both.txt"] = {kVolume, kText, false};
    collectives.entries["low.txt"] = {kVolume, kText, true};
    collectives.entries["lowalso.txt"] = {kVolume, kText, true};
    collectives.entries["packed.zovpat"] = {kVolume, kJson, false};
    // A marked entry is remembered while the folders are searched. "lowalso.txt" is found in a and
    // replaces it, and "low.txt" is found nowhere else, so the entry is used after all. Names in
    // collectives are completed like others, as "packed" shows.
    expect({
        {"both.txt", {}, 0, "coll both.txt TEXT"},
        {"both.txt", {}, LOCATEFILE_NO_COLLECTIVES, "a both.txt TEXT"},
        {"lowalso.txt", {}, 0, "a lowalso.txt TEXT"},
        {"low.txt", {}, 0, "coll low.txt TEXT"},
        {"packed", {kJson}, 0, "coll packed.zovpat JSON"},
        {"packed", {kJson}, LOCATEFILE_NO_COLLECTIVES, "not found packed"},
    });
    // A path name of an unwanted type goes on as its file's own name, past
    // a low-priority entry, to the search path.
    touch(b / "lowalso.txt.json");
    std::string full = a / "lowalso.txt";
    collectives.entries["lowalso.txt.json"] = {kVolume, kJson, true};
    // The full name leads to a text file, so JSON sends the search on with "lowalso.txt".
    // Completed to "lowalso.txt.json", it meets the marked entry first and then the file in b,
    // which wins.
    EXPECT_EQ(search(full.c_str(), {kJson}), "b lowalso.txt.json JSON");
}

TEST_F(FileLocation, collective_exclusive_mode_searches_only_collectives_and_support_folders)
{
    touch(a / "onpath.txt");
    touch(support / "helper.txt");
    collectives.entries["low.txt"] = {kVolume, kText, true};
    // Support folders are a list of their own, apart from the search path. TearDown frees it.
    path_build(&path_supportlist, id_of(support.path()), 0);
    g_collective_exclusive = 1;
    zov_test::console_capture console;
    // "onpath.txt" is in a folder of the search path and still not found, because that list is
    // skipped in this mode. The low-priority mark no longer matters for "low.txt", and support
    // folders take part in completion.
    expect({
        {"onpath.txt", {}, 0, "not found onpath.txt"},
        {"helper", {kText}, 0, "support helper.txt TEXT"},
        {"low.txt", {}, 0, "coll low.txt TEXT"},
    });
    // One message for three searches: a miss is posted, a hit is silent.
    EXPECT_EQ(console.texts(), std::vector<std::string>{"onpath.txt: no such file in collective"});
    g_collective_exclusive = 0;
    console.clear();
    // The flag gives a single search the same limits and the same message while the global mode is
    // off.
    EXPECT_EQ(search("onpath.txt", {}, LOCATEFILE_COLLECTIVES_AND_SUPPORT), "not found onpath.txt");
    EXPECT_EQ(console.texts(), std::vector<std::string>{"onpath.txt: no such file in collective"});
}

TEST_F(FileLocation, with_a_cache_only_slow_searching_walks_the_search_list)
{
    touch(a / "cached.txt");
    touch(b / "uncached.txt");
    // The cache is built while a is the only folder on the path, so it knows nothing of b.
    zov_test::search_path_set({a.path()});
    path_buildcache();
    auto *cache = static_cast<t_pathcache_fast *>(path_getcache());
    ASSERT_NE(cache, nullptr);
    // Linked in behind the cache's back: it does not know the folder.
    auto *unknown = static_cast<t_pathlink *>(sysmem_newptrclear(sizeof(t_pathlink)));
    unknown->l_path = unknown->l_root = id_of(b.path());
    // Linking the folder in by hand bypasses the calls that would bring the cache up to date. The
    // list and the cache now disagree, and the results show which of them was used.
    path_searchlist->l_next = unknown;
    expect({{"cached", {kText}, 0, "a cached.txt TEXT"}, {"uncached.txt", {}, 0, "not found uncached.txt"}});
    // With slow searching on, the list itself is walked, both for the plain name and for
    // completion, and the files in b turn up.
    locatefile_setslowbutcomplete(1);
    expect({{"uncached.txt", {}, 0, "b uncached.txt TEXT"}, {"uncached", {kText}, 0, "b uncached.txt TEXT"}});
    // Freeing the cache also clears the global pointer to it. Later tests would otherwise search
    // with a cache of folders that no longer exist.
    pathcache_fast_free(cache);
    EXPECT_EQ(path_getcache(), nullptr);
}

TEST_F(FileLocation, older_lookups_walk_the_default_and_search_lists)
{
    // ".pat" names both old types: the first bytes decide.
    zov_test::write_file(a / "old.pat", std::string("\x02\x00\x00\x00", 4));
    zov_test::write_file(a / "oldtext.pat", "#N vpatcher 10 10 200 200;");
    touch(b / "old.txt");
    touch(b / "data.zovpat");
    collectives.entries["incoll.pat"] = {kVolume, 0x7a6f7662, false};
    char name[MAX_PATH_CHARS];
    // The flag starts at -1, so a 0 or 1 afterwards was written by the lookup.
    short vol = 0, binary = -1;
    std::strcpy(name, "old.pat");
    ASSERT_EQ(locatefile(name, &vol, &binary), 0);
    EXPECT_EQ(labels[vol], "a");
    EXPECT_EQ(binary, 1);
    std::strcpy(name, "oldtext.pat");
    ASSERT_EQ(locatefile(name, &vol, &binary), 0);
    EXPECT_EQ(binary, 0);
    std::strcpy(name, "old.txt");
    ASSERT_EQ(locatefile(name, &vol, &binary), 0);
    EXPECT_EQ(binary, 0);
    // The file exists, but this lookup takes only the two old kinds, binary and text, and answers
    // 1 for any other.
    std::strcpy(name, "data.zovpat");
    EXPECT_EQ(locatefile(name, &vol, &binary), 1) << "neither old type";
    std::strcpy(name, "incoll.pat");
    ASSERT_EQ(locatefile(name, &vol, &binary), 0);
    EXPECT_EQ(vol, kVolume);

    // The type is a filter here: the matching code succeeds, another gives 1, and 0 accepts
    // whatever is found.
    vol = 0;
    EXPECT_EQ(locatefiletype(const_cast<char *>("data.zovpat"), &vol, kJson, 0), 0);
    EXPECT_EQ(labels[vol], "b");
    EXPECT_EQ(locatefiletype(const_cast<char *>("data.zovpat"), &vol, kText, 0), 1);
    EXPECT_EQ(locatefiletype(const_cast<char *>("data.zovpat"), &vol, 0, 0), 0);

    char out[MAX_PATH_CHARS];
    std::string full = b / "old.txt";
    ASSERT_EQ(locateanyfile(full.c_str(), out, &vol), 0);
    EXPECT_STREQ(out, "old.txt");
    EXPECT_EQ(labels[vol], "b");
    // The folder does not exist, yet the lookup succeeds with the last part of the name.
    // locatefile_extended refuses such a path, so the two cannot be exchanged freely.
    std::string elsewhere = "/nowhere/at/all/old.pat";
    ASSERT_EQ(locateanyfile(elsewhere.c_str(), out, &vol), 0) << "cut to its last name and searched";
    EXPECT_STREQ(out, "old.pat");
    EXPECT_EQ(labels[vol], "a");

    uint32_t type = 0;
    std::strcpy(name, "data.zovpat");
    ASSERT_EQ(locatefilelist(name, &vol, &type, &kJson, 1), 0);
    EXPECT_EQ(type, kJson);
    // A miss gives 1 here, while path_searchpathname below gives -1, so callers should test for
    // nonzero.
    EXPECT_EQ(locatefilelist(name, &vol, &type, &kText, 1), 1);

    std::strcpy(name, "data.zovpat");
    EXPECT_EQ(path_searchpathname(name, &vol, &type, nullptr, 0, 0), -1) << "a plain name";
    std::strcpy(name, full.c_str());
    // This call looks only at the place the path itself names. It does not fall back to the search
    // path, which is why a plain name fails above and an unwanted type fails below.
    ASSERT_EQ(path_searchpathname(name, &vol, &type, &kText, 0, 1), 0);
    EXPECT_STREQ(name, "old.txt");
    std::strcpy(name, full.c_str());
    EXPECT_EQ(path_searchpathname(name, &vol, &type, &kJson, 0, 1), -1);
}

TEST_F(FileLocation, searches_by_file_type_list_and_absolute_paths)
{
    touch(b / "song.zovpat");
    touch(a / "raw.dat");
    t_filetypelist *json = filetypelist_from_types(&kJson, 1);
    // An empty list that gets one suffix entry. It holds no type, so completion has only the
    // list's own suffix to add.
    t_filetypelist *dat = filetypelist_from_types(nullptr, 0);
    t_atom suffix;
    atom_setsym(&suffix, gensym(".dat"));
    filetypelist_addtypes(dat, 1, &suffix, 0);

    char name[MAX_PATH_CHARS] = "song";
    short vol = 0;
    t_filetype entry{};
    ASSERT_EQ(path_locatefile_filetypelist(name, &vol, &entry, json), 0);
    EXPECT_STREQ(name, "song.zovpat");
    // The entry returned is the one that matched: the type for "song" and the suffix for "raw".
    EXPECT_EQ(entry.ft_u.ft_type, kJson);
    std::strcpy(name, "raw");
    ASSERT_EQ(path_locatefile_filetypelist(name, &vol, &entry, dat), 0) << "completed by the list's suffix";
    EXPECT_STREQ(name, "raw.dat");
    EXPECT_EQ(entry.ft_kind, FILETYPE_KIND_SUFFIX);
    // The name ends in a suffix the list does not contain. Unlike locatefile_extended, this lookup
    // does not put the name back on failure, so a caller that needs it must keep a copy.
    std::strcpy(name, "raw.x");
    EXPECT_EQ(path_locatefile_filetypelist(name, &vol, &entry, dat), -1);
    EXPECT_STREQ(name, "") << "cleared when not found";

    char out[MAX_PATH_CHARS] = "?";
    ASSERT_EQ(path_absolutepath_filetypelist(out, "song", json), 0);
    char expected[MAX_PATH_CHARS];
    // The expected name is built from the folder id by the path code itself, so both sides use the
    // same form of path.
    ASSERT_EQ(path_topathname(id_of(b.path()), "song.zovpat", expected), 0);
    EXPECT_STREQ(out, expected);
    t_symbol *abs = nullptr;
    // TEXT finds nothing for "song", and the output symbol stays null. Only the second call, with
    // JSON, sets it.
    EXPECT_NE(path_absolutepath(&abs, gensym("song"), &kText, 1), 0);
    EXPECT_EQ(abs, nullptr);
    ASSERT_EQ(path_absolutepath(&abs, gensym("song"), &kJson, 1), 0);
    EXPECT_STREQ(abs->s_name, expected);
    // Both lists belong to the test and are single blocks.
    sysmem_freeptr(json);
    sysmem_freeptr(dat);
}

TEST_F(FileLocation, a_moved_file_reports_its_new_folder)
{
    touch(b / "moved.txt");
    short b_id = id_of(b.path()), a_id = id_of(a.path());
    // The answer is the id of the new folder, or 0 when there is nothing to change. That covers
    // two cases: the file is still where the caller thinks it is, or it is not found at all.
    EXPECT_EQ(updatepath_pathhaschanged("moved.txt", b_id), 0);
    EXPECT_EQ(updatepath_pathhaschanged("moved.txt", a_id), b_id);
    EXPECT_EQ(updatepath_pathhaschanged("absent.txt", a_id), 0);

    // A walk over the list that keeps its place in the id alone. 0 asks for the first folder, and
    // each id asks for the one after it. The last folder gives -1, and so does an id that is not
    // in the list, such as -30000.
    short p = 0;
    ASSERT_EQ(path_getnext(path_searchlist, &p), 0);
    EXPECT_EQ(p, a_id);
    ASSERT_EQ(path_getnext(path_searchlist, &p), 0);
    EXPECT_EQ(p, b_id);
    EXPECT_EQ(path_getnext(path_searchlist, &p), -1);
    p = -30000;
    EXPECT_EQ(path_getnext(path_searchlist, &p), -1);
}

TEST_F(FileLocation, a_patcher_loaded_from_a_collective_finds_its_files_there_first)
{
    touch(a / "inside.zovpat");
    touch(a / "lowin.zovpat");
    collectives.entries["inside.zovpat"] = {kVolume, kJson, false};
    collectives.entries["lowin.zovpat"] = {kVolume, kJson, true};
    zov_test::patcher_fixture loaded;
    // The patcher's folder is the collective's volume, so its files are looked for in that
    // collective before anything else.
    loaded.record()->p_path = kVolume;
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_CONSTRUCTION, 0, loaded.patcher());
    char name[MAX_PATH_CHARS] = "inside";
    short vol = 0;
    uint32_t type = 0;
    ASSERT_EQ(locatefile_extended(name, &vol, &type, &kJson, 1), 0);
    EXPECT_STREQ(name, "inside.zovpat");
    EXPECT_EQ(vol, kVolume);
    // Two questions are enough: the plain name, then the name with the first JSON suffix. More
    // entries would mean that the general search had started and asked the collectives again.
    EXPECT_EQ(collectives.asked, (std::vector<std::string>{"inside", "inside.zovpat"}))
        << "the load's volume answered before the core search began";
    // A low-priority entry lets a file of that name elsewhere win.
    std::strcpy(name, "lowin");
    ASSERT_EQ(locatefile_extended(name, &vol, &type, &kJson, 1), 0);
    // The entry in the collective is marked low priority, so the file in a is taken although the
    // patcher came from the collective.
    EXPECT_EQ(labels[vol], "a");
    eventcontext_end();
}

TEST_F(FileLocation, the_older_lookups_look_in_the_temporary_folder_of_the_collective_being_loaded)
{
    temp_folder extracted;
    touch(extracted / "sound.aif");
    touch(extracted / "old.txt");
    touch(b / "old.txt");
    collectives.open_vol = kVolume;
    // The collective's files have been unpacked into this folder. It is on neither the search path
    // nor the default list, so only the collective can lead there.
    collectives.temp_folder = id_of(extracted.path());
    const short temp = collectives.temp_folder;
    zov_test::patcher_fixture loaded;
    loaded.record()->p_path = kVolume;
    // Runs the three older lookups and compares the folder they report. An expected value of 0
    // means that "sound.aif" is not found at all, while "old.txt" then comes from b on the search
    // path.
    auto lookups = [&](short expected) {
        char name[MAX_PATH_CHARS] = "";
        short vol = 0;
        EXPECT_EQ(locateanyfile("sound.aif", name, &vol), expected ? 0 : 1);
        EXPECT_EQ(vol, expected);
        std::strcpy(name, "sound.aif");
        vol = 0;
        EXPECT_EQ(locatefiletype(name, &vol, 0, 0), expected ? 0 : 1);
        EXPECT_EQ(vol, expected);
        std::strcpy(name, "old.txt");
        short binary = 0;
        ASSERT_EQ(locatefile(name, &vol, &binary), 0);
        EXPECT_EQ(vol, expected ? expected : id_of(b.path())) << "ahead of the search path";
    };
    // The same lookups run before, during and after the load. The temporary folder counts only
    // while the event is open, and no trace of it may remain afterwards.
    lookups(0);
    eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, EVENTCONTEXT_VARIANT_CONSTRUCTION, 0, loaded.patcher());
    lookups(temp);
    eventcontext_end();
    lookups(0);
}

TEST_F(FileLocation, an_alias_reports_its_target_and_a_refused_one_changes_nothing)
{
    temp_folder elsewhere;
    labels[id_of(elsewhere.path())] = "elsewhere";
    touch(elsewhere / "real.zovpat");
    touch(elsewhere / "words.txt");
    // The links sit on the search path but point into a folder outside it, so a result from
    // "elsewhere" can only come through a link.
    fs::create_symlink(elsewhere / "real.zovpat", a / "link.zovpat");
    fs::create_symlink(elsewhere / "words.txt", a / "wrong.zovpat");
    touch(b / "wrong.zovpat");
    // The answer names the target's folder and file, not the link's, so the name may change
    // completely. For "wrong.zovpat" the target's type is checked against JSON and refused. For
    // "wrong" the suffix came from the JSON type and the target is accepted whatever its type.
    expect({
        {"link", {kJson}, 0, "elsewhere real.zovpat JSON"},
        {"link.zovpat", {}, 0, "elsewhere real.zovpat JSON"},
        // The alias's target is text: the next folder's file is found as asked.
        {"wrong.zovpat", {kJson}, 0, "b wrong.zovpat JSON"},
        // Completion takes the type it finds.
        {"wrong", {kJson}, 0, "elsewhere words.txt TEXT"},
    });
}

}

namespace {

// A project that answers for its device: the collective a frozen device was
// made from, and the device, which names the collective it has open.
struct fake_project {
    // The header is first, as the casts from object_alloc require.
    t_object ob;
    t_object *frozen;
    t_object *device;
};

struct fake_device {
    t_object ob;
    t_object *collective;
};

t_class *project_class()
{
    static t_class *c = [] {
        t_class *k = class_new("locatefile_test_project", nullptr, nullptr, sizeof(fake_project), nullptr, 0);
        // Answers 1 and hands out the collective only when there is one. A caller that wants just
        // the yes or no may pass null.
        class_addmethod(k, fn_cast<method>(+[](fake_project *x, t_object **collective) -> t_ptr_int {
                            if (x->frozen && collective)
                                *collective = x->frozen;
                            return x->frozen ? 1 : 0;
                        }),
                        "isfrozendevice", ATOM_PRIVATE, 0);
        // The argument is part of the call's form and is not used. A null result means the project
        // has no device.
        class_addmethod(k, fn_cast<method>(+[](fake_project *x, long *) { return x->device; }), "getdevice",
                        ATOM_PRIVATE, 0);
        return k;
    }();
    return c;
}

t_class *device_class()
{
    static t_class *c = [] {
        t_class *k = class_new("locatefile_test_device", nullptr, nullptr, sizeof(fake_device), nullptr, 0);
        // The lookup knows nothing of this structure: it reads the open collective by the
        // attribute's name, and the attribute reads the member at this offset.
        class_addattr(k, attr_offset_new("openfile_xpcoll", _sym_object, 0, nullptr, nullptr,
                                         offsetof(fake_device, collective)));
        return k;
    }();
    return c;
}

// The project of the current event.
class current_project final : public zov_test::forwarding_core_interface {
public:
    explicit current_project(t_object *p) : project_(p) {}
    // The project is given both as the result and through the pointer, which may be null. Calls
    // not overridden here go on through the base class.
    t_object *event_getproject(t_object **p) override
    {
        if (p)
            *p = project_;
        return project_;
    }

private:
    t_object *project_;
};

TEST_F(FileLocation, a_project_sees_the_collectives_of_its_device_only)
{
    constexpr short kFrozen = 20, kDevice = 21;
    labels[kFrozen] = "frozen";
    labels[kDevice] = "device";
    // Two local bytes lend their addresses as handles. They only have to differ from each other,
    // since the fake looks them up in vols and never reads through them.
    char frozen_coll = 0, device_coll = 0;
    auto *frozen = reinterpret_cast<t_xpcoll *>(&frozen_coll), *opened = reinterpret_cast<t_xpcoll *>(&device_coll);
    collectives.vols = {{frozen, kFrozen}, {opened, kDevice}};
    collectives.entries["both.txt"] = {kFrozen, kText, false};
    collectives.entries["opened.txt"] = {kDevice, kText, false};
    // This entry is on a third volume that belongs to neither handle, so it must stay invisible to
    // the project.
    collectives.entries["elsewhere.txt"] = {kVolume, kText, false};
    auto *device = static_cast<fake_device *>(object_alloc(device_class()));
    device->collective = reinterpret_cast<t_object *>(opened);
    auto *project = static_cast<fake_project *>(object_alloc(project_class()));
    // The project is current as long as this object lives, so the searches below run on its
    // behalf.
    current_project current(&project->ob);
    // Calls the inner search directly and without the patcher's folder, so that only collectives
    // and the ordinary lists can answer.
    auto core = [&](const char *name) {
        char buf[MAX_PATH_CHARS];
        std::snprintf(buf, sizeof buf, "%s", name);
        short vol = 0;
        uint32_t type = 0;
        if (locatefile_extended_flags_internal(buf, &vol, &type, nullptr, 0, LOCATEFILE_NO_PATCHER_FOLDER))
            return std::string("not found ") + buf;
        auto l = labels.find(vol);
        return (l == labels.end() ? std::to_string(vol) : l->second) + " " + buf;
    };
    EXPECT_EQ(core("opened.txt"), "not found opened.txt") << "a project without a device has no collectives";
    project->device = &device->ob;
    EXPECT_EQ(core("opened.txt"), "device opened.txt");
    EXPECT_EQ(core("elsewhere.txt"), "not found elsewhere.txt") << "another open collective is not the project's";
    // With a frozen device there are two volumes to ask. "both.txt" is on the frozen one only, and
    // "opened.txt" is missing there and found on the second.
    project->frozen = reinterpret_cast<t_object *>(frozen);
    EXPECT_EQ(core("both.txt"), "frozen both.txt");
    EXPECT_EQ(core("opened.txt"), "device opened.txt") << "the device's collective after the frozen one";
    object_free(project);
    object_free(device);
}

}
