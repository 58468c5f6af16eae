// Showing objects from the console: the first object's view tinges the
// boxes of the objects shown; selecting one unlocks its view in the editing
// programs; revealing an object of a subpatcher shown on a tab of its
// patcher's window brings that tab to the front.
#include "tests/ui/patcherview/view_drawing_support.h"
#include "ui/window/patcher_frame_component.h"
#include "ui/window/patcher_tabbed_component.h"

#include "core/object/interfaces/zov_core_init.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher_views.h"
#include "ui/newobj/jnewobj.h"
#include "zov/attr.h"
#include "zov/console.h"
#include "zov/jbox.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/sysmem.h"
#include "zov/obex.h"
#include "zov/weakptr.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class object_reveal_test : public zov_test::view_drawing_test {
protected:
    // A box made as the patcher makes one, its object knowing the patcher.
    t_object *made(const char *rect)
    {
        t_dictionary *d = zov_test::box_dictionary({{"zovclass", "vdt_box"}, {"patching_rect", rect}});
        t_object *b = newobject_fromdictionary(patcher.patcher(), d);
        // The dictionary is needed only while the box is made and is still the caller's to free
        // afterwards.
        object_free(d);
        return b;
    }
    static std::vector<juce::Rectangle<double>> tinges(t_object *v)
    {
        std::vector<juce::Rectangle<double>> out;
        // The tools layer may hold other components as well, so the cast picks out the tinges.
        // They come in child order, which puts the newest last.
        for (juce::Component *c : pc(v)->getToolsLayer()->getChildren())
            if (auto *t = dynamic_cast<TingeComponent *>(c))
                out.push_back(t->getTargetBoundsCanvasRelative());
        return out;
    }
};

TEST_F(object_reveal_test, showing_objects_tinges_their_boxes_in_the_first_objects_view)
{
    t_object *a = made("40 30 60 24");
    t_object *b = made("140 60 40 20");
    ASSERT_NE(object_patcher(a), nullptr);
    t_object *v = view(false);
    // With a count of 0 the array is not needed and no tinge may appear.
    object_show(0, nullptr, nullptr);
    EXPECT_TRUE(tinges(v).empty());
    t_object *one[] = {a};
    object_show(1, one, nullptr);
    // The tinge covers the boxes' span, 4 more on each side.
    EXPECT_EQ(tinges(v), (std::vector<juce::Rectangle<double>>{{36, 26, 68, 32}}));
    t_object *both[] = {a, b};
    object_show(2, both, nullptr);
    // The boxes span x from 40 to 180 and y from 30 to 80, which is 140 by 50. With 4 more on each
    // side that gives 36, 26, 148 and 58. The last tinge is taken because the one from the first
    // call may still be there.
    EXPECT_EQ(tinges(v).back(), juce::Rectangle<double>(36, 26, 148, 58));
}

TEST_F(object_reveal_test, selecting_an_object_unlocks_its_view_only_in_the_editing_programs)
{
    t_object *a = made("40 30 60 24");
    t_object *box = nullptr;
    // The selectedboxes attribute holds boxes and not the objects inside them, so the box is
    // looked up here to be compared below.
    object_obex_lookup(a, gensym("#B"), &box);
    ASSERT_NE(box, nullptr);
    t_object *v = view(true);
    // The flags are global to the process. They are changed just for the object_select call and
    // restored before the checks, so an ASSERT that leaves the test early cannot pass them on to
    // other tests.
    const unsigned int saved = s_zov_target_flags.load();
    const struct {
        unsigned int flags;
        long locked;
    } cases[] = {{ZOV_TARGET_EDITOR, 0}, {0x20, 0}, {0x06, 1}};
    for (const auto &c : cases) {
        // Each case starts locked and with nothing selected, otherwise the result of the case
        // before would satisfy the checks. In the third case the view stays locked, yet the box is
        // selected all the same.
        object_attr_setlong(v, gensym("locked"), 1);
        object_attr_setvalueof(v, gensym("selectedboxes"), 0, nullptr);
        s_zov_target_flags = c.flags;
        t_object *one[] = {a};
        object_select(nullptr, one);
        s_zov_target_flags = saved;
        EXPECT_EQ(object_attr_getlong(v, gensym("locked")), c.locked) << c.flags;
        long n = 0;
        t_atom *selected = nullptr;
        object_attr_getvalueof(v, gensym("selectedboxes"), &n, &selected);
        ASSERT_EQ(n, 1) << c.flags;
        EXPECT_EQ(atom_getobj(selected), box) << c.flags;
        // The atoms were allocated for the caller by object_attr_getvalueof.
        sysmem_freeptr(selected);
    }
}

class object_reveal_tabs_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        // The boxes are made as newobj, so that class has to exist before box_in is used.
        jnewobj_initclass();
    }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        ASSERT_NE(patcher, nullptr);
        object_attr_setsym(patcher, gensym("title"), gensym("top"));
        view = reinterpret_cast<t_patcherview *>(jpatcher_vis_imp(patcher, 0));
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->patcherframe, nullptr);
    }
    void TearDown() override
    {
        object_free(patcher);
        // Work put on the queue during the test or by freeing the patcher is run now, so that it
        // does not reach into the next test.
        zov_test::pump_low_priority_queue();
    }
    // A box in the patcher: an object of the patcher's own, or a subpatcher.
    t_object *box_in(t_object *p, const char *text, double x)
    {
        // A new subpatcher opens its window; here only what is revealed shows.
        jpatcher_set_dontshowsubpatcher(1);
        t_object *box = newobject_sprintf(p, "@zovclass newobj @text \"%s\" @patching_rect %g 10 60 20", text, x);
        // The switch is global, so it is set back at once and covers just this one box.
        jpatcher_set_dontshowsubpatcher(0);
        return box;
    }
    PatcherTabbedComponent *tabs() const { return view->patcherframe->getTabs(); }
    t_object *front_view() const { return view->patcherframe->getActivePatcherview(); }

    t_object *patcher = nullptr;
    t_patcherview *view = nullptr;
};

TEST_F(object_reveal_tabs_test, revealing_an_object_brings_the_tab_of_its_patcher_to_the_front)
{
    // For a "p a" box the object inside is the subpatcher itself, which is why it can be handed to
    // box_in as a patcher further down.
    t_object *a = jbox_get_object(box_in(patcher, "p a", 10));
    t_object *b = jbox_get_object(box_in(patcher, "p b", 100));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The tabs come into being through this attribute; the root takes index 0 and the two
    // subpatchers follow in the order they are set, a at 1 and b at 2.
    for (t_object *p : {a, b})
        object_attr_setlong(p, gensym("showontab"), 1);
    ASSERT_NE(tabs(), nullptr);
    ASSERT_EQ(tabs()->getNumTabs(), 3); // the root, a, b
    t_object *inA = box_in(a, "t b", 10);
    t_object *inB = box_in(b, "t b", 10);
    t_object *inTop = box_in(patcher, "t b", 200);
    // Starts on a's tab so that the first row, b's, has to change it. The rows then go 2, 1, 0, 2,
    // so no row can pass merely because its tab was already in front.
    tabs()->setCurrentTabIndex(1);
    const struct {
        t_object *revealed;
        t_object *patcher;
        int tab;
    } rows[] = {{inB, b, 2}, {inA, a, 1}, {inTop, patcher, 0}, {inB, b, 2}};
    for (const auto &r : rows) {
        SCOPED_TRACE(r.tab);
        t_object *shown = object_reveal(r.revealed, 1);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(patcherview_get_patcher(shown), r.patcher);
        EXPECT_EQ(tabs()->getCurrentTabIndex(), r.tab);
        EXPECT_EQ(front_view(), shown);
        // Asking for a tab that is already in front still gives 0; the value -1 is for a view
        // without tabs or no view at all.
        EXPECT_EQ(patcherview_showtab(shown), 0);
    }
}

TEST_F(object_reveal_tabs_test, a_view_without_tabs_is_shown_and_no_tab_is_selected)
{
    t_object *inTop = box_in(patcher, "t b", 10);
    EXPECT_EQ(tabs(), nullptr);
    // With no tabs there is a single view to show, and the one returned has to be the fixture's
    // own.
    EXPECT_EQ(object_reveal(inTop, 1), &view->ob);
    EXPECT_EQ(patcherview_showtab(&view->ob), -1);
    EXPECT_EQ(patcherview_showtab(nullptr), -1);
}

}
