// The autosave check box: it shows the view's snapshot owner's state,
// follows a new owner and the owner's notices, and a click sets the state.
#include "tests/ui/toolbar/item_fixture.h"
#include "ui/toolbar/items/toolbarautosavesnapshot.h"

#include <string>
#include <vector>

namespace {

// Records the calls that set a state but not those that read one, so an empty log means the check
// box never wrote to its owner.
std::vector<std::string> told;

// A snapshot window as the item sees one.
struct fake_snapshots {
    t_object ob;
    long state;
};
// The state travels as a pointer-sized integer, not as an address: 1 is returned as a pointer with
// the value 1, and the setter turns it back the same way.
void *snapshots_get(fake_snapshots *x) { return reinterpret_cast<void *>(static_cast<t_ptr_int>(x->state)); }
void snapshots_set(fake_snapshots *x, void *v)
{
    x->state = static_cast<long>(reinterpret_cast<t_ptr_int>(v));
    told.push_back("set " + std::to_string(x->state));
}

t_class *snapshots_class()
{
    static t_class *c = [] {
        t_class *k = class_new("autosavetestsnapshots", nullptr, nullptr, sizeof(fake_snapshots), nullptr, 0, 0);
        class_addmethod(k, fn_cast<method>(snapshots_get), "getautosavesnapshotstate", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(snapshots_set), "setautosavesnapshotstate", ATOM_PRIVATE, 0);
        return k;
    }();
    return c;
}

class autosave_test : public zov_test::toolbar_item_fixture {
protected:
    static void SetUpTestSuite()
    {
        toolbar_item_fixture::SetUpTestSuite();
        toolbarautosavesnapshot_initclass();
    }
    void SetUp() override
    {
        toolbar_item_fixture::SetUp();
        told.clear();
        // The loop variable is a reference to the array's pointer, so the new object lands in
        // snapshots[] itself. Two are made to let a test move the view from one owner to another.
        for (auto *&s : snapshots) {
            s = static_cast<fake_snapshots *>(object_alloc(snapshots_class()));
            s->state = 0;
        }
    }
    void TearDown() override
    {
        // The check box and the view go first, so neither outlives the owners freed after it.
        toolbar_item_fixture::TearDown();
        for (auto *s : snapshots)
            object_free(s);
    }
    ToolbarAutosavesnapshotComponent *item()
    {
        return component_of<ToolbarAutosavesnapshotComponent>(hold("toolbartestautosave", "toolbarautosavesnapshot"));
    }
    fake_snapshots *snapshots[2] = {};
};

}

TEST_F(autosave_test, shows_and_follows_the_owners_state)
{
    // State and owner are set before the item exists, so the tick seen first can only come from
    // reading the owner during or after construction, not from a notice.
    snapshots[0]->state = 1;
    view->owner = &snapshots[0]->ob;
    auto *box = item();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->getCheckBox().getToggleState());
    // A new owner of the view.
    object_attr_setobj(view, _sym_owner, &snapshots[1]->ob);
    // The second owner still has state 0, so the tick must go out on the change of owner alone.
    EXPECT_FALSE(box->getCheckBox().getToggleState());
    // The owner says its state changed.
    snapshots[1]->state = 1;
    // The notice carries no data, so the item has to ask the owner for its state. That is why the
    // state is changed before the notice is sent.
    object_notify(snapshots[1], gensym("updateautosavesnapshotstate"), nullptr);
    EXPECT_TRUE(box->getCheckBox().getToggleState());
    // The old owner is no longer heard.
    snapshots[0]->state = 0;
    object_notify(snapshots[0], gensym("updateautosavesnapshotstate"), nullptr);
    EXPECT_TRUE(box->getCheckBox().getToggleState());
    // Showing and following a state must not write it back to the owner.
    EXPECT_TRUE(told.empty());
}

TEST_F(autosave_test, a_click_sets_the_owners_state_and_without_one_nothing)
{
    view->owner = &snapshots[0]->ob;
    auto *box = item();
    ASSERT_NE(box, nullptr);
    box->setBounds(0, 0, 160, 34);
    // The check box lies 2 pixels inside the item on each side: 160 - 4 = 156 wide and 34 - 4 = 30
    // high.
    EXPECT_EQ(box->getCheckBox().getBounds(), juce::Rectangle<int>(2, 2, 156, 30));
    // JUCE delivers triggerClick through a posted message, so the click takes effect while the
    // messages are pumped on the next line. Without that the log would still be empty at the
    // comparison.
    box->getCheckBox().triggerClick();
    zov_test::pump_for(20);
    box->getCheckBox().triggerClick();
    zov_test::pump_for(20);
    // The owner starts at 0, so the first click sets 1 and the second returns it to 0.
    EXPECT_EQ(told, (std::vector<std::string>{"set 1", "set 0"}));
    told.clear();
    object_attr_setobj(view, _sym_owner, nullptr);
    box->getCheckBox().triggerClick();
    zov_test::pump_for(20);
    EXPECT_TRUE(told.empty());
}
