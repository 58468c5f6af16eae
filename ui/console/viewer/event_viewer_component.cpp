/*
 * Shows the rows of a model in a list whose row heights are counted in text lines, and hands
 * clicks, selection, hovering and dropped files back to that model. Resizing gives the model the
 * width to wrap to, and a font change gives the list a new line height. A row is painted from left
 * to right with a running x, so what is absent takes no room. A timer repaints while time stamps
 * are shown.
 */
#include "ui/console/viewer/event_viewer_component.h"
#include "app/plugin/plugin_build.h"

#include <algorithm>
#include <cmath>

// The application's switch: programs without it are never the plug-in.
#pragma weak zov_plugin_build

namespace {

const juce::Colour kBadgeColour(95, 173, 210);
const juce::String kSeparator = juce::String::fromUTF8(" \xe2\x80\xa2 "); // " • "
constexpr int kTimeStampRefreshMs = 15000;
// The wrapping width used until the first resize brings the real one.
constexpr int kUnsizedWidth = 500;

}

EventViewerComponent::EventViewerComponent(EventViewerModel *m) : list("eventviewer", this), model(m)
{
    // A model made before the toolkit ran has measured nothing yet.
    if (model->getTimeStampWidth() <= 0)
        model->setFont(model->getFont());
    // Font, width and line height are in place before the data is updated and the last row is
    // measured, because the row heights depend on them.
    model->setDestinationWidth(kUnsizedWidth);
    list.setLineHeight(lineHeight());
    list.setMultipleSelectionEnabled(true);
    juce::Colour background;
    model->getBackgroundColor(background);
    list.setColour(juce::ListBox::backgroundColourId, background);
    addAndMakeVisible(list);
    model->updateData();
    refresh();
    startTimer(kTimeStampRefreshMs);
}

EventViewerComponent::~EventViewerComponent()
{
    stopTimer();
}

int EventViewerComponent::lineHeight() const
{
    // Truncated, so a font 15 high gives lines of 22. paintListBoxItem repeats this sum and has to
    // stay in step with it, or the text no longer fits the rows.
    return static_cast<int>(model->getFont().getHeight() * 1.5f);
}

void EventViewerComponent::refresh()
{
    // The row numbers may have shifted, so the old hovered row could now be a different one. The
    // last row is measured before the list updates its content, so that the list finds the new
    // height, and it is repainted by itself in case its text changed while the row count did not.
    hoveredRow = -1;
    model->recalculateLastRow();
    list.updateContent();
    int rows = 0;
    model->getNumRows(rows);
    if (rows > 0)
        list.repaintRow(rows - 1);
}

void EventViewerComponent::fontChanged()
{
    list.setLineHeight(lineHeight());
    refresh();
    repaint();
}

void EventViewerComponent::followFocus()
{
    // True counts the children too, so focus passing between the component and its list is no
    // change and the callback is not called.
    const bool now = hasKeyboardFocus(true);
    if (now == focused)
        return;
    focused = now;
    if (onFocusChange)
        onFocusChange(now);
    list.repaint();
}

void EventViewerComponent::resized()
{
    // The bounds come first: the visible row width read next depends on them.
    list.setBounds(getLocalBounds());
    model->setDestinationWidth(list.getVisibleRowWidth());
}

int EventViewerComponent::getNumRows()
{
    int rows = 0;
    model->getNumRows(rows);
    return rows;
}

int EventViewerComponent::getLinesForRow(int row)
{
    return model->getLinesForRow(row);
}

void EventViewerComponent::paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected)
{
    const juce::Font font = model->getFont();
    const juce::Font bold = font.boldened();
    const float h = font.getHeight();
    const auto L = static_cast<float>(static_cast<int>(h * 1.5f));
    // Centres the font's height in the first line. With a height of 16 and an ascent of 12, L is
    // 24 and the baseline 12 + 12 - 8 = 16.
    const int baseline = juce::roundToInt(font.getAscent() + L / 2 - h / 2);

    juce::Colour background;
    if (selected)
        model->getSelectedBackgroundRowColor(row, background);
    else
        model->getBackgroundRowColor(row, background);
    g.setColour(background);
    g.fillRect(0, 0, width, height);

    juce::String devicename, classname, text;
    model->getDataForRow(row, devicename, classname, text);
    long badge = 0;
    model->getBadgeForRow(row, badge);

    float x = 10;
    if (badge != 0) {
        const juce::String digits(static_cast<juce::int64>(badge));
        g.setFont(bold);
        // Measured in the face it is drawn in, as the row's title width is.
        const float w = bold.getStringWidthFloat(digits);
        // The ellipse is never narrower than it is high. With L at 24 it is 16.8 high, so a digit
        // 8 wide gets a circle and digits 24 wide get an ellipse of 28. It starts at 8, and x then
        // moves to 7 past its right edge.
        const float ew = std::max(4 + w, 0.7f * L);
        g.setColour(kBadgeColour);
        g.fillEllipse(8, 0.15f * L, ew, 0.7f * L);
        g.setColour(juce::Colours::white);
        g.drawSingleLineText(digits, juce::roundToInt(8 + ew / 2 - w / 2), baseline);
        x = ew + 15;
    }
    if (model->getShowTimes()) {
        const float t = model->getTimeStampWidth();
        // With x at 10 and a stamp width of 50 the patch runs from 6 to 66, and the next column
        // starts at 72.
        const juce::Rectangle<float> area(x - 4, 0.05f * L, t + 10, 0.9f * L);
        juce::Colour rowColour;
        // The ordinary row colour is used even for a selected row, so the patch stands out from
        // the selection.
        model->getBackgroundRowColor(row, rowColour);
        g.setColour(rowColour.withMultipliedBrightness(0.9f));
        g.fillRoundedRectangle(area, 9);
        juce::Colour stamp;
        model->getObjectTextColor(row, row == hoveredRow, stamp);
        g.setColour(stamp);
        g.setFont(font);
        g.drawSingleLineText(model->getTimeStampForRow(row), juce::roundToInt(area.getCentreX()), baseline,
                             juce::Justification::horizontallyCentred);
        x += t + 12;
    }
    drawTitleColumn(row, g, devicename, baseline, bold, x);
    drawTitleColumn(row, g, classname, baseline, bold, x);

    juce::Colour textColour;
    model->getTextRowColor(row, textColour);
    g.setColour(textColour);
    // Spreads the wrapped lines over the row's height less a fifth of a line. With L at 24 and a
    // font height of 16, one line gets a leading of 3.2; three lines in a height of 72 get 6.4, an
    // advance of 22.4 each and 67.2 together.
    const float leading = L * (static_cast<float>(height) - 0.2f * L) / static_cast<float>(height) - h;
    juce::GlyphArrangement glyphs;
    glyphs.addJustifiedText(font, text, x, static_cast<float>(baseline), static_cast<float>(width) - (x + 5),
                            juce::Justification::left, leading);
    glyphs.draw(g);
}

void EventViewerComponent::drawTitleColumn(int row, juce::Graphics &g, const juce::String &name, int baseline,
                                           const juce::Font &bold, float &x)
{
    if (name.isEmpty())
        return;
    const juce::String title = name + kSeparator;
    const float w = bold.getStringWidthFloat(title);
    // The test has no left bound, so the pointer also lights titles to its right. If the device
    // title ends at 80 and the class title at 140, a pointer at 60 lights both and one at 100 only
    // the second.
    const bool hovered = row == hoveredRow && mouseX >= 0 && static_cast<float>(mouseX) < x + w;
    juce::Colour colour;
    model->getObjectTextColor(row, hovered, colour);
    g.setColour(colour);
    g.setFont(bold);
    g.drawSingleLineText(title, juce::roundToInt(x), baseline);
    x += w;
}

void EventViewerComponent::paintBackground(juce::Graphics &g, int, int, int width, int height)
{
    const int L = list.getLineHeight();
    const int rows = getNumRows();
    int lines = 0;
    for (int r = 0; r < rows; ++r)
        lines += model->getLinesForRow(r);
    // The stripes go on below the last row with the row numbers that would follow, so the colour
    // pattern is unbroken. Rows of 1, 2 and 1 lines at a line height of 20 start it at y 80 with
    // number 3. The line height must be above 0 for the loop to end.
    int next = rows;
    for (int y0 = lines * L; y0 <= height; y0 += L, ++next) {
        juce::Colour colour;
        model->getBackgroundRowColor(next, colour);
        g.setColour(colour);
        g.fillRect(0, y0, width, L);
    }
}

void EventViewerComponent::listBoxItemMouseMoved(int row, const juce::MouseEvent &e)
{
    if (row == hoveredRow && e.x == mouseX && e.y == mouseY)
        return;
    const int previous = hoveredRow;
    hoveredRow = row;
    mouseX = e.x;
    mouseY = e.y;
    // Repainted even when the pointer stays in the same row, because the lit titles depend on its
    // x. The next test then keeps that row from being repainted twice.
    if (previous != -1)
        list.repaintRow(previous);
    if (row != previous && row != -1)
        list.repaintRow(row);
    model->mouseIsOverRow(row);
}

void EventViewerComponent::listBoxItemClicked(int row, const juce::MouseEvent &e)
{
    model->rowClicked(row, e);
}

void EventViewerComponent::listBoxItemDoubleClicked(int row, const juce::MouseEvent &)
{
    model->rowDoubleClicked(row);
}

void EventViewerComponent::selectedRowsChanged(int)
{
    model->selectionChanged();
}

bool EventViewerComponent::isInterestedInFileDrag(const juce::StringArray &)
{
    // The function is a weak symbol and its address is null in programs without it, so the address
    // is tested before the call.
    return !(zov_plugin_build && zov_plugin_build());
}

void EventViewerComponent::filesDropped(const juce::StringArray &files, int, int)
{
    model->openFiles(files);
}

void EventViewerComponent::timerCallback()
{
    if (model->getShowTimes())
        repaint();
}
