// Toolbar entry icons: found by file name, recoloured by the entry's state
// and the window's activity, the down icon for a toggled entry, the glow of
// a ticked command, the badge, the view's drawing over the icon, and the
// two-letter fallback of a command without icon.
#include "tests/ui/toolbar/toolbar_item_fixture.h"
#include "app/ui/theme_colour.h"
#include "tests/graphics/draw/golden_compare.h"

#include <gtest/gtest.h>

namespace {

using zov_test::command_item;
using zov_test::toolbar_command;

class toolbar_item_paint : public ::testing::Test {
protected:
    // Runs once for the suite. The tests then create their commands under names of their own, as a
    // command is registered by its name.
    static void SetUpTestSuite() { zov_test::toolbar_suite_init(); }

    // The entry painted alone into a clear image of its size.
    static juce::Image paint(PatcherToolbarItemComponent &entry)
    {
        // The image starts fully transparent, so any alpha found later was painted by the entry.
        // The two false arguments say that the mouse is neither over the entry nor pressing it.
        juce::Image image(juce::Image::ARGB, entry.getWidth(), entry.getHeight(), true);
        juce::Graphics g(image);
        entry.paintButtonArea(g, entry.getWidth(), entry.getHeight(), false, false);
        return image;
    }

    // In no window, so entries on it are painted with the inactive colours. It also has no frame
    // around it, which is why the test of the view's drawing uses a toolbar_frame.
    PatcherToolbarComponent toolbar{PatcherToolbarComponent::bottom};
};

// Icon pixels of a 29 x 34 entry (the icon square starts at 6.5, 9): the
// lock's body, its white corner, and the right leg of the shackle that the
// open lock lacks.
constexpr int body_x = 14, body_y = 20, corner_x = 7, corner_y = 10, leg_x = 17, leg_y = 15;

// Allows two steps per channel for the rounding of blended pixels. The channels are bytes that C++
// widens to int, so a negative difference is fine before std::abs.
bool same(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) <= 2 && std::abs(a.getGreen() - b.getGreen()) <= 2 &&
           std::abs(a.getBlue() - b.getBlue()) <= 2 && std::abs(a.getAlpha() - b.getAlpha()) <= 2;
}

}

TEST_F(toolbar_item_paint, icons_are_found_by_file_name)
{
    // A null symbol, an empty name and a name without a file all give a null drawable, so callers
    // must be ready for null.
    const struct {
        const char *name;
        bool found;
    } cases[] = {{nullptr, false}, {"", false}, {"lock.svg", true}, {"toolbartestnothere.svg", false}};
    for (const auto &c : cases)
        EXPECT_EQ(PatcherToolbarItemComponent::createDrawableForIcon(c.name ? gensym(c.name) : nullptr) != nullptr,
                  c.found)
            << (c.name ? c.name : "null");

    // The fourth value holds the flags, the fifth the icon and the sixth the down icon. Leaving
    // out the last ones gives a command without those icons.
    auto *item = command_item(toolbar_command{"toolbartesticons", "Lock", nullptr, 0, "lock.svg", "unlock.svg"});
    auto *missing = command_item(toolbar_command{"toolbartestnoicon", "Lock", nullptr, 0, "toolbartestnothere.svg"});
    PatcherToolbarItemComponent entry(&toolbar, 1, item), without(&toolbar, 2, missing);
    EXPECT_NE(entry.getIcon(), nullptr);
    EXPECT_NE(entry.getDownIcon(), nullptr);
    // An icon file that is not found does not stop the entry from being made; it just has no icon.
    EXPECT_EQ(without.getIcon(), nullptr);
}

TEST_F(toolbar_item_paint, black_takes_the_state_colour_and_white_the_background)
{
    auto *item = command_item(toolbar_command{"toolbartestpaint", "Lock", nullptr, 0, "lock.svg"});
    auto *downed = command_item(toolbar_command{"toolbartestdown", "Lock", nullptr, 0, "lock.svg", "unlock.svg"});
    const juce::Colour off = theme_colour("toolbar_enabled_off"), on = theme_colour("toolbar_enabled_on");
    const juce::Colour disabled = theme_colour("toolbar_disabled_inactive");
    const juce::Colour background = theme_colour("toolbar_background_inactive");
    // If the two theme colours were equal, the rows "enabled" and "toggled" could not tell a right
    // body colour from a wrong one.
    ASSERT_NE(off, on);
    // A toggled entry shows its state in one of two ways. Without a down icon the same picture
    // takes the "on" colour; with one the picture changes and the colour stays "off", so the open
    // lock is drawn and its right leg is missing.
    const struct {
        const char *what;
        t_jtoolbaritem *item;
        bool enabled, toggled;
        juce::Colour body;
        bool leg; // the closed lock's shackle is drawn
    } cases[] = {
        {"enabled", item, true, false, off, true},
        {"toggled", item, true, true, on, true},
        {"toggled with a down icon", downed, true, true, off, false},
        {"disabled in an inactive window", item, false, false, disabled, true},
    };
    for (const auto &c : cases) {
        PatcherToolbarItemComponent entry(&toolbar, 2, c.item);
        entry.setBounds(0, 0, 29, 34);
        entry.setEnabled(c.enabled);
        // No notification, so setting up the state runs no listeners and changes only what is
        // painted.
        entry.setToggleState(c.toggled, juce::dontSendNotification);
        const auto image = paint(entry);
        EXPECT_TRUE(same(image.getPixelAt(body_x, body_y), c.body)) << c.what;
        // The white part of the icon takes the toolbar's background colour in each row, whatever
        // the state does to the black part.
        EXPECT_TRUE(same(image.getPixelAt(corner_x, corner_y), background)) << c.what;
        // Compares two truth values: the pixel must have the body colour when the leg is expected
        // and must differ from it when it is not.
        EXPECT_EQ(same(image.getPixelAt(leg_x, leg_y), c.body), c.leg) << c.what;
    }
}

TEST_F(toolbar_item_paint, a_ticked_glowing_command_glows_and_a_badge_points_down)
{
    // The flags choose the decoration: 0x80 lets a ticked command glow, 0x100 adds the badge.
    auto *glowing = command_item(toolbar_command{"toolbartestglow", "Present", nullptr, 0x80, "presentation.svg"});
    auto *badged = command_item(toolbar_command{"toolbartestbadge", "Lock", nullptr, 0x100, "lock.svg"});
    auto *plain = command_item(toolbar_command{"toolbartestplain", "Lock", nullptr, 0, "lock.svg"});
    // The glow needs both the flag and the tick, so the second row has the flag alone and the last
    // row the tick alone. The badge depends on its flag only.
    const struct {
        const char *what;
        t_jtoolbaritem *item;
        bool toggled, glow, badge;
    } cases[] = {
        {"glowing, ticked", glowing, true, true, false},
        {"glowing, not ticked", glowing, false, false, false},
        {"badge", badged, false, false, true},
        {"plain", plain, true, false, false},
    };
    for (const auto &c : cases) {
        PatcherToolbarItemComponent entry(&toolbar, 2, c.item);
        entry.setBounds(0, 0, 29, 34);
        entry.setToggleState(c.toggled, juce::dontSendNotification);
        const auto image = paint(entry);
        // Two pixels left of the icon square, and under its bottom centre.
        EXPECT_EQ(image.getPixelAt(4, 17).getAlpha() > 0, c.glow) << c.what;
        // The glow may be faint, so any alpha above 0 counts for it. The badge has to be nearly
        // solid at its pixel, hence the limit of 200.
        EXPECT_EQ(image.getPixelAt(14, 32).getAlpha() > 200, c.badge) << c.what;
    }
}

TEST_F(toolbar_item_paint, the_view_draws_over_icons_that_ask_for_it)
{
    zov_test::toolbar_frame frame;
    // Flag 0x4000 asks the view to draw over the icon. The plain item goes through the same
    // painting without it and must leave the count at 0.
    auto *over = command_item(toolbar_command{"toolbartestover", "Status", nullptr, 0x4000, "lock.svg"});
    auto *plain = command_item(toolbar_command{"toolbartestnotover", "Lock", nullptr, 0, "lock.svg"});
    const struct {
        const char *what;
        t_jtoolbaritem *item;
        bool enabled;
        int overpaints;
    } cases[] = {{"asks", over, true, 1}, {"asks while disabled", over, false, 1}, {"plain", plain, true, 0}};
    for (const auto &c : cases) {
        frame.view->overpaints = 0;
        // Neither 0 nor 1, so a value left over from the row before cannot pass for one written by
        // this paint.
        frame.view->overpaint_enabled = -1;
        PatcherToolbarItemComponent entry(&frame.toolbar(PatcherToolbarComponent::bottom), 2, c.item);
        // The entry has to be inside the frame for its painting to reach the view. It is a local,
        // and its destructor takes it out of the toolbar again before the next row.
        frame.toolbar(PatcherToolbarComponent::bottom).addAndMakeVisible(entry);
        entry.setBounds(0, 0, 29, 34);
        entry.setEnabled(c.enabled);
        // The picture is thrown away; only the calls that painting makes to the view matter here.
        paint(entry);
        EXPECT_EQ(frame.view->overpaints, c.overpaints) << c.what;
        // Without a call the view has written no values, so there is nothing more to compare.
        if (c.overpaints) {
            EXPECT_EQ(frame.view->overpaint_enabled, c.enabled ? 1 : 0) << c.what;
            EXPECT_EQ(frame.view->overpaint_active, 0) << c.what; // no window is active
        }
    }
}

TEST_F(toolbar_item_paint, a_command_without_icon_shows_two_letters_and_a_menu_nothing)
{
    auto *named = command_item("toolbartestnamed", "Lock", nullptr);
    // The menu holds a command that has a name, so the empty picture comes from the entry being a
    // menu and not from a missing name.
    auto *menu = zov_test::menu_item("toolbartestbaremenu", "toolbartestnamed", 0, {"toolbartestnamed"});
    const struct {
        const char *what;
        t_jtoolbaritem *item;
        bool drawn;
    } cases[] = {{"command", named, true}, {"menu", menu, false}};
    for (const auto &c : cases) {
        PatcherToolbarItemComponent entry(&toolbar, 2, c.item);
        entry.setBounds(0, 0, 29, 34);
        const auto image = paint(entry);
        // Counts pixels that are more than half opaque. More than 20 of the 986 pixels must be
        // inked for the letters to count as drawn, which does not tie the test to a font's exact
        // shapes.
        int inked = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                inked += image.getPixelAt(x, y).getAlpha() > 128;
        EXPECT_EQ(inked > 20, c.drawn) << c.what << " " << inked;
    }
}

// Six entries on the inactive background: plain, ticked, down icon,
// disabled, glowing and badged.
TEST_F(toolbar_item_paint, entries_in_their_states)
{
    auto *lock = command_item(toolbar_command{"toolbargoldenlock", "Lock", nullptr, 0, "lock.svg", "unlock.svg"});
    auto *zoom = command_item(toolbar_command{"toolbargoldenzoom", "Zoom", nullptr, 0, "zoomin.svg"});
    auto *glow = command_item(toolbar_command{"toolbargoldenglow", "Present", nullptr, 0x80, "presentation.svg"});
    auto *badge = command_item(toolbar_command{"toolbargoldenbadge", "Find", nullptr, 0x100, "find.svg"});
    // The zoom icon appears in three states, so those cells differ by colour alone. The lock is
    // the one item here with a down icon.
    const struct {
        t_jtoolbaritem *item;
        bool enabled, toggled;
    } cells[] = {{zoom, true, false}, {zoom, true, true},  {lock, true, true},
                 {zoom, false, false}, {glow, true, true}, {badge, true, false}};
    // Six cells of 29 pixels make an image 174 wide.
    juce::Image image(juce::Image::ARGB, 29 * 6, 34, true);
    juce::Graphics g(image);
    // Entries do not fill their own ground in paintButtonArea, so the row is filled first with the
    // colour that the white icon parts also take.
    g.fillAll(theme_colour("toolbar_background_inactive"));
    int x = 0;
    for (const auto &c : cells) {
        PatcherToolbarItemComponent entry(&toolbar, 2, c.item);
        entry.setBounds(0, 0, 29, 34);
        entry.setEnabled(c.enabled);
        entry.setToggleState(c.toggled, juce::dontSendNotification);
        // Restores the origin at the end of each pass, so x stays measured from the image's left
        // edge: 0, 29, 58 and so on. Without it the offsets would add up and the third cell would
        // land at 87.
        juce::Graphics::ScopedSaveState saved(g);
        g.setOrigin(x, 0);
        entry.paintButtonArea(g, 29, 34, false, false);
        x += 29;
    }
    zov_test::expect_matches_golden(image, zov_test::source_folder("tests/ui/toolbar/golden"), "toolbar_entries");
}
