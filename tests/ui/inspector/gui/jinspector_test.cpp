// The inspector box made from a box dictionary: its rows, and which rows
// each view shows in which sections and order.
#include "tests/ui/inspector/gui/inspector_fixture.h"
#include "support/console_capture.h"
#include "core/object/messages/dispatch.h"
#include "ui/inspector/gui/inspector_box.h"
#include "ui/inspector/gui/inspector_model.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "ui/newobj/jmessage.h"
#include "zov/binbuf.h"
#include "zov/hashtab.h"
#include "zov/jpatcher_api.h"
#include "zov/kernel.h"
#include "zov/obex.h"
#include "zov/registration.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/symobject.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// The tests make objects from attribute specs, put an inspector over them with inspect, choose a
// view with jinspector_selectview and compare shown(x) with a layout, which lists the sections in
// order and the row names in each. Attributes that the inspector must start from are set before
// inspect. Whatever changes later, the filter text or an attribute's order, label or category, is
// followed by another jinspector_selectview before the rows are compared.
class jinspector_test : public inspector_fixture {};

// Each spec gives a name, category, order, label and basic mark. Expected rows run by positive
// order ascending, then 0, then -1, so sigma (0) comes before omega (-1). A null category puts the
// row under the class name, and the # of "#Extra" is dropped from the section's title.
const std::vector<attr_spec> kMixed = {
    {"alpha", "Look", 2, nullptr, 1},   {"beta", "Look", 1, "Beta Size", 1},
    {"gamma", "#Extra", 0, nullptr, 1}, {"delta", "Behavior", 0, "Colour Key", 0},
    {"omega", nullptr, -1, nullptr, 0}, {"sigma", nullptr, 0, nullptr, 0},
};

TEST_F(jinspector_test, a_dictionary_without_inspectees_makes_no_inspector)
{
    // The object has six attributes, so the null result cannot come from a lack of rows to list.
    EXPECT_EQ(inspect({object("inspone", kMixed)}, false), nullptr);
}

TEST_F(jinspector_test, the_all_view_groups_rows_by_category_in_their_orders)
{
    t_jinspector *x = inspect({object("inspone", kMixed)});
    ASSERT_NE(x, nullptr);
    // Both sizes are read before a view is selected, so they are the ones the inspector is made
    // with.
    EXPECT_DOUBLE_EQ(x->name_width, 160);
    EXPECT_DOUBLE_EQ(x->rowheight, 24);
    jinspector_selectview(x, 3, nullptr);
    EXPECT_EQ(x->currentview, jinspector_alltablabel());
    // Look lists beta (order 1) before alpha (order 2), although the specs name alpha first. The
    // section named after the class follows the named categories, and the one written with # comes
    // last.
    const layout want = {{"Behavior", {"delta"}},
                         {"Look", {"beta", "alpha"}},
                         {"inspone", {"sigma", "omega"}},
                         {"Extra", {"gamma"}}};
    EXPECT_EQ(shown(x), want);
}

TEST_F(jinspector_test, each_view_shows_the_rows_its_filter_and_the_search_text_pass)
{
    t_object *o = object("insptwo", kMixed);
    t_jinspector *x = inspect({o});
    ASSERT_NE(x, nullptr);
    // This gives the view at index 2 its one row; without it the second case below would have no
    // delta to show.
    jinspector_addrecent(o, sym("delta"), 0);
    // Index 0 is the basic view, 2 the recent one, 3 all rows, and 4 goes by name, where the class
    // name brings every section. "colour" finds delta through its label "Colour Key", and "look"
    // finds beta and alpha through their category, so case does not matter. Inside the Look view
    // the same text finds nothing, because neither row has it in its name or label.
    const struct {
        long index;
        const char *name;
        const char *filter;
        layout want;
    } cases[] = {
        {0, nullptr, "", {{"Look", {"beta", "alpha"}}, {"Extra", {"gamma"}}}},
        {2, nullptr, "", {{"Behavior", {"delta"}}}},
        {4, "Look", "", {{"Look", {"beta", "alpha"}}}},
        {4, "insptwo", "", {{"Behavior", {"delta"}}, {"Look", {"beta", "alpha"}}, {"insptwo", {"sigma", "omega"}}, {"Extra", {"gamma"}}}},
        {3, nullptr, "colour", {{"Behavior", {"delta"}}}},
        {3, nullptr, "look", {{"Look", {"beta", "alpha"}}}},
        {4, "Look", "look", {}},
        {3, nullptr, "nothing", {}},
    };
    for (const auto &c : cases) {
        // The filter is a plain field, so it has to be written before the view is selected and its
        // rows are compared.
        x->filtertext = sym(c.filter);
        jinspector_selectview(x, c.index, c.name ? sym(c.name) : nullptr);
        EXPECT_EQ(shown(x), c.want) << c.index << " " << (c.name ? c.name : "") << " '" << c.filter << "'";
    }
}

TEST_F(jinspector_test, the_plain_all_name_selects_the_all_view_and_is_remembered)
{
    t_object *o = object("inspthree", kMixed);
    t_jinspector *x = inspect({o});
    ASSERT_NE(x, nullptr);
    // The name wins over the index: index 0 alone would give the basic view with two sections,
    // while "All" gives four.
    jinspector_selectview(x, 0, sym("All"));
    EXPECT_EQ(x->currentview, sym("All"));
    EXPECT_EQ(shown(x).size(), 4u);
    t_object *kept = nullptr;
    // The object itself keeps the chosen view, as a symobject under "inspector_tab". The assertion
    // stops the test before kept is read through when nothing was stored.
    ASSERT_EQ(object_obex_lookup(o, sym("inspector_tab"), &kept), ERR_NONE);
    EXPECT_EQ(reinterpret_cast<t_symobject *>(kept)->sym, sym("All"));

    jinspector_selectview(x, 9, sym("Look"));
    EXPECT_EQ(shown(x), (layout{{"Look", {"beta", "alpha"}}})) << "a large index is a category";
    object_obex_lookup(o, sym("inspector_tab"), &kept);
    EXPECT_EQ(reinterpret_cast<t_symobject *>(kept)->sym, sym("All")) << "categories not kept";
}

TEST_F(jinspector_test, too_few_basic_marks_are_filled_in_row_order)
{
    // No row has a basic mark and the orders are equal, so rows sort by name: five, four, one,
    // six, three, two. The basic view takes the first five and leaves out two. The three marks in
    // kMixed are enough that nothing is filled in there.
    t_jinspector *x = inspect({object("inspfour", {{"one", nullptr, 0, nullptr, 0},
                                                    {"two", nullptr, 0, nullptr, 0},
                                                    {"three", nullptr, 0, nullptr, 0},
                                                    {"four", nullptr, 0, nullptr, 0},
                                                    {"five", nullptr, 0, nullptr, 0},
                                                    {"six", nullptr, 0, nullptr, 0}})});
    ASSERT_NE(x, nullptr);
    jinspector_selectview(x, 0, nullptr);
    EXPECT_EQ(shown(x), (layout{{"inspfour", {"five", "four", "one", "six", "three"}}}));
}

// The application's preferences are such attributes, none registered
// before an inspector lists them.
TEST_F(jinspector_test, each_row_listens_to_its_attribute_record_without_an_error)
{
    t_object *o = object("inspfour", kMixed);
    // The capture has to exist before inspect, because the messages to catch would be posted while
    // the rows are being made.
    zov_test::console_capture console;
    t_jinspector *x = inspect({o});
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(console.texts(), std::vector<std::string>{});
    for (const attr_spec &a : kMixed) {
        // Cleared on each turn, so that a name missing from the table shows up as null and not as
        // the row found before it.
        void *found = nullptr;
        hashtab_lookup(x->rows, sym(a.name), &found);
        auto *row = static_cast<t_attreditor *>(found);
        ASSERT_NE(row, nullptr) << a.name;
        ASSERT_NE(row->attr, nullptr) << a.name;
        t_symbol *name_space = nullptr, *name = nullptr;
        // Finding the record by its pointer shows that it is registered, which a row needs before
        // it can listen to it.
        EXPECT_EQ(object_findregisteredbyptr(&name_space, &name, row->attr), ERR_NONE) << a.name;
    }
}

// Each row reads its order, label and category once; a later change of any
// of them shows in the next view.
TEST_F(jinspector_test, a_view_follows_changes_of_the_rows_order_label_and_category)
{
    t_object *o = object("inspkeys", kMixed);
    t_jinspector *x = inspect({o});
    ASSERT_NE(x, nullptr);
    // Sets one property (order, label or category) of an attribute on the object, replacing a
    // value already there. The type symbol follows the atom: symbol atoms are stored as "symbol"
    // and the others as "long".
    const auto add = [o](const char *attr, const char *key, t_atom a) {
        object_attr_addattr_atoms(o, sym(attr), key, atom_gettype(&a) == ATOM_SYMBOL ? sym("symbol") : sym("long"), 0, 1, &a);
    };
    const auto symbol = [](const char *s) { t_atom a; atom_setsym(&a, sym(s)); return a; };
    const auto number = [](long n) { t_atom a; atom_setlong(&a, n); return a; };
    // The steps build on each other, so each layout includes the changes before it. With order 1
    // alpha ties with beta, and the labels decide: "Beta Size" stays ahead of "alpha" because
    // capitals sort first, until the label "zulu" moves beta behind. In Behavior, delta's "Colour
    // Key" comes before "sigma" in the same way.
    const struct {
        const char *change;
        std::function<void()> make;
        layout want;
    } steps[] = {
        {"as made", [] {},
         {{"Behavior", {"delta"}}, {"Look", {"beta", "alpha"}}, {"inspkeys", {"sigma", "omega"}}, {"Extra", {"gamma"}}}},
        {"an order added", [&] { add("omega", "order", number(5)); },
         {{"Behavior", {"delta"}}, {"Look", {"beta", "alpha"}}, {"inspkeys", {"omega", "sigma"}}, {"Extra", {"gamma"}}}},
        {"an order replaced", [&] { add("alpha", "order", number(1)); },
         {{"Behavior", {"delta"}}, {"Look", {"beta", "alpha"}}, {"inspkeys", {"omega", "sigma"}}, {"Extra", {"gamma"}}}},
        {"a label set", [&] { t_atom a = symbol("zulu"); object_attr_attr_setvalueof(o, sym("beta"), sym("label"), 1, &a); },
         {{"Behavior", {"delta"}}, {"Look", {"alpha", "beta"}}, {"inspkeys", {"omega", "sigma"}}, {"Extra", {"gamma"}}}},
        {"a category added", [&] { add("sigma", "category", symbol("Behavior")); },
         {{"Behavior", {"delta", "sigma"}}, {"Look", {"alpha", "beta"}}, {"inspkeys", {"omega"}}, {"Extra", {"gamma"}}}},
    };
    for (const auto &step : steps) {
        step.make();
        // Choosing the view that is already current still has to sort and group the rows anew.
        jinspector_selectview(x, 3, nullptr);
        EXPECT_EQ(shown(x), step.want) << step.change;
    }
}

// A class attribute changed on one object gets a record of that object's
// own: the row follows it.
TEST_F(jinspector_test, a_view_follows_a_class_attribute_made_local_and_changed)
{
    // The class is told where obex and level lie through offsetof, so both members must stay in
    // the struct and the size given to class_new must cover them.
    struct levelled {
        t_jbox box;
        void *obex;
        t_atom_long level;
    };
    t_class *c = class_new("inspkeyclass", nullptr, nullptr, sizeof(levelled), nullptr, 0);
    class_obexoffset_set(c, offsetof(levelled, obex));
    class_addattr(c, attr_offset_new("level", sym("long"), 0, nullptr, nullptr, offsetof(levelled, level)));
    t_atom a;
    atom_setsym(&a, sym("Look"));
    // The category is set on the class, so the object made below gets it without a record of its
    // own.
    class_attr_addattr_atoms(c, sym("level"), "category", sym("symbol"), 0, 1, &a);
    class_register(_sym_nobox, c);
    auto *o = static_cast<t_object *>(object_alloc(c));
    made.push_back(o);
    add_attrs(o, {{"alpha", "Look", 2, nullptr, 1}, {"beta", "Look", 1, "Beta Size", 1}});
    t_jinspector *x = inspect({o});
    ASSERT_NE(x, nullptr);
    jinspector_selectview(x, 3, nullptr);
    // level has no order yet, so it follows beta (1) and alpha (2).
    EXPECT_EQ(shown(x), (layout{{"Look", {"beta", "alpha", "level"}}}));
    atom_setlong(&a, 1);
    // From here the property goes to the object, not the class. Order 1 ties level with beta, and
    // "Beta Size" sorts before "level"; both come before alpha with order 2.
    object_attr_addattr_atoms(o, sym("level"), "order", sym("long"), 0, 1, &a);
    jinspector_selectview(x, 3, nullptr);
    EXPECT_EQ(shown(x), (layout{{"Look", {"beta", "level", "alpha"}}}));
    atom_setsym(&a, sym("Another Level"));
    // The order stays 1, so only the label moves the row: "Another Level" sorts before "Beta
    // Size".
    object_attr_addattr_atoms(o, sym("level"), "label", sym("symbol"), 0, 1, &a);
    jinspector_selectview(x, 3, nullptr);
    EXPECT_EQ(shown(x), (layout{{"Look", {"level", "beta", "alpha"}}}));
}

TEST_F(jinspector_test, two_objects_share_only_their_common_attributes)
{
    // The objects are of different classes, so no single class name can head the rows without a
    // category, and they go under "Uncategorized". The attribute "only" is dropped because b lacks
    // it.
    t_object *a = object("inspfive", {{"size", nullptr, 0, nullptr, 1}, {"only", nullptr, 0, nullptr, 1}});
    t_object *b = object("inspsix", {{"size", nullptr, 0, nullptr, 1}});
    t_jinspector *x = inspect({a, b});
    ASSERT_NE(x, nullptr);
    jinspector_selectview(x, 3, nullptr);
    EXPECT_EQ(shown(x), (layout{{"Uncategorized", {"size"}}}));
}

TEST_F(jinspector_test, rows_answer_their_names_values_and_revert_values)
{
    t_object *o = object("inspseven", {{"level", nullptr, 0, nullptr, 1}, {"fixed", nullptr, 0, nullptr, 1}});
    // Set before inspect, because the inspector takes its revert values when it is made: 4 is
    // kept, and the later 8 must not replace it.
    object_attr_setlong(o, sym("level"), 4);
    t_atom a;
    atom_setsym(&a, sym("setlevel"));
    object_attr_addattr_atoms(o, sym("level"), "msgattrname", sym("symbol"), 0, 1, &a);
    atom_setlong(&a, 1);
    object_attr_addattr_atoms(o, sym("fixed"), "dragdisabled", sym("long"), 0, 1, &a);
    t_jinspector *x = inspect({o});
    ASSERT_NE(x, nullptr);
    void *found = nullptr;
    hashtab_lookup(x->rows, sym("level"), &found);
    auto *level = static_cast<t_object *>(found);
    hashtab_lookup(x->rows, sym("fixed"), &found);
    auto *fixed = static_cast<t_object *>(found);

    t_symbol *name = nullptr;
    object_method(level, sym("getmsgname"), &name);
    EXPECT_EQ(name, sym("setlevel"));
    object_method(fixed, sym("getmsgname"), &name);
    EXPECT_EQ(name, sym("fixed"));
    // The answer is a truth value carried in a pointer: 1 for yes, null for no.
    EXPECT_EQ(object_method(level, sym("candrag")), reinterpret_cast<void *>(1));
    EXPECT_EQ(object_method(fixed, sym("candrag")), nullptr);

    object_attr_setlong(o, sym("level"), 8);
    long ac = 0;
    t_atom *av = nullptr;
    // The row hands out an array of atoms that the caller owns, hence the sysmem_freeptr below.
    object_method(level, sym("getrevertvalues"), &ac, &av);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), 4) << "the value the inspector was made with";
    sysmem_freeptr(av);
}

TEST_F(jinspector_test, the_font_target_is_the_inspectees_in_the_grid_order_of_answers)
{
    t_object *a = object("inspeight", {{"size", nullptr, 0, nullptr, 1}});
    t_object *b = object("inspeight", {{"size", nullptr, 0, nullptr, 1}});
    t_jinspector *x = inspect({a, b});
    ASSERT_NE(x, nullptr);
    // A value other than null that is never read through, so the null checked at the end must have
    // been written by the method.
    t_object *view = reinterpret_cast<t_object *>(1);
    t_atom *av = nullptr;
    long ac = 0;
    // The array comes before the count here, the other way round from "getrevertvalues"; swapping
    // them would write through the wrong type.
    object_method(x, sym("getfonttarget"), &view, &av, &ac);
    ASSERT_EQ(ac, 2);
    EXPECT_EQ(atom_getobj(av), a);
    EXPECT_EQ(atom_getobj(av + 1), b);
    EXPECT_EQ(view, nullptr) << "no controller, no font view";
    sysmem_freeptr(av);
}

TEST_F(jinspector_test, a_row_dropped_on_a_patcher_makes_a_message_box_setting_its_attribute)
{
    t_object *o = object("inspnine", {{"level", nullptr, 0, nullptr, 1}});
    t_jinspector *x = inspect({o});
    ASSERT_NE(x, nullptr);
    ASSERT_NE(jpatcher_get_controller(patcher), nullptr);
    // The drop makes a message box, so that class has to be set up before "dropaction" is sent.
    jmessage_initclass();
    // A stand-in for the patcher's view: its drop role and its patcher.
    t_object *view = new_inspected("inspview");
    made.push_back(view);
    t_atom a;
    atom_setsym(&a, sym("patcher"));
    object_addattr_atoms(view, "droprole", sym("symbol"), 0, 1, &a);
    atom_setobj(&a, patcher);
    object_addattr_atoms(view, "patcher", sym("object"), 0, 1, &a);
    void *found = nullptr;
    hashtab_lookup(x->rows, sym("level"), &found);
    object_method(found, sym("dropaction"), view, nullptr);
    // The new box is the last object in the patcher, which is how the test finds it without an
    // answer from the drop.
    t_object *box = jpatcher_get_lastobject(patcher);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(object_classname(box), sym("message"));
    t_handle text = sysmem_newhandle(0);
    long size = 0;
    binbuf_totext(reinterpret_cast<t_jmessage *>(box)->messages, text, &size);
    // "level $1" is eight characters long, so whatever text follows it is not compared. The string
    // is built from the handle with its size and needs no closing zero.
    EXPECT_EQ(std::string(*text, static_cast<size_t>(size)).substr(0, 8), "level $1");
    sysmem_freehandle(text);
}

}
