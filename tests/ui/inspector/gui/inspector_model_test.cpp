// The inspector's row rules: order, categories, the basic analysis, the
// text filter and the recent lists with their file.
#include "support/kernel_fixture.h"
#include "ui/inspector/gui/inspector_model.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/objectlist.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace zov_test;

// Equal text gives the same symbol pointer, which is why the tests below can compare symbols
// directly with EXPECT_EQ.
t_symbol *sym(const char *s)
{
    return gensym(s);
}

// The header comes first so that an allocated object can be handled as a t_object; obex is the
// slot whose offset new_object gives to the class.
struct model_object {
    t_object ob;
    void *obex;
};

// Looks the class up before making it, so each name is registered once and later calls share it.
// The caller frees the object.
t_object *new_object(const char *classname)
{
    t_class *c = class_findbyname(_sym_nobox, sym(classname));
    if (!c) {
        c = class_new(classname, nullptr, nullptr, sizeof(model_object), nullptr, 0);
        class_obexoffset_set(c, offsetof(model_object, obex));
        class_register(_sym_nobox, c);
    }
    return static_cast<t_object *>(object_alloc(c));
}

// Puts a one-symbol attribute on an attribute, not on the object: with "shade", "label" and "Shade
// Amount" it gives shade a label. The attribute named by attr has to be on the object first.
void set_attrattr(t_object *x, const char *attr, const char *name, const char *value)
{
    t_atom a;
    atom_setsym(&a, sym(value));
    object_attr_addattr_atoms(x, sym(attr), name, sym("symbol"), 0, 1, &a);
}

class inspector_model_test : public ::testing::Test {
protected:
    // Runs before each test of this fixture, since symbols and classes need the kernel. The row
    // order tests do without it because their keys hold only a number and a text.
    void SetUp() override { kernel_init(ZOV_TARGET_EDITOR_NODB); }
};

TEST(inspector_row_order, positive_orders_then_none_by_text_then_negative_from_minus_one)
{
    // Orders 1 and 2 lead, the three zeros follow by text, then -1 and -2, so a negative order
    // counts back from the end of the list.
    std::vector<jinspector_sortkey> keys = {
        {2, "two"}, {0, "beta"}, {-1, "minus one"}, {1, "one"}, {-2, "minus two"}, {0, "Alpha"}, {0, "alpha"}};
    const std::vector<std::string> ascending = {"one", "two", "Alpha", "alpha", "beta", "minus one", "minus two"};
    for (bool up : {true, false}) {
        // Each direction sorts a fresh copy, so the second pass does not start from the result of
        // the first.
        auto sorted = keys;
        // The three-way result becomes the strict "less than" that std::sort requires. No two keys
        // compare equal, so the order has only one right answer even though std::sort is not
        // stable.
        std::sort(sorted.begin(), sorted.end(),
                  [up](const auto &a, const auto &b) { return jinspector_roworder_compare(a, b, up) < 0; });
        std::vector<std::string> texts;
        for (const auto &k : sorted)
            texts.push_back(k.text);
        auto want = ascending;
        // Descending is the exact mirror of ascending, with the negative orders first and the
        // zeros still in the middle.
        if (!up)
            std::reverse(want.begin(), want.end());
        EXPECT_EQ(texts, want) << (up ? "ascending" : "descending");
    }
}

TEST(inspector_row_order, equal_orders_fall_back_to_the_text)
{
    // The text breaks ties in the same direction for positive and negative orders, and identical
    // keys must give 0, or sorting with this compare would break its ordering rule.
    EXPECT_LT(jinspector_roworder_compare({3, "a"}, {3, "b"}, true), 0);
    EXPECT_LT(jinspector_roworder_compare({-3, "a"}, {-3, "b"}, true), 0);
    EXPECT_EQ(jinspector_roworder_compare({3, "a"}, {3, "a"}, true), 0);
}

TEST_F(inspector_model_test, categories_hash_names_follow_all_others_and_titles_drop_marks)
{
    // Case counts here, as "basic" lands after "Look". The names with a hash go last although '#'
    // sorts before letters in plain byte order, so the compare has to treat the mark separately.
    std::vector<std::string> names = {"#Zeta", "Look", "#Alpha", "Behavior", "basic", "Color.svg"};
    std::sort(names.begin(), names.end(), [](const auto &a, const auto &b) {
        return jinspector_category_compare(a.c_str(), b.c_str()) < 0;
    });
    EXPECT_EQ(names, (std::vector<std::string>{"Behavior", "Color.svg", "Look", "basic", "#Alpha", "#Zeta"}));

    // The leading hash and the .svg ending are dropped independently, so "#Paint.svg" loses both
    // and becomes "Paint".
    const struct {
        const char *name, *title;
    } titles[] = {{"Look", "Look"}, {"#Look", "Look"}, {"Paint.svg", "Paint"}, {"#Paint.svg", "Paint"}};
    for (const auto &t : titles)
        EXPECT_STREQ(jinspector_category_title(sym(t.name))->s_name, t.title) << t.name;
}

TEST_F(inspector_model_test, basic_rows_too_few_marks_are_filled_from_own_then_box_attributes)
{
    // Each row holds a name, whether it is a box attribute, and whether it is already marked
    // basic. The second list gives the marks expected afterwards, in the same row order.
    const struct {
        const char *what;
        std::vector<jinspector_basicrow> rows;
        std::vector<bool> basic;
    } cases[] = {
        {"three marked already: nothing changes",
         {{sym("a"), false, true}, {sym("b"), false, true}, {sym("c"), false, true}, {sym("d"), false, false},
          {sym("varname"), true, false}},
         {true, true, true, false, false}},
        {"one basic and three own: all own marked, box ones left",
         {{sym("a"), false, true}, {sym("b"), false, false}, {sym("c"), false, false},
          {sym("varname"), true, false}},
         {true, true, true, false}},
        {"two own: own and the four box names marked",
         {{sym("a"), false, false}, {sym("b"), false, false}, {sym("varname"), true, false},
          {sym("annotation"), true, false}, {sym("color"), true, false}, {sym("hidden"), true, false},
          {sym("patching_rect"), true, false}},
         {true, true, true, true, true, true, false}},
        {"six own and none basic: the first five",
         {{sym("a"), false, false}, {sym("b"), false, false}, {sym("c"), false, false}, {sym("d"), false, false},
          {sym("e"), false, false}, {sym("f"), false, false}, {sym("varname"), true, false}},
         {true, true, true, true, true, false, false}},
    };
    for (const auto &c : cases) {
        // The analysis changes the rows in place, so it works on a copy of the constant case.
        auto rows = c.rows;
        // Three marks are enough. In the second case b and c join a to make three, so varname
        // stays off. In the third, two own rows fall short, so varname, annotation, color and
        // hidden are added but patching_rect is not. In the fourth, the sixth own row f lies past
        // the limit of five.
        jinspector_analyzerows(rows);
        std::vector<bool> got;
        for (const auto &r : rows)
            got.push_back(r.basic);
        EXPECT_EQ(got, c.basic) << c.what;
    }
}

TEST_F(inspector_model_test, text_filter_matches_name_label_and_category_where_the_view_allows)
{
    // 604 characters with the match at the very end. A filter in the same case still finds it
    // there, while the search that ignores case does not reach that far, although it does find
    // "COL" in the short name bgcolor.
    const std::string longname = std::string(600, 'x') + "tail";
    const struct {
        const char *filter;
        // Name, label and category in that order; label and category may be null. "rgb" finds
        // textrgba by its name and "col" finds the same row by its label Color.
        jinspector_filterrow row;
        // Decides alone whether the category is searched: "look" finds the size row through its
        // category Look when this is true and misses it when false.
        bool bycategory;
        bool pass;
    } cases[] = {
        {"", {"bgcolor", nullptr, nullptr}, false, true},
        {"col", {"bgcolor", nullptr, nullptr}, false, true},
        {"col", {"textrgba", "Color", nullptr}, false, true},
        {"COL", {"bgcolor", nullptr, nullptr}, false, true},
        {"rgb", {"textrgba", "Color", nullptr}, false, true},
        {"look", {"size", "Size", "Look"}, true, true},
        {"look", {"size", "Size", "Look"}, false, false},
        {"zzz", {"size", "", "Look"}, true, false},
        {"tail", {longname.c_str(), nullptr, nullptr}, false, true},
        {"TAIL", {longname.c_str(), nullptr, nullptr}, false, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(jinspector_textfilter_match(c.filter, c.row, c.bycategory), c.pass)
            << c.filter << " on " << std::string(c.row.name).substr(0, 20);
}

TEST_F(inspector_model_test, only_the_broad_views_match_through_categories)
{
    // "All" and the tab's label are two different symbols, as the label carries a triangle after
    // the word, so the rule has to accept both.
    for (t_symbol *view : {sym("Basic"), sym("Common"), sym("Recent"), sym("All"), jinspector_alltablabel()})
        EXPECT_TRUE(jinspector_view_matchescategory(view)) << view->s_name;
    // A view named after a single category does not search categories, since there the category
    // name would match every row.
    EXPECT_FALSE(jinspector_view_matchescategory(sym("Look")));
    EXPECT_STREQ(jinspector_alltablabel()->s_name, "All \u25BE");
}

TEST_F(inspector_model_test, labels_and_categories_come_from_the_attribute_else_the_class)
{
    // Two classes with the same two attributes, but only the first object gets labels and a
    // category. That allows a list of one class and a list of mixed classes for the same attribute
    // name.
    t_object *a = new_object("modelone");
    t_object *b = new_object("modeltwo");
    for (t_object *x : {a, b}) {
        object_addattr_parse(x, "size", sym("long"), 0, "3");
        object_addattr_parse(x, "shade", sym("long"), 0, "1");
    }
    set_attrattr(a, "shade", "label", "Shade Amount");
    set_attrattr(a, "shade", "category", "Look");
    set_attrattr(a, "size", "label", "");

    EXPECT_STREQ(jinspector_attrlabel(a, sym("shade"))->s_name, "Shade Amount");
    EXPECT_STREQ(jinspector_attrlabel(a, sym("size"))->s_name, "size");

    t_object *one[] = {a};
    t_object *both[] = {a, b};
    t_objectlist *single = objectlist_new(1, one);
    t_objectlist *mixed = objectlist_new(2, both);
    // The category on the attribute wins. Without one, a list of a single class uses the class
    // name, and a list of two classes has no common name to use and gives "Uncategorized".
    EXPECT_EQ(jinspector_rowcategory(single, sym("shade")), sym("Look"));
    EXPECT_EQ(jinspector_rowcategory(single, sym("size")), sym("modelone"));
    EXPECT_EQ(jinspector_rowcategory(mixed, sym("size")), sym("Uncategorized"));
    // The lists go before the objects, so that no list is left holding a freed object.
    objectlist_free(single);
    objectlist_free(mixed);
    object_free(a);
    object_free(b);
}

TEST_F(inspector_model_test, recent_lists_keep_the_newest_first_within_their_size)
{
    t_object *x = new_object("modelrecent");
    const char *names[] = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10", "a11"};
    // The attributes have to be on the object first, because a name the object does not have is
    // not added, as the end of this test shows for the box list.
    for (const char *n : names)
        object_addattr_parse(x, n, sym("long"), 0, "0");
    // Eleven names go into a list of ten. Each new one goes to the front, so after a11 the oldest,
    // a1, has dropped off and a2 is the last one kept.
    for (const char *n : names)
        jinspector_addrecent(x, sym(n), 0);
    EXPECT_FALSE(jinspector_isrecent(sym("modelrecent"), sym("a1"), 0)) << "ten kept per class";
    EXPECT_TRUE(jinspector_isrecent(sym("modelrecent"), sym("a2"), 0));
    EXPECT_FALSE(jinspector_isrecent(sym("otherclass"), sym("a2"), 0));
    EXPECT_FALSE(jinspector_isrecent(sym("modelrecent"), sym("a2"), 1)) << "box list is apart";

    // The last argument of 1 picks the one list shared by boxes, which is then asked without a
    // class name. Five names go into four places, so a1 is lost and a2 to a5 stay.
    for (const char *n : {"a1", "a2", "a3", "a4", "a5"})
        jinspector_addrecent(x, sym(n), 1);
    EXPECT_FALSE(jinspector_isrecent(nullptr, sym("a1"), 1)) << "four kept for boxes";
    EXPECT_TRUE(jinspector_isrecent(nullptr, sym("a2"), 1));

    // This attribute does exist on the object, so it is its name that keeps it off the box list.
    // The next name is refused for another reason: the object has no such attribute.
    object_addattr_parse(x, "patching_rect", sym("float64"), 0, "0. 0. 10. 10.");
    jinspector_addrecent(x, sym("patching_rect"), 1);
    EXPECT_FALSE(jinspector_isrecent(nullptr, sym("patching_rect"), 1));
    jinspector_addrecent(x, sym("nosuchattribute"), 1);
    EXPECT_FALSE(jinspector_isrecent(nullptr, sym("nosuchattribute"), 1));
    object_free(x);
}

// A failed lookup gives an empty list, so a missing key shows up as a plain mismatch in the
// caller's comparison.
std::vector<std::string> saved_names(t_dictionary *d, const char *key)
{
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<std::string> names;
    if (dictionary_getatoms(d, sym(key), &ac, &av) == ERR_NONE)
        for (long i = 0; i < ac; ++i)
            names.push_back(atom_getsym(av + i)->s_name);
    return names;
}

// Makes the folder and turns it into a path number. A failed conversion marks the test as failed
// but does not stop it, so the caller goes on with whatever path then holds, 0 to begin with.
short folder(const std::filesystem::path &dir)
{
    std::filesystem::create_directories(dir);
    short path = 0;
    char name[MAX_FILENAME_CHARS] = "";
    EXPECT_EQ(path_frompathname(dir.c_str(), &path, name), 0) << dir;
    return path;
}

TEST_F(inspector_model_test, the_recent_file_brings_back_each_list_newest_first)
{
    // The process id keeps simultaneous runs apart. Reading from one folder and saving to another
    // makes sure the file checked at the end was written by the save and is not the one prepared
    // here.
    const auto root = std::filesystem::temp_directory_path() / ("inspector_recent_" + std::to_string(getpid()));
    const short in = folder(root / "in"), out = folder(root / "out");

    t_dictionary *written = dictionary_new();
    t_atom box[3], own[2];
    // Index 0 is the newest name. Loading must keep that order, or the save would write the lists
    // back reversed.
    atom_setsym(box + 0, sym("b1"));
    atom_setsym(box + 1, sym("b2"));
    atom_setsym(box + 2, sym("b3"));
    atom_setsym(own + 0, sym("c1"));
    atom_setsym(own + 1, sym("c2"));
    dictionary_appendatoms(written, sym("jboxattr"), 3, box);
    dictionary_appendatoms(written, sym("modelload"), 2, own);
    ASSERT_EQ(dictionary_write(written, "inspector_recent.zovpref", in), ERR_NONE);
    object_free(written);

    jinspector_loadrecent(in);
    EXPECT_TRUE(jinspector_isrecent(sym("modelload"), sym("c2"), 0));
    jinspector_saverecent(out);

    t_dictionary *read = nullptr;
    ASSERT_EQ(dictionary_read("inspector_recent.zovpref", out, &read), ERR_NONE);
    auto boxnames = saved_names(read, "jboxattr");
    // The box list belongs to the whole process and may still hold a name from an earlier test in
    // its fourth place, so only the first three are compared. Taking the smaller size keeps resize
    // from padding a short list with blank names.
    boxnames.resize(std::min<size_t>(boxnames.size(), 3));
    EXPECT_EQ(boxnames, (std::vector<std::string>{"b1", "b2", "b3"}));
    // No other test here uses this class name, so its list can be compared whole.
    EXPECT_EQ(saved_names(read, "modelload"), (std::vector<std::string>{"c1", "c2"}));
    object_free(read);
    std::filesystem::remove_all(root);
}

TEST_F(inspector_model_test, a_missing_recent_file_changes_nothing)
{
    const auto root = std::filesystem::temp_directory_path() / ("inspector_none_" + std::to_string(getpid()));
    // The folder exists but nothing is put in it, so the load finds no file to read and has to
    // return without adding anything.
    jinspector_loadrecent(folder(root));
    EXPECT_FALSE(jinspector_isrecent(sym("modelnone"), sym("x"), 0));
    std::filesystem::remove_all(root);
}

}
