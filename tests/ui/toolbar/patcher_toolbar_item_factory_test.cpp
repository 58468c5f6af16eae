// The toolbar item factory: which definition each edge reads (a group's
// member, or a plain id on the bottom only), the ids of ordinary and
// special entries, what each id makes, the narrow spacer's size, and the
// refresh of the entries' states.
#include "tests/ui/toolbar/toolbar_item_fixture.h"
#include "ui/toolbar/patcher_toolbar_item_factory.h"

#include <gtest/gtest.h>

namespace {

using zov_test::command_item;
using zov_test::toolbar_definition;

// A std::vector can be compared with a brace list by EXPECT_EQ, which then prints both lists when
// they differ.
std::vector<int> ids_of(const juce::Array<int> &a) { return {a.begin(), a.end()}; }

class toolbar_factory_test : public ::testing::Test {
protected:
    // Runs once for the suite. Commands, definitions and the group are found again by name through
    // gensym, so every test in this suite shares them, along with any command state a test leaves
    // set.
    static void SetUpTestSuite()
    {
        zov_test::toolbar_suite_init();
        command_item("factorycommanda", "Lock", nullptr);
        command_item("factorycommandb", "Zoom", nullptr);
        command_item("factorycommandc", "Find", nullptr);
        // An entry's id is its one-based place in this list: factorycommanda is 1 and
        // factorycommandb is 2. The ":" gets the narrow spacer's id -100 but still takes up place
        // 3, so factorycommandc is 4.
        toolbar_definition("factorybottom", {"factorycommanda", "factorycommandb", ":", "factorycommandc"});
        // The special strings "-", " " and "--" become -1, -2 and -3, the ids juce::Toolbar keeps
        // for its separator bar, spacer and flexible spacer. The last command sits in fifth place
        // and so has id 5.
        toolbar_definition("factorytop", {"factorycommandc", "-", " ", "--", "factorycommanda"});
        // The first member serves position 0 and the second position 1. The two null members leave
        // positions 2 and 3 without a definition.
        jtoolbargroup_new(gensym("factorygroup"), gensym("factorybottom"), gensym("factorytop"), nullptr, nullptr);
    }
    PatcherToolbarComponent toolbar{PatcherToolbarComponent::bottom};
};

}

TEST_F(toolbar_factory_test, each_edge_reads_its_groups_member_or_a_plain_id_on_the_bottom)
{
    const struct {
        const char *id;
        int position;
        const char *expected; // null: no definition
    } cases[] = {
        {"factorygroup", 0, "factorybottom"}, {"factorygroup", 1, "factorytop"},
        {"factorygroup", 2, nullptr},         {"factorygroup", 3, nullptr},
        {"factorybottom", 0, "factorybottom"}, {"factorybottom", 1, nullptr},
        {"factorynothing", 0, "factorynothing"},
    };
    for (const auto &c : cases) {
        PatcherToolbarItemFactory factory(toolbar, gensym(c.id), c.position);
        // Symbols are unique per name, so comparing pointers compares names. A group at position 1
        // gives factorytop, while factorybottom is no group and is taken as a definition's id
        // itself, which works at position 0 only.
        EXPECT_EQ(factory.getToolbarId(), c.expected ? gensym(c.expected) : nullptr) << c.id << " " << c.position;
    }
    // An id that nothing defines is still kept as the toolbar id, as the last row shows, but it
    // yields an empty item list and no failure.
    PatcherToolbarItemFactory missing(toolbar, gensym("factorynothing"), 0);
    EXPECT_TRUE(missing.getItems().empty());
}

TEST_F(toolbar_factory_test, entries_take_their_place_in_the_definition_as_ids)
{
    // The default set keeps the order of the definition. The full set puts the positive ids first
    // and the special ones after them, so -100 moves from third to last place.
    const struct {
        const char *id;
        std::vector<int> defaults, all;
    } cases[] = {
        {"factorybottom", {1, 2, -100, 4}, {1, 2, 4, -100}},
        {"factorytop", {1, -1, -2, -3, 5}, {1, 5, -1, -2, -3}},
    };
    for (const auto &c : cases) {
        // Position 0 is used for factorytop too, because a plain definition id is read at that
        // position only.
        PatcherToolbarItemFactory factory(toolbar, gensym(c.id), 0);
        juce::Array<int> defaults, all;
        factory.getDefaultItemSet(defaults);
        factory.getAllToolbarItemIds(all);
        EXPECT_EQ(ids_of(defaults), c.defaults) << c.id;
        EXPECT_EQ(ids_of(all), c.all) << c.id;
    }
}

TEST_F(toolbar_factory_test, ids_make_entries_spacers_or_nothing)
{
    PatcherToolbarItemFactory factory(toolbar, gensym("factorybottom"), 0);
    // Only 1 to 4 are places in this definition, so 0 and 5 make nothing. The factory also makes
    // nothing for -1, since juce::Toolbar builds its own special items without asking the factory.
    const struct {
        int id;
        const char *made; // "entry", "spacer" or null
    } cases[] = {{1, "entry"}, {4, "entry"}, {-100, "spacer"}, {-1, nullptr}, {0, nullptr}, {5, nullptr}};
    for (const auto &c : cases) {
        // The caller owns what createItem returns, hence the unique_ptr.
        std::unique_ptr<juce::ToolbarItemComponent> made(factory.createItem(c.id));
        if (!c.made) {
            EXPECT_EQ(made, nullptr) << c.id;
            continue;
        }
        ASSERT_NE(made, nullptr) << c.id;
        EXPECT_EQ(made->getItemId(), c.id);
        if (std::string(c.made) == "entry") {
            auto *entry = dynamic_cast<PatcherToolbarItemComponent *>(made.get());
            ASSERT_NE(entry, nullptr) << c.id;
            // Ids count from one and the array from zero: id 4 is element 3, which holds only
            // because the spacer keeps its element in the array.
            EXPECT_EQ(entry->getItem(), factory.getItems()[c.id - 1]) << c.id;
        } else {
            EXPECT_NE(dynamic_cast<PatcherToolbarItemFactory::Spacer *>(made.get()), nullptr) << c.id;
        }
    }
}

TEST_F(toolbar_factory_test, the_narrow_spacer_is_a_quarter_of_the_thickness_rounded_to_even)
{
    // A quarter of 34 is 8.5 and of 30 is 7.5, and both give 8, as halves go to the even
    // neighbour; 26 gives 6.5 and so 6. The minimum is the size itself but at most 4, so 10 gives
    // 2 for both.
    const struct {
        int thickness, size, minimum;
    } cases[] = {{34, 8, 4}, {30, 8, 4}, {26, 6, 4}, {10, 2, 2}, {0, 0, 0}};
    for (const auto &c : cases) {
        PatcherToolbarItemFactory::Spacer spacer;
        // Starting at -1 makes a size that was never written fail, even in the row that expects
        // zeros.
        int preferred = -1, minimum = -1, maximum = -1;
        EXPECT_TRUE(spacer.getToolbarItemSizes(c.thickness, false, preferred, minimum, maximum));
        EXPECT_EQ(preferred, c.size) << c.thickness;
        EXPECT_EQ(maximum, c.size) << c.thickness;
        EXPECT_EQ(minimum, c.minimum) << c.thickness;
    }
}

TEST_F(toolbar_factory_test, a_toolbar_fills_from_the_views_group_and_disables_entries_of_an_inactive_window)
{
    zov_test::toolbar_frame frame("factorygroup");
    auto &bottom = frame.toolbar(PatcherToolbarComponent::bottom);
    auto &left = frame.toolbar(PatcherToolbarComponent::left);
    // The narrow spacer counts as an item, so three commands make four. The left edge has no
    // definition, stays empty and gets no pin.
    ASSERT_EQ(bottom.getNumItems(), 4);
    EXPECT_EQ(frame.toolbar(PatcherToolbarComponent::top).getNumItems(), 5);
    EXPECT_EQ(left.getNumItems(), 0);
    EXPECT_NE(bottom.getPin(), nullptr);
    EXPECT_EQ(left.getPin(), nullptr);

    // The state belongs to the command, not to this toolbar, so it is set back to 0 below.
    jmenu_command_setstate(gensym("factorycommandb"), 1);
    bottom.updateItemStates();
    for (int i = 0; i < bottom.getNumItems(); ++i) {
        auto *item = bottom.getItemComponent(i);
        // Spacers have negative ids and no command whose state could be checked.
        if (item->getItemId() < 1)
            continue;
        EXPECT_FALSE(item->isEnabled()) << i; // no window is active
        EXPECT_EQ(item->getToggleState(), item->getItemId() == 2) << i;
    }
    jmenu_command_setstate(gensym("factorycommandb"), 0);
    // The id of factorycommandc is 4, while component indices start at zero.
    EXPECT_EQ(bottom.getItemForCommand(gensym("factorycommandc")), bottom.getItemComponent(3));
    EXPECT_EQ(bottom.getItemForCommand(gensym("factorycommandx")), nullptr);
}
