// Toolbar entries by kind: commands and controls found by the item's id,
// the control's object making (or failing to make) the entry's component,
// the entries' sizes and their caption texts.
#include "tests/ui/toolbar/toolbar_item_fixture.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

namespace {

using zov_test::command_item;
using zov_test::control_item;

class toolbar_item_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::toolbar_suite_init();
        zov_test::register_fake_items();
        zov_test::ignore_x_errors(); // a bare X server lacks atoms the toolkit asks for
    }
    // Also puts the count of freed objects back to zero, which the control test relies on.
    void SetUp() override { zov_test::fake_item_state() = {}; }
    PatcherToolbarComponent toolbar{PatcherToolbarComponent::bottom};
};

}

TEST_F(toolbar_item_test, sizes_follow_the_kind_and_the_first_entry)
{
    // The second number is the entry's id: 1 gets a preferred size of 34, while other commands and
    // an unknown id get 29. The control names a class that cannot be made, so its 120 and 60 must
    // come from its definition, with 120 serving as the maximum too.
    const struct {
        const char *what;
        t_jtoolbaritem *item;
        int id, preferred, minimum, maximum;
    } cases[] = {
        {"first command", command_item("toolbartestlock", "Lock", nullptr), 1, 34, 27, 37},
        {"other command", command_item("toolbartestzoom", "Zoom", nullptr), 2, 29, 27, 37},
        {"unknown id", jtoolbaritem_new(gensym("toolbartestnothing")), 3, 29, 27, 37},
        {"control", control_item("toolbartestmeter", "Meter", "toolbarmissingclass", 120, 60), 4, 120, 60, 120},
    };
    for (const auto &c : cases) {
        PatcherToolbarItemComponent entry(&toolbar, c.id, c.item);
        // Fresh zeros for each case, so a size that was not written cannot pass with the value of
        // the case before.
        int preferred = 0, minimum = 0, maximum = 0;
        // Outside a frame there is no view to hide an entry.
        EXPECT_TRUE(entry.getToolbarItemSizes(34, false, preferred, minimum, maximum)) << c.what;
        EXPECT_EQ(preferred, c.preferred) << c.what;
        EXPECT_EQ(minimum, c.minimum) << c.what;
        EXPECT_EQ(maximum, c.maximum) << c.what;
        jtoolbaritem_free(c.item);
    }
}

TEST_F(toolbar_item_test, a_control_entry_holds_its_objects_component_or_stays_empty)
{
    {
        auto *item = control_item("toolbartestmade", "Made", "toolbartestitem", 100, 100);
        PatcherToolbarItemComponent entry(&toolbar, 1, item);
        ASSERT_NE(entry.getControlObject(), nullptr);
        ASSERT_NE(entry.getControlComponent(), nullptr);
        EXPECT_EQ(entry.getControlComponent()->getParentComponent(), &entry);
        EXPECT_TRUE(entry.getControlComponent()->isVisible());
        // The entry has no layout of its own for the control: the component must fill it, here 100
        // by 34 from the entry's own origin.
        entry.setBounds(0, 0, 100, 34);
        EXPECT_EQ(entry.getControlComponent()->getBounds(), entry.getLocalBounds());
        entry.setEnabled(false);
        EXPECT_FALSE(entry.getControlComponent()->isEnabled());
        jtoolbaritem_free(item);
    }
    // Checked after the block, when the entry is gone. Its end must free the control's object
    // exactly once.
    EXPECT_EQ(zov_test::fake_item_state().freed, 1);

    // When the class cannot be made the entry itself still exists, with neither object nor
    // component, so users of both getters must expect null.
    auto *missing = control_item("toolbartestmissing", "Missing", "toolbarmissingclass", 100, 100);
    PatcherToolbarItemComponent empty(&toolbar, 1, missing);
    EXPECT_EQ(empty.getControlObject(), nullptr);
    EXPECT_EQ(empty.getControlComponent(), nullptr);
    jtoolbaritem_free(missing);
}

TEST_F(toolbar_item_test, captions_come_from_the_definition_or_the_control_object)
{
    auto *captioned = command_item("toolbartestcaptioned", "Lock", "Lock the Patcher");
    auto *bare = command_item("toolbartestbare", "Presentation", nullptr);
    auto *control = control_item("toolbartestcaption", "Quick Record", "toolbartestitem", 100, 100);
    auto *none = jtoolbaritem_new(gensym("toolbartestnone"));
    // Shows the order of preference. A command's caption wins over its label, a control's own text
    // wins over its label, and an item with nothing gives an empty string. The same control
    // appears twice, without and with a text of its own.
    const struct {
        const char *what;
        t_jtoolbaritem *item;
        const char *own;
        const char *expected;
    } cases[] = {
        {"command caption", captioned, nullptr, "Lock the Patcher"},
        {"command label", bare, nullptr, "Presentation"},
        {"control label", control, nullptr, "Quick Record"},
        {"control's own", control, "Recording 00:05", "Recording 00:05"},
        {"nothing", none, nullptr, ""},
    };
    for (const auto &c : cases) {
        // Set for every case, null included, so a text from one case cannot leak into the next.
        zov_test::fake_item_state().own_caption = c.own;
        PatcherToolbarItemComponent entry(&toolbar, 2, c.item);
        EXPECT_EQ(entry.getCaption(), juce::String(c.expected)) << c.what;
        // Captions take the place of tooltips, so the tooltip stays empty even where there is a
        // caption.
        EXPECT_TRUE(entry.getTooltip().isEmpty()) << c.what;
    }
    for (auto *item : {captioned, bare, control, none})
        jtoolbaritem_free(item);
}

TEST_F(toolbar_item_test, the_icon_square_is_centred)
{
    // An entry may be made without an item; the geometry depends only on sizes.
    PatcherToolbarItemComponent entry(&toolbar, 1, nullptr);
    entry.setBounds(0, 0, 29, 34);
    // The square is 16 wide in both checks: (29 - 16) / 2 = 6.5 and (34 - 16) / 2 = 9. With an
    // area of 24 by 24 given instead of the entry's bounds, both offsets are (24 - 16) / 2 = 4.
    EXPECT_EQ(entry.getContentCenterArea(), juce::Rectangle<float>(6.5f, 9.0f, 16.0f, 16.0f));
    EXPECT_EQ(entry.getContentCenterArea(24, 24), juce::Rectangle<float>(4.0f, 4.0f, 16.0f, 16.0f));
}

TEST_F(toolbar_item_test, a_caption_waits_after_a_pause_and_shows_at_once_right_after_another)
{
    auto *item = command_item("toolbartestcaptionwait", "Lock", "Lock the Patcher");
    juce::Component window;
    window.setBounds(0, 0, 600, 400);
    window.addChildComponent(toolbar);
    // Sits on the lower edge of the 400 high window, as 366 + 34 = 400, which leaves room above
    // for the caption.
    toolbar.setBounds(0, 366, 600, 34);
    const struct {
        const char *what;
        double since_exit;
        bool shown;
    } cases[] = {{"after a pause", 1000.0, false}, {"right after another", 100.0, true}};
    for (const auto &c : cases) {
        PatcherToolbarItemComponent entry(&toolbar, 1, item);
        toolbar.addAndMakeVisible(entry);
        entry.setBounds(0, 0, 34, 34);
        // Pretends that the last caption was left this many milliseconds ago, and must come before
        // showCaption. The two cases only show that the limit lies between 100 and 1000.
        toolbar.setLastCaptionExit(juce::Time::getMillisecondCounterHiRes() - c.since_exit);
        entry.showCaption();
        // The caption is created, filled and placed in both cases. Only whether it is visible and
        // on the desktop depends on the pause.
        ASSERT_NE(entry.caption, nullptr) << c.what;
        EXPECT_EQ(entry.caption->getText(), juce::String("Lock the Patcher")) << c.what;
        EXPECT_EQ(entry.caption->isVisible(), c.shown) << c.what;
        EXPECT_EQ(entry.caption->isOnDesktop(), c.shown) << c.what;
        // Above the entry, moved right into the window.
        EXPECT_EQ(entry.caption->getBounds().getPosition(), juce::Point<int>(0, 366 - 26)) << c.what;
    }
    // The toolbar belongs to the fixture and outlives this local window, so it is detached first.
    window.removeChildComponent(&toolbar);
    jtoolbaritem_free(item);
}
