// The keyboard focus reaching a box: in a locked view the box is told
// "focusgained" when it takes the focus and "focuslost" when it leaves;
// an unlocked view keeps the focus for editing and tells the box nothing;
// selecting a box that was told takes the message back.
#include "tests/ui/patcherview/shown_view_support.h"

#include "core/object/messages/dispatch.h"
#include "zov/jbox.h"

#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

strings s_heard;

void *heard_focusgained(t_object *)
{
    s_heard.push_back("focusgained");
    return nullptr;
}

void *heard_focuslost(t_object *)
{
    s_heard.push_back("focuslost");
    return nullptr;
}

class box_component_keys_test : public zov_test::shown_view_test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::shown_view_test::SetUpTestSuite();
        t_class *c = zov_test::test_box_class("vdt_focus", JBOX_CLASSBIT16, 1, 1);
        class_addmethod(c, fn_cast<method>(heard_focusgained), "focusgained", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(heard_focuslost), "focuslost", ATOM_PRIVATE, 0);
    }
    void SetUp() override
    {
        zov_test::shown_view_test::SetUp();
        s_heard.clear();
    }
};

TEST_F(box_component_keys_test, focus_reaches_a_box_of_a_locked_view_and_leaves_it)
{
    const struct {
        bool locked;
        strings told;
    } cases[] = {
        {true, {"focusgained", "focuslost"}},
        {false, {}},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        t_object *b = box("vdt_focus", "20 20 40 20");
        PatcherComponent *pc = show(c.locked);
        BoxComponent *bc = pc->getBoxComponent(b);
        ASSERT_NE(bc, nullptr);
        bc->setWantsKeyboardFocus(true);
        bc->grabKeyboardFocus();
        ASSERT_TRUE(bc->hasKeyboardFocus(false)) << c.locked;
        pc->getContentComponent()->grabKeyboardFocus();
        EXPECT_EQ(s_heard, c.told) << c.locked;
    }
}

TEST_F(box_component_keys_test, selecting_a_box_told_of_the_focus_takes_it_back)
{
    t_object *b = box("vdt_focus", "20 20 40 20");
    PatcherComponent *pc = show(true);
    BoxComponent *bc = pc->getBoxComponent(b);
    ASSERT_NE(bc, nullptr);
    bc->setWantsKeyboardFocus(true);
    bc->grabKeyboardFocus();
    bc->selectionStatusChanged(true);
    EXPECT_EQ(s_heard, (strings{"focusgained", "focuslost"}));
    pc->getContentComponent()->grabKeyboardFocus();
    EXPECT_EQ(s_heard, (strings{"focusgained", "focuslost"})) << "told once";
}

}
