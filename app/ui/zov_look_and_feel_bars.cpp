// Scroll bars, tabs, table headers and toolbars of the application's
// look-and-feel, all in theme colours.
#include "app/ui/zov_look_and_feel.h"

#include "app/ui/theme_colour.h"

// The thumb's shape is built first and then painted in one of two ways, depending on whether
// getScrollbarFadeOutTime, which a subclass may override, answers 1 or more.
void ZovLookAndFeel::drawScrollbar(juce::Graphics &g, juce::ScrollBar &bar, int x, int y, int, int, bool vertical,
                                   int thumbStart, int thumbSize, bool mouseOver, bool mouseDown)
{
    if (thumbSize <= 0)
        return;
    const bool fading = getScrollbarFadeOutTime() >= 1;
    const float i = fading ? 2.0f : 4.0f, t = fading ? 7.0f : 8.0f;
    // Four pixels are left free at each end: a thumb at 10 of size 50 is drawn from 14 to 56.
    // Across the bar, the non-fading thumb covers 4 to 12 of the default width of 15.
    const float start = static_cast<float>(thumbStart) + 4, length = static_cast<float>(thumbSize) - 8;
    juce::Path thumb;
    if (vertical)
        thumb.addRoundedRectangle(static_cast<float>(x) + i, start, t, length, 4.0f);
    else
        thumb.addRoundedRectangle(start, static_cast<float>(y) + i, length, t, 4.0f);
    const bool over = mouseOver || mouseDown;
    if (fading) {
        g.setColour(theme_colour(over ? "scrollbar_fading_mouseover" : "scrollbar_fading_nonmouseover"));
        g.fillPath(thumb);
        // The thin white rim keeps a fading thumb visible over content of a similar colour.
        g.setColour(juce::Colours::white.withAlpha(0.92f));
        g.strokePath(thumb, juce::PathStrokeType(0.4f));
    } else if (bar.getRangeLimit().getLength() > bar.getCurrentRange().getLength()) {
        // Reached only when there is something to scroll: a view of 40 in a range of 100 shows a
        // thumb, a view of 100 shows none. The fading kind has no such test.
        g.setColour(theme_colour(over ? "scrollbar_nonfading_mouseover" : "scrollbar_nonfading_nonmouseover"));
        g.fillPath(thumb);
    }
}

// The two lines sit at the same distances from top and bottom as in fillTabButtonShape, so they
// run on unbroken from the tabs into the bar beside them.
void ZovLookAndFeel::paintBarBackground(juce::Graphics &g, int width, int height, bool, bool)
{
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    g.setColour(theme_colour("patcher_inactive_tab"));
    g.fillRect(0, 0, width, height);
    g.setColour(theme_colour("patcher_tab_top_line"));
    g.drawLine(0, 1, w, 1);
    g.setColour(theme_colour("patcher_tab_bottom_line"));
    g.drawLine(0, h - 1, w, h - 1);
}

void ZovLookAndFeel::paintToolbarBackground(juce::Graphics &g, int width, int height, juce::Toolbar &)
{
    paintBarBackground(g, width, height, false, false);
}

void ZovLookAndFeel::createTabButtonShape(juce::TabBarButton &button, juce::Path &path, bool, bool)
{
    path.addRectangle(0.0f, 0.0f, static_cast<float>(button.getWidth()), static_cast<float>(button.getHeight()));
}

void ZovLookAndFeel::fillTabButtonShape(juce::TabBarButton &button, juce::Graphics &g, const juce::Path &path, bool,
                                        bool)
{
    // Lines are placed from the shape's bounds, not the button's size, so they follow whatever
    // createTabButtonShape built.
    const juce::Rectangle<float> b = path.getBounds();
    const bool front = button.isFrontTab();
    g.setColour(theme_colour(front ? "patcher_active_tab" : "patcher_inactive_tab"));
    g.fillPath(path);
    g.setColour(theme_colour("patcher_tab_top_line"));
    g.drawLine(b.getX(), b.getY() + 1, b.getRight(), b.getY() + 1);
    // A tab that is not in front gets a divider at its right edge, 3 pixels short of top and
    // bottom, still in the top line's colour. It must come before the colour changes below.
    if (!front)
        g.drawLine(b.getRight(), b.getY() + 3, b.getRight(), b.getBottom() - 3);
    g.setColour(theme_colour("patcher_tab_bottom_line"));
    g.drawLine(b.getX(), b.getBottom() - 1, b.getRight(), b.getBottom() - 1);
}

// Shape, fill and text go through separate virtual methods, so a subclass can replace one step and
// keep the rest. The text comes last because the fill covers the whole tab.
void ZovLookAndFeel::drawTabButton(juce::TabBarButton &button, juce::Graphics &g, bool mouseOver, bool mouseDown)
{
    juce::Path shape;
    createTabButtonShape(button, shape, mouseOver, mouseDown);
    fillTabButtonShape(button, g, shape, mouseOver, mouseDown);
    drawTabButtonText(button, g, mouseOver, mouseDown);
}

void ZovLookAndFeel::drawTabButtonText(juce::TabBarButton &button, juce::Graphics &g, bool mouseOver, bool mouseDown)
{
    juce::Font font = zov_system_font(12.6f, juce::Font::bold);
    font.setUnderline(button.hasKeyboardFocus(false));
    const auto orientation = button.getTabbedButtonBar().getOrientation();
    const bool sideways = orientation == juce::TabbedButtonBar::TabsAtLeft ||
                          orientation == juce::TabbedButtonBar::TabsAtRight;
    // Text is laid out as if the tab were horizontal and turned afterwards, so length runs along
    // the text. A left-hand tab 24 wide and 100 high gives length 100 and depth 24.
    const float length = static_cast<float>(sideways ? button.getHeight() : button.getWidth());
    const float depth = static_cast<float>(sideways ? button.getWidth() : button.getHeight());

    juce::Colour colour;
    if (button.isFrontTab()) {
        colour = theme_colour("patcher_tab_text_active");
    } else {
        colour = theme_colour("patcher_tab_text_inactive");
        if (mouseOver || mouseDown) {
            // Hovering moves the text colour away from the tab's background: text at least as
            // bright as the background gets brighter, darker text gets darker, so contrast grows
            // in light and dark themes alike.
            const bool light = colour.getPerceivedBrightness() >=
                               theme_colour("patcher_inactive_tab").getPerceivedBrightness();
            colour = light ? colour.brighter(0.37f) : colour.darker(0.37f);
        }
    }

    juce::AffineTransform t;
    // Rotation is about the origin and swings the text out of the button, so a shift brings it
    // back. For the left-hand tab above, the quarter turn gives y from -100 to 0, and adding the
    // height gives 0 to 100. Left tabs read upwards, right tabs downwards.
    if (orientation == juce::TabbedButtonBar::TabsAtLeft)
        t = t.rotated(-juce::MathConstants<float>::halfPi).translated(0.0f, static_cast<float>(button.getHeight()));
    else if (orientation == juce::TabbedButtonBar::TabsAtRight)
        t = t.rotated(juce::MathConstants<float>::halfPi).translated(static_cast<float>(button.getWidth()), 0.0f);

    juce::GlyphArrangement glyphs;
    // One line is allowed per 12 pixels of depth: 24 allows two, and a depth under 12 still gets
    // one.
    glyphs.addFittedText(font, button.getButtonText().trim(), 0.0f, 0.0f, length, depth,
                         juce::Justification::centred, juce::jmax(1, static_cast<int>(depth / 12.0f)));
    g.setColour(colour);
    glyphs.draw(g, t);
}

int ZovLookAndFeel::getTabButtonBestWidth(juce::TabBarButton &button, int depth)
{
    const juce::String text = button.getButtonText().trim();
    // Measuring in a fixed font keeps tab widths independent of the interface font.
    const juce::Font font("Lucida Grande", 13.6f, juce::Font::bold);
    const int w = juce::roundToInt(font.getStringWidthFloat(text)) + 2 * getTabButtonOverlap(depth) + 30;
    // The minimum of 60 applies from two characters on. A text 18 wide gives 48 and is raised to
    // 60, while a single character 10 wide keeps its 40.
    return text.length() >= 2 ? juce::jmax(w, 60) : w;
}

void ZovLookAndFeel::drawTableHeaderBackground(juce::Graphics &g, juce::TableHeaderComponent &header)
{
    const int w = header.getWidth(), h = header.getHeight();
    g.setColour(theme_colour("toolbar_background_active"));
    g.fillRect(0, 0, w, h);
    g.setColour(juce::Colours::white.withAlpha(0.2f));
    g.fillRect(0, h - 1, w, 1);
    // Hidden columns are left out of the count, and getColumnPosition takes the same visible
    // index. The dividers stop a pixel above the bottom line because both are translucent white
    // and would show a brighter dot where they overlapped.
    for (int i = header.getNumColumns(true); --i >= 0;) {
        const juce::Rectangle<int> column = header.getColumnPosition(i);
        g.fillRect(column.getRight() - 1, 0, 1, h - 1);
    }
}

void ZovLookAndFeel::drawTableHeaderColumn(juce::Graphics &g, juce::TableHeaderComponent &, const juce::String &name,
                                           int, int width, int height, bool, bool mouseDown, int columnFlags)
{
    const float h = static_cast<float>(height);
    // Refilling a pressed column hides the lines that drawTableHeaderBackground put there, which
    // is the only sign of the press.
    if (mouseDown) {
        g.setColour(theme_colour("toolbar_background_active"));
        g.fillRect(0, 0, width, height);
    }
    float r = static_cast<float>(width - 6);
    const bool forwards = (columnFlags & juce::TableHeaderComponent::sortedForwards) != 0;
    const bool backwards = (columnFlags & juce::TableHeaderComponent::sortedBackwards) != 0;
    if (forwards || backwards) {
        // The sort arrow sits at the right and the name gets what is left. At width 100 and height
        // 20, r is 94 and s is 6, so the arrow spans 86.5 to 92.5. Sorted forwards, its tip is at
        // 8 above a base at 12; sorted backwards, the two swap.
        const float s = 0.3f * h, left = r - 1.25f * s;
        const float tip = forwards ? 0.4f * h : 0.6f * h, base = forwards ? 0.6f * h : 0.4f * h;
        juce::Path triangle;
        triangle.addTriangle(left, base, left + s, base, left + s / 2, tip);
        g.setColour(theme_colour("toolbar_enabled_on"));
        g.fillPath(triangle);
        r = left;
    }
    // Tested after the arrow, so a column without a name still shows its sort direction.
    if (name.isEmpty())
        return;
    g.setColour(theme_colour("zovwindow_posttext"));
    g.setFont(zov_system_font(14.0f, juce::Font::bold));
    // In the example above the name runs from 8 to 86, ending just before the arrow.
    g.drawFittedText(name, 8, 0, static_cast<int>(r) - 8, height, juce::Justification::centredLeft, 1);
}
