// The toolbar's edit menu: what it offers for an entry (remove unless
// permanent, add the hidden ones, save, reset), where it opens by edge,
// what each choice sends the patcher or stores, that patchers owned by
// other objects get none, and labels formatted within a bound.
#include "tests/ui/toolbar/toolbar_item_fixture.h"
#include "app/prefs/simple_prefs.h"
#include "support/temp_home.h"
#include "ui/toolbar/patcher_toolbar_editing.h"
#include "zov/dictionary.h"
#include "zov/jpopupmenu.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zov_test::command_item;
using zov_test::toolbar_definition;
using zov_test::view_rules;

// A menu line as the jpopupmenu_additem below receives it. Tests read the recorded lines instead
// of looking at a menu on screen.
struct menu_entry {
    int id;
    std::string text;
};
std::vector<menu_entry> entries;
std::string shown_by; // which popup opened the menu
t_rect shown_at{};
// The id that the popup functions below report as chosen. It must be set before showEditMenu is
// called, and 0 means the menu was dismissed.
int answer = 0;

class toolbar_editing_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Made before the toolbars and preferences are set up, and never deleted, so it is still
        // there when the last test ends.
        static zov_test::temp_home *home = new zov_test::temp_home;
        (void)home;
        zov_test::toolbar_suite_init();
        simpleprefs_init();
        command_item("editinglock", "Lock", nullptr);
        command_item("editingzoom", "Zoom", nullptr);
        command_item("editingfind", "Find", nullptr);
        // Unlike the three commands above, this one carries 0x10000. The menu test expects no
        // removal line for it, although it is not in the permanent group.
        command_item(zov_test::toolbar_command{"editingfixed", "Fixed", nullptr, 0x10000});
        toolbar_definition("editingbar", {"editinglock", "-", "editingzoom", "editingfind", "editingfixed"});
        // Membership in the group named "permanent" is what keeps editinglock from being offered
        // for removal.
        jcommandgroup_new(gensym("permanent"), 0, nullptr);
        jcommandgroup_append(gensym("permanent"), gensym("editinglock"));
    }
    void SetUp() override
    {
        // The recording variables are shared by all tests here, so each test starts by emptying
        // them. shown_at is not reset: it means something only once shown_by has been filled.
        entries.clear();
        shown_by.clear();
        answer = 0;
        view_rules() = {};
    }

    // The entry of the command on the bottom toolbar.
    static PatcherToolbarItemComponent *entry_for(PatcherToolbarComponent &toolbar, const char *command)
    {
        return toolbar.getItemForCommand(gensym(command));
    }
};

}

// Defined here with C linkage, this and the popup functions below receive the toolbar's menu
// calls. A null text is stored as "", since a std::string cannot be built from null.
extern "C" void jpopupmenu_additem(t_jpopupmenu *, int id, const char *text, t_jrgba *, int, int, struct _jsurface *)
{
    entries.push_back({id, text ? text : ""});
}

// Returns at once with the prepared answer, so showEditMenu has already acted on the choice when
// it returns to the test.
extern "C" int jpopupmenu_popup_aboverect(t_jpopupmenu *, t_rect r, int)
{
    shown_by = "above";
    shown_at = r;
    return answer;
}

extern "C" int jpopupmenu_popup_belowrect(t_jpopupmenu *, t_rect r, int)
{
    shown_by = "below";
    shown_at = r;
    return answer;
}

// This popup takes a point, not a rectangle. It is stored as a rectangle of no size so that tests
// read shown_at the same way for every edge.
extern "C" int jpopupmenu_popup_leftofpt(t_jpopupmenu *, t_pt p, int, int)
{
    shown_by = "left of";
    shown_at = {p.x, p.y, 0, 0};
    return answer;
}

TEST_F(toolbar_editing_test, the_menu_offers_removal_unless_permanent_and_the_hidden_entries)
{
    // Hiding this command is what makes "Add Find" appear in every case below, whichever entry was
    // clicked.
    view_rules().hidden = {gensym("editingfind")};
    zov_test::toolbar_frame frame("editingbar");
    auto &toolbar = frame.toolbar(PatcherToolbarComponent::bottom);
    const struct {
        const char *what;
        const char *entry; // null: the toolbar itself
        std::vector<std::string> texts;
    } cases[] = {
        {"removable", "editingzoom",
         {"Remove Zoom from Toolbar", "Add Find", "Save Toolbar as Default", "Reset Toolbar to Factory Default"}},
        {"permanent", "editinglock", {"Add Find", "Save Toolbar as Default", "Reset Toolbar to Factory Default"}},
        {"fixed", "editingfixed", {"Add Find", "Save Toolbar as Default", "Reset Toolbar to Factory Default"}},
        {"no entry", nullptr, {"Add Find", "Save Toolbar as Default", "Reset Toolbar to Factory Default"}},
    };
    for (const auto &c : cases) {
        // jpopupmenu_additem only appends, so without this each case would also see the lines of
        // the cases before it.
        entries.clear();
        toolbar.showEditMenu({10, 10}, c.entry ? entry_for(toolbar, c.entry) : nullptr);
        std::vector<std::string> texts;
        for (const auto &e : entries)
            texts.push_back(e.text);
        EXPECT_EQ(texts, c.texts) << c.what;
    }
    // The menu is built once more to check the ids: 5000 removes, 1 adds the first hidden entry,
    // 10000 saves and 10001 resets. Other tests feed these numbers back through answer, so they
    // must change together.
    entries.clear();
    toolbar.showEditMenu({10, 10}, entry_for(toolbar, "editingzoom"));
    // Stops the test on a wrong count, as the lines below index entries directly.
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].id, 5000);
    EXPECT_EQ(entries[1].id, 1);
    EXPECT_EQ(entries[2].id, 10000);
    EXPECT_EQ(entries[3].id, 10001);
}

TEST_F(toolbar_editing_test, choices_go_to_the_patcher_and_remake_the_toolbar)
{
    view_rules().hidden = {gensym("editingfind")};
    zov_test::toolbar_frame frame("editingbar");
    auto &toolbar = frame.toolbar(PatcherToolbarComponent::bottom);
    // Each answer is a menu id, with the message and command name it must lead to. Removal names
    // the clicked entry, while adding names the hidden one: id 1 gives "include" with editingfind
    // although editingzoom was clicked.
    const struct {
        int answer;
        const char *sent;
        const char *name;
    } cases[] = {{5000, "exclude", "editingzoom"}, {1, "include", "editingfind"}, {0, nullptr, nullptr}};
    for (const auto &c : cases) {
        // The record gathers messages over the whole frame, so it is emptied for the size check to
        // count this choice alone.
        frame.patcher_record->sent->clear();
        answer = c.answer;
        // Remembered for the dismissed case, where the very same factory must remain. After a real
        // choice only its presence and the item count are checked.
        auto *before = toolbar.getFactory();
        toolbar.showEditMenu({10, 10}, entry_for(toolbar, "editingzoom"));
        if (!c.sent) {
            EXPECT_TRUE(frame.patcher_record->sent->empty());
            EXPECT_EQ(toolbar.getFactory(), before); // dismissed: kept
            continue;
        }
        ASSERT_EQ(frame.patcher_record->sent->size(), 1u) << c.answer;
        EXPECT_EQ(frame.patcher_record->sent->at(0).first, c.sent);
        EXPECT_EQ(frame.patcher_record->sent->at(0).second, gensym(c.name));
        EXPECT_NE(toolbar.getFactory(), nullptr);
        // Five is the whole definition: lock, separator, zoom, find and fixed. The hidden Find
        // still counts as an item.
        EXPECT_EQ(toolbar.getNumItems(), 5);
    }
}

TEST_F(toolbar_editing_test, saving_as_default_stores_under_the_name_space)
{
    // The "box" name space uses the plain key, while "dova" has its name added at the end.
    const struct {
        const char *space;
        const char *key;
    } cases[] = {{"box", "default_toolbarmods"}, {"dova", "default_toolbarmods_dova"}};
    for (const auto &c : cases) {
        zov_test::toolbar_frame frame("editingbar", [&](zov_test::toolbar_patcher &p) {
            p.classnamespace = gensym(c.space);
        });
        t_dictionary *prefs = simpleprefs_dictionary();
        ASSERT_NE(prefs, nullptr);
        // Removes any value stored earlier, so that finding the key afterwards proves this choice
        // wrote it.
        dictionary_deleteentry(prefs, gensym(c.key));
        answer = 10000;
        frame.toolbar(PatcherToolbarComponent::bottom).showEditMenu({10, 10}, nullptr);
        EXPECT_TRUE(dictionary_hasentry(prefs, gensym(c.key))) << c.space;
    }
}

TEST_F(toolbar_editing_test, the_menu_opens_beside_each_edge)
{
    // One small toolbar serves all four edges through the group, so the cases differ only in the
    // edge.
    toolbar_definition("editingeverywhere", {"editingzoom"});
    jtoolbargroup_new(gensym("editingall"), gensym("editingeverywhere"), gensym("editingeverywhere"),
                      gensym("editingeverywhere"), gensym("editingeverywhere"));
    zov_test::toolbar_frame frame("editingall");
    const struct {
        PatcherToolbarComponent::Position edge;
        const char *by;
        bool at_point_x; // the menu's x is the click's, else the toolbar's edge
    } cases[] = {
        {PatcherToolbarComponent::bottom, "above", true},
        {PatcherToolbarComponent::top, "below", true},
        {PatcherToolbarComponent::left, "below", false},
        {PatcherToolbarComponent::right, "left of", false},
    };
    for (const auto &c : cases) {
        auto &toolbar = frame.toolbar(c.edge);
        // The click at 70, 90 is kept apart from the toolbar's edges, so a menu placed by the
        // wrong one shows up as a wrong x.
        toolbar.setBounds(50, 60, 34, 200);
        shown_by.clear();
        toolbar.showEditMenu({70, 90}, nullptr);
        EXPECT_EQ(shown_by, c.by) << c.edge;
        const auto b = toolbar.getScreenBounds();
        // Top and bottom use the click's x. Left uses the toolbar's right edge, and right goes 2
        // pixels past its left edge. If the screen bounds equalled those set above, that would be
        // 50 + 34 = 84 on the left and 50 - 2 = 48 on the right.
        const double x = c.at_point_x ? 70 : c.edge == PatcherToolbarComponent::left ? b.getRight() : b.getX() - 2;
        EXPECT_DOUBLE_EQ(shown_at.x, x) << c.edge;
        // Beside the upright toolbars the menu follows the click's height. For top and bottom no y
        // is checked.
        if (c.edge == PatcherToolbarComponent::left || c.edge == PatcherToolbarComponent::right) {
            EXPECT_DOUBLE_EQ(shown_at.y, 90) << c.edge;
        }
    }
}

TEST_F(toolbar_editing_test, patchers_owned_by_other_objects_and_empty_offers_get_no_menu)
{
    {
        zov_test::toolbar_frame frame("editingbar");
        frame.view->owner = &frame.patcher_record->ob; // any object
        frame.toolbar(PatcherToolbarComponent::bottom).showEditMenu({10, 10}, nullptr);
        // The owner is only borrowed for this call, so it is taken away again before the frame is
        // torn down.
        frame.view->owner = nullptr;
        EXPECT_TRUE(shown_by.empty());
    }
    // Hiding nothing is not enough to suppress the menu, as the edge test shows. Here these three
    // are ineligible and the remaining command is the fixed one, so no menu opens, not even for
    // saving or resetting.
    view_rules().ineligible = {gensym("editinglock"), gensym("editingzoom"), gensym("editingfind")};
    zov_test::toolbar_frame frame("editingbar");
    frame.toolbar(PatcherToolbarComponent::bottom).showEditMenu({10, 10}, nullptr);
    EXPECT_TRUE(shown_by.empty());
}

TEST(toolbar_label_format, long_labels_are_cut_at_a_whole_character)
{
    // Two bytes for each character, 600 in all, so that a cut made by counting bytes alone could
    // split one.
    std::string accented;
    for (int i = 0; i < 300; ++i)
        accented += "\xc3\xa9"; // é
    const struct {
        const char *what;
        std::string label;
        size_t limit;
    } cases[] = {
        {"short", "Zoom", 255},
        {"long ASCII", std::string(400, 'x'), 255},
        {"long accented", accented, 255},
        {"cut inside a character", accented, 20},
    };
    for (const auto &c : cases) {
        const std::string text = toolbar_format_label("Add %s", c.label.c_str(), c.limit);
        EXPECT_LE(text.size(), c.limit) << c.what;
        EXPECT_EQ(text.rfind("Add ", 0), 0u) << c.what;
        // A cut in the middle of a character would leave a lone lead byte, which is not valid
        // UTF-8.
        EXPECT_TRUE(juce::CharPointer_UTF8::isValidString(text.c_str(), static_cast<int>(text.size()))) << c.what;
        // 4 is the length of "Add ". "Zoom" makes 8 bytes and must come through whole, while 400
        // letters make 404 and must be cut. For accented text at 255, 251 bytes remain, which hold
        // 125 characters, so the result is 254 bytes: one below the limit.
        if (4 + c.label.size() <= c.limit) {
            EXPECT_EQ(text, "Add " + c.label) << c.what;
        } else {
            EXPECT_GE(text.size(), c.limit - 1) << c.what; // at most one character short
        }
    }
}
