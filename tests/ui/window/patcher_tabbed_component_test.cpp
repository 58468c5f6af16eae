// Subpatchers on tabs of their patcher's window: the frame puts a tab bar
// in the patcher component's place for the first tab and takes it away with
// the last; the tabs follow the tab list, keep their views across renames
// and keep the selected view when another tab goes.
#include "ui/window/patcher_tabbed_component.h"

#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/window/program_look.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "core/object/messages/dispatch.h"
#include "ui/editing/tabs/patcher_tabs.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/window/patcher_frame_component.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "support/interface_colours.h"
#include "patcher/record/jpatcher_views.h"
#include "support/patcher_fixture.h"
#include "ui/newobj/jnewobj.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/class.h"
#include "zov/jpopupmenu.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The see-also menu as the documentation would give it: a menu, a related
// list holding one item whose freeing is counted, and the item chosen.
struct see_also_script {
    // The item number the popup returns; 0 stands for a dismissed menu.
    int chosen = 0;
    // The items passed on to tabmenu_result, in the order of the calls.
    std::vector<long> results;
    int itemsFreed = 0;
} see_also;

struct counted_item {
    t_object ob;
};

// Runs when an item is freed, which makes the freeing of the list that holds it visible to a test.
void counted_item_free(counted_item *) { ++see_also.itemsFreed; }

t_object *counted_item_new()
{
    // Made once, on the first call, and reused for every later item.
    static t_class *c =
        class_new("tabtestcounteditem", nullptr, fn_cast<method>(counted_item_free), sizeof(counted_item), nullptr, 0, 0);
    return static_cast<t_object *>(object_alloc(c));
}

}

// These functions have C linkage and sit outside the unnamed namespaces, so calls to these names
// from other translation units can reach them.
extern "C" void tabmenu_makehelpfilemenu(t_object *, t_jpopupmenu **menu, linklist **related, t_symbol **,
                                         t_symbol **, t_symbol **)
{
    *menu = jpopupmenu_create();
    *related = linklist_new();
    // Each call puts exactly one counted item in a new list, so a count of 1 means that this list
    // was freed once, along with its content.
    linklist_append(*related, counted_item_new());
}

extern "C" void tabmenu_result(t_jpopupmenu *, t_symbol *, t_symbol *, t_symbol *, long item, linklist *)
{
    see_also.results.push_back(item);
}

// Returns the scripted choice at once, without opening a menu that would wait for a user.
extern "C" int jpopupmenu_popup_belowrect(t_jpopupmenu *, t_rect, int) { return see_also.chosen; }

namespace {

// The comma expression installs the hook during static initialisation, before the suite's set-up
// can bring in the patcher class. Its value is just true, which SetUp asserts.
const bool tab_hooked = (register_class_registration_hook("jpatcher", jpatcher_register_tab), true);

t_symbol *S(const char *s)
{
    return gensym(s);
}

class patcher_tabbed_component_test : public ::testing::Test {
protected:
    // The newobj class has to exist before sub can make its boxes, and the colours and look are in
    // place before a window is drawn.
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        jnewobj_initclass();
        zov_test::load_shipped_interface_colours();
        zov_test::use_program_look();
    }
    static void TearDownTestSuite() { zov_test::drop_program_look(); }
    void SetUp() override
    {
        ASSERT_TRUE(tab_hooked);
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        ASSERT_NE(patcher, nullptr);
        // The title and the rectangle are set before the patcher is shown. The title is where the
        // root tab's text, "top (root)", comes from.
        object_attr_setsym(patcher, S("title"), S("top"));
        const t_rect r{120, 140, 400, 300};
        jpatcher_set_defrect(patcher, &r);
        // Showing the patcher yields its view. The tests work on the frame of that real window, so
        // both are checked here once for all of them.
        view = reinterpret_cast<t_patcherview *>(jpatcher_vis_imp(patcher, 0));
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->patcherframe, nullptr);
    }
    void TearDown() override
    {
        object_free(patcher);
        // Lets work waiting in the low priority queue run now, so that it does not spill into the
        // next test.
        zov_test::pump_low_priority_queue();
    }
    // Makes a "p name" box and returns the subpatcher inside it, or null if the box could not be
    // made. The title is set separately because the tab text is taken from it. Boxes are 60 wide,
    // so callers pass x values such as 10, 100 and 200 to keep them apart.
    t_object *sub(const char *name, double x)
    {
        t_object *b = newobject_sprintf(patcher, "@zovclass newobj @text \"p %s\" @patching_rect %g 10 60 20", name, x);
        t_object *p = b ? jbox_get_object(b) : nullptr;
        if (p)
            object_attr_setsym(p, S("title"), S(name));
        return p;
    }
    PatcherFrameComponent &frame() const { return *view->patcherframe; }
    // Gives an empty list when the frame has no tabs, so a comparison fails cleanly instead of
    // reading through null.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        if (PatcherTabbedComponent *t = frame().getTabs())
            for (int i = 0; i < t->getNumTabs(); ++i)
                out.push_back(t->getTabNames()[i].toStdString());
        return out;
    }
    t_object *shown_view() const { return frame().getActivePatcherview(); }

    t_object *patcher = nullptr;
    t_patcherview *view = nullptr;
};

TEST_F(patcher_tabbed_component_test, the_first_tab_puts_the_tabs_in_the_patcher_components_place)
{
    juce::Component *focus = frame().getFocusContainer();
    EXPECT_EQ(frame().getTabs(), nullptr);
    // Noted before the first tab exists, to check that the tabs take over this very position among
    // the container's children.
    const int patcherIndex = focus->getIndexOfChildComponent(view->patchercomponent);
    ASSERT_GE(patcherIndex, 0);

    t_object *a = sub("a", 10);
    ASSERT_NE(a, nullptr);
    // Setting the attribute is enough: the frame has its tabs by the time the call returns, with
    // no update asked for here.
    object_attr_setlong(a, S("showontab"), 1);
    PatcherTabbedComponent *tabs = frame().getTabs();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(frame().getContent(), tabs);
    EXPECT_EQ(focus->getIndexOfChildComponent(tabs), patcherIndex);
    EXPECT_EQ(tabs->getTabBarDepth(), 26);
    EXPECT_EQ(names(), (std::vector<std::string>{"top (root)", "a"}));
    // The root tab shows the window's own view; no second view of it is made.
    ASSERT_EQ(tabs->getNumTabData(), 2);
    // The tab holds its view through a weak pointer, so it has to be resolved before it can be
    // compared.
    EXPECT_EQ(weakptr_get(tabs->getTabData(0).view), &view->ob);
    EXPECT_EQ(tabs->getTabData(0).content, view->patchercomponent);
    EXPECT_NE(weakptr_get(tabs->getTabData(1).view), &view->ob);
    EXPECT_EQ(shown_view(), &view->ob);
    EXPECT_EQ(tabs->getHolder(), view->holder);

    // The last tab gone: the patcher component is back at the end.
    object_attr_setlong(a, S("showontab"), 0);
    EXPECT_EQ(frame().getTabs(), nullptr);
    EXPECT_EQ(frame().getContent(), view->patchercomponent);
    EXPECT_EQ(view->patchercomponent->getParentComponent(), focus);
    // The patcher component returns as the last child, not at the index it had before the tabs
    // came.
    EXPECT_EQ(focus->getIndexOfChildComponent(view->patchercomponent), focus->getNumChildComponents() - 1);
    EXPECT_TRUE(view->patchercomponent->isVisible());
}

TEST_F(patcher_tabbed_component_test, the_selected_view_stays_while_other_tabs_come_and_go)
{
    t_object *a = sub("a", 10), *b = sub("b", 100), *c = sub("c", 200);
    for (t_object *p : {a, b, c})
        object_attr_setlong(p, S("showontab"), 1);
    PatcherTabbedComponent *tabs = frame().getTabs();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(names(), (std::vector<std::string>{"top (root)", "a", "b", "c"}));
    // The tabs are top 0, a 1, b 2 and c 3, so this selects b. The checks below follow b's view,
    // not its index.
    tabs->setCurrentTabIndex(2);
    t_object *bView = shown_view();
    ASSERT_NE(bView, &view->ob);
    EXPECT_EQ(patcherview_get_patcher(bView), b);

    // A rename keeps the record and its view; only the text changes.
    const TabData *bRecord = &tabs->getTabData(2);
    object_attr_setsym(b, S("title"), S("bee"));
    // A new title is taken up by an explicit update here, unlike the showontab changes around it.
    frame().updateTabs();
    EXPECT_EQ(names(), (std::vector<std::string>{"top (root)", "a", "bee", "c"}));
    EXPECT_EQ(&tabs->getTabData(2), bRecord);
    EXPECT_EQ(shown_view(), bView);

    // Another tab going keeps the selection on the same view.
    object_attr_setlong(a, S("showontab"), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"top (root)", "bee", "c"}));
    EXPECT_EQ(tabs->getCurrentTabIndex(), 1);
    EXPECT_EQ(shown_view(), bView);
    // The selected tab going selects the first.
    object_attr_setlong(b, S("showontab"), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"top (root)", "c"}));
    EXPECT_EQ(tabs->getCurrentTabIndex(), 0);
    EXPECT_EQ(shown_view(), &view->ob);
}

TEST_F(patcher_tabbed_component_test, a_see_also_tab_never_becomes_the_selected_tab)
{
    t_object *a = sub("a", 10);
    object_attr_setlong(a, S("showontab"), 1);
    PatcherTabbedComponent *tabs = frame().getTabs();
    ASSERT_NE(tabs, nullptr);
    // Added behind the root and a, so its index is 2. It has no content component and so nothing
    // that could be shown as a page.
    tabs->addTab("?", juce::Colours::white, nullptr, false);
    auto *button = dynamic_cast<PatcherTabBarButton *>(tabs->getTabbedButtonBar().getTabButton(2));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isSeeAlso());
    EXPECT_TRUE(button->getTriggeredOnMouseDown());
    // The click handler is called directly, with no modifier keys. Index 0 afterwards shows that
    // the click did not select the tab, while the same call on the plain button below does select
    // it.
    button->clicked(juce::ModifierKeys());
    EXPECT_EQ(tabs->getCurrentTabIndex(), 0);
    auto *plain = dynamic_cast<PatcherTabBarButton *>(tabs->getTabbedButtonBar().getTabButton(1));
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->isSeeAlso());
    plain->clicked(juce::ModifierKeys());
    EXPECT_EQ(tabs->getCurrentTabIndex(), 1);
}

// A dismissed menu chooses nothing; either way the related list goes.
TEST_F(patcher_tabbed_component_test, the_see_also_menu_acts_only_on_a_choice_and_frees_its_list)
{
    object_attr_setlong(sub("a", 10), S("showontab"), 1);
    PatcherTabbedComponent *tabs = frame().getTabs();
    ASSERT_NE(tabs, nullptr);
    tabs->addTab("?", juce::Colours::white, nullptr, false);
    auto *button = dynamic_cast<PatcherTabBarButton *>(tabs->getTabbedButtonBar().getTabButton(2));
    ASSERT_NE(button, nullptr);
    // Choice 0 must report nothing, and choice 2 must report item 2 once.
    struct {
        int chosen;
        std::vector<long> results;
    } cases[] = {{0, {}}, {2, {2}}};
    for (const auto &c : cases) {
        // The script is reset first and the choice set after, since the reset also clears the
        // choice. Without it, results and counts from the previous round would add up.
        see_also = {};
        see_also.chosen = c.chosen;
        button->clicked(juce::ModifierKeys());
        EXPECT_EQ(see_also.results, c.results) << c.chosen;
        EXPECT_EQ(see_also.itemsFreed, 1) << c.chosen;
    }
    EXPECT_EQ(tabs->getCurrentTabIndex(), 0);
}

// Switching back to a tab gives the focus back to what had it there: only a
// focus inside the selected tab's content is remembered.
TEST_F(patcher_tabbed_component_test, a_tab_remembers_the_focus_inside_it_only)
{
    object_attr_setlong(sub("a", 10), S("showontab"), 1);
    PatcherTabbedComponent *tabs = frame().getTabs();
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentTabIndex(1);
    // The reference stays usable because no tab is added or removed while it is held.
    const TabData &a = tabs->getTabData(1);
    ASSERT_NE(a.content, nullptr);
    juce::Component inside, outside;
    a.content->addChildComponent(inside);
    // The rows run in order and share state. Nothing is remembered at first, then inside is. A
    // focus outside keeps inside remembered, and so does a focus on the tabbed component itself,
    // since it is not within the tab's content.
    struct {
        juce::Component *focused;
        juce::Component *remembered;
    } cases[] = {{nullptr, nullptr}, {&inside, &inside}, {&outside, &inside}, {tabs, &inside}};
    for (const auto &c : cases) {
        // Called by hand in place of a real focus change, so the test does not depend on which
        // window has the keyboard.
        tabs->globalFocusChanged(c.focused);
        EXPECT_EQ(a.lastFocus.get(), c.remembered);
    }
    // The root tab is not selected during these calls, so its record stays empty.
    EXPECT_EQ(tabs->getTabData(0).lastFocus.get(), nullptr);
    a.content->removeChildComponent(&inside);
}

TEST_F(patcher_tabbed_component_test, picture_of_a_tab_bar)
{
    // The x positions 10 and 100 keep the two boxes from overlapping in the parent patcher.
    for (const char *name : {"a", "b"})
        object_attr_setlong(sub(name, name[0] == 'a' ? 10 : 100), S("showontab"), 1);
    PatcherTabbedComponent *tabs = frame().getTabs();
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentTabIndex(1);
    // The component is 120 high but the image only 26, the depth of the tab bar, so the page below
    // is cut off and only the bar is compared.
    tabs->setSize(400, 120);
    juce::Image picture(juce::Image::ARGB, 400, 26, true);
    {
        // The block ends the drawing context before the picture is compared.
        juce::Graphics g(picture);
        tabs->paintEntireComponent(g, false);
    }
    zov_test::expect_matches_golden(picture, zov_test::source_folder("tests/ui/window/golden"), "patcher_tab_bar");
}

}
