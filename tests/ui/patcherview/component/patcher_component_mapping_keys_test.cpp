// The learning focus of a mapping mode: entering the mode takes the first
// selected parameter's box and leaves nothing selected; Tab moves it through
// the boxes of parameters in reading order, back with shift, wrapping at
// both ends.
#include "support/mapping_fixture.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"

#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/parameter_map.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Each test starts with three named parameter boxes in a locked patcher, a view on it and "midi"
// mapping already on. The tests act on the view's PatcherComponent and read the result through
// focus(), which turns the focused box back into its name in the map.
struct patcher_component_mapping_keys_test : ::testing::Test, zov_test::mapping_patcher {
    static void SetUpTestSuite() { zov_test::editor_views_init(); }
    void SetUp() override
    {
        // Made out of reading order: the rows count, then the columns.
        boxes["c"] = box_at("c", {20, 100, 60, 30});
        boxes["b"] = box_at("b", {120, 20, 60, 30});
        boxes["a"] = box_at("a", {20, 20, 60, 30});
        object_attr_setlong(p.patcher(), _sym_locked, 1);
        t_atom av[2];
        atom_setobj(av, p.patcher());
        atom_setsym(av + 1, gensym(""));
        view = static_cast<t_patcherview *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
        ASSERT_NE(view, nullptr);
        // 300 by 200 holds all three boxes: "b" ends at x 180 and "c" at y 130.
        view->patchercomponent->setBounds(0, 0, 300, 200);
        // Turned on only once the view exists; the next check makes sure the view itself has
        // entered the mode.
        parameter_map_mappingenabled(p.patcher(), gensym("midi"), 1);
        ASSERT_NE(object_attr_getlong(&view->ob, gensym("ismappingenabled")), 0);
    }
    void TearDown() override
    {
        // The mode ends while the view still exists, then the view goes. A failed creation leaves
        // the view null, hence the check.
        parameter_map_mappingenabled(p.patcher(), gensym(""), 0);
        if (view)
            object_free(view);
    }
    std::string focus() const
    {
        // An empty string means no focus and "?" a focused box outside the map, so a failure tells
        // the two apart.
        t_object *f = view->patchercomponent->getLearningFocusBox();
        for (const auto &[name, box] : boxes)
            if (box == f)
                return name;
        return f ? "?" : "";
    }

    std::map<std::string, t_object *> boxes;
    t_patcherview *view = nullptr;
};

TEST_F(patcher_component_mapping_keys_test, tab_walks_the_parameters_in_reading_order_and_wraps)
{
    const struct {
        bool shift;
        // The steps share one view, so each starts from the focus the last one left: the fourth
        // wraps from "c" to "a", the fifth goes back over the same edge.
        const char *focus;
    } steps[] = {{false, "a"}, {false, "b"}, {false, "c"}, {false, "a"}, {true, "c"}, {true, "b"}};
    for (const auto &s : steps) {
        const juce::KeyPress tab(juce::KeyPress::tabKey, s.shift ? juce::ModifierKeys::shiftModifier : 0, 0);
        EXPECT_TRUE(view->patchercomponent->keyPressedFromContentComponent(tab));
        EXPECT_EQ(focus(), s.focus);
    }
}

TEST_F(patcher_component_mapping_keys_test, shift_tab_without_a_focus_takes_the_last)
{
    const juce::KeyPress tab(juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0);
    EXPECT_TRUE(view->patchercomponent->keyPressedFromContentComponent(tab));
    EXPECT_EQ(focus(), "c");
}

TEST_F(patcher_component_mapping_keys_test, entering_the_mode_takes_the_first_selected_parameter)
{
    // SetUp has already entered the mode, so it is left first; the view is then unlocked to select
    // boxes.
    parameter_map_mappingenabled(p.patcher(), gensym(""), 0);
    patcherview_set_locked(&view->ob, 0);
    PatcherComponent *c = view->patchercomponent;
    t_atom chosen[2];
    // "c" is chosen before "a", against the reading order, so a focus on "c" shows that the order
    // of selection decides.
    atom_setobj(chosen, boxes["c"]);
    atom_setobj(chosen + 1, boxes["a"]);
    c->setSelectedBoxes(2, chosen);
    ASSERT_EQ(c->getSelectedBoxObjects().size(), 2u);
    parameter_map_mappingenabled(p.patcher(), gensym("midi"), 1);
    EXPECT_EQ(focus(), "c");
    EXPECT_TRUE(c->getSelectedBoxObjects().empty());
}

}
