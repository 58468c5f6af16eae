// How the inspector follows its objects after it was built: rows enabled,
// made and removed as attributes are disabled or hidden, a category shown
// alone, the all-tab drag and the names titles take.
#include "tests/ui/inspector/gui/enabling_view.h"
#include "tests/ui/inspector/gui/inspector_fixture.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr_args.h"
#include "zov/hashtab.h"
#include "zov/obex.h"
#include "zov/systime.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Look holds two attributes and Behavior one, so a test can hide a Look row and keep the section,
// or show Behavior alone and have alpha and beta off the screen. The numbers put beta (1) before
// alpha (2) within Look.
const std::vector<attr_spec> kAttrs = {
    {"alpha", "Look", 2, nullptr, 1},
    {"beta", "Look", 1, nullptr, 1},
    {"gamma", "Behavior", 0, nullptr, 1},
};

class inspector_follow_test : public inspector_fixture {
protected:
    // A grid view on the inspector's data view that records what it hears.
    enabling_view &watch(t_jinspector *x)
    {
        // The fixture keeps the view and the data view gets a bare pointer to it. Call this once
        // per test: a second call destroys the earlier view, and the reference returned for it
        // dangles.
        view = std::make_unique<enabling_view>();
        jdataview_attachview(x->dv, view.get(), nullptr, nullptr);
        return *view;
    }
    bool has_row(t_jinspector *x, const char *name)
    {
        return hashtab_hasentry(x->rows, sym(name)) != 0;
    }
    std::unique_ptr<enabling_view> view;  // outlives the inspectors
};

TEST_F(inspector_follow_test, a_disabled_attribute_disables_its_shown_row)
{
    t_object *o = object("folone", kAttrs);
    t_jinspector *x = inspect({o});
    ASSERT_NE(x, nullptr);
    // View 3 lists the rows of both categories, so alpha is on screen. View 4, used further down,
    // takes the name of one category.
    jinspector_selectview(x, 3, nullptr);
    enabling_view &v = watch(x);
    object_attr_setdisabled(o, sym("alpha"), 1);
    object_attr_setdisabled(o, sym("alpha"), 0);
    // The row hears the opposite of the disabled flag: disabling records 0, enabling records 1.
    EXPECT_EQ(v.enables, (std::vector<long>{0, 1}));
    jinspector_selectview(x, 4, sym("Behavior"));
    // Whatever the change of view recorded is dropped, so the final check sees only what the next
    // call causes.
    v.enables.clear();
    object_attr_setdisabled(o, sym("alpha"), 1);
    EXPECT_TRUE(v.enables.empty()) << "a row not shown is left alone";
}

TEST_F(inspector_follow_test, the_class_check_enables_rows_only_for_the_box_or_inspectee_class)
{
    t_object *o = object("foltwo", kAttrs);
    t_object *box = object("foltwobox", {});
    // The #B entry ties the inspectee to its box, which is how the check can accept foltwobox
    // besides the object's own class foltwo.
    object_obex_storeflags(o, sym("#B"), box, CONTAINER_FLAG_REF);
    t_jinspector *x = inspect({o});
    ASSERT_NE(x, nullptr);
    jinspector_selectview(x, 3, nullptr);
    enabling_view &v = watch(x);
    // Disabling beta may itself tell the row, so the record is cleared afterwards and only the
    // messages sent in the loop are counted.
    object_attr_setdisabled(o, sym("beta"), 1);
    v.enables.clear();
    const struct {
        const char *classname;
        // A running total, as the record is not cleared between cases: the box class brings it to
        // 1, the inspectee class to 2, and an unrelated class leaves it at 2.
        size_t told;
    } cases[] = {{"foltwobox", 1}, {"foltwo", 2}, {"someother", 2}};
    for (const auto &c : cases) {
        object_method(x, sym("checkattrdisabled"), sym(c.classname), sym("beta"));
        EXPECT_EQ(v.enables.size(), c.told) << c.classname;
    }
    EXPECT_EQ(v.enables, (std::vector<long>{0, 0}));
}

TEST_F(inspector_follow_test, hiding_an_attribute_removes_its_row_and_showing_it_brings_it_back)
{
    t_object *o = object("folthree", kAttrs);
    t_jinspector *x = inspect({o});
    ASSERT_NE(x, nullptr);
    jinspector_selectview(x, 3, nullptr);
    object_attr_setinvisible(o, sym("beta"), 1);
    // The row must leave the lookup table as well as the sections; Look stays because alpha is
    // still in it.
    EXPECT_FALSE(has_row(x, "beta"));
    EXPECT_EQ(shown(x), (layout{{"Behavior", {"gamma"}}, {"Look", {"alpha"}}}));
    object_attr_setinvisible(o, sym("beta"), 0);
    EXPECT_TRUE(has_row(x, "beta"));
}

TEST_F(inspector_follow_test, a_named_category_is_opened_alone)
{
    t_jinspector *x = inspect({object("folfour", kAttrs)});
    ASSERT_NE(x, nullptr);
    // Both sections have to be there first, so that the message has one to close and one to open.
    jinspector_selectview(x, 3, nullptr);
    object_method(x, sym("scrolltonamedcategory"), sym("Look"));
    std::vector<std::pair<std::string, long>> open;
    for (long i = 0; i < jdataview_numsections(x->dv); ++i) {
        t_jsection *s = jdataview_getnthsection(x->dv, i);
        // Sections without an assoc are passed over, so only those that have one are compared with
        // the expected list.
        if (jdataview_section_getassoc(x->dv, s))
            open.push_back({jdataview_section_getname(x->dv, s)->s_name, jdataview_section_isopen(x->dv, s)});
    }
    EXPECT_EQ(open, (std::vector<std::pair<std::string, long>>{{"Behavior", 0}, {"Look", 1}}));
}

TEST_F(inspector_follow_test, the_all_tab_drag_waits_after_a_popup_and_resets_when_it_leaves)
{
    t_jinspector *x = inspect({object("folfive", kAttrs)});
    ASSERT_NE(x, nullptr);
    // Read once, just before the drags, so the case on the All tab still falls shortly after the
    // popup. Being nonzero, it also tells a kept time from one reset to 0.
    const t_atom_ulong recent = systime_ms();
    const struct {
        t_atom_ulong before;
        t_symbol *tab;
        t_atom_ulong after;
    } cases[] = {
        {recent, nullptr, 0},               // left the tabs
        {recent, sym("Basic"), recent},     // another tab
        {recent, jinspector_alltablabel(), recent},  // a popup just closed
    };
    for (const auto &c : cases) {
        x->lastpopup = c.before;
        jinspector_tabdrag(x, nullptr, c.tab, 0);
        EXPECT_EQ(x->lastpopup, c.after) << (c.tab ? c.tab->s_name : "none");
    }
}

// An object that answers "helpname".
struct named {
    t_object ob;
    void *obex;
};

void named_helpname(named *, char *text)
{
    // At most 520 bytes are written, terminator included, so the caller's buffer must be able to
    // hold that many.
    std::snprintf(text, 520, "%s", "helpful");
}

TEST_F(inspector_follow_test, object_names_come_from_the_description_the_help_name_or_the_class)
{
    t_class *c = class_new("folnamed", nullptr, nullptr, sizeof(named), nullptr, 0);
    // The obex offset and the method are set before the class is registered, and the object is
    // allocated only after that.
    class_obexoffset_set(c, offsetof(named, obex));
    class_addmethod(c, fn_cast<method>(named_helpname), "helpname", ATOM_PRIVATE, 0);
    class_register(_sym_nobox, c);
    auto *helped = static_cast<t_object *>(object_alloc(c));
    made.push_back(helped);
    object_attr_setsym(patcher, sym("description"), sym("A patch"));
    // With the flag at 1 the patcher gives its description. With 0, helped answers through its
    // helpname method, and folplain, whose test class is given none here, falls back to its class
    // name.
    const struct {
        t_object *object;
        long description;
        const char *want;
    } cases[] = {
        {patcher, 1, "A patch"},
        {helped, 0, "helpful"},
        {object("folplain", kAttrs), 0, "folplain"},
    };
    for (const auto &k : cases)
        EXPECT_STREQ(jinspector_objectname(k.object, k.description)->s_name, k.want) << k.want;
}

}
