// The inspector box made from a box dictionary: its rows, and which rows
// each view shows in which sections and order.
#include "support/kernel_fixture.h"
#include "ui/inspector/gui/inspector_box.h"
#include "ui/inspector/gui/inspector_model.h"
#include "patcher/record/jpatcher.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/hashtab.h"
#include "zov/kernel.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/symobject.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

t_symbol *sym(const char *s)
{
    return gensym(s);
}

struct inspected {
    t_object ob;
    void *obex;
};

t_object *new_inspected(const char *classname)
{
    t_class *c = class_findbyname(_sym_nobox, sym(classname));
    if (!c) {
        c = class_new(classname, nullptr, nullptr, sizeof(inspected), nullptr, 0);
        class_obexoffset_set(c, offsetof(inspected, obex));
        class_register(_sym_nobox, c);
    }
    return static_cast<t_object *>(object_alloc(c));
}

// An attribute with its category, order, label and basic mark (0: none).
struct attr_spec {
    const char *name;
    const char *category;
    long order;
    const char *label;
    long basic;
};

void add_attrs(t_object *x, const std::vector<attr_spec> &specs)
{
    for (const auto &a : specs) {
        object_addattr_parse(x, a.name, sym("long"), 0, "0");
        t_atom v;
        if (a.category) {
            atom_setsym(&v, sym(a.category));
            object_attr_addattr_atoms(x, sym(a.name), "category", sym("symbol"), 0, 1, &v);
        }
        if (a.label) {
            atom_setsym(&v, sym(a.label));
            object_attr_addattr_atoms(x, sym(a.name), "label", sym("symbol"), 0, 1, &v);
        }
        for (const auto &[key, n] : {std::pair<const char *, long>{"order", a.order}, {"basic", a.basic}})
            if (n) {
                atom_setlong(&v, n);
                object_attr_addattr_atoms(x, sym(a.name), key, sym("long"), 0, 1, &v);
            }
    }
}

// Each section's title and its rows' names, in the data view's order.
using layout = std::vector<std::pair<std::string, std::vector<std::string>>>;

layout shown(t_jinspector *x)
{
    layout out;
    for (long i = 0; i < jdataview_numsections(x->dv); ++i) {
        t_jsection *s = jdataview_getnthsection(x->dv, i);
        if (!jdataview_section_getassoc(x->dv, s))
            continue;  // the data view's own first section
        std::vector<std::string> names;
        for (long k = 0; k < jdataview_section_getnumrows(x->dv, s); ++k)
            names.push_back(static_cast<t_attreditor *>(jdataview_id2row(x->dv, s, k))->name->s_name);
        out.push_back({jdataview_section_getname(x->dv, s)->s_name, names});
    }
    return out;
}

class jinspector_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init(ZOV_TARGET_EDITOR_NODB);
        zov_patcher_init();
        jinspector_initclass();
    }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, sym("jpatcher"), 0, nullptr));
    }
    void TearDown() override
    {
        for (t_object *o : made)
            object_free(o);
        object_free(patcher);
    }
    t_jinspector *inspect(std::vector<t_object *> objects, bool with_inspectees = true)
    {
        t_dictionary *d = dictionary_new();
        std::vector<t_atom> refs(objects.size());
        for (size_t i = 0; i < objects.size(); ++i)
            atom_setlong(&refs[i], reinterpret_cast<t_atom_long>(objects[i]));
        if (with_inspectees)
            dictionary_appendatoms(d, sym("inspectees"), static_cast<long>(refs.size()), refs.data());
        dictionary_appendobject_flags(d, sym("#P"), patcher, CONTAINER_FLAG_REF);
        t_atom a;
        atom_setobj(&a, d);
        auto *x = static_cast<t_jinspector *>(object_new_typed(_sym_box, sym("inspector"), 1, &a));
        object_free(d);
        if (x)
            made.insert(made.begin(), &x->box.b_ob);
        return x;
    }
    t_object *object(const char *classname, const std::vector<attr_spec> &specs)
    {
        t_object *o = new_inspected(classname);
        add_attrs(o, specs);
        made.push_back(o);
        return o;
    }
    t_object *patcher = nullptr;
    std::vector<t_object *> made;  // inspectors first: they detach from their objects
};

const std::vector<attr_spec> kMixed = {
    {"alpha", "Look", 2, nullptr, 1},   {"beta", "Look", 1, "Beta Size", 1},
    {"gamma", "#Extra", 0, nullptr, 1}, {"delta", "Behavior", 0, "Colour Key", 0},
    {"omega", nullptr, -1, nullptr, 0}, {"sigma", nullptr, 0, nullptr, 0},
};

TEST_F(jinspector_test, a_dictionary_without_inspectees_makes_no_inspector)
{
    EXPECT_EQ(inspect({object("inspone", kMixed)}, false), nullptr);
}

TEST_F(jinspector_test, the_all_view_groups_rows_by_category_in_their_orders)
{
    t_jinspector *x = inspect({object("inspone", kMixed)});
    ASSERT_NE(x, nullptr);
    EXPECT_DOUBLE_EQ(x->name_width, 160);
    EXPECT_DOUBLE_EQ(x->rowheight, 24);
    jinspector_selectview(x, 3, nullptr);
    EXPECT_EQ(x->currentview, jinspector_alltablabel());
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
    jinspector_addrecent(o, sym("delta"), 0);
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
    jinspector_selectview(x, 0, sym("All"));
    EXPECT_EQ(x->currentview, sym("All"));
    EXPECT_EQ(shown(x).size(), 4u);
    t_object *kept = nullptr;
    ASSERT_EQ(object_obex_lookup(o, sym("inspector_tab"), &kept), ERR_NONE);
    EXPECT_EQ(reinterpret_cast<t_symobject *>(kept)->sym, sym("All"));

    jinspector_selectview(x, 9, sym("Look"));
    EXPECT_EQ(shown(x), (layout{{"Look", {"beta", "alpha"}}})) << "a large index is a category";
    object_obex_lookup(o, sym("inspector_tab"), &kept);
    EXPECT_EQ(reinterpret_cast<t_symobject *>(kept)->sym, sym("All")) << "categories not kept";
}

TEST_F(jinspector_test, too_few_basic_marks_are_filled_in_row_order)
{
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

TEST_F(jinspector_test, two_objects_share_only_their_common_attributes)
{
    t_object *a = object("inspfive", {{"size", nullptr, 0, nullptr, 1}, {"only", nullptr, 0, nullptr, 1}});
    t_object *b = object("inspsix", {{"size", nullptr, 0, nullptr, 1}});
    t_jinspector *x = inspect({a, b});
    ASSERT_NE(x, nullptr);
    jinspector_selectview(x, 3, nullptr);
    EXPECT_EQ(shown(x), (layout{{"Uncategorized", {"size"}}}));
}

}
