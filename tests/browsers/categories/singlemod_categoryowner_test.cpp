// The single-module owner through the query model (folders as tabs, module
// prefixes cut, short searches) and its toolbar button.
#include "browsers/categories/singlemod_categoryowner.h"

#include "app/interface/jmenu_records.h"
#include "app/interface/jtoolbar.h"
#include "owner_fixture.h"
#include "support/kernel_fixture.h"
#include "database/packages/packages.h"
#include "zov/jmenu.h"
#include "zov/path.h"

#include <filesystem>

namespace {

using zov_test::texts;

// The tests drive the owner of one package's modules: rows are seeded, the package is defined as a
// module with a name prefix, and the owner's tabs, searches, details and drag names are compared
// with texts. Further tests enter a command in a toolbar and let start-up find module packages in
// folders made on disk. The module definition has to come before an owner is made, because the
// owner reports the prefix given there.
t_symbol *S(const char *s)
{
    return gensym(s);
}

class singlemod_categoryowner_test : public zov_test::owner_suite {
protected:
    static void SetUpTestSuite()
    {
        // other.json also lies in a folder named Time but belongs to another package, so it shows
        // that the list is bound to the package and not to the folder name. plain.zovsnip has no
        // "pk." prefix to cut.
        start_owners({
            {"pk.delay.json", "pk.delay", "clipping", "/p/My Pack/clippings/Time", "My Pack", nullptr, "Echoes",
             nullptr},
            {"pk.gate.json", "pk.gate", "clipping", "/p/My Pack/clippings/Dynamics", "My Pack", nullptr, nullptr,
             nullptr},
            {"plain.zovsnip", "plain", "snippetfile", "/p/My Pack/snippets", "My Pack", nullptr, nullptr, nullptr},
            {"other.json", "other", "clipping", "/p/Other/clippings/Time", "Other", nullptr, nullptr, nullptr},
        });
        // The definition is a pair, package name then prefix; "pk." is read back below as the
        // owner's prefix attribute.
        t_atom a[2];
        atom_setsym(a, S("My Pack"));
        atom_setsym(a + 1, S("pk."));
        categoryowner_definemodule(2, a);
        singlemod_categoryowner_initclass();
    }
    static void TearDownTestSuite() { stop_suite(); }
};

TEST_F(singlemod_categoryowner_test, a_package_lists_its_modules_by_folder)
{
    t_object *o = singlemod_categoryowner_new(S("My Pack"), S("box"));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(object_attr_getsym(o, S("label")), S("My Pack"));
    EXPECT_EQ(object_attr_getsym(o, S("prefix")), S("pk."));
    basepass(o);
    // A clipping's tab is the folder below clippings, such as Time, while a snippet lying directly
    // in snippets gives that folder's own name.
    EXPECT_EQ(tabs(o), (texts{"All", "Recent", "Dynamics", "Time", "snippets"}));
    // Text is matched against the name after the cut: "ga" begins "gate", though the file begins
    // "pk.". Two characters match at the beginning, so "at" finds nothing in "gate"; three match
    // inside the name too, so "ate" finds it.
    struct {
        const char *text;
        long tab;
        texts rows;
    } cases[] = {
        {"", 0, {"pk.delay.json|clipping|delay", "pk.gate.json|clipping|gate", "plain.zovsnip|snippetfile|plain"}},
        {"", 3, {"pk.delay.json|clipping|delay"}},
        {"ga", 0, {"pk.gate.json|clipping|gate"}},
        {"at", 0, {}},
        {"ate", 0, {"pk.gate.json|clipping|gate"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(list(o, "My Pack", "box", c.text, c.tab), c.rows) << c.text << " " << c.tab;
    // The loop ended on pk.gate. Tab 3 is Time, so result 0 is now pk.delay, the row with the text
    // "Echoes".
    list(o, "My Pack", "box", "", 3);
    char *text = nullptr;
    char mustfree = 1;
    object_method(o, S("makedetails"), zov_test::owner_window_getnthresult(window, 0), &text, &mustfree);
    EXPECT_STREQ(text, "<b>delay</b> - Echoes");
    t_symbol *name = nullptr;
    // A bare file name is turned back into a full path, using the folder stored in its row.
    object_method(o, S("getname"), window, reinterpret_cast<void *>(0L), S("pk.delay.json"), &name);
    EXPECT_EQ(name, S("/p/My Pack/clippings/Time/pk.delay.json"));
    // Without a "name" the file name loses its JSON suffix.
    t_dictionary *bare = dictionary_new();
    // With no describing text in the dictionary either, the dash and what follows it are left out.
    dictionary_appendsym(bare, S("filename"), S("raw.json"));
    object_method(o, S("makedetails"), bare, &text, &mustfree);
    EXPECT_STREQ(text, "<b>raw</b>");
    object_free(bare);
    object_free(o);
}

TEST_F(singlemod_categoryowner_test, the_toolbar_button_goes_before_the_star_once)
{
    // The groups are created empty beforehand, so the membership checks at the end can succeed
    // only through the call under test.
    for (const char *group : {"default_excluded", "pexopatcher_hidden", "tarneditor_hidden", "readonlypatcher_hidden"})
        jcommandgroup_new(S(group), 0, nullptr);
    t_atom items[3];
    atom_setsym(items, S("lock"));
    // The star is placed between two other items, so going before it differs from going to the
    // front or the end.
    atom_setsym(items + 1, S("*"));
    atom_setsym(items + 2, S("zoom"));
    t_jtoolbar *bar = jtoolbar_new(S("left_patcher"), 3, items);
    ASSERT_NE(bar, nullptr);
    singlemod_categoryowner_maketoolbaritem(S("My Pack"), S(""));
    // The second call with the same name must leave a single item on the bar.
    singlemod_categoryowner_maketoolbaritem(S("My Pack"), S(""));
    texts names;
    // An item that is null or has no name is written as "?", so the comparison fails with a
    // readable text instead of a crash.
    for (t_jtoolbaritem *item : *bar->items)
        names.push_back(item && item->name ? item->name->s_name : "?");
    EXPECT_EQ(names, (texts{"lock", "My Pack", "*", "zoom"}));
    t_jcommand *command = jcommand_lookup(S("My Pack"));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->flags, 4160);
    EXPECT_EQ(command->color, S("parchment"));
    // "My_Pack_toolbar.svg" is on no search path: no icon.
    EXPECT_EQ(command->icon, nullptr);
    for (const char *group : {"default_excluded", "pexopatcher_hidden", "tarneditor_hidden", "readonlypatcher_hidden"})
        EXPECT_TRUE(jcommandgroup_contains(S(group), S("My Pack"))) << group;
}

TEST_F(singlemod_categoryowner_test, start_up_enters_module_packages_but_not_zov_for_dova)
{
    namespace fs = std::filesystem;
    // Having a clippings or a snippets folder makes a package count. Zov for Dova has clippings
    // and is still left out, so its name decides; Plain Pack has neither folder.
    struct {
        const char *package, *folder;
        bool entered;
    } cases[] = {
        {"Clip Pack", "clippings", true},
        {"Snip Pack", "snippets", true},
        {"Zov for Dova", "clippings", false},
        {"Plain Pack", "patchers", false},
    };
    for (const auto &c : cases) {
        const fs::path folder = fs::path(home->path()) / "packages" / c.package;
        // The folders have to exist on disk before path_frompathname can turn them into a path
        // number, and start-up looks inside them.
        fs::create_directories(folder / c.folder);
        short vol = 0;
        char name[MAX_PATH_CHARS];
        ASSERT_EQ(path_frompathname(folder.c_str(), &vol, name), 0);
        t_dictionary *record = dictionary_new();
        dictionary_appendsym(record, S("name"), S(c.package));
        dictionary_appendlong(record, S("vol"), vol);
        packages_append_packageinfo(S(c.package), record, vol);
    }
    // Start-up goes through the packages known at this moment, so it runs after the loop has
    // appended the last one.
    singlemod_categoryowner_startup();
    for (const auto &c : cases) {
        // Creation by name doubles as the lookup: a package that was not entered gives null, which
        // is the expected result for two of the cases.
        t_object *o = categoryowner_create(S(c.package), S("box"));
        EXPECT_EQ(o != nullptr, c.entered) << c.package;
        if (o) {
            EXPECT_EQ(object_attr_getsym(o, S("label")), S(c.package));
            object_free(o);
        }
    }
}

}
