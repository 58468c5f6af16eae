// Patcher toolbars: the saved pinned state of each edge, the pin's place on
// the edge facing the patcher, the progress strip, and where an unpinned
// toolbar lies extended and retracted.
#include "tests/ui/toolbar/toolbar_item_fixture.h"
#include "tests/graphics/draw/golden_compare.h"
#include "ui/toolbar/patcher_toolbar_pin_component.h"

#include <gtest/gtest.h>

namespace {

using zov_test::command_item;
using zov_test::toolbar_definition;

class patcher_toolbar_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::toolbar_suite_init();
        // The commands come before the toolbar that names them, and the toolbar before the group
        // that puts it on the four edges.
        command_item("pintestlock", "Lock", nullptr);
        command_item("pintestzoom", "Zoom", nullptr);
        toolbar_definition("pintestbar", {"pintestlock", "pintestzoom"});
        jtoolbargroup_new(gensym("pintestall"), gensym("pintestbar"), gensym("pintestbar"), gensym("pintestbar"),
                          gensym("pintestbar"));
    }
};

}

TEST_F(patcher_toolbar_test, the_saved_pin_of_an_edge_or_else_the_mask_decides)
{
    // A saved 2 means unpinned and 0 means unset, when the mask decides; anything else counts as
    // pinned. The top edge is bit 2 of the mask, so 1, 4 and 8 together leave it pinned.
    const struct {
        const char *what;
        char top;
        char mask;
        bool pinned;
    } cases[] = {
        {"unpinned", 2, 0, false}, {"unset, masked", 0, 2, false}, {"unset, other bits", 0, 1 | 4 | 8, true},
        {"pinned", 1, 2, true},    {"any other value", 5, 0, true},
    };
    for (const auto &c : cases) {
        // The function sets the saved state on the patcher ahead of the toolbars, which read it
        // when they are made.
        zov_test::toolbar_frame frame("pintestall", [&](zov_test::toolbar_patcher &p) {
            p.pins[1] = c.top;
            p.unpinned_mask = c.mask;
        });
        auto &top = frame.toolbar(PatcherToolbarComponent::top);
        EXPECT_EQ(top.getPatcherToolbarPinnedAttribute(), c.pinned) << c.what;
        EXPECT_EQ(top.isPinned(), c.pinned) << c.what;
        EXPECT_EQ(top.isExtended(), c.pinned) << c.what;
    }
}

TEST_F(patcher_toolbar_test, a_toolbar_without_entries_keeps_no_pin_and_ignores_its_saved_state)
{
    // This is the id of a toolbar and not of a group. The saved 2 would unpin the top if it had
    // entries.
    zov_test::toolbar_frame frame("pintestbar", [](zov_test::toolbar_patcher &p) { p.pins[1] = 2; });
    auto &top = frame.toolbar(PatcherToolbarComponent::top); // a plain id fills the bottom only
    EXPECT_EQ(top.getNumItems(), 0);
    // Callers must expect a null pin on an empty toolbar, even though it reports itself as pinned.
    EXPECT_EQ(top.getPin(), nullptr);
    EXPECT_TRUE(top.isPinned());
    EXPECT_FALSE(top.isVisible());
    EXPECT_TRUE(frame.toolbar(PatcherToolbarComponent::bottom).isVisible());
}

TEST_F(patcher_toolbar_test, the_pin_sits_on_the_edge_facing_the_patcher)
{
    zov_test::toolbar_frame frame("pintestall");
    // A toolbar is 34 thick. Horizontal ones get a pin 14 wide and 7 high; on vertical ones the
    // two are swapped.
    const struct {
        PatcherToolbarComponent::Position edge;
        juce::Rectangle<int> bounds;
    } cases[] = {
        {PatcherToolbarComponent::bottom, {0, 0, 300, 34}},
        {PatcherToolbarComponent::top, {0, 0, 300, 34}},
        {PatcherToolbarComponent::left, {0, 0, 34, 200}},
        {PatcherToolbarComponent::right, {0, 0, 34, 200}},
    };
    for (const auto &c : cases) {
        auto &toolbar = frame.toolbar(c.edge);
        toolbar.setBounds(c.bounds);
        ASSERT_NE(toolbar.getPin(), nullptr) << c.edge;
        // Half the pin's length of 14 is taken off, so the pin is centred on the midpoint.
        const int m = toolbar.findMidpointSpaceBetweenIcons() - 7;
        juce::Rectangle<int> expected;
        switch (c.edge) {
        case PatcherToolbarComponent::bottom: expected = {m, 0, 14, 7}; break;
        // A top toolbar has the patcher below it, so its pin lies against the lower side, at 27.
        // The bottom toolbar's pin is at 0 for the same reason.
        case PatcherToolbarComponent::top: expected = {m, 34 - 7, 14, 7}; break;
        case PatcherToolbarComponent::left: expected = {34 - 7, m, 7, 14}; break;
        case PatcherToolbarComponent::right: expected = {0, m, 7, 14}; break;
        }
        EXPECT_EQ(toolbar.getPin()->getBounds(), expected) << c.edge;
        // Two entries pack at the start: the middle lies in empty space.
        EXPECT_EQ(m + 7, (c.edge <= PatcherToolbarComponent::top ? 300 : 200) / 2) << c.edge;
    }
}

TEST_F(patcher_toolbar_test, the_progress_strip_runs_one_toolbar_height_in_from_the_ends)
{
    // The strip loses 34 at either end, so 400 leaves 332. At a width of 50 that would give -18,
    // which is held at 0. It is 3 high and lies on the side facing the patcher: y is 31 on a top
    // toolbar.
    const struct {
        PatcherToolbarComponent::Position edge;
        int width;
        juce::Rectangle<int> strip;
    } cases[] = {
        {PatcherToolbarComponent::bottom, 400, {34, 0, 332, 3}},
        {PatcherToolbarComponent::top, 400, {34, 31, 332, 3}},
        {PatcherToolbarComponent::bottom, 50, {34, 0, 0, 3}},
    };
    for (const auto &c : cases) {
        PatcherToolbarComponent toolbar(c.edge);
        auto *strip = toolbar.addProgressBar();
        toolbar.setBounds(0, 0, c.width, 34);
        EXPECT_EQ(strip->getBounds(), c.strip) << c.edge << " " << c.width;
    }
    PatcherToolbarComponent toolbar(PatcherToolbarComponent::bottom);
    auto *strip = toolbar.addProgressBar();
    toolbar.setBounds(0, 0, 400, 34);
    // As wide as the strip, so a count of filled pixels can be compared directly with the
    // progress.
    juce::Image image(juce::Image::ARGB, strip->getWidth(), 3, true);
    // Progress is limited to the range 0 to 1 when it is stored, so 2.0 fills the 332 pixels and
    // no more; 0.5 fills 166.
    const struct {
        double set, stored;
        int filled;
    } fills[] = {{0.0, 0.0, 0}, {-1.0, 0.0, 0}, {0.5, 0.5, 166}, {2.0, 1.0, 332}};
    for (const auto &f : fills) {
        strip->setProgress(f.set);
        EXPECT_DOUBLE_EQ(strip->getProgress(), f.stored);
        // The image is reused, so the fill of the previous value has to be wiped or it would be
        // counted again.
        image.clear(image.getBounds());
        {
            // The graphics context lives only in this block, so drawing has ended before the
            // pixels are read.
            juce::Graphics g(image);
            strip->paint(g);
        }
        int filled = 0;
        for (int x = 0; x < image.getWidth(); ++x)
            filled += image.getPixelAt(x, 1).getAlpha() > 0;
        EXPECT_EQ(filled, f.filled) << f.set;
    }
}

TEST_F(patcher_toolbar_test, unpinned_toolbars_lie_over_the_patcher_extended_and_outside_it_retracted)
{
    zov_test::toolbar_frame frame("pintestall", [](zov_test::toolbar_patcher &p) {
        // A 2 on the four edges unpins them, so they start out retracted.
        for (char &pin : p.pins)
            pin = 2;
    });
    // The area the toolbars are placed against. A retracted toolbar touches it from outside: the
    // top one starts 34 above it, the bottom one right at its lower end.
    const auto P = frame.frame->getBoundsForPatcherAndVisibleBars();
    const struct {
        PatcherToolbarComponent::Position edge;
        juce::Rectangle<int> retracted;
    } cases[] = {
        {PatcherToolbarComponent::bottom, {P.getX(), P.getBottom(), P.getWidth(), 34}},
        {PatcherToolbarComponent::top, {P.getX(), P.getY() - 34, P.getWidth(), 34}},
        {PatcherToolbarComponent::left, {P.getX() - 34, P.getY(), 34, P.getHeight()}},
        {PatcherToolbarComponent::right, {P.getRight(), P.getY(), 34, P.getHeight()}},
    };
    for (const auto &c : cases) {
        auto &toolbar = frame.toolbar(c.edge);
        ASSERT_FALSE(toolbar.isExtended()) << c.edge;
        EXPECT_EQ(toolbar.getBoundsForDynamicLayout(), c.retracted) << c.edge;
        // Outside an active window it stays retracted.
        toolbar.showDynamicToolbar(false);
        EXPECT_FALSE(toolbar.isExtended()) << c.edge;
    }
}

// The editor's four toolbars of the shipped interface file, pinned around
// the patcher area of a frame in an inactive window.
TEST_F(patcher_toolbar_test, the_editors_four_pinned_toolbars)
{
    ASSERT_EQ(jmenu_interface_fromfile("zovinterface.json", zov_test::folder_id(zov_test::shipped_interfaces_folder())),
              ERR_NONE);
    zov_test::toolbar_frame frame("patchereditor");
    frame.frame->setBounds(0, 0, 360, 240);
    // The new size takes effect on the toolbars and the patcher only through a layout, so this
    // comes before the checks and the snapshot.
    frame.frame->layout(0);
    for (const auto edge : {PatcherToolbarComponent::bottom, PatcherToolbarComponent::top,
                            PatcherToolbarComponent::left, PatcherToolbarComponent::right}) {
        EXPECT_TRUE(frame.toolbar(edge).isVisible()) << edge;
        EXPECT_TRUE(frame.toolbar(edge).isPinned()) << edge;
    }
    // The patcher area gives the toolbars their room.
    EXPECT_EQ(frame.patcher.getBounds().getWidth(), 360 - 2 * 34);
    juce::Image image = frame.frame->createComponentSnapshot(frame.frame->getLocalBounds(), true, 1.0f);
    zov_test::expect_matches_golden(image, zov_test::source_folder("tests/ui/toolbar/golden"),
                                    "toolbars_pinned_inactive");
}

TEST_F(patcher_toolbar_test, the_pin_flips_its_toolbar_or_with_option_all_four_in_the_editors_mode_only)
{
    // Loaded here as well, so that the test does not depend on another one having run before it.
    ASSERT_EQ(jmenu_interface_fromfile("zovinterface.json", zov_test::folder_id(zov_test::shipped_interfaces_folder())),
              ERR_NONE);
    // Builds the event by hand, a single click at 3, 3 inside the component, so no real mouse
    // input is needed.
    auto press = [](juce::Component *c, juce::ModifierKeys mods) {
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {3, 3}, mods, 0, 0, 0, 0, 0, c, c,
                                juce::Time(), {3, 3}, juce::Time(), 1, false);
    };
    const auto plain = juce::ModifierKeys::leftButtonModifier;
    const auto option = juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    using P = PatcherToolbarComponent;
    // A plain click changes the top alone, while option takes the bottom along with it. In a frame
    // with another toolbar id the click leaves both pinned.
    const struct {
        const char *what;
        const char *toolbarid;
        juce::ModifierKeys mods;
        bool top, bottom; // pinned afterwards
    } cases[] = {
        {"click", "patchereditor", plain, false, true},
        {"option-click", "patchereditor", option, false, false},
        {"not the editors' toolbars", "pintestall", plain, true, true},
    };
    for (const auto &c : cases) {
        // A new frame for the case, so the pins flipped by the previous click do not carry over.
        zov_test::toolbar_frame frame(c.toolbarid);
        auto &top = frame.toolbar(P::top);
        ASSERT_NE(top.getPin(), nullptr) << c.what;
        // The flip happens on the press itself; no release is sent.
        top.getPin()->mouseDown(press(top.getPin(), c.mods));
        EXPECT_EQ(top.isPinned(), c.top) << c.what;
        EXPECT_EQ(top.isExtended(), c.top) << c.what;
        EXPECT_EQ(frame.toolbar(P::bottom).isPinned(), c.bottom) << c.what;
    }
}
