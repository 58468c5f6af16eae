/*
 * Places and draws help bubbles. Both setPosition methods take the subclass's content size, choose
 * a body rectangle and an arrow tip in screen coordinates and pass them to placeShape. That builds
 * the path, sets the component's bounds around it and shifts path and content into component
 * coordinates, which paint then uses. Margins and arrow settings are read during placement, so a
 * change shows only after the next setPosition.
 */
#include "app/ui/bubble_component.h"

#include "app/ui/theme_colour.h"

#include <cmath>

namespace {

// The user area (without panels) of the display holding the point.
juce::Rectangle<int> user_area_at(juce::Point<int> p)
{
    const juce::Displays &displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display *display = displays.getDisplayForPoint(p);
    // A point outside every display falls back to the primary one; with no display the area is
    // empty.
    if (!display)
        display = displays.getPrimaryDisplay();
    return display ? display->userArea : juce::Rectangle<int>();
}

}

MyBubbleComponent::MyBubbleComponent()
{
    setAlwaysOnTop(true);
    setInterceptsMouseClicks(false, false);
    outlineColour = juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::TooltipWindow::textColourId).withAlpha(0.4f);
}

void MyBubbleComponent::setMargins(int x, int y, int extra)
{
    marginX = x;
    marginY = y;
    extraHeight = extra;
}

void MyBubbleComponent::setColours(juce::Colour top, juce::Colour bottom, juce::Colour outline)
{
    fillTop = top;
    fillBottom = bottom;
    outlineColour = outline;
    useCustomFill = true;
}

void MyBubbleComponent::contentSize(int &width, int &height)
{
    getContentSize(width, height);
    width += marginX;
    height += marginY;
    if (minimumWidth != 0)
        width = juce::jmax(width, minimumWidth);
}

void MyBubbleComponent::setPosition(juce::Rectangle<int> area)
{
    pointX = pointY = -1;
    markerEnabled = false;
    targetArea = area;
    int W = 0, H = 0;
    contentSize(W, H);
    const int Hb = H + extraHeight;
    const juce::Rectangle<int> user = user_area_at(area.getCentre());
    int side = preferredSide;
    // Sides are 0 below, 1 right, 2 above and 3 left. A negative preference takes the side with
    // the most room: with 100 above, 700 below, 300 left and 900 right that is 1. On a tie, above
    // or below beats left and right, right beats left and below beats above.
    if (side < 0) {
        const int above = area.getY() - user.getY(), below = user.getBottom() - area.getBottom();
        const int left = area.getX() - user.getX(), right = user.getRight() - area.getRight();
        if (left > above && left > below && left > right)
            side = 3;
        else if (right > above && right > below)
            side = 1;
        else if (above > below)
            side = 2;
        else
            side = 0;
    }
    const int d = arrowDistance, cx = area.getCentreX(), cy = area.getCentreY();
    // The tip stands d from the area and the body 6 further out. For an area at (100, 100) sized
    // 50 by 20, a body of 80 by 30 and d of 10, side 0 gives a tip of (125, 130) and a body at
    // (85, 136).
    auto place = [&](int s, juce::Point<int> &body, juce::Point<int> &tip) {
        switch (s) {
        case 0:
            body = {cx - W / 2, area.getBottom() + d + 6};
            tip = {cx, area.getBottom() + d};
            break;
        case 1:
            body = {area.getRight() + d + 6, cy - Hb / 2};
            tip = {area.getRight() + d, cy};
            break;
        case 2:
            body = {cx - W / 2, area.getY() - d - 6 - Hb};
            tip = {cx, area.getY() - d};
            break;
        default:
            body = {area.getX() - d - 6 - W, cy - Hb / 2};
            tip = {area.getX() - d, cy};
            break;
        }
    };
    juce::Point<int> body, tip;
    place(side, body, tip);
    // One flip to the opposite side, whether that fits or not.
    if (!user.contains(juce::Rectangle<int>(body.x, body.y, W, H)))
        place((side + 2) % 4, body, tip);
    placeShape({body.x, body.y, W, H}, tip);
}

void MyBubbleComponent::setPosition(int x, int y, juce::Rectangle<int> area)
{
    pointX = x;
    pointY = y;
    targetArea = area;
    int W = 0, H = 0;
    contentSize(W, H);
    const juce::Rectangle<int> user = user_area_at({x, y});
    int x0 = 0, y0 = 0;
    juce::Point<int> tip;
    if (centreOnArea) {
        x0 = area.getCentreX() - W / 2;
        y0 = area.getBottom() + 8;
        tip = {x, y};
        if (H + area.getBottom() + 8 > user.getBottom()) {
            y0 = area.getY() - H - 8;
            tip = {x, area.getY()};
        }
    } else {
        // Goes above when the area's centre is below the point and there is room, else below when
        // the bubble fits under the point, else above regardless.
        if (area.getCentreY() > y && area.getY() - H - 8 > user.getY()) {
            y0 = area.getY() - H - 8;
            tip.y = y - 5;
        } else if (y + H + 8 <= user.getBottom()) {
            y0 = area.getBottom() + 8;
            tip.y = y + 5;
        } else {
            y0 = area.getY() - H - 8;
            tip.y = y - 5;
        }
        // The bubble stands right of the point unless the area's centre lies to the right and the
        // left has room, or the right lacks room, or the preference is -1. A preference of 1 stops
        // just the first of these. For x of 500 and a width of 100, right gives 515 and left 385.
        bool left = area.getCentreX() > x && user.getX() + W + 15 < x && horizontalPreference != 1;
        if (!left && (x + W + 15 > user.getRight() || horizontalPreference == -1))
            left = true;
        x0 = left ? x - W - 15 : x + 15;
        tip.x = left ? x - 5 : x + 5;
    }
    placeShape({x0, y0, W, H}, tip);
}

void MyBubbleComponent::placeShape(juce::Rectangle<int> b, juce::Point<int> tip)
{
    contentBounds = b;
    const juce::Rectangle<float> body = b.withHeight(juce::jmax(0, b.getHeight() + extraHeight)).toFloat();
    bubblePath.clear();
    if (showArrow) {
        // The limit given to addBubble must hold the tip, or the arrow could not reach it.
        const juce::Rectangle<float> allowed = body.getUnion({static_cast<float>(tip.x), static_cast<float>(tip.y), 1, 1});
        bubblePath.addBubble(body, allowed, tip.toFloat(), cornerSize, 6.0f);
    } else {
        bubblePath.addRoundedRectangle(b.toFloat(), cornerSize);
    }
    juce::Rectangle<float> shape = bubblePath.getBounds();
    if (markerEnabled && markerRadius != 0)
        shape = shape.getUnion(juce::Rectangle<float>(2 * markerRadius, 2 * markerRadius).withCentre(tip.toFloat()));
    // The margin leaves room for the outline, half of which lies outside the path. With an arrow
    // and a margin of 3, an 80 by 30 body at (85, 136) with its tip at (125, 130) gives bounds at
    // (82, 127), and the content moves to (3, 9).
    const int m = juce::roundToInt(frameMargin);
    juce::Rectangle<int> bounds = shape.getSmallestIntegerContainer().expanded(m);
    bounds.setSize(juce::jmax(0, bounds.getWidth()), juce::jmax(0, bounds.getHeight()));
    const juce::Point<int> origin = bounds.getPosition();
    bubblePath.applyTransform(juce::AffineTransform::translation(static_cast<float>(-origin.x), static_cast<float>(-origin.y)));
    contentBounds = contentBounds - origin;
    setBounds(bounds);
    repaint();
}

void MyBubbleComponent::paint(juce::Graphics &g)
{
    if (!drawEnabled)
        return;
    const juce::Rectangle<float> shape = bubblePath.getBounds();
    if (useCustomFill)
        g.setGradientFill(juce::ColourGradient(fillTop, 0, shape.getY(), fillBottom, 0, shape.getBottom(), false));
    else
        g.setColour(theme_colour("toolbar_background_active"));
    g.fillPath(bubblePath);
    g.setColour(outlineColour);
    g.strokePath(bubblePath, juce::PathStrokeType(1.33f));
    juce::Graphics::ScopedSaveState saved(g);
    g.setOrigin(contentBounds.getPosition());
    // Keeps the content inside the body rectangle, off the arrow; the saved state undoes shift and
    // clip on return.
    g.reduceClipRegion(0, 0, contentBounds.getWidth(), contentBounds.getHeight() + extraHeight);
    paintContent(g, contentBounds.getWidth(), contentBounds.getHeight());
}
