// Object category data: the main file and the packages' files merged, the
// categories walked in order, the lookups published by name, the filter.
#include "browsers/objects/objdata.h"

#include "core/object/interfaces/logging_support.h"
#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using texts = std::vector<std::string>;

// Makes the folder if needed and returns its id, or 0 when a path call fails. When the first call
// leaves a name over, the second one resolves it inside the folder found so far.
short folder_of(const fs::path &p)
{
    fs::create_directories(p);
    short folder = 0;
    char name[MAX_PATH_CHARS] = "";
    if (path_frompathname(p.c_str(), &folder, name) != 0)
        return 0;
    if (name[0] && path_getpath(folder, name, &folder) != 0)
        return 0;
    return folder;
}

// Makes the parent folders first, because an ofstream doesn't create them and would write nothing.
void write(const fs::path &p, const std::string &text)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

// Lists the names in the order the category stores them. A category that doesn't exist gives the
// same empty list as one without members, and a record without a name shows as "?".
texts members(t_symbol *category)
{
    texts out;
    for (long i = 0; i < zov_browsers::objdata_categorycount(); ++i)
        if (zov_browsers::objdata_categoryname(i) == category)
            for (long n = 0; n < zov_browsers::objdata_categorysize(i); ++n) {
                t_symbol *s = nullptr;
                dictionary_getsym(zov_browsers::objdata_categoryobject(i, n), gensym("name"), &s);
                out.emplace_back(s ? s->s_name : "?");
            }
    return out;
}

texts category_names()
{
    texts out;
    for (long i = 0; i < zov_browsers::objdata_categorycount(); ++i)
        out.emplace_back(zov_browsers::objdata_categoryname(i)->s_name);
    return out;
}

t_atom_long flags_of(const char *name)
{
    // Stays at -1 when the record has no flags entry, which tells that case from a real value of
    // 0.
    t_atom_long f = -1;
    dictionary_getlong(zov_browsers::objdata_record(gensym(name)), gensym("flags"), &f);
    return f;
}

// Each record tests one rule: analyzer~ has Unlisted in the middle of its categories, abs names
// two that differ in case, toggle has categories inside and outside its palette, slider has them
// only inside, and vdr.movie has an empty one. shared also turns up in a package, so that the two
// files compete for it.
const char *k_main = R"({
  "metro": {"category": ["Timing", "Basic"], "digest": "Output a bang at regular intervals"},
  "zl": {"category": ["Lists"]},
  "analyzer~": {"category": ["Sonra Analysis", "Unlisted", "Math"]},
  "Abs": {"category": ["Math"]},
  "abs": {"category": ["math", "Math"]},
  "toggle": {"category": ["Basic"], "palette": {"category": ["Buttons", "Interface"], "pic": "toggle.svg"}},
  "slider": {"palette": {"category": ["Sliders"], "caption": "Slider", "action": "slider"}},
  "vdr.movie": {"category": ["Vidra Playback", ""]},
  "shared": {"category": ["Main"]}
})";

// The category data is global to the program. Each test loads its own through load(), and TearDown
// drops it, so no records pass from one test to the next.
class objdata_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        home = new zov_test::temp_home;
        zov_test::kernel_init_editor();
        // The kernel's own log ends, so that the lines reach the test's.
        logging_shutdown();
    }
    static void TearDownTestSuite()
    {
        zov_browsers::objdata_reset();
        delete home;
    }
    void TearDown() override { zov_browsers::objdata_reset(); }

    // Writes the main file and two packages, then loads them.
    long load(const char *main, const std::string &first_package, const std::string &second_package)
    {
        // A new folder for each call, so files written for an earlier load can't be found by this
        // one.
        const fs::path root = fs::path(home->path()) / ("data" + std::to_string(++serial));
        if (main)
            write(root / "interfaces/obj-qlookup.json", main);
        write(root / "alpha/interfaces/mine-obj-qlookup.json", first_package);
        write(root / "beta/interfaces/more-obj-qlookup.json", second_package);
        const short packages[] = {folder_of(root / "alpha/interfaces"), folder_of(root / "beta/interfaces")};
        // folder_of makes the interfaces folder even when there is no main file, so that case
        // tests a missing file and not a missing folder. The packages go in with alpha first, and
        // that order decides which of two equal records stays.
        return zov_browsers::objdata_load(folder_of(root / "interfaces"), packages, 2);
    }

    static inline zov_test::temp_home *home = nullptr;
    static inline int serial = 0;
};

TEST_F(objdata_test, files_classes_by_category_in_name_order_and_walks_up_to_unlisted)
{
    // Opened before the load, so the line about the empty category lands in it.
    zov_test::log_session log;
    ASSERT_EQ(load(k_main, R"({"shared": {"category": ["Package"]}, "pkgobj": {"category": ["Package"]}})",
                   R"({"pkgobj": {"category": ["Other"]}, "late": {"category": ["Math"]}})"),
              0);
    // The main file and the earlier package keep their records.
    EXPECT_EQ(members(gensym("Main")), texts{"shared"});
    EXPECT_EQ(members(gensym("Package")), texts{"pkgobj"});
    // Both packages define pkgobj. alpha comes first, so beta's record is dropped and its category
    // Other isn't made at all.
    EXPECT_EQ(members(gensym("Other")), texts{});
    // Case-insensitive, equal names after the earlier ones.
    EXPECT_EQ(members(gensym("Math")), (texts{"Abs", "abs", "late"}));
    // The walk files analyzer~ here and stops at Unlisted, so the Math that follows in its record
    // doesn't list it above.
    EXPECT_EQ(members(gensym("Sonra Analysis")), texts{"analyzer~"});
    EXPECT_EQ(flags_of("analyzer~"), 8);
    EXPECT_EQ(flags_of("vdr.movie"), 16);
    EXPECT_EQ(flags_of("metro"), 0);
    // A palette files under its own categories only.
    EXPECT_EQ(members(gensym("Buttons")), texts{"toggle"});
    // toggle names Basic too, but outside its palette, so metro is alone here.
    EXPECT_EQ(members(gensym("Basic")), texts{"metro"});
    EXPECT_EQ(flags_of("toggle"), 1);
    t_symbol *s = nullptr;
    // A palette without a caption gets the class name; slider below has a caption of its own and
    // keeps it.
    dictionary_getsym(zov_browsers::objdata_record(gensym("toggle")), gensym("palette_caption"), &s);
    EXPECT_EQ(s, gensym("toggle"));
    dictionary_getsym(zov_browsers::objdata_record(gensym("toggle")), gensym("pic"), &s);
    EXPECT_EQ(s, gensym("toggle.svg"));
    dictionary_getsym(zov_browsers::objdata_record(gensym("slider")), gensym("palette_caption"), &s);
    EXPECT_EQ(s, gensym("Slider"));
    dictionary_getsym(zov_browsers::objdata_record(gensym("slider")), gensym("palette_action"), &s);
    EXPECT_EQ(s, gensym("slider"));
    // Names are sorted without regard to case, and of the two that differ only in case the capital
    // one comes first. Unlisted isn't among them.
    EXPECT_EQ(category_names(), (texts{"Basic", "Buttons", "Interface", "Lists", "Main", "Math", "math",
                                       "Package", "Sliders", "Sonra Analysis", "Timing", "Vidra Playback"}));
    bool empty_logged = false;
    const auto lines = log.finish();
    // Looks for the one line among all that were logged, so other messages don't disturb the test.
    for (const auto &line : lines)
        empty_logged |= line.text == "vdr.movie has an empty category";
    EXPECT_TRUE(empty_logged);
}

TEST_F(objdata_test, a_missing_main_file_leaves_no_data_and_an_unreadable_package_is_skipped)
{
    {
        // The block ends these captures before the second half of the test starts a console
        // capture of its own.
        zov_test::console_capture cap;
        zov_test::log_session log;
        EXPECT_EQ(load(nullptr, "{}", "{}"), -1);
        bool logged = false;
        for (const auto &line : log.finish())
            logged |= line.text == "no obj-qlookup.json in your interfaces folder";
        EXPECT_TRUE(logged);
        // A missing main file is told to the log and not to the console.
        EXPECT_EQ(cap.size(), 0u);
    }
    EXPECT_EQ(zov_browsers::objdata_categorycount(), 0);
    EXPECT_EQ(objdata_ismemberofcategory(gensym("metro"), gensym("Timing")), 0);
    // Without data the lookups aren't published either, so a caller that finds them by name has to
    // check for null.
    EXPECT_EQ(gensym("objdata_ismemberofcategory")->s_thing, nullptr);
    EXPECT_EQ(gensym("objdata_getcategorybadge")->s_thing, nullptr);
    EXPECT_EQ(objdata_performfilter([](void *, t_symbol *, t_symbol *, long, t_symbol *) -> long { return 1; },
                                    nullptr, 0, 0, nullptr),
              nullptr);

    zov_test::console_capture cap;
    // The broken package costs only its own records: the load still succeeds, the console names
    // the file, and the next package's late is filed.
    ASSERT_EQ(load(k_main, "{ not json", R"({"late": {"category": ["Math"]}})"), 0);
    EXPECT_EQ(cap.texts(), texts{"objdata_init: error reading dictionary mine-obj-qlookup.json"});
    EXPECT_EQ(members(gensym("Math")), (texts{"Abs", "abs", "late"}));
}

TEST_F(objdata_test, adds_classes_sets_badges_and_publishes_the_lookups)
{
    ASSERT_EQ(load(k_main, "{}", "{}"), 0);
    using ismember_fn = long (*)(t_symbol *, t_symbol *);
    using badge_fn = t_symbol *(*)(t_symbol *);
    // The lookups are published as bare function pointers in a symbol's s_thing. The casts carry
    // the signature, so both aliases have to change along with the functions.
    auto ismember = reinterpret_cast<ismember_fn>(gensym("objdata_ismemberofcategory")->s_thing);
    auto badge = reinterpret_cast<badge_fn>(gensym("objdata_getcategorybadge")->s_thing);
    ASSERT_NE(ismember, nullptr);
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(ismember(gensym("metro"), gensym("Ostra")), 0);
    EXPECT_EQ(ismember(gensym("metro"), gensym("Timing")), 1);

    objdata_addobjecttocategory(gensym("toggle"), gensym("Timing"));
    objdata_addobjecttocategory(gensym("metro"), gensym("Timing"));
    objdata_addobjecttocategory(gensym("nosuch"), gensym("Timing"));
    objdata_addobjecttocategory(gensym("metro"), gensym("Ostra"));
    // toggle is new here, and metro, which was in the category already, is listed a second time.
    // nosuch has no record and adds nothing.
    EXPECT_EQ(members(gensym("Timing")), (texts{"metro", "metro", "toggle"}));
    EXPECT_EQ(ismember(gensym("toggle"), gensym("Timing")), 1);
    EXPECT_EQ(flags_of("toggle"), 1);
    t_object *palette = nullptr;
    long ac = 0;
    t_atom *av = nullptr;
    dictionary_getdictionary(zov_browsers::objdata_record(gensym("toggle")), gensym("palette"), &palette);
    dictionary_getatoms(reinterpret_cast<t_dictionary *>(palette), gensym("category"), &ac, &av);
    // toggle has a palette, so the new category goes to the end of the palette's list, after
    // Buttons and Interface.
    ASSERT_EQ(ac, 3);
    EXPECT_EQ(atom_getsym(av + 2), gensym("Timing"));

    EXPECT_EQ(badge(gensym("Math")), nullptr);
    objdata_setcategorybadge(gensym("Math"), gensym("new"));
    objdata_setcategorybadge(gensym("Math"), gensym("beta"));
    // A second badge replaces the first, and a category without one gives null.
    EXPECT_EQ(badge(gensym("Math")), gensym("beta"));
}

struct query_item {
    t_object ob;
};

// Plays a stored query. It allocates both arrays and hands them over through the out pointers,
// with names and roles matching by index.
void query_execute(query_item *, long *count, t_symbol ***names, t_symbol ***roles)
{
    *count = 3;
    *names = static_cast<t_symbol **>(sysmem_newptr(3 * sizeof(t_symbol *)));
    *roles = static_cast<t_symbol **>(sysmem_newptr(3 * sizeof(t_symbol *)));
    // The names are out of order to show that the filter sorts them, and "skip" is there for the
    // test's filter function to refuse.
    const char *n[] = {"zeta", "Alpha", "skip"};
    for (int i = 0; i < 3; ++i) {
        (*names)[i] = gensym(n[i]);
        (*roles)[i] = gensym("object");
    }
}

// The label becomes the name of the category the query's results are filed under.
void query_getlabel(query_item *, t_symbol **label)
{
    *label = gensym("Found");
}

t_object *make_query_item()
{
    // The class is registered once, while each call of the function makes a new object that the
    // caller frees.
    static t_class *c = [] {
        t_class *k = class_new("objdatatestquery", nullptr, nullptr, sizeof(query_item), nullptr, 0);
        class_addmethod(k, fn_cast<method>(query_execute), "execute", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(query_getlabel), "getlabel", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return static_cast<t_object *>(object_alloc(c));
}

texts result_members(hashtab *result, const char *category)
{
    texts out;
    void *held = nullptr;
    // A category missing from the result gives no names, so the tests can expect an empty list for
    // one the filter left out.
    if (hashtab_lookup(result, gensym(category), &held) != ERR_NONE || !held)
        return out;
    linklist *objects = static_cast<t_objdata_category *>(held)->objects;
    for (t_atom_long i = 0; i < linklist_getsize(objects); ++i) {
        t_symbol *s = nullptr;
        dictionary_getsym(static_cast<t_dictionary *>(linklist_getindex(objects, i)), gensym("name"), &s);
        out.emplace_back(s->s_name);
    }
    return out;
}

TEST_F(objdata_test, the_filter_gathers_kept_classes_and_query_members_by_category)
{
    ASSERT_EQ(load(k_main, "{}", "{}"), 0);
    struct call {
        std::string name, digest;
        long flags;
        std::string kind;
    };
    std::vector<call> calls;
    // The lambda captures nothing, so it can be passed as a plain function pointer; the record of
    // calls reaches it through data. It refuses zl and skip and keeps the rest.
    auto keep = [](void *data, t_symbol *name, t_symbol *digest, long flags, t_symbol *kind) -> long {
        static_cast<std::vector<call> *>(data)->push_back(
            {name->s_name, digest ? digest->s_name : "", flags, kind->s_name});
        return std::string(name->s_name) != "skip" && std::string(name->s_name) != "zl";
    };
    hashtab *own = objdata_performfilter(keep, &calls, 0, 0, nullptr);
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(calls.front().name, "metro");
    EXPECT_EQ(calls.front().digest, "Output a bang at regular intervals");
    EXPECT_EQ(calls.front().kind, "object");
    // Own categories, "Unlisted" skipped but the walk goes on; no palette ones.
    EXPECT_EQ(result_members(own, "Math"), (texts{"Abs", "abs", "analyzer~"}));
    EXPECT_EQ(result_members(own, "Buttons"), texts{});
    // zl was the only class in Lists, and the filter function refused it.
    EXPECT_EQ(result_members(own, "Lists"), texts{});
    objdata_freefilter(own);

    t_object *item = make_query_item();
    calls.clear();
    // Flags of 3 make the walk use the palettes' categories, and one query item is passed along
    // with them.
    hashtab *palette = objdata_performfilter(keep, &calls, 3, 1, &item);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(result_members(palette, "Buttons"), texts{"toggle"});
    // The classes in Math have no palette, so this walk leaves them out.
    EXPECT_EQ(result_members(palette, "Math"), texts{});
    EXPECT_EQ(result_members(palette, "Found"), (texts{"Alpha", "zeta"}));
    // The query's names are offered after the classes, so the last call is one of them, and its
    // kind is the role that query_execute gave.
    EXPECT_EQ(calls.back().flags, 2);
    EXPECT_EQ(calls.back().kind, "object");
    objdata_freefilter(palette);
    // The filter doesn't take over the item, which stays the test's to free.
    object_free(item);
}

TEST_F(objdata_test, the_filter_tells_a_missing_digest_from_an_empty_one)
{
    // Four kinds of digest: none, empty, worded and a number. The number isn't text and counts as
    // missing, while the empty one arrives as a symbol of its own.
    ASSERT_EQ(load(R"({
  "none": {"category": ["Math"]},
  "empty": {"category": ["Math"], "digest": ""},
  "worded": {"category": ["Math"], "digest": "Add two numbers"},
  "number": {"category": ["Math"], "digest": 7}
})", "{}", "{}"),
              0);
    std::map<std::string, t_symbol *> seen;
    auto keep = [](void *data, t_symbol *name, t_symbol *digest, long, t_symbol *) -> long {
        (*static_cast<std::map<std::string, t_symbol *> *>(data))[name->s_name] = digest;
        return 1;
    };
    hashtab *result = objdata_performfilter(keep, &seen, 0, 0, nullptr);
    ASSERT_NE(result, nullptr);
    const struct {
        const char *name;
        // Equal strings give the same symbol, so comparing pointers compares the texts, and null
        // stands for a missing digest.
        t_symbol *digest;
    } rows[] = {{"none", nullptr}, {"empty", gensym("")}, {"worded", gensym("Add two numbers")}, {"number", nullptr}};
    for (const auto &row : rows) {
        // Has to come before the next line: seen[] would add a null for a name that was never
        // offered, and the rows that expect null would then pass.
        ASSERT_EQ(seen.count(row.name), 1u) << row.name;
        EXPECT_EQ(seen[row.name], row.digest) << row.name;
    }
    objdata_freefilter(result);
}

TEST_F(objdata_test, a_filter_result_walks_basic_first_then_byte_order)
{
    // The object lists can be null because the sort looks at the names alone.
    t_objdata_category lower{gensym("basic"), nullptr}, audio{gensym("Audio"), nullptr},
        basic{gensym("Basic"), nullptr};
    linklist *list = linklist_new();
    // The elements are local variables. The flag makes the list hold them as plain data, so
    // freeing the list at the end leaves them alone.
    linklist_flags(list, CONTAINER_FLAG_DATA);
    for (t_objdata_category *c : {&lower, &audio, &basic})
        linklist_append(list, c);
    linklist_sort(list, fn_cast<method>(objdata_categoryname_sort));
    texts order;
    for (t_atom_long i = 0; i < linklist_getsize(list); ++i)
        order.emplace_back(static_cast<t_objdata_category *>(linklist_getindex(list, i))->name->s_name);
    // By bytes Audio would come before Basic, as A is 65 and B is 66, but Basic is moved to the
    // front. The rule takes the exact spelling: basic, with a small b at 98, stays behind both.
    EXPECT_EQ(order, (texts{"Basic", "Audio", "basic"}));
    object_free(list);
}

}
