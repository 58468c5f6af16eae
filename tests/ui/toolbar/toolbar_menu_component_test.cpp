// Toolbar controls' common model: the value kept in MIDI range, the text
// menu's drawing (label, arrow placement) and its popup (where it opens,
// what a choice, a dismissal or a stale result does).
#include "tests/ui/ui_services_fixture.h"
#include "app/ui/theme_colour.h"
#include "core/object/messages/dispatch.h"
#include "ui/toolbar/patcher_toolbar_component.h"
#include "ui/toolbar/patcher_toolbar_item_component.h"
#include "ui/toolbar/toolbar_menu_component.h"
#include "zov/class.h"
#include "zov/jpopupmenu.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/systemfont.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The popup the menu asked for, answered with a scripted result.
struct popup_call {
    // True when the menu asked for a popup below the rectangle, false for one above it.
    bool below;
    t_rect rect;
};
// Empty means that no popup has been asked for since the last reset.
std::optional<popup_call> last_popup;
int popup_result = 0;

// A view that is its own window and its own associated object, counting
// the stale-result message.
struct fake_view {
    // The object header comes first, so a pointer to it and a pointer to the whole struct hold the
    // same address. The tests hand out the header and the handlers receive the struct.
    t_object ob;
    long fits;
};
void *fake_view_self(fake_view *x) { return x; }
void fake_view_fit(fake_view *x) { ++x->fits; }
// As a patcher view answers: the window written through the pointer.
void fake_view_getwind(fake_view *x, t_object **out)
{
    if (out)
        *out = &x->ob;
}

fake_view *fake_view_new()
{
    // The static initialiser registers the class on the first call; later calls reuse it.
    static t_class *c = [] {
        t_class *k = class_new("toolbarmenutestview", nullptr, nullptr, sizeof(fake_view), nullptr, 0, 0);
        class_addmethod(k, fn_cast<method>(fake_view_getwind), "getwind", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(fake_view_self), "getassoc", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(fake_view_fit), "menu_fitinwindow", ATOM_PRIVATE, 0);
        return k;
    }();
    auto *x = static_cast<fake_view *>(object_alloc(c));
    x->fits = 0;
    return x;
}

class counting_menu : public ToolbarMenuComponent {
public:
    using ToolbarMenuComponent::ToolbarMenuComponent;
    void itemSelected() override { ++chosen; }
    int chosen = 0;
};

// Builds a single click at 5, 5 inside the component, with the left button unless told otherwise.
// Tests pass it straight to mouseDown, so no real pointer or window is needed.
juce::MouseEvent click(juce::Component *c, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
{
    const juce::Point<float> at{5, 5};
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), at, mods, 0, 0, 0, 0, 0, c, c,
                            juce::Time(), at, juce::Time(), 1, false);
}

class toolbar_menu_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::ui_services_init(); }
    void SetUp() override
    {
        // The popup record and the scripted result are globals that outlive a test, so they are
        // cleared before each one.
        last_popup.reset();
        popup_result = 0;
        view = fake_view_new();
    }
    // The menus are locals of the test bodies and are gone by now, so none of them still points at
    // the view.
    void TearDown() override { object_free(view); }

    // A three-entry menu on an entry of the toolbar.
    std::unique_ptr<counting_menu> make_menu(PatcherToolbarComponent &toolbar)
    {
        // The menu gets a raw pointer to this item, so the fixture keeps it. A second call
        // replaces it, which is why a menu must not be used after the next one is made; in the
        // loops it dies with its iteration.
        item = std::make_unique<PatcherToolbarItemComponent>(&toolbar, 1, nullptr);
        auto menu = std::make_unique<counting_menu>(item.get(), nullptr, nullptr);
        menu->setBounds(0, 0, 120, 24);
        menu->view = &view->ob;
        menu->items = {MenuItem("One", 1), MenuItem("Two", 2), MenuItem("Three", 3)};
        return menu;
    }

    fake_view *view = nullptr;
    std::unique_ptr<PatcherToolbarItemComponent> item;
};

}

// Takes the menu's popup call under the library function's name, notes where it would open and
// answers at once, so no test waits for a user.
extern "C" int jpopupmenu_popup_belowrect(t_jpopupmenu *, t_rect screen, int)
{
    last_popup = popup_call{true, screen};
    return popup_result;
}

extern "C" int jpopupmenu_popup_aboverect(t_jpopupmenu *, t_rect screen, int)
{
    last_popup = popup_call{false, screen};
    return popup_result;
}

TEST_F(toolbar_menu_test, value_stays_within_midi_range)
{
    ToolbarControlComponent control(nullptr, nullptr, nullptr);
    const struct {
        int set, stored;
    } cases[] = {{-5, 0}, {0, 0}, {64, 64}, {127, 127}, {300, 127}};
    // Values outside 0 to 127 are clamped, not wrapped or refused: -5 is stored as 0 and 300 as
    // 127.
    for (const auto &c : cases) {
        control.setValue(c.set);
        EXPECT_EQ(control.getValue(), c.stored) << c.set;
    }
}

TEST_F(toolbar_menu_test, a_control_outside_an_active_window_paints_disabled)
{
    PatcherToolbarComponent toolbar(PatcherToolbarComponent::top);
    PatcherToolbarItemComponent holder(&toolbar, 1, nullptr);
    // One control has no item at all, the other an item whose toolbar is in no window. Both must
    // fall back to the same inactive colour, for the on and the off state alike.
    const ToolbarControlComponent orphan(nullptr, nullptr, nullptr), placed(&holder, nullptr, nullptr);
    for (const auto *control : {&orphan, &placed}) {
        juce::Colour on, off;
        control->getEnabledColors(on, off);
        EXPECT_EQ(on, theme_colour("toolbar_disabled_inactive"));
        EXPECT_EQ(off, on);
    }
}

TEST_F(toolbar_menu_test, opens_below_the_text_only_on_the_pinned_top_toolbar)
{
    const struct {
        PatcherToolbarComponent::Position edge;
        bool below;
    } cases[] = {{PatcherToolbarComponent::top, true},
                 {PatcherToolbarComponent::bottom, false},
                 {PatcherToolbarComponent::left, false}};
    for (const auto &c : cases) {
        PatcherToolbarComponent toolbar(c.edge);
        auto menu = make_menu(toolbar);
        // Without this, the popup of the previous edge could pass for this one's.
        last_popup.reset();
        menu->mouseDown(click(menu.get()));
        ASSERT_TRUE(last_popup) << c.edge;
        EXPECT_EQ(last_popup->below, c.below) << c.edge;
        if (c.below) {
            // Under the text: inset by 10 and one font height tall.
            EXPECT_DOUBLE_EQ(last_popup->rect.x, 10.0);
            // The inset comes off the width: 120 - 10 = 110.
            EXPECT_DOUBLE_EQ(last_popup->rect.width, 110.0);
            EXPECT_DOUBLE_EQ(last_popup->rect.height, menu->fontHeight);
        } else {
            // Above, the popup is placed against the whole 120 by 24 component, not just its text.
            EXPECT_DOUBLE_EQ(last_popup->rect.width, 120.0);
            EXPECT_DOUBLE_EQ(last_popup->rect.height, 24.0);
        }
    }
}

TEST_F(toolbar_menu_test, a_choice_selects_a_dismissal_keeps_a_stale_result_resets)
{
    const struct {
        const char *what;
        int result;
        long selected;
        int chosen;
        long fits;
    } cases[] = {
        {"dismissed", 0, 2, 0, 0},
        {"second entry", 2, 1, 1, 0},
        {"past the list", 9, -1, 0, 1},
    };
    for (const auto &c : cases) {
        PatcherToolbarComponent toolbar(PatcherToolbarComponent::bottom);
        auto menu = make_menu(toolbar);
        // Starting at 2 keeps the outcomes apart: a dismissal leaves 2, result 2 gives index 1,
        // and result 9, past the three entries, gives -1 and sends the view menu_fitinwindow once.
        menu->selected = 2;
        // The view is shared by the cases, so its count restarts here; the menu is new each time
        // and its own count starts at zero.
        view->fits = 0;
        popup_result = c.result;
        menu->mouseDown(click(menu.get()));
        EXPECT_EQ(menu->selected, c.selected) << c.what;
        EXPECT_EQ(menu->chosen, c.chosen) << c.what;
        EXPECT_EQ(view->fits, c.fits) << c.what;
    }
}

TEST_F(toolbar_menu_test, context_clicks_and_disabled_menus_pop_nothing)
{
    PatcherToolbarComponent toolbar(PatcherToolbarComponent::bottom);
    auto menu = make_menu(toolbar);
    menu->mouseDown(click(menu.get(), juce::ModifierKeys::rightButtonModifier));
    // The left button with control held counts as a context click too.
    menu->mouseDown(click(menu.get(), juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier |
                                                         juce::ModifierKeys::ctrlModifier)));
    EXPECT_FALSE(last_popup);
    menu->setEnabled(false);
    // The click is handed over directly, so the menu itself has to notice that it is disabled.
    menu->mouseDown(click(menu.get()));
    EXPECT_FALSE(last_popup);
}

// The arrow is the rightmost thing drawn: its solid right edge lies one
// pixel right of its tip.
TEST_F(toolbar_menu_test, the_arrow_follows_the_text_or_sits_at_the_right_edge)
{
    // The expected positions are measured with this font, so it has to match the one the menu
    // draws its text in.
    const juce::Font font(systemfontname(), 13.0f, juce::Font::bold);
    const struct {
        const char *label;
        long selected;
        int arrowStyle;
        // Where the arrow's middle should be. Style 1 puts it 8 past the text, which starts at 8,
        // so an empty text gives 16. Style 0 ignores the text and gives 120 - 8 = 112. With no
        // label, the selected entry's name is the text.
        float centre;
    } cases[] = {
        {"", -1, 1, 8.0f + 8.0f},
        {"Wide label", -1, 1, 8.0f + font.getStringWidthFloat("Wide label") + 8.0f},
        {"", 0, 1, 8.0f + font.getStringWidthFloat("One") + 8.0f},
        {"Wide label", -1, 0, 120.0f - 8.0f},
    };
    for (const auto &c : cases) {
        PatcherToolbarComponent toolbar(PatcherToolbarComponent::bottom);
        auto menu = make_menu(toolbar);
        menu->label = c.label;
        menu->selected = c.selected;
        menu->arrowStyle = c.arrowStyle;
        juce::Image image(juce::Image::ARGB, 120, 24, true);
        {
            juce::Graphics g(image);
            menu->paintMenu(g, juce::Colours::black);
        }
        // Stays -1 if nothing is drawn, which fails the check below.
        int rightmost = -1;
        // Columns are scanned from left to right, so the last hit is the rightmost. The alpha
        // threshold leaves out faint antialiased pixels.
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt(x, y).getAlpha() > 128)
                    rightmost = x;
        // For the empty text the expected column is 16 + 1 = 17, with one pixel either way allowed
        // for rounding.
        EXPECT_NEAR(rightmost, c.centre + 1.0f, 1.0f) << c.label << " style " << c.arrowStyle;
    }
}
