// The modules owner through the query model: package tabs without the core
// packages, short and long searches, module prefixes, details, and the
// conditions read from the selected item of a test tree.
#include "browsers/categories/modules_categoryowner.h"

#include "browsers/categories/categoryowner_tree.h"
#include "browsers/search/search_run.h"
#include "database/packages/packages.h"
#include "graphics/draw/jgraphics_juce.h"
#include "owner_fixture.h"
#include "zov/jgraphics.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <filesystem>
#include <fstream>

namespace {

using zov_test::texts;

t_symbol *S(const char *s)
{
    return gensym(s);
}

// A tree item and a tree that answer what the owner asks of the selection.
struct test_item {
    // Stays the first member, because the item is passed on as a t_object pointer (&mods->ob) and
    // cast back from what object_alloc returns.
    t_object ob;
    t_symbol *name;
    // The tests put a non-null pointer here for a package item and null for "All" and for folders;
    // s_tree merely serves as such a pointer.
    void *assoc;
    test_item *parent;
};

struct test_tree {
    t_object ob;
    test_item *selected;
    // A C++ container inside a record from object_alloc, so it has to be constructed by hand
    // before the first push_back; SetUpTestSuite does that.
    texts added; // "parent/name" per add, "select name", "open name"
};

t_symbol *item_getname(test_item *x)
{
    return x->name;
}

void *item_getassoc(test_item *x)
{
    return x->assoc;
}

void *item_getparent(test_item *x)
{
    return x->parent;
}

// Both are set in SetUpTestSuite. make_item needs s_item, so items can be made only in test
// bodies, not in static tables.
t_class *s_item = nullptr;
test_tree *s_tree = nullptr;

// The message brings no tree along, so the entry goes to s_tree. Sharing one list with tree_add is
// what lets a test check when a selection happens relative to the adds.
void item_select(test_item *x)
{
    s_tree->added.push_back(std::string("select ") + x->name->s_name);
}

void item_setopen(test_item *x, long on)
{
    s_tree->added.push_back(std::string("open ") + x->name->s_name + " " + std::to_string(on));
}

test_item *make_item(t_symbol *name, void *assoc, test_item *parent)
{
    auto *i = static_cast<test_item *>(object_alloc(s_item));
    i->name = name;
    i->assoc = assoc;
    i->parent = parent;
    return i;
}

void *tree_getselected(test_tree *x)
{
    return x->selected;
}

// A null parent means top level and logs "/Mods", while a folder logs "Mods/Bass". The new item is
// returned so that the caller can select it, open it or add folders below it.
void *tree_add(test_tree *x, test_item *parent, t_symbol *name, void *assoc)
{
    x->added.push_back(std::string(parent ? parent->name->s_name : "") + "/" + name->s_name);
    return make_item(name, assoc, parent); // leaked with the test tree: a handful of records
}

class modules_categoryowner_test : public zov_test::owner_suite {
protected:
    static void SetUpTestSuite()
    {
        // Each row is there for a case: the md. names have a prefix to cut, "Bass" and "Bass
        // Extras" share a beginning, "Zov" and "Vidra" must get no tab, and "gain" is a patcher
        // that must stay out of the listings.
        start_owners({
            {"md.delay.zovpat", "md.delay", "clipping", "/pk/Mods/clippings/Effects", "Mods", nullptr,
             "A <delay>", nullptr},
            {"md.thick.zovpat", "md.thick", "clipping", "/pk/Mods/clippings/Bass Extras", "Mods", nullptr, nullptr,
             nullptr},
            {"md.drum.zovpat", "md.drum", "clipping", "/pk/Mods/clippings/Bass", "Mods", nullptr, nullptr, nullptr},
            {"plain.zovsnip", "plain", "snippetfile", "/pk/Other/snippets", "Other", nullptr, nullptr, nullptr},
            {"core.zovpat", "core", "clipping", "/zov/clippings", "Zov", nullptr, nullptr, nullptr},
            {"vid.zovpat", "vid", "clipping", "/zov/clippings", "Vidra", nullptr, nullptr, nullptr},
            {"gain.zovpat", "gain", "patcher", "/pk/Mods/patchers", "Mods", nullptr, nullptr, nullptr},
        });
        // Ties the prefix "md." to the package "Mods", which is why md.delay is listed as "delay".
        // "plain" of the package "Other" has no prefix and keeps its name.
        t_atom a[2];
        atom_setsym(a, S("Mods"));
        atom_setsym(a + 1, S("md."));
        categoryowner_definemodule(2, a);
        s_item = class_new("modtestitem", nullptr, nullptr, sizeof(test_item), nullptr, 0);
        class_addmethod(s_item, fn_cast<method>(item_getname), "getname", ATOM_PRIVATE, 0);
        class_addmethod(s_item, fn_cast<method>(item_getassoc), "getassoc", ATOM_PRIVATE, 0);
        class_addmethod(s_item, fn_cast<method>(item_getparent), "getparent", ATOM_PRIVATE, 0);
        class_addmethod(s_item, fn_cast<method>(item_select), "select", ATOM_PRIVATE, 0);
        class_addmethod(s_item, fn_cast<method>(item_setopen), "setopen", ATOM_LONG, 0);
        class_register(_sym_nobox, s_item);
        t_class *tree = class_new("modtesttree", nullptr, nullptr, sizeof(test_tree), nullptr, 0);
        class_addmethod(tree, fn_cast<method>(tree_getselected), "getselected", ATOM_PRIVATE, 0);
        class_addmethod(tree, fn_cast<method>(tree_add), "add", ATOM_PRIVATE, 0);
        class_register(_sym_nobox, tree);
        s_tree = static_cast<test_tree *>(object_alloc(tree));
        // object_alloc hands out memory without running C++ constructors, so the list is
        // constructed in place before a test touches it.
        new (&s_tree->added) texts;
    }
    static void TearDownTestSuite() { stop_suite(); }
};

TEST_F(modules_categoryowner_test, tabs_leave_out_the_core_packages_and_list_folders)
{
    t_object *o = categoryowner_create(S("browser_module"), S("box"));
    ASSERT_NE(o, nullptr);
    basepass(o);
    EXPECT_EQ(tabs(o), (texts{"All", "Recent", "Mods", "Other"}));
    // Starts at -1 so that a call that never writes the count cannot pass for a result.
    long count = -1;
    // Tabs count from 0, so 2 is "Mods" after "All" and "Recent". Its three folders are Bass, Bass
    // Extras and Effects.
    object_method(o, S("submenucount"), reinterpret_cast<void *>(2L), &count);
    EXPECT_EQ(count, 3);
    object_method(o, S("submenucount"), reinterpret_cast<void *>(0L), &count);
    EXPECT_EQ(count, 0);
    t_dictionary *f = nullptr;
    // The tab counts from 0 but the submenu entry from 1: (2, 2) is "Mods" and its second folder,
    // "Bass Extras".
    object_method(o, S("ouc_dictionary"), reinterpret_cast<void *>(2L), reinterpret_cast<void *>(2L), &f);
    t_symbol *category = nullptr, *sub = nullptr;
    dictionary_getsym(f, S("category"), &category);
    dictionary_getsym(f, S("subcategory"), &sub);
    // gensym gives the same pointer for the same text, so comparing pointers compares names.
    EXPECT_EQ(category, S("Mods"));
    EXPECT_EQ(sub, S("Bass Extras"));
    object_free(f);
    object_free(o);
}

TEST_F(modules_categoryowner_test, listings_by_search_with_prefixes_cut)
{
    t_object *o = categoryowner_create(S("browser_module"), S("box"));
    basepass(o);
    // Expected rows read filename|kind|shown name. "de" finds md.delay right after the dot, "el"
    // sits inside "delay" and finds nothing, and with three characters "ela" may match anywhere.
    // "%" has to count as a plain character: as an SQL wildcard it would list every row.
    struct {
        const char *text;
        texts expected;
    } cases[] = {
        // The core packages' rows are still listed under "All".
        {"", {"core.zovpat|clipping|core", "md.delay.zovpat|clipping|delay", "md.drum.zovpat|clipping|drum",
              "md.thick.zovpat|clipping|thick", "plain.zovsnip|snippetfile|plain", "vid.zovpat|clipping|vid"}},
        // Two characters: at the start or after a dot only.
        {"de", {"md.delay.zovpat|clipping|delay"}},
        {"el", {}},
        {"ela", {"md.delay.zovpat|clipping|delay"}},
        {"pl", {"plain.zovsnip|snippetfile|plain"}},
        {"%", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(list(o, "browser_module", "box", c.text, 0), c.expected) << c.text;

    // Lists again so that row 0 of the window is md.delay; the calls below work on whatever the
    // window holds at that moment.
    list(o, "browser_module", "box", "de", 0);
    t_dictionary *row = zov_test::owner_window_getnthresult(window, 0);
    char *text = nullptr;
    char mustfree = 1;
    object_method(o, S("makedetails"), row, &text, &mustfree);
    // The description is put into markup, so its angle brackets become the character codes 60 and
    // 62. The name appears without its prefix.
    EXPECT_STREQ(text, "<b>delay</b> - A &#0060;delay&#0062;");
    t_symbol *name = nullptr;
    // The answer is the full path, made of the row's folder and its filename, not the short name
    // shown in the list.
    object_method(o, S("getname"), window, reinterpret_cast<void *>(0L), S("md.delay.zovpat"), &name);
    EXPECT_EQ(name, S("/pk/Mods/clippings/Effects/md.delay.zovpat"));
    list(o, "browser_module", "box", "pl", 0);
    object_method(o, S("makedetails"), zov_test::owner_window_getnthresult(window, 0), &text, &mustfree);
    // A snippetfile without a description shows its filename in bold and no dash.
    EXPECT_STREQ(text, "<b>plain.zovsnip</b>");
    object_free(o);
}

TEST_F(modules_categoryowner_test, the_selected_item_limits_package_and_folder)
{
    // With no selection or "All" there is no limit. A package item limits by its own name; a
    // folder item gives the subcategory, and its parent gives the package.
    struct {
        test_item *selected;
        const char *category, *subcategory;
        texts rows;
    } cases[] = {
        {nullptr, "", "", {"core", "md.delay", "md.drum", "md.thick", "plain", "vid"}},
        {make_item(gensym_tr("All"), nullptr, nullptr), "All", "", {"core", "md.delay", "md.drum", "md.thick", "plain", "vid"}},
        {make_item(S("Mods"), s_tree, nullptr), "Mods", "", {"md.delay", "md.drum", "md.thick"}},
        // The folder name anywhere in the path: "Bass" also lists "Bass Extras".
        {make_item(S("Bass"), nullptr, make_item(S("Mods"), s_tree, nullptr)), "Mods", "Bass",
         {"md.drum", "md.thick"}},
        {make_item(S("Effects"), nullptr, make_item(S("Mods"), s_tree, nullptr)), "Mods", "Effects", {"md.delay"}},
    };
    for (const auto &c : cases) {
        s_tree->selected = c.selected;
        // Both start as the empty symbol, which is what the case without a selection expects to
        // read afterwards.
        t_symbol *category = S(""), *sub = S("");
        categoryowner_statement package, path;
        categoryowner_dtquery_queryconditions_path(nullptr, &s_tree->ob, &category, &sub, &package, &path);
        EXPECT_STREQ(category->s_name, c.category);
        EXPECT_STREQ(sub->s_name, c.subcategory);
        // Package values come before path values, the same order in which the two SQL pieces are
        // joined below. Change one order and the other has to follow.
        std::vector<std::string> values = package.values;
        values.insert(values.end(), path.values.begin(), path.values.end());
        // The pieces follow a finished WHERE condition directly, so a piece that isn't empty must
        // bring its own joining operator. The kind filter keeps the patcher "gain" out, and ORDER
        // BY makes the rows comparable. Names come straight from the table, so prefixes are still
        // on.
        t_db_result *r = search_run("SELECT _name FROM _things WHERE _kind IN ('clipping', 'snippetfile')" +
                                        package.sql + path.sql + " ORDER BY _name",
                                    values);
        texts rows;
        // A failed query leaves rows empty, which fails the comparison, since every case expects
        // at least one row.
        for (long i = 0; r && i < db_result_numrecords(r); ++i)
            rows.push_back(search_field(r, i, 0));
        if (r)
            object_free(r);
        EXPECT_EQ(rows, c.rows) << c.category << "/" << c.subcategory;
    }
}

TEST_F(modules_categoryowner_test, the_tree_is_filled_with_selection_and_open_items)
{
    t_object *o = categoryowner_create(S("browser_module"), S("box"));
    basepass(o);
    // Hides the fixture's tabs() inside this test. The owner fills the pointer and the test frees
    // the dictionary.
    t_dictionary *tabs = nullptr;
    object_method(o, S("filtertab"), &tabs);
    categoryowner_openstate open;
    test_item *mods = make_item(S("Mods"), s_tree, nullptr);
    // Records "Mods" as open before the tree is filled; populate then reads that state.
    categoryowner_dtquery_openclose(open, &mods->ob, 1);
    // The log is shared by the whole suite, so it is emptied right before the call under test.
    s_tree->added.clear();
    categoryowner_dtquery_populate(nullptr, &s_tree->ob, tabs, open, S("Mods"), S("Bass"));
    // The folder is selected as soon as it is added, before "Bass Extras", and only the exact name
    // counts. "Mods" is opened after its last folder is in. "Other" was never recorded as open and
    // gets no entry.
    EXPECT_EQ(s_tree->added, (texts{"/All", "/Recent", "/Mods", "Mods/Bass", "select Bass", "Mods/Bass Extras",
                                    "Mods/Effects", "open Mods 1", "/Other", "Other/snippets"}));
    // Closing takes the record back, so the second filling has no "open" entry.
    categoryowner_dtquery_openclose(open, &mods->ob, 0);
    s_tree->added.clear();
    categoryowner_dtquery_populate(nullptr, &s_tree->ob, tabs, open, S("Other"), S(""));
    // With an empty subcategory the package itself is selected, and that happens after its folders
    // were added.
    EXPECT_EQ(s_tree->added, (texts{"/All", "/Recent", "/Mods", "Mods/Bass", "Mods/Bass Extras", "Mods/Effects",
                                    "/Other", "Other/snippets", "select Other"}));
    object_free(tabs);
    object_free(o);
}

// The details picture: a snippet's own, else the icon of the row's package.
TEST_F(modules_categoryowner_test, details_show_the_snippets_picture_or_the_packages_icon)
{
    namespace fs = std::filesystem;
    const std::string folder = home->path() + "/modpictures";
    // The folder has to exist before path_frompathname turns it into a path id.
    fs::create_directories(folder);
    short path = 0;
    char rest[MAX_PATH_CHARS];
    // The widths tell the pictures apart: 3 is the package icon, 5 the snippet's own picture, 0
    // none.
    t_jsurface *icon = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 3, 2);
    ASSERT_EQ(path_frompathname(folder.c_str(), &path, rest), 0);
    ASSERT_EQ(jgraphics_image_surface_writepng(icon, "icon.png", path, 72), ERR_NONE);
    jgraphics_surface_destroy(icon);
    // "Mods" has an icon in its folder; "Other" has no package information.
    t_dictionary *info = dictionary_new();
    dictionary_appendsym(info, S("name"), S("Mods"));
    // The path id of the folder that holds icon.png; this links the package to its icon.
    dictionary_appendlong(info, S("vol"), path);
    packages_append_packageinfo(S("Mods"), info, 0);
    // A snippet with a picture of its own, 5 wide, and one without.
    t_jsurface *own = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, 5, 4);
    char *text = nullptr;
    long size = 0;
    jgraphics_write_image_surface_to_base64(own, 0, &text, &size);
    jgraphics_surface_destroy(own);
    ASSERT_NE(text, nullptr);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the owner reads it. The text is freed only after that.
    std::ofstream(folder + "/pictured.zovsnip") << "{\"patcher\": {\"snippetinfo\": {\"image\": \"" << text << "\"}}}";
    sysmem_freeptr(text);
    std::ofstream(folder + "/bare.zovsnip") << R"({"patcher": {"snippetinfo": {"name": "bare"}}})";
    t_object *o = categoryowner_create(S("browser_module"), S("box"));
    basepass(o);
    // "bare" has snippet information but no image and falls back to the package icon, as the
    // clipping does. "gone" has neither a file in the folder nor package information.
    struct {
        const char *filename, *kind, *package;
        long width; // of the picture shown, 0 for none
    } cases[] = {
        {"md.delay.zovpat", "clipping", "Mods", 3},
        {"pictured.zovsnip", "snippetfile", "Mods", 5},
        {"bare.zovsnip", "snippetfile", "Mods", 3},
        {"plain.zovsnip", "snippetfile", "Other", 0},
        {"gone.zovpat", "clipping", "Other", 0},
    };
    for (const auto &c : cases) {
        // The result is built by hand, so the path can point at the temporary folder instead of
        // the paths in the table.
        t_dictionary *result = dictionary_new();
        dictionary_appendsym(result, S("filename"), S(c.filename));
        dictionary_appendsym(result, S("kind"), S(c.kind));
        t_dictionary *meta = dictionary_new();
        dictionary_appendsym(meta, S("path"), S(folder.c_str()));
        dictionary_appendsym(meta, S("package"), S(c.package));
        dictionary_appenddictionary(result, S("metadata"), reinterpret_cast<t_object *>(meta));
        // Null stands for no picture and counts as width 0. A surface that does come back is the
        // test's to destroy.
        t_jsurface *shown = nullptr;
        object_method(o, S("getdetailsimage"), result, &shown);
        EXPECT_EQ(shown ? jgraphics_image_surface_get_width(shown) : 0, c.width) << c.filename;
        if (shown)
            jgraphics_surface_destroy(shown);
        object_free(result);
    }
    object_free(o);
}

}
