/*
 * Checks the hypertext component from text to clicks: how appended pieces are joined, where links
 * land in the text, and which link a point, press or tooltip belongs to. Links are kept as
 * character ranges, while the mouse works with points, so glyph_centre() turns a character into a
 * point using the component's own layout and mouse_at() wraps that point in an event. Appending
 * changes the text but not the layout; a test that measures must first cause a layout through
 * setSize(), relayout() or a new justification.
 */
#include "tests/graphics/draw/draw_fixture.h"
#include "ui/hypertext/hypertext_component.h"

#include <memory>
#include <vector>

namespace {

class hypertext_test : public zov_test::draw_test {
protected:
    // Shared by the tests on purpose: neighbouring pieces merge into one layout run only when font
    // and colour are the same.
    juce::Font font{juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::plain};
    juce::Colour black = juce::Colours::black;
};

// Keeps the targets in the order reported, so a test can check the number of clicks as well as
// their links.
struct recording_listener : HypertextComponent::Listener {
    std::vector<juce::String> targets;
    void linkClicked(HypertextComponent *, const juce::String &target) override { targets.push_back(target); }
};

// A mouse event at a point of the component, as the toolkit would send it.
juce::MouseEvent mouse_at(HypertextComponent &c, juce::Point<float> p)
{
    // The event and originating component are both c, so p is in its own coordinates. The press
    // position equals the current one, which makes this a single click with no drag.
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), p, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                            &c, &c, juce::Time::getCurrentTime(), p, juce::Time::getCurrentTime(), 1, false);
}

// The middle of the glyph that shows character `index` of the text (spaces
// have no glyphs of their own).
juce::Point<float> glyph_centre(const HypertextComponent &c, int index)
{
    const juce::TextLayout &layout = c.getLayout();
    const juce::String text = c.getText().getText();
    for (int l = 0; l < layout.getNumLines(); ++l) {
        const auto &line = layout.getLine(l);
        for (const auto *run : line.runs) {
            // Counts glyphs, not characters, because whitespace is skipped. In a run holding "see
            // and", the "a" is character 4 but glyph 3.
            int g = 0;
            for (int ch = run->stringRange.getStart(); ch < run->stringRange.getEnd(); ++ch) {
                if (juce::CharacterFunctions::isWhitespace(text[ch]))
                    continue;
                // The bound on g covers runs with fewer glyphs than visible characters, as when a
                // font joins letters.
                if (ch == index && g < run->glyphs.size()) {
                    const auto &glyph = run->glyphs.getReference(g);
                    // Anchors are relative to the line and the layout knows nothing of the border,
                    // so both offsets are added to get a point of the component.
                    return {line.lineOrigin.x + c.getBorderX() + glyph.anchor.x + glyph.width / 2,
                            line.getLineBounds().getCentreY() + c.getBorderY()};
                }
                ++g;
            }
        }
    }
    // A point outside the component, for whitespace and for characters that are not laid out.
    return {-100, -100};
}

TEST_F(hypertext_test, appended_words_are_spaced_unless_punctuation_or_a_break_comes)
{
    // Leading blanks of a piece are dropped, then one blank is put before it unless the text is
    // empty, ends in a blank or break, or the piece starts with closing punctuation, "=" or "&".
    // So "  .end" becomes ".end" and joins "one" directly, while "(b" gets its blank. An empty
    // piece still adds the blank: "one ".
    struct {
        std::vector<juce::String> pieces;
        juce::String expected;
    } cases[] = {
        {{"one", "two"}, "one two"},
        {{"one", "two", ","}, "one two,"},
        {{"one", "  .end"}, "one.end"},
        {{"one", "\r", "   two"}, "one\rtwo"},
        {{"  lead", "x"}, "lead x"},
        {{"one", ""}, "one "},
        {{"one ", "two"}, "one two"},
        {{"a", "(b"}, "a (b"},
        {{"a", "=b", "&c"}, "a=b&c"},
    };
    for (const auto &c : cases) {
        HypertextComponent h;
        for (const auto &piece : c.pieces)
            h.appendText(piece, font, black);
        EXPECT_EQ(h.getText().getText(), c.expected) << c.expected;
    }
}

TEST_F(hypertext_test, a_link_is_found_after_the_previous_one)
{
    HypertextComponent h;
    h.appendLink("go", "first", "", font, black);
    h.appendText("here go", font, black);
    // The text is now "go here go go". The search starts after character 1, the end of the first
    // link, and stops at the "go" at 8 and 9, not at the one just appended at 11.
    h.appendLink("go", "second", "tip", font, black);
    ASSERT_EQ(h.getLinks().size(), 2);
    EXPECT_EQ(h.getLinks()[0]->first, 0);
    // The last index is inclusive: a link of two characters runs from 0 to 1.
    EXPECT_EQ(h.getLinks()[0]->last, 1);
    // The plain "go" after the first link is where the second is found.
    EXPECT_EQ(h.getLinks()[1]->first, 8);
    EXPECT_EQ(h.getLinks()[1]->last, 9);
    h.clear();
    EXPECT_TRUE(h.getLinks().isEmpty());
    EXPECT_TRUE(h.getText().getText().isEmpty());
    // The return value is the text really added, here without its leading blanks.
    EXPECT_EQ(h.appendText("  x", font, black), "x"); // nothing before it after a clear
}

TEST_F(hypertext_test, clicks_report_the_link_pressed_and_released)
{
    HypertextComponent h;
    recording_listener listener;
    h.addLinkListener(&listener);
    h.addLinkListener(&listener); // listed once
    // A null listener has to be ignored, because the clicks below would otherwise be reported to
    // it.
    h.addLinkListener(nullptr);
    // A link of one character that starts its run, then plain text in the
    // link's style (one run with the next link).
    const juce::Colour blue = juce::Colours::blue;
    // The finished text is "x see and other": the links are 0 and 10 to 14, character 3 is in
    // "see", and 7 is in "and", which shares the second link's run but not the link.
    h.appendLink("x", "one-letter", "", font, blue);
    h.appendText("see", font, black);
    h.appendText("and", font, blue);
    h.appendLink("other", "second", "", font, blue);
    // The two borders differ, so mixing up x and y would move the points off their glyphs.
    h.setBorder(3, 4);
    // There is no relayout() here: the layout that glyph_centre() reads comes from this resize.
    h.setSize(400, 100);

    const auto x = glyph_centre(h, h.getLinks()[0]->first);
    const auto other = glyph_centre(h, h.getLinks()[1]->first + 2);
    ASSERT_NE(h.linkAt(x), nullptr);
    ASSERT_NE(h.linkAt(other), nullptr);
    EXPECT_EQ(h.linkAt(other)->target, "second");
    EXPECT_EQ(h.linkAt(x)->target, "one-letter");
    EXPECT_EQ(h.linkAt(glyph_centre(h, 3)), nullptr); // plain text
    EXPECT_EQ(h.linkAt(glyph_centre(h, 7)), nullptr); // plain text in the link's run

    h.mouseDown(mouse_at(h, x));
    h.mouseUp(mouse_at(h, x));
    h.mouseDown(mouse_at(h, x));
    h.mouseUp(mouse_at(h, other)); // released over another link
    h.mouseDown(mouse_at(h, other));
    h.mouseUp(mouse_at(h, other));
    // Three presses give two reports, since a press and release on different links counts for
    // neither. The first target appears once although its listener was added twice.
    EXPECT_EQ(listener.targets, (std::vector<juce::String>{"one-letter", "second"}));
    // The listener is declared after the component and so destroyed before it; removing it leaves
    // the component no dead pointer.
    h.removeLinkListener(&listener);
}

TEST_F(hypertext_test, the_tooltip_follows_the_link_under_the_mouse)
{
    HypertextComponent h;
    h.appendLink("tipped", "t", "a tip", font, black);
    h.appendLink("bare", "b", "", font, black);
    h.setSize(400, 100);
    h.mouseMove(mouse_at(h, glyph_centre(h, 1)));
    EXPECT_EQ(h.getTooltip(), "a tip");
    // A link without a tip must clear the one shown for the link before it.
    h.mouseMove(mouse_at(h, glyph_centre(h, h.getLinks()[1]->first)));
    EXPECT_EQ(h.getTooltip(), "");
}

TEST_F(hypertext_test, in_a_viewport_tall_text_narrows_by_the_scroll_bar)
{
    juce::Viewport viewport;
    viewport.setSize(120, 40);
    HypertextComponent h(&viewport);
    viewport.setViewedComponent(&h, false);
    h.appendText("short", font, black);
    h.relayout();
    // One short line fits the height of 40, so no scroll bar is needed and the text gets the full
    // width.
    EXPECT_EQ(h.getWidth(), 120);
    for (int i = 0; i < 30; ++i)
        h.appendText("word", font, black);
    // Appending alone leaves the old layout and size in place; this call measures the longer text
    // and makes room for the bar.
    h.relayout();
    EXPECT_EQ(h.getWidth(), 120 - viewport.getScrollBarThickness());
    EXPECT_GT(h.getHeight(), 40);
    // The viewport was told not to own the component, so it is detached before both go out of
    // scope.
    viewport.setViewedComponent(nullptr, false);
}

TEST_F(hypertext_test, the_same_justification_lays_nothing_out_again)
{
    HypertextComponent h;
    h.setSize(300, 100);
    h.appendText("one", font, black);
    h.relayout();
    h.appendText("two", font, black);
    // 33 is what the component already has, so the call returns early and the layout still covers
    // the 3 characters of "one". 36 is a change and lays out "one two", 7 characters on a line.
    h.setJustification(juce::Justification(33));
    EXPECT_EQ(h.getLayout().getLine(0).stringRange.getLength(), 3); // still the layout of "one"
    h.setJustification(juce::Justification(36));
    EXPECT_GT(h.getLayout().getLine(0).stringRange.getLength(), 3);
}

}
