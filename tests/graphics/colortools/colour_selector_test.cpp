/*
 * Checks the colour picker by its results: number texts, part bounds, messages, stored swatches
 * and painted pixels. Apart from the text conversion test, each test builds a
 * ColourSelectorWithSwatches, reaches its children by part number, acts on them and reads the
 * picker's fields back. The swatches and the number format live outside the picker and are shared
 * by pickers, so the fixture resets them first. Button clicks and change messages arrive through
 * the message loop, so the loop has to run before their effect is checked.
 */
#include "graphics/colortools/colour_selector.h"
#include "graphics/colortools/swatches.h"
#include "tests/graphics/draw/draw_fixture.h"

namespace {

using namespace zov_colortools;

class colour_selector_test : public zov_test::draw_test {
protected:
    // A stored swatch or a changed number format outlives the picker that made it, and would
    // otherwise carry over into the next test.
    void SetUp() override { swatches_reset(); }
};

// Counts the change messages a picker hands out.
struct change_count : juce::ChangeListener {
    int calls = 0;
    void changeListenerCallback(juce::ChangeBroadcaster *) override { ++calls; }
};

// Button ids count from 1 while part numbers run on from format_button, so id 4 is the part three
// past it. The cast is unchecked: the id must name a button.
juce::Button *button(JColourSelector &p, int id)
{
    return static_cast<juce::Button *>(p.part(JColourSelector::format_button + id - 1));
}

juce::Slider *slider(JColourSelector &p, int i)
{
    return static_cast<juce::Slider *>(p.part(i));
}

TEST_F(colour_selector_test, slider_texts_follow_the_number_format)
{
    // Typed text is clamped to 0..255 after conversion: hexadecimal 1FF is 511 and reads as 255.
    // Format 2 scales by 255, so 51 shows as 0.20 and 0.5 reads as 127.5, not rounded to a whole
    // byte. Format 0 shows nothing and reads 0 whatever is typed.
    struct {
        int format;
        double value;
        const char *text;
        const char *typed;
        double read;
    } cases[] = {
        {1, 255, "255", "300", 255}, {1, 7, "7", "-4", 0},     {2, 255, "1.00", "2", 255},
        {2, 51, "0.20", "0.5", 127.5}, {3, 255, "FF", "1FF", 255}, {3, 10, "A", "1f", 31},
        {0, 10, "", "12", 0},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(colour_byte_to_text(c.format, c.value), juce::String(c.text));
        EXPECT_DOUBLE_EQ(colour_text_to_byte(c.format, c.typed), c.read);
    }
}

TEST_F(colour_selector_test, the_selector_box_picker_lays_out_as_worked)
{
    // With an edge of 4, the field ends at 4 + 247 = 251, the strip starts 4 further on at 255 and
    // ends at 296, which is 4 short of the width of 300.
    ColourSelectorWithSwatches p(31, 4, 7);
    EXPECT_EQ(p.getWidth(), 300);
    EXPECT_EQ(p.getHeight(), 420);
    EXPECT_EQ(p.topheight, 38);
    EXPECT_EQ(p.part(JColourSelector::colour_field)->getBounds(), juce::Rectangle<int>(4, 38, 247, 100));
    EXPECT_EQ(p.part(JColourSelector::hue_strip)->getBounds(), juce::Rectangle<int>(255, 38, 41, 100));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(p.part(i)->getBounds(), juce::Rectangle<int>(60, 138 + 23 * i, 216, 21)) << i;
    // The four sliders step by 23 from 138, so the next step would be 230; the buttons sit 4 below
    // that, at 234.
    const int xs[] = {8, 58, 98, 142, 192, 242};
    for (int id = 1; id <= 6; ++id)
        EXPECT_EQ(button(p, id)->getPosition(), juce::Point<int>(xs[id - 1], 234)) << id;
    EXPECT_EQ(p.part(JColourSelector::colour_preview)->getBounds(), juce::Rectangle<int>(8, 8, 284, 22));
    // The 56 swatches form 7 rows of 8, stepping 35 across and 22 down. Swatch 9 is column 1 of
    // row 1, at (10 + 35, 264 + 22), and swatch 55 is the last of row 6.
    ASSERT_EQ(p.swatch_count(), 56);
    EXPECT_EQ(p.swatch(0)->getBounds(), juce::Rectangle<int>(10, 264, 31, 18));
    EXPECT_EQ(p.swatch(9)->getBounds(), juce::Rectangle<int>(45, 286, 31, 18));
    EXPECT_EQ(p.swatch(55)->getY(), 264 + 6 * 22);
}

TEST_F(colour_selector_test, alpha_of_an_opaque_colour_reads_in_each_format)
{
    ColourSelectorWithSwatches p(31, 4, 7);
    EXPECT_TRUE(button(p, 2)->getToggleState());
    // triggerClick only posts the click, so the checks below would see the old format if the loop
    // did not run first.
    button(p, 3)->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_EQ(swatches_getnumberformat(), 3);
    EXPECT_FALSE(button(p, 2)->getToggleState());
    EXPECT_EQ(slider(p, JColourSelector::alpha_slider)->getTextFromValue(255), "FF");

    // A click on the active format leaves it on.
    button(p, 3)->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    EXPECT_TRUE(button(p, 3)->getToggleState());
    EXPECT_EQ(p.numberformat, 3);

    // A new picker starts in the shared format.
    swatches_setnumberformat(1);
    ColourSelectorWithSwatches q(31, 4, 7);
    EXPECT_TRUE(button(q, 1)->getToggleState());
}

TEST_F(colour_selector_test, colours_from_outside_stay_quiet_and_opaque_without_alpha)
{
    for (int flags : {31, 30}) {
        SCOPED_TRACE(flags);
        ColourSelectorWithSwatches p(flags, 4, 7);
        change_count listener;
        p.addChangeListener(&listener);
        // Run off any message still pending from construction, then zero the count, so that what
        // is counted below comes from setCurrentColour alone.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        listener.calls = 0;

        p.setCurrentColour(juce::Colour(0x80336699));
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        EXPECT_EQ(listener.calls, 0);
        // Bit 0 of the flags is the alpha. Without it (30) the alpha 0x80 is replaced by 0xff and
        // the other three channels stay as given.
        EXPECT_EQ(p.getCurrentColour(), juce::Colour(flags & 1 ? 0x80336699 : 0xff336699));

        // A user's choice does broadcast, a swatch click among them.
        p.swatch_clicked(8);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
        // Change messages sent close together can merge into one, so only a minimum is checked.
        EXPECT_GE(listener.calls, 1);
        EXPECT_EQ(p.getCurrentColour(), juce::Colour(207, 95, 95));
        EXPECT_EQ(slider(p, 0)->getValue(), 207);
        // The listener is declared after the picker and is destroyed first, so it must be removed
        // while both are alive.
        p.removeChangeListener(&listener);
    }
}

TEST_F(colour_selector_test, store_then_a_swatch_click_stores_the_colour)
{
    ColourSelectorWithSwatches p(31, 4, 7);
    p.setCurrentColour(juce::Colour(10, 20, 30));
    // The store button only arms the picker. The next swatch click then writes the current colour
    // into that swatch instead of picking from it, and disarms the picker again.
    button(p, 4)->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    ASSERT_TRUE(p.storing);
    p.swatch_clicked(4);
    EXPECT_FALSE(p.storing);
    EXPECT_FALSE(button(p, 4)->getToggleState());
    EXPECT_TRUE(swatches_isdirty());
    // Swatches hold channels as fractions, so a red of 10 comes back as 10 / 255, about 0.039.
    t_jrgba c = swatches_getcolor(4);
    EXPECT_NEAR(c.red, 10 / 255.0, 1e-9);
    EXPECT_NEAR(c.blue, 30 / 255.0, 1e-9);
    EXPECT_EQ(p.getCurrentColour(), juce::Colour(10, 20, 30));
}

TEST_F(colour_selector_test, the_field_and_strip_pick_and_move_their_markers)
{
    ColourSelectorWithSwatches p(31, 4, 7);
    p.setCurrentColour(juce::Colours::red);
    auto *field = p.part(JColourSelector::colour_field);
    // Calls mouseDown directly with a hand-made event, so the effect is immediate and no loop is
    // needed. The coordinates are relative to the component pressed.
    auto press = [&](juce::Component *c, float x, float y) {
        juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), juce::Point<float>(x, y), {}, 0, 0, 0, 0, 0, c, c,
                           juce::Time::getCurrentTime(), juce::Point<float>(x, y), juce::Time::getCurrentTime(), 1, false);
        c->mouseDown(e);
    };
    // Gap 7 on 247 x 100: x 7 is no saturation, y 93 no brightness.
    press(field, 7 + 116, 7);
    EXPECT_FLOAT_EQ(p.s, 116 / 233.0f);
    EXPECT_EQ(p.v, 1.0f);
    EXPECT_EQ(p.getCurrentColour(), juce::Colour::fromHSV(0, 116 / 233.0f, 1, 1.0f));
    // A press far outside is clamped to the last corner. The 14 x 14 marker is centred on the
    // picked point (7 + 233, 7 + 86), which puts its top left corner at (233, 86).
    press(field, 500, 500);
    EXPECT_EQ(p.s, 1.0f);
    EXPECT_EQ(p.v, 0.0f);
    EXPECT_EQ(field->getChildComponent(0)->getBounds(), juce::Rectangle<int>(233, 86, 14, 14));

    auto *strip = p.part(JColourSelector::hue_strip);
    // The strip's usable height is 100 - 2 * 7 = 86, so 43 below the gap is a hue of 0.5. Its
    // marker spans the strip's width and only moves vertically.
    press(strip, 10, 7 + 43);
    EXPECT_NEAR(p.h, 0.5, 1e-6);
    EXPECT_EQ(strip->getChildComponent(0)->getBounds(), juce::Rectangle<int>(0, 43, 41, 14));
}

TEST_F(colour_selector_test, the_field_paints_its_hue_in_blocks_inside_the_gap)
{
    ColourSelectorWithSwatches p(31, 4, 7);
    p.setCurrentColour(juce::Colour::fromHSV(0.25f, 1, 1, 1.0f));
    juce::Image image = p.part(JColourSelector::colour_field)->createComponentSnapshot({0, 0, 247, 100}, false);
    EXPECT_EQ(image.getPixelAt(3, 3).getAlpha(), 0);        // the gap
    struct {
        int x, y, block_x, block_y;
    } cases[] = {{8, 8, 8, 8}, {101, 51, 100, 50}, {200, 91, 200, 90}};
    for (auto &c : cases) {
        SCOPED_TRACE(c.x);
        // A pixel takes the colour worked out at its block's corner, not at itself: (101, 51) is
        // painted for (100, 50), a saturation of 93 / 233 and a brightness of 1 - 43 / 86 = 0.5.
        float sat = (c.block_x - 7) / 233.0f, bright = 1 - (c.block_y - 7) / 86.0f;
        EXPECT_EQ(image.getPixelAt(c.x, c.y), juce::Colour::fromHSV(0.25f, sat, bright, 1.0f));
    }
}

}
