// The rounded entry with its magnifying glass and clear button: how the
// inner editor is laid out between the strips, when the button shows, what
// a press and release on it do, and pictures of the field.
#include "ui/widgets/clearable_text_editor.h"

#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/ui_services_fixture.h"
#include "support/message_loop_wait.h"
#include "support/x_errors.h"

#include <gtest/gtest.h>

namespace {

// Starts the toolkit once for the suite and sends mouse input the way a window receives it, so the
// tests go through the field's real event handling.
class clearable_text_editor_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::ui_services_init();
        zov_test::ignore_x_errors();
    }

    // A press and release at the two points, through the window's peer.
    void click(ClearableTextEditor &field, juce::Point<int> down, juce::Point<int> up)
    {
        // A component has a peer only while it is on the desktop, so the caller must add the field
        // there before clicking.
        juce::ComponentPeer *peer = field.getPeer();
        ASSERT_NE(peer, nullptr);
        // Each event is stamped 500 ms after the one before, so the times keep rising from one
        // click to the next within a test.
        auto send = [&](juce::Point<int> at, bool pressed) {
            peer->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(),
                                   pressed ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)
                                           : juce::ModifierKeys(),
                                   juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                   time += 500);
        };
        // Moves to the first point without a button, presses there, drags to the second point with
        // the button held and releases there.
        send(down, false);
        send(down, true);
        send(up, true);
        send(up, false);
    }
    juce::int64 time = juce::Time::currentTimeMillis();
};

TEST_F(clearable_text_editor_test, the_inner_editor_lies_between_the_glass_and_the_clear_strips)
{
    // Each strip takes 18 pixels: at width 100 with both, the editor starts at 18 and is 100 - 18
    // - 18 = 64 wide. Too little room gives width 0, never less: 30 - 36 becomes 0. In a field of
    // 10 the glass strip shrinks to the field, so x is 10.
    struct {
        int width;
        bool glass, clear;
        int x, editorWidth;
    } cases[] = {
        {100, true, true, 18, 64}, {100, false, true, 0, 82}, {100, true, false, 18, 82}, {100, false, false, 0, 100},
        {30, true, true, 18, 0},   {10, true, true, 10, 0},   {10, false, true, 0, 0},
    };
    for (const auto &c : cases) {
        ClearableTextEditor field(false);
        field.setHasMagnifyingGlass(c.glass);
        field.setHasClearButton(c.clear);
        field.setBounds(0, 0, c.width, 24);
        EXPECT_EQ(field.getEditor().getBounds(), juce::Rectangle<int>(c.x, 0, c.editorWidth, 24))
            << c.width << " glass " << c.glass << " clear " << c.clear;
    }
}

TEST_F(clearable_text_editor_test, the_clear_button_shows_while_there_is_text)
{
    ClearableTextEditor field(false);
    field.setBounds(0, 0, 120, 24);
    field.setHasClearButton(true);
    EXPECT_FALSE(field.isClearButtonShown());
    field.getEditor().insertTextAtCaret("a");
    // The field learns of the new text through the message loop, so the button appears only once
    // the loop has run.
    ASSERT_TRUE(zov_test::pump_until([&] { return field.isClearButtonShown(); }));
    field.getEditor().insertTextAtCaret("b");
    // Follows the "b" with no loop run in between, so the button has to go by the text as it
    // stands in the end.
    field.getEditor().setText("", true);
    ASSERT_TRUE(zov_test::pump_until([&] { return !field.isClearButtonShown(); }));
    // Set while the field has text: shown at once.
    ClearableTextEditor filled(false);
    // With false the editor announces no change, so the button can show only because
    // setHasClearButton looks at the text itself.
    filled.getEditor().setText("x", false);
    filled.setHasClearButton(true);
    EXPECT_TRUE(filled.isClearButtonShown());
}

// Only a press and a release both inside the button empty the field.
TEST_F(clearable_text_editor_test, a_press_and_release_on_the_clear_button_empty_the_field)
{
    // In a field of 120 by 24 these are (108, 12), (108, 21), (114, 12) and (102, 6). The last is
    // the button's top left corner and counts as inside; x 114 is already past its right side and
    // y 21 below it.
    const juce::Point<int> inside(120 - 12, 12), below(120 - 12, 21), edge(120 - 6, 12), corner(120 - 18, 6);
    struct {
        juce::Point<int> down, up;
        bool empties;
    } cases[] = {{inside, inside, true}, {corner, corner, true}, {inside, below, false}, {edge, edge, false},
                 {below, inside, false}};
    for (const auto &c : cases) {
        ClearableTextEditor field(false);
        field.setHasClearButton(true);
        field.setBounds(0, 0, 120, 24);
        // Gives the field the peer that click() needs.
        field.addToDesktop(0);
        field.setVisible(true);
        field.getEditor().setText("find me", true);
        click(field, c.down, c.up);
        EXPECT_EQ(field.getEditor().getText().isEmpty(), c.empties) << c.down.toString() << " to " << c.up.toString();
        field.removeFromDesktop();
    }
}

// The two pictures differ in the text and, with it, the clear button.
TEST_F(clearable_text_editor_test, pictures_of_the_field_empty_and_with_its_button)
{
    for (bool withText : {false, true}) {
        ClearableTextEditor field(false);
        field.setHasMagnifyingGlass(true);
        field.setHasClearButton(true);
        field.setBackgroundColour(juce::Colours::white);
        field.setMagnifyingGlassColour(juce::Colour(0xff707070));
        field.setTextColour(juce::Colours::black);
        field.setEmptyText("Search");
        field.setBounds(0, 0, 160, 24);
        if (withText)
            field.getEditor().setText("metro", true);
        // The button follows the text with a delay, so the picture waits for it; for the empty
        // field the condition holds at once.
        zov_test::pump_until([&] { return field.isClearButtonShown() == withText; });
        juce::Image picture(juce::Image::ARGB, 160, 24, true);
        {
            juce::Graphics g(picture);
            // A grey behind the white field makes its rounded corners visible in the picture.
            g.fillAll(juce::Colour(0xffd8d8d8));
            // Paints the field together with its inner editor straight into the image, so no
            // window is needed.
            field.paintEntireComponent(g, false);
        }
        zov_test::expect_matches_golden(picture, zov_test::source_folder("tests/ui/widgets/golden"),
                                        withText ? "clearable_editor_with_button" : "clearable_editor_empty");
    }
}

}
