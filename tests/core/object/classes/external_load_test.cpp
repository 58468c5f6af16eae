/*
 * Loads external bundles by name from temporary folders and from fixture bundles, and checks the
 * classes, return codes and console rows that result. The one-time setup starts the kernel as an
 * editor and creates a table of application calls that records requests for reference pages. Each
 * test starts with the search path on the fixtures and ends by running the queue, which makes the
 * loader forget the names that failed. Classes that did load stay loaded, so a test of a first
 * load needs a bundle name no earlier test has used. The rest covers type lists, lookup of loaded
 * classes, version checks and the older class calls.
 */
#include "core/object/classes/external_load.h"

#include "core/object/classes/class.h"
#include "core/object/classes/legacy_class.h"
#include "core/object/interfaces/zov_core_init.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "support/search_path.h"
#include "core/sched/timing/sched_poll.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/forwarding_core_interface.h"
#include "support/log_files.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/eventcontext.h"
#include "zov/hashtab.h"
#include "zov/kernel.h"
#include "zov/legacy.h"
#include "zov/nametab.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/scheduler.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using zov_test::console_capture;
using zov_test::temp_folder;
using zov_test::write_file;

namespace {

// Puts the first character in the highest byte, so "JSON" becomes 0x4A534F4E. The array reference
// of length 5 makes the compiler refuse text that is not four characters long.
constexpr uint32_t fourcc(const char (&s)[5])
{
    return static_cast<uint32_t>(s[0]) << 24 | static_cast<uint32_t>(s[1]) << 16 | static_cast<uint32_t>(s[2]) << 8 |
           static_cast<uint32_t>(s[3]);
}

// The bundles built from tests/fixtures/externals.
std::string fixtures()
{
    // Without the variable the fixtures are looked for below the current directory.
    const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
    return std::string(build ? build : ".") + "/tests/fixtures/externals";
}

// Stands in for the application's table: its external loader is the
// kernel's, reference-page lookups are recorded, and everything else goes to
// the built-in table, so console rows are still captured.
class app_table final : public zov_test::forwarding_core_interface {
public:
    // The class names asked for, in order. The object lives across tests, so a test clears this
    // before it counts.
    std::vector<t_symbol *> refpages;

    // The leading colons pick the kernel's function; without them the method would call itself
    // forever.
    short external_load(const char *f, short p, symbol *s) override { return ::external_load(f, p, s); }
    void *object_refpage_get_class_info_fromclassname(symbol *s) override
    {
        // Records the request and answers that there is no information.
        refpages.push_back(s);
        return nullptr;
    }
};

// Created once in SetUpTestSuite and kept to the end of the process.
app_table *s_app = nullptr;

// Older box constructors the application lists on the new-object receiver.
void *old_box_new()
{
    return nullptr;
}
// Runs when the class "#N" goes through its registration hooks and lists "zovtest_oldbox" as a
// constructor there. The tests depend on the entry being listed, not on calling it.
void add_old_constructor(t_class *c)
{
    class_addmethod(c, reinterpret_cast<method>(reinterpret_cast<void (*)()>(old_box_new)), "zovtest_oldbox", 0);
}
// Initialising this constant lists the hook before any test runs, and so before the kernel starts.
// The comma gives the constant its value after the call.
const bool s_hook_listed = (register_class_registration_hook("#N", add_old_constructor), true);

// Turns the captured rows into pairs of kind and text, so that a whole console can be compared in
// one check and printed when it differs.
std::vector<std::pair<long, std::string>> rows_of(const console_capture &c)
{
    std::vector<std::pair<long, std::string>> out;
    for (const auto &r : c.rows())
        out.emplace_back(r.kind, r.text);
    return out;
}

// A 64-bit little-endian ELF header for the machine, the rest of the file zero.
std::string elf_image(unsigned machine)
{
    std::string h(64, '\0');
    h[0] = 0x7f, h[1] = 'E', h[2] = 'L', h[3] = 'F', h[4] = 2, h[5] = 1, h[6] = 1;
    h[16] = 3; // a shared object
    // The machine number is stored low byte first: 183 is 0xB7, giving the bytes B7 and 00.
    h[18] = static_cast<char>(machine & 0xff), h[19] = static_cast<char>(machine >> 8);
    h[20] = 1;
    return h;
}

// Marks the bundle as one that belongs to the application, which is what makes the version check
// compare its version. The text goes in unescaped, so pass plain version numbers.
std::string version_plist(const std::string &version)
{
    return "<?xml version=\"1.0\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleShortVersionString</key><string>" +
           version +
           "</string><key>ORVObjectProperties</key><dict><key>orvfactoryexternal</key><string>yes</string>"
           "</dict></dict></plist>\n";
}

// A bundle NAME.zvo in the folder whose executable holds the bytes.
void write_bundle(const std::string &folder, const std::string &name, const std::string &executable,
                  const std::string &plist = "")
{
    std::string bundle = folder + "/" + name + ".zvo";
    // The loader expects the executable at this place in the bundle, under the bundle's own name.
    write_file(bundle + "/Contents/Linux/" + name + ".so", executable);
    // Without a property list the bundle has no version and does not count as shipped with the
    // application.
    if (!plist.empty())
        write_file(bundle + "/Contents/Info.plist", plist);
}

// Turns a folder name into the short path number the loader calls take. The check is an EXPECT
// because an ASSERT cannot be used in a function that returns a value.
short path_of(const std::string &folder)
{
    short path = 0;
    char name[512];
    EXPECT_EQ(path_frompathname(folder.c_str(), &path, name), 0) << folder;
    return path;
}

// A top-level patcher on whose behalf the calling thread runs while it lives.
class patcher_context {
public:
    patcher_context()
    {
        // Made once and shared by all contexts, as it is static; each context allocates its own
        // patcher from it.
        static t_class *c = class_new("jpatcher", nullptr, nullptr, sizeof(t_object), nullptr, 0);
        patcher = static_cast<t_object *>(object_alloc(c));
        // From here until the destructor, loads on this thread count as made for this patcher.
        eventcontext_begin(EVENTCONTEXT_CLASS_LOADING, 0, 0, patcher);
    }
    ~patcher_context()
    {
        // The context refers to the patcher, so it has to end before the patcher is freed.
        eventcontext_end();
        object_free(patcher);
    }
    // A copy would end the context and free the patcher a second time.
    patcher_context(const patcher_context &) = delete;
    patcher_context &operator=(const patcher_context &) = delete;

    t_object *patcher;
};

class ExternalLoad : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The suite's setup can run more than once in a process, for instance when the tests are
        // repeated, but the kernel must be started once.
        static std::once_flag once;
        std::call_once(once, [] {
            // An editor: the loader's output is captured and new box classes
            // queue their reference pages.
            zov_core_init(ZOV_TARGET_EDITOR);
            s_app = new app_table;
        });
    }
    void SetUp() override { zov_test::search_path_set({fixtures()}); }
    void TearDown() override
    {
        zov_test::search_path_set({});
        // One test switches this off. Restoring it here also covers a test that stops early.
        g_zov_externalpriority = 1;
        // The known failures are forgotten with the next run of the queue.
        sched_dequeue();
    }
};

// The order of the groups is fixed and does not follow the way the flags are combined: the
// external type comes before the file types, and "zv@c" before "zSnp".
TEST_F(ExternalLoad, typelist_groups_are_appended_in_fixed_order)
{
    const uint32_t ext = fourcc("iLaX");
    const std::vector<uint32_t> files = {fourcc("JSON"), fourcc("zovb"), fourcc("TEXT"), fourcc("TrnX"),
                                         fourcc("zPrj"), fourcc("zZip"), fourcc("zLsn"), fourcc("zPak")};
    struct row {
        long flags;
        std::vector<uint32_t> expected;
    };
    std::vector<uint32_t> externs_then_files = {ext};
    externs_then_files.insert(externs_then_files.end(), files.begin(), files.end());
    std::vector<uint32_t> all = externs_then_files;
    // The codes that follow the external and file types when every group is asked for. With them
    // the full list has 15 entries: 1, then 8, then 6.
    for (uint32_t code : {fourcc("zv@c"), fourcc("zdev"), fourcc("zv@s"), fourcc("tDSP"), fourcc("tVDR"),
                          fourcc("zSnp")})
        all.push_back(code);
    const row rows[] = {
        {0, {}},
        {TYPELIST_EXTERNS, {ext}},
        {TYPELIST_ZOVFILES, files},
        {TYPELIST_ZOVFILES | TYPELIST_EXTERNS, externs_then_files},
        {TYPELIST_SNIPPETS | TYPELIST_COLLECTIVES, {fourcc("zv@c"), fourcc("zSnp")}},
        {TYPELIST_GENPATCHERS | TYPELIST_DEVICES | TYPELIST_SNAPSHOTS,
         {fourcc("zdev"), fourcc("zv@s"), fourcc("tDSP"), fourcc("tVDR")}},
        {0x7f, all},
    };
    for (const row &r : rows) {
        uint32_t types[TYPELIST_MAXTYPES] = {};
        // Starts at -1 so that the row without flags shows that a count of 0 is really written.
        short count = -1;
        short n = typelist_make(types, r.flags, &count);
        EXPECT_EQ(n, count) << r.flags;
        EXPECT_EQ(std::vector<uint32_t>(types, types + count), r.expected) << r.flags;
    }
}

// The count limits the search, so "JSON" in second place is not found with a count of 1. A count
// of zero or less means no restriction, and any code is accepted.
TEST_F(ExternalLoad, typelist_included_looks_at_the_first_count_codes)
{
    const uint32_t list[] = {fourcc("iLaX"), fourcc("JSON")};
    struct row {
        uint32_t code;
        short count;
        long expected;
    };
    const row rows[] = {
        {fourcc("iLaX"), 2, 1}, {fourcc("JSON"), 2, 1}, {fourcc("JSON"), 1, 0},
        {fourcc("TEXT"), 2, 0}, {fourcc("TEXT"), 0, 1}, {fourcc("TEXT"), -1, 1},
    };
    for (const row &r : rows)
        EXPECT_EQ(typelist_included(r.code, list, r.count), r.expected) << r.code << " " << r.count;
}

TEST_F(ExternalLoad, a_name_that_matched_no_class_matches_one_registered_since)
{
    t_symbol *ns = gensym("zovtest_miss_space");
    struct row {
        const char *asked;
        const char *registered; // between the two questions
        bool found_after;
    };
    const row rows[] = {
        {"ZovTest_Later", "zovtest_later", true},
        {"ZOVTEST_LATER_TWO.zvo", "zovtest_later_two", true},
        {"zovtest_never", "zovtest_other", false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.asked);
        EXPECT_EQ(class_getifloaded_casefree(ns, gensym(r.asked)), nullptr);
        // Asked twice before the class exists, so that an answer remembered from the first miss
        // would be in use. Registering the class must then make the name match.
        EXPECT_EQ(class_getifloaded_casefree(ns, gensym(r.asked)), nullptr) << "asked again";
        // Registered below and therefore not freed. In the last row another name is registered,
        // which must not turn the miss into a match.
        t_class *c = class_new(r.registered, nullptr, nullptr, sizeof(t_object), nullptr, 0);
        ASSERT_EQ(class_register(ns, c), ERR_NONE);
        EXPECT_EQ(class_getifloaded_casefree(ns, gensym(r.asked)), r.found_after ? c : nullptr);
    }
}

TEST_F(ExternalLoad, finds_loaded_classes_with_and_without_suffix_and_case)
{
    t_symbol *ns = gensym("zovtest_lookup_space");
    t_class *c = class_new("zovtest_lookup", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    ASSERT_EQ(class_register(ns, c), ERR_NONE);
    struct row {
        const char *name;
        bool exact;
        bool casefree;
    };
    // The .zvo suffix is ignored in either case by both lookups, while the name itself must match
    // in case for the exact one. Another suffix such as .txt counts as part of the name and
    // matches nothing.
    const row rows[] = {
        {"zovtest_lookup", true, true},     {"zovtest_lookup.zvo", true, true},
        {"zovtest_lookup.ZVO", true, true}, {"ZovTest_Lookup", false, true},
        {"ZOVTEST_LOOKUP.zvo", false, true}, {"zovtest_lookup.txt", false, false},
        {"zovtest_look", false, false},
    };
    for (const row &r : rows) {
        EXPECT_EQ(class_getifloaded(ns, gensym(r.name)), r.exact ? c : nullptr) << r.name;
        EXPECT_EQ(class_getifloaded_casefree(ns, gensym(r.name)), r.casefree ? c : nullptr) << r.name;
    }
    EXPECT_EQ(class_getifloaded(ns, nullptr), nullptr);
    EXPECT_EQ(class_getifloaded_casefree(ns, nullptr), nullptr);

    // Asking a name space that has none makes its empty table.
    t_symbol *fresh = gensym("zovtest_fresh_space");
    void *table = nullptr;
    // Looks into the table of name spaces directly, because class_getifloaded would make the entry
    // this check needs to be absent.
    ASSERT_NE(hashtab_lookup(_class_namespace, fresh, &table), ERR_NONE);
    EXPECT_EQ(class_getifloaded(fresh, gensym("anything")), nullptr);
    ASSERT_EQ(hashtab_lookup(_class_namespace, fresh, &table), ERR_NONE);
    EXPECT_EQ(hashtab_getsize(static_cast<hashtab *>(table)), 0);
}

// An answer of 0 means that no file may stand in for the name. That holds for "patcher", "p" and
// the constructors listed on the new-object receiver, but just for boxes or when no name space is
// given.
TEST_F(ExternalLoad, decides_when_a_file_may_be_looked_for)
{
    struct row {
        const char *name_space; // null: none given
        const char *name;
        long expected;
    };
    const row rows[] = {
        {"box", "patcher", 0},      {"box", "p", 0},          {nullptr, "patcher", 0},
        {"nobox", "patcher", 1},    {"zovtest_space", "p", 1}, {"box", "zovtest_oldbox", 0},
        {nullptr, "zovtest_oldbox", 0}, {"box", "zovtest_never", 1}, {"nobox", "zovtest_oldbox", 1},
    };
    for (const row &r : rows)
        EXPECT_EQ(class_should_check_externals(r.name_space ? gensym(r.name_space) : nullptr, gensym(r.name)),
                  r.expected)
            << (r.name_space ? r.name_space : "(none)") << " " << r.name;
}

TEST_F(ExternalLoad, loads_a_bundle_by_class_name)
{
    console_capture console;
    t_symbol *box = gensym("box");
    // The bundle must not be loaded yet, or the test would skip the loading it is about.
    ASSERT_EQ(class_getifloaded(box, gensym("zovtest_good")), nullptr);

    t_atom seven;
    atom_setlong(&seven, 7);
    // One call finds the bundle, loads it and makes an object with the argument 7.
    auto *x = static_cast<t_object *>(auxtable_checkname("zovtest_good", 1, &seven));
    ASSERT_NE(x, nullptr) << testing::PrintToString(console.texts());
    EXPECT_EQ(console.size(), 0u) << testing::PrintToString(console.texts());

    t_class *c = class_getifloaded(box, gensym("zovtest_good"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(object_class(x), c);
    // The methods return plain numbers in a pointer, so the results are cast back before
    // comparing.
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("value"))), 7);
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("bundlegiven"))), 1);
    EXPECT_EQ(object_method(x, gensym("loadingname")), gensym("zovtest_good"));
    // Nothing may stay bound to this symbol once the object has been made.
    EXPECT_EQ(gensym("#I")->s_thing, nullptr);
    object_free(x);

    EXPECT_EQ(class_getpath(c), path_of(fixtures()));
    EXPECT_EQ(c->c_filename, gensym("zovtest_good"));
    EXPECT_EQ(classname_isexternal(gensym("zovtest_good")), 1);
    EXPECT_EQ(classname_isexternal(gensym("zovtest_never")), 0);
    // Any spelling is accepted, and the answer is the symbol in the class's own spelling.
    EXPECT_EQ(auxtable_checksym(gensym("ZOVTEST_GOOD")), gensym("zovtest_good"));
    EXPECT_EQ(class_findbyname_casefree(box, gensym("zovtest_good.zvo")), c);

    // Once loaded, the lookup makes objects without loading again.
    long found = 0;
    // Made without arguments, so its value is 0 where the first object had 7. The spelling differs
    // too, and found is set to 1.
    x = static_cast<t_object *>(auxtable_search(&found, gensym("zovtest_GOOD"), 0, nullptr));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(x, gensym("value"))), 0);
    object_free(x);
}

TEST_F(ExternalLoad, reads_bundle_properties)
{
    // A class records its file without the suffix and the folder it came from.
    t_class *c = class_new("zovtest_good", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    // The class is never registered: its file name and folder are enough to find the bundle it
    // belongs to.
    class_setpath(c, path_of(fixtures()));
    struct row {
        const char *key;
        const char *expected; // null: none
    };
    const row rows[] = {
        {"zovtest_key", "zovtest value <1>"},
        {"orvfactoryexternal", "no"},
        {"zovtest_missing", nullptr},
    };
    for (const row &r : rows) {
        t_symbol *expected = r.expected ? gensym(r.expected) : nullptr;
        EXPECT_EQ(class_getproperty(c, gensym(r.key)), expected) << r.key;
        // Starts from a file name, which is found along the search path, and must agree with the
        // answer through the class.
        EXPECT_EQ(classfilename_getproperty(gensym("zovtest_good.zvo"), gensym(r.key)), expected) << r.key;
    }
    class_free(c);
    // A file that is nowhere on the search path gives null, like a missing key.
    EXPECT_EQ(classfilename_getproperty(gensym("zovtest_nowhere"), gensym("zovtest_key")), nullptr);

    hashtab *table = hashtab_new(0);
    // Reads into a table supplied and freed by the caller; a file that is missing gives -1.
    EXPECT_EQ(classfilename_doreadproperties("zovtest_good.zvo", path_of(fixtures()), table), 0);
    EXPECT_EQ(hashtab_getsize(table), 2);
    EXPECT_EQ(classfilename_doreadproperties("zovtest_nowhere.zvo", path_of(fixtures()), table), -1);
    object_free(table);
}

TEST_F(ExternalLoad, loads_a_bundle_whose_entry_point_is_main)
{
    console_capture console;
    // A bundle with just the older entry point name loads as well, and without a row on the
    // console.
    EXPECT_EQ(class_load(gensym("zovtest_mainonly")), 0);
    EXPECT_NE(class_getifloaded(gensym("box"), gensym("zovtest_mainonly")), nullptr);
    EXPECT_EQ(console.size(), 0u) << testing::PrintToString(console.texts());
}

TEST_F(ExternalLoad, a_bundle_without_entry_point_fails_once_until_the_queue_runs)
{
    console_capture console;
    const std::pair<long, std::string> refusal = {
        POST_KIND_ERROR, "zovtest_noentry: unable to load extern, object has no function named 'ext_main' or 'main'"};
    // The first failure is posted and remembered.
    EXPECT_EQ(class_load(gensym("zovtest_noentry")), -1);
    EXPECT_EQ(rows_of(console), (std::vector<std::pair<long, std::string>>{refusal}));

    EXPECT_EQ(class_load(gensym("zovtest_noentry")), -1);
    EXPECT_EQ(console.size(), 1u) << "a known failure is refused silently";

    // Running the queue clears the remembered failures, so the next call tries the bundle again
    // and posts the same row a second time.
    sched_dequeue();
    EXPECT_EQ(class_load(gensym("zovtest_noentry")), -1);
    EXPECT_EQ(rows_of(console), (std::vector<std::pair<long, std::string>>{refusal, refusal}));
}

TEST_F(ExternalLoad, a_broken_executable_posts_the_loaders_text)
{
    temp_folder tmp;
    // The header names the x86-64 machine but has nothing behind it, so an x86-64 system gets past
    // the architecture check and fails in the system loader.
    write_bundle(tmp.path(), "zovtest_broken", elf_image(62 /* x86-64 */));
    zov_test::search_path_set({tmp.path()});
    console_capture console;

    EXPECT_EQ(class_load(gensym("zovtest_broken")), -1);
    std::vector<std::pair<long, std::string>> rows = rows_of(console);
    // One failure gives two rows: a fixed text, then the system loader's own words.
    ASSERT_EQ(rows.size(), 2u) << testing::PrintToString(console.texts());
    EXPECT_EQ(rows[0], std::make_pair(long{POST_KIND_ERROR}, std::string("zovtest_broken: unable to load object "
                                                                         "bundle executable")));
    EXPECT_EQ(rows[1].first, POST_KIND_ERROR);
    std::string exe = tmp.path() + "/zovtest_broken.zvo/Contents/Linux/zovtest_broken.so: ";
    // Searching backwards from position 0 can match just at the start, so this asks whether the
    // row begins with a space and the path of the executable.
    EXPECT_EQ(rows[1].second.rfind(" " + exe, 0), 0u) << rows[1].second;
    // The 1 is the leading space. More text must follow the path, but its wording belongs to the
    // system and is not compared.
    EXPECT_GT(rows[1].second.size(), exe.size() + 1) << "the loader says why";

    EXPECT_EQ(class_load(gensym("zovtest_broken")), -1);
    EXPECT_EQ(console.size(), 2u) << "a known failure is refused silently";
    sched_dequeue();
    EXPECT_EQ(class_load(gensym("zovtest_broken")), -1);
    EXPECT_EQ(console.size(), 4u) << "tried again after the queue ran";
}

TEST_F(ExternalLoad, a_wrong_architecture_is_reported_once_per_top_level_patcher)
{
    temp_folder tmp;
    write_bundle(tmp.path(), "zovtest_arm", elf_image(183 /* AArch64 */));
    zov_test::search_path_set({tmp.path()});
    console_capture console;
    const std::pair<long, std::string> refusal = {POST_KIND_ERROR,
                                                  "zovtest_arm: could not load due to incorrect architecture"};

    // The load fails in the same way, but the report is tied to a patcher and there is none here.
    EXPECT_EQ(class_load(gensym("zovtest_arm")), -1);
    EXPECT_EQ(console.size(), 0u) << "outside a patcher nothing is logged";
    {
        patcher_context first;
        EXPECT_EQ(class_load(gensym("zovtest_arm")), -1);
        // The second failure in the same patcher adds no row.
        EXPECT_EQ(class_load(gensym("zovtest_arm")), -1);
        EXPECT_EQ(rows_of(console), (std::vector<std::pair<long, std::string>>{refusal}));

        t_object *log = nullptr;
        // The patcher keeps a table of these failures in its obex, from bundle name to reason,
        // which is how a repeat is recognised.
        ASSERT_EQ(object_obex_lookup(first.patcher, gensym("failedexternals_arch"), &log), ERR_NONE);
        t_symbol *reason = nullptr;
        EXPECT_EQ(hashtab_lookupsym(reinterpret_cast<hashtab *>(log), gensym("zovtest_arm"), &reason), ERR_NONE);
        EXPECT_EQ(reason, gensym("could not load due to incorrect architecture"));
    }
    {
        // Another patcher has no such table yet, so the same bundle is reported once more.
        patcher_context second;
        EXPECT_EQ(class_load(gensym("zovtest_arm")), -1);
        EXPECT_EQ(rows_of(console), (std::vector<std::pair<long, std::string>>{refusal, refusal}));
    }
}

TEST_F(ExternalLoad, without_external_priority_the_external_type_is_still_tried_first)
{
    temp_folder tmp;
    write_file(tmp / "zovtest_abs.zovpat", "{ \"patcher\": {} }\n");
    write_file(tmp / "zovtest_absonly.zovpat", "{ \"patcher\": {} }\n");
    // The folder with the patchers comes first, so a search that went by folder would find
    // zovtest_abs.zovpat before the bundle.
    zov_test::search_path_set({tmp.path(), fixtures()});

    // Off, the patcher types join the search: a patcher found is not loaded
    // as an external. Completion goes by type before folder, and the
    // external type comes first, so a bundle of the name still wins.
    g_zov_externalpriority = 0;
    EXPECT_EQ(class_load(gensym("zovtest_absonly")), -1) << "an abstraction, not an external";
    EXPECT_EQ(class_load(gensym("zovtest_abs")), 0) << "the bundle's type is tried first";
    EXPECT_NE(class_getifloaded(gensym("box"), gensym("zovtest_abs")), nullptr);

    // With priority on, patcher types are not searched at all. The answer is still -1, now because
    // nothing is found.
    g_zov_externalpriority = 1;
    EXPECT_EQ(class_load(gensym("zovtest_absonly")), -1);
}

TEST_F(ExternalLoad, refusals_before_loading)
{
    console_capture console;
    temp_folder tmp;
    // Two kinds of bad bundle: a plain file with the bundle suffix, and a folder with the suffix
    // but nothing in it.
    write_file(tmp / "zovtest_plain.zvo", "not a folder");
    fs::create_directories(tmp / "zovtest_nothing.zvo");
    short path = path_of(tmp.path());

    EXPECT_EQ(class_load(nullptr), -1);
    EXPECT_EQ(class_load(gensym("zovtest_not_anywhere")), -1);
    EXPECT_EQ(external_load("zovtest_plain.zvo", path, gensym("zovtest_plain")), -1) << "not a package";
    // Fails like the call above it, but posts nothing itself.
    EXPECT_EQ(external_bundleload(&path, "zovtest_plain.zvo", gensym("zovtest_plain"), path), -1);
    EXPECT_EQ(external_load("zovtest_nothing.zvo", path, gensym("zovtest_nothing")), -1) << "no executable";

    // One row comes from the plain file and two from the empty folder; the null name and the
    // unknown name are refused silently. The third row is not compared.
    ASSERT_EQ(console.size(), 3u) << testing::PrintToString(console.texts());
    EXPECT_EQ(rows_of(console)[0], std::make_pair(long{POST_KIND_ERROR},
                                                  std::string("can't load extern zovtest_plain.zvo from memory")));
    EXPECT_EQ(rows_of(console)[1], std::make_pair(long{POST_KIND_ERROR},
                                                  std::string("zovtest_nothing: unable to load object bundle "
                                                              "executable")));
}

TEST_F(ExternalLoad, legacy_lookups)
{
    console_capture console;
    EXPECT_EQ(force_install(), 0);
    EXPECT_EQ(rows_of(console),
              (std::vector<std::pair<long, std::string>>{{POST_KIND_BUG, "force_install: no longer supported"}}));

    // Starts at 1 so that the 0 below must have been written by the call.
    long found = 1;
    EXPECT_EQ(auxtable_search(&found, gensym("zovtest_unknown_box"), 0, nullptr), nullptr);
    EXPECT_EQ(found, 0);
    // While this is set, a caller that relies on found alone would expect an object that is not
    // there. It is reset before the next lookups, which need the normal answer.
    g_zov_memislow = 1;
    EXPECT_EQ(auxtable_search(&found, gensym("zovtest_unknown_box"), 0, nullptr), nullptr);
    EXPECT_EQ(found, 1) << "low memory answers found and makes nothing";
    g_zov_memislow = 0;
    EXPECT_EQ(auxtable_checkname("zovtest_unknown_box", 0, nullptr), nullptr);
    EXPECT_EQ(auxtable_checksym(gensym("zovtest_unknown_box")), nullptr);

    t_class *c = class_new("zovtest_pathless", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    EXPECT_EQ(class_getpath(c), 0);
    // Any number is stored as it is, including a negative one; a class that was given no path
    // answers 0.
    EXPECT_EQ(class_setpath(c, -5), ERR_NONE);
    EXPECT_EQ(class_getpath(c), -5);
    EXPECT_EQ(class_setpath(nullptr, -5), ERR_FAILED);
    EXPECT_EQ(class_getpath(nullptr), 0);
    class_free(c);
}

TEST_F(ExternalLoad, verifies_factory_versions_part_by_part)
{
    const char *app = zov_core_version_text();
    int major = 0, minor = 0, patch = 0;
    // The other versions are built from these three numbers, so the test holds for any application
    // version of this form.
    ASSERT_EQ(std::sscanf(app, "%d.%d.%d", &major, &minor, &patch), 3);
    temp_folder tmp;
    // With an application at 9.0.0 this gives 10.0.0 as newer and 8.16.0 as older. Packed with
    // four bits for each part, 8.16.0 would become 0x900, the same as 9.0.0, and would no longer
    // count as older.
    std::string newer = std::to_string(major + 1) + ".0.0";
    // Packed into one number, 16 minor steps would pass for the next major.
    std::string older = std::to_string(major - 1) + ".16.0";
    // The executables are empty, so the different answers for these three bundles come from their
    // versions.
    write_bundle(tmp.path(), "zovtest_newer", "", version_plist(newer));
    write_bundle(tmp.path(), "zovtest_older", "", version_plist(older));
    write_bundle(tmp.path(), "zovtest_same", "", version_plist(app));
    short path = path_of(tmp.path());
    char shipped[64];
    // Rebuilt from the three numbers, since the messages show the version in that form.
    std::snprintf(shipped, sizeof shipped, "%d.%d.%d", major, minor, patch);

    struct row {
        const char *file;
        // With 0 the answer is the same but nothing is posted. The result is 1 for newer, -1 for
        // older and 0 for equal.
        long post;
        long expected;
        std::vector<std::pair<long, std::string>> rows;
    };
    const row rows[] = {
        {"zovtest_same.zvo", 1, 0, {}},
        {"zovtest_newer.zvo", 0, 1, {}},
        {"zovtest_newer.zvo",
         1,
         1,
         {{POST_KIND_BUG, "You are using a newer version of 'zovtest_newer' (" + newer +
                              ") than was shipped with Zov " + shipped + "."},
          {POST_KIND_BUG, "Please verify your installation and your search paths."}}},
        {"zovtest_older.zvo",
         1,
         -1,
         {{POST_KIND_BUG, "You are using an older version of 'zovtest_older' (" + older +
                              ") than was shipped with Zov " + shipped + "."},
          {POST_KIND_BUG, "Please verify your installation and your search paths."}}},
    };
    for (const row &r : rows) {
        console_capture console;
        // The name is the file name up to its first dot.
        std::string name = std::string(r.file).substr(0, std::string(r.file).find('.'));
        EXPECT_EQ(classfilename_verify_version(r.file, path, gensym(name.c_str()), r.post), r.expected) << r.file;
        EXPECT_EQ(rows_of(console), r.rows) << r.file;
    }

    // Not shipped with the application: only the checks before loading.
    EXPECT_EQ(classfilename_verify_version("zovtest_good.zvo", path_of(fixtures()), gensym("zovtest_good"), 1), 0);
    // There is no property list, so no version is compared, but the wrong machine in the header is
    // still refused.
    write_bundle(tmp.path(), "zovtest_arm2", elf_image(183));
    EXPECT_EQ(classfilename_verify_version("zovtest_arm2.zvo", path, gensym("zovtest_arm2"), 1), -1);
    EXPECT_EQ(classfilename_verify_version("zovtest_good.zvo", 0, gensym("zovtest_good"), 1), 0);
    EXPECT_EQ(classfilename_verify_version("zovtest_factory.zvo", path_of(fixtures()), gensym("zovtest_factory"), 1),
              0);
}

TEST_F(ExternalLoad, the_reference_page_loader_fetches_in_slices)
{
    s_app->refpages.clear();
    // Restored below. The steps in between use EXPECT, which does not leave the test, so the old
    // value does come back.
    long throttle = s_sched_qthrottle;
    // Allows two entries for each run of the queue. Three classes with names therefore take two
    // runs: a and b first, then c.
    s_sched_qthrottle = 2;
    std::vector<t_class *> classes;
    for (const char *name : {"zovtest_ref_a", "zovtest_ref_b", "zovtest_ref_c"}) {
        classes.push_back(class_new(name, nullptr, nullptr, sizeof(t_object), nullptr, 0));
        class_ref_loader_enqueue(classes.back());
    }
    // Queued like the others, but no page is ever asked for, as the final list of three names
    // shows.
    t_class *nameless = class_new("", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_ref_loader_enqueue(nameless);
    EXPECT_EQ(s_app->refpages.size(), 0u) << "fetched later, on the queue";

    sched_dequeue();
    EXPECT_EQ(s_app->refpages, (std::vector<t_symbol *>{gensym("zovtest_ref_a"), gensym("zovtest_ref_b")}));
    sched_dequeue();
    EXPECT_EQ(s_app->refpages,
              (std::vector<t_symbol *>{gensym("zovtest_ref_a"), gensym("zovtest_ref_b"), gensym("zovtest_ref_c")}));
    s_sched_qthrottle = throttle;

    // The first call has a loader to shut down and answers 1, the second has none. It comes before
    // the classes are freed, so that no queue refers to them any more.
    EXPECT_EQ(class_ref_loader_shutdown(), 1);
    EXPECT_EQ(class_ref_loader_shutdown(), 0);
    for (t_class *c : classes)
        class_free(c);
    class_free(nameless);
}

}

namespace {

// Handed to obj_new, which has no class for the empty list pointer it is given; c_new makes that
// class here.
void set_up_refpage_class(void *)
{
    c_new(gensym("zovtest_ref_legacy"), nullptr, sizeof(t_object), 0, 0);
}

}

TEST_F(ExternalLoad, legacy_installation_asks_for_the_reference_page_at_idle_time)
{
    s_app->refpages.clear();
    messlist newmess{};
    newmess.m_sym = gensym("zovtest_ref_setup");
    // setup takes no name, so the name has to be set by this call first. The class made below asks
    // for its page as "zovtest_ref_setup".
    c_setup(&newmess, newmess.m_sym, 0, nullptr);
    messlist *list = nullptr;
    setup(&list, reinterpret_cast<method>(reinterpret_cast<void (*)()>(old_box_new)), nullptr, sizeof(t_object),
          nullptr, 0);
    // Finishes the class begun by setup, which is the point where its page is queued.
    t_class *c = c_install(&list);
    ASSERT_NE(c, nullptr);
    messlist *legacy = nullptr;
    // The second older way to make a class: the list pointer is null, so the setup function runs
    // before the instance is made.
    void *instance = obj_new(&legacy, reinterpret_cast<method>(reinterpret_cast<void (*)()>(set_up_refpage_class)));
    ASSERT_NE(instance, nullptr);
    object_free(instance);
    EXPECT_EQ(s_app->refpages.size(), 0u) << "fetched later, on the queue";

    sched_dequeue();
    // The box class is also queued by its registration, so its name may come twice.
    auto asked = [](const char *name) {
        // Asks whether the name came up at all, not how often.
        return std::count(s_app->refpages.begin(), s_app->refpages.end(), gensym(name)) > 0;
    };
    EXPECT_TRUE(asked("zovtest_ref_setup"));
    EXPECT_TRUE(asked("zovtest_ref_legacy"));
}

TEST_F(ExternalLoad, an_entry_point_registering_another_name_runs_once)
{
    console_capture console;
    // The class name differs from the name of its bundle, so this link has to exist before the
    // load.
    nametab_add(gensym("zovtest_otherclass"), gensym("zovtest_renamed"), gensym(""), nullptr);
    EXPECT_EQ(class_load(gensym("zovtest_otherclass")), 0);
    EXPECT_NE(class_getifloaded(gensym("box"), gensym("zovtest_otherclass")), nullptr);
    // The bundle posts a row on each run of its entry point, so a single row with the number 1
    // shows that it ran once.
    EXPECT_EQ(console.texts(), std::vector<std::string>{"zovtest_renamed: entry point run 1"});
}
