// The chooser as a locked patcher view shows it: striped rows under a
// header, the mouse selecting and double-clicking rows, and keys reaching
// the focused grid. Keys go where the focus is, so the program runs on an
// X server of its own.
#include "browsers/chooser/chooser.h"
#include "chooser_fixture.h"
#include "tests/ui/patcherview/shown_view_support.h"

#include "support/message_loop_wait.h"
#include "support/window_manager.h"
#include "ui/dataview/gui/data_view_component.h"
#include "zov/jdataview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using texts = std::vector<std::string>;

// Kept to the end of the program: the toolkit holds its connection until then.
std::unique_ptr<zov_test::own_display> s_display;

// The box's corner is the one in chooser()'s patching_rect, and k_header repeats the headerheight
// of 20 given by the first test. The pixel and click positions below are worked out from these, so
// a change to one needs the same change in the other.
constexpr double k_box_x = 10, k_box_y = 10, k_header = 20;

// A test makes its box with chooser(), opens the view, pumps the message loop so the box is drawn,
// and then samples a snapshot or sends input. Clicks and keys go in at the window, and their
// effect is read back from the outlets.
class chooser_view : public zov_test::shown_view_test {
protected:
    static void SetUpTestSuite()
    {
        // The display comes first, so that it is there before the base set-up starts the toolkit.
        // The chooser's grid is a jdataview, and that class is registered before the chooser's
        // own.
        s_display = std::make_unique<zov_test::own_display>();
        view_drawing_test::SetUpTestSuite();
        jdataview_initclass();
        chooser_initclass();
    }
    void SetUp() override
    {
        // A failed assertion here returns from SetUp before the base class opens anything, and
        // gtest then leaves out the test body.
        ASSERT_TRUE(s_display->ready()) << "Xvfb did not start";
        shown_view_test::SetUp();
    }
    // Known colours, so the picture does not follow the theme.
    t_object *chooser(std::vector<std::pair<std::string, std::string>> more = {})
    {
        more.insert(more.end(), {{"zovclass", "chooser"},
                                 {"items", "red , green , blue , light grey"},
                                 {"bgcolor", "1 1 1 1"},
                                 {"stripecolor", "0.88 0.92 0.96 1"},
                                 {"textcolor", "0.1 0.1 0.1 1"},
                                 {"selectioncolor", "0.55 0.7 0.95 1"},
                                 {"useselectioncolor", "1"},
                                 {"fontname", "Arial"},
                                 {"fontsize", "12"}});
        more.push_back({"patching_rect", "10 10 140 110"});
        t_dictionary *d = zov_test::box_dictionary(more);
        t_object *b = newobject_fromdictionary(patcher.patcher(), d);
        object_free(d);
        // Runs what the new box put on the low priority queue before the test gets hold of it.
        zov_test::pump_low_priority_queue();
        return b;
    }
    // The grid component inside the box's component.
    static DataViewComponent *grid_component(juce::Component *in)
    {
        // Depth first: the component itself is tried, then its children in order, and the first
        // grid found wins. A tree without a grid gives null, which the caller has to check.
        if (auto *d = dynamic_cast<DataViewComponent *>(in))
            return d;
        for (juce::Component *child : in->getChildren())
            if (DataViewComponent *d = grid_component(child))
                return d;
        return nullptr;
    }
    // Asks the grid and not the box, so the value is the height the rows are really laid out with.
    static double row_height(t_object *box)
    {
        return static_cast<double>(jdataview_getheight(zov_chooser::chooser_grid(box)));
    }
    // The middle of row `index` in view coordinates.
    static juce::Point<float> row_middle(t_object *box, long index, double header)
    {
        // With rows of 20 and no header, row 1 gives y = 10 + 0 + 20 * 1.5 = 40. The x stays 40
        // pixels inside the box whatever the row.
        const double h = row_height(box);
        return {static_cast<float>(k_box_x + 40), static_cast<float>(k_box_y + header + h * (index + 0.5))};
    }
    void click(juce::Point<float> p, int ms = 300)
    {
        // A move without a button, a press and a release. The first event carries the time that
        // parts this click from the one before: the default of 300 keeps two clicks separate,
        // while a short value such as 30 makes the second one a double click.
        mouse(p.x, p.y, false, {}, ms);
        mouse(p.x, p.y, true, {}, 20);
        mouse(p.x, p.y, false, {}, 20);
        pump(50);
    }
};

TEST_F(chooser_view, rows_alternate_stripe_and_background_under_a_twenty_pixel_header)
{
    t_object *b = chooser({{"headerheight", "20"}, {"headerlabel", "Colours"}});
    t_object *v = view(true, 170, 140);
    pump(200);
    // Indices count from zero, so 2 is the third item, blue. The message goes to the box after the
    // view has been drawn once, so the picture also shows that a later selection repaints the row.
    t_atom third;
    atom_setlong(&third, 2);
    object_method_typed(b, gensym("set"), 1, &third, nullptr);
    pump(200);
    const juce::Image picture = snapshot(v);
    const double h = row_height(b);
    // 1.6 times the font's line height, a whole number of pixels.
    const double line = zov_chooser::chooser_lineheight(reinterpret_cast<zov_chooser::t_chooser *>(b));
    EXPECT_GT(line, 10);
    // The cast drops the fraction: a line height of 14 would give 22.4 and so rows of 22.
    EXPECT_DOUBLE_EQ(h, static_cast<double>(static_cast<long>(1.6 * line)));
    // Column 130 lies inside the box, which ends at 150, and to the right of the short item texts,
    // so the samples hit plain background.
    const int x = static_cast<int>(k_box_x) + 120;
    // Samples the middle of a row. With rows of 22, row 1 is read at y = 10 + 20 + 22 + 11 = 63.
    auto at = [&](long row) {
        return picture.getPixelAt(x, static_cast<int>(k_box_y + k_header + h * row + h / 2));
    };
    // Within one step of each channel: 0.7 × 255 rounds either way.
    auto near = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) <= 1 && std::abs(a.getGreen() - b.getGreen()) <= 1 &&
               std::abs(a.getBlue() - b.getBlue()) <= 1;
    };
    const juce::Colour stripe = juce::Colour::fromFloatRGBA(0.88f, 0.92f, 0.96f, 1.0f);
    EXPECT_TRUE(near(at(0), stripe)) << "even rows";
    EXPECT_TRUE(near(at(1), juce::Colours::white)) << "odd rows";
    // Row 2 is even and would be striped; the selection colour has to win over the stripe.
    EXPECT_TRUE(near(at(2), juce::Colour::fromFloatRGBA(0.55f, 0.7f, 0.95f, 1.0f))) << "the selected row";
    EXPECT_TRUE(near(at(3), juce::Colours::white));
    // The header is none of the rows' colours.
    const juce::Colour header = picture.getPixelAt(x, static_cast<int>(k_box_y + k_header / 2));
    EXPECT_FALSE(near(header, stripe));
    EXPECT_FALSE(near(header, juce::Colours::white));
    // The rows' text: dark pixels in the first row.
    int dark = 0;
    // Counts pixels in the left 60 columns of row 0. The stripe's brightness is about 0.96 and the
    // text's about 0.1, so a limit of 0.5 takes in the letters and leaves the background out.
    for (int px = static_cast<int>(k_box_x); px < static_cast<int>(k_box_x) + 60; ++px)
        for (int py = static_cast<int>(k_box_y + k_header); py < static_cast<int>(k_box_y + k_header + h); ++py)
            dark += picture.getPixelAt(px, py).getBrightness() < 0.5f ? 1 : 0;
    EXPECT_GT(dark, 10) << "the item's text";
    zov_test::expect_matches_golden(picture, zov_test::source_folder("tests/browsers/chooser/golden"),
                                    "chooser_header_rows");
}

TEST_F(chooser_view, a_click_selects_and_a_double_click_sends_on_the_double_click_outlets)
{
    t_object *b = chooser();
    zov_test::chooser_outlets out(b);
    show(true, 170, 140);
    pump(200);
    click(row_middle(b, 1, 0));
    // Outlet 1 sends the text before outlet 0 sends the index, and the comparison depends on that
    // order.
    EXPECT_EQ(out.heard, (texts{"1: [green]", "0: int 1"}));
    out.heard.clear();
    click(row_middle(b, 3, 0));
    // The row is selected already, so the second click adds nothing on outlets 0 and 1.
    click(row_middle(b, 3, 0), 30);
    EXPECT_EQ(out.heard, (texts{"1: [light grey]", "0: int 3", "3: [light grey]", "2: int 3"}))
        << "the first click selects, the second sends on outlets 2 and 3";
}

TEST_F(chooser_view, typed_keys_select_the_matching_item_and_arrows_move_on)
{
    t_object *b = chooser();
    zov_test::chooser_outlets out(b);
    PatcherComponent *c = show(true, 170, 140);
    pump(200);
    DataViewComponent *grid = grid_component(c);
    ASSERT_NE(grid, nullptr);
    c->getPeer()->grabFocus();
    // Focus arrives through the X server some time after it is asked for. Keys sent earlier could
    // miss the grid, so the test waits for up to five seconds.
    ASSERT_TRUE(zov_test::pump_until([&] { return c->getPeer()->isFocused(); }, 5000));
    // Starts from a known selection, row 0, and the line after drops what that click sent.
    click(row_middle(b, 0, 0));
    out.heard.clear();
    // Hands the key to the window's peer, which passes it to the focused component as a real key
    // press would go.
    auto key = [&](const juce::KeyPress &k) {
        c->getPeer()->handleKeyPress(k);
        pump(50);
    };
    key(juce::KeyPress('b', 0, 'b'));
    EXPECT_EQ(out.heard, (texts{"1: [blue]", "0: int 2"})) << "the first item beginning with b";
    out.heard.clear();
    // The arrow moves on from the row the typed letter chose: from index 2 to index 3.
    key(juce::KeyPress(juce::KeyPress::downKey));
    EXPECT_EQ(out.heard, (texts{"1: [light grey]", "0: int 3"}));
    out.heard.clear();
    object_attr_setlong(b, gensym("keynavigate"), 0);
    // Without the pause the r could be added to the earlier b, and "br" matches no item. The
    // silence expected below would then prove nothing, since r alone does match red.
    juce::Thread::sleep(1100); // the type-ahead forgets after a pause
    key(juce::KeyPress('r', 0, 'r'));
    EXPECT_TRUE(out.heard.empty()) << "no search column";
}

}
