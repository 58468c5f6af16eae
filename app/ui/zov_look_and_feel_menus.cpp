// Popup menus of the application's look-and-feel.
#include "app/ui/zov_look_and_feel.h"

#include "graphics/draw/drawable_remapper.h"

juce::Font ZovLookAndFeel::getPopupMenuFont()
{
    return zov_system_font(14.0f, juce::Font::bold);
}

int ZovLookAndFeel::getMenuWindowFlags()
{
    // Without a semi-transparent window, the rounded corners and the translucent fill would have
    // nothing to show through to.
    int flags = juce::ComponentPeer::windowIsSemiTransparent;
    if (popupMenuStyle != 2)
        flags |= juce::ComponentPeer::windowHasDropShadow;
    return flags;
}

void ZovLookAndFeel::drawPopupMenuBackground(juce::Graphics &g, int width, int height)
{
    // The fill comes from this class's own colour id, because JUCE's menu background colour is set
    // fully transparent.
    g.setColour(findColour(popupMenuFillColourId));
    if (popupMenuStyle == 2) {
        g.fillRect(0, 0, width, height);
        g.setColour(findColour(juce::PopupMenu::textColourId));
        g.drawRect(0, 0, width, height, 1);
    } else {
        fillRoundedBackground(g, width, height, 3);
    }
}

// The rounded rectangle (0, 0, width, height) with corner r: the straight
// parts as rectangles, which the renderer fills far faster than a path,
// and the four corners as quarter discs, covering each pixel as the whole
// rounded path would.
void ZovLookAndFeel::fillRoundedBackground(juce::Graphics &g, int width, int height, int r)
{
    // The strips below would get negative sizes here: with r = 3, a height of 5 leaves 5 - 6 = -1
    // for the middle band.
    if (width < 2 * r || height < 2 * r) {
        g.fillRoundedRectangle(0.0f, 0.0f, static_cast<float>(width), static_cast<float>(height),
                               static_cast<float>(r));
        return;
    }
    // The pieces meet but never overlap, which matters for a translucent colour: pixels filled
    // twice would come out denser. For 100 by 50 with r = 3, the band covers y 3 to 47 and the
    // strips cover x 3 to 97.
    g.fillRect(0, r, width, height - 2 * r);
    g.fillRect(r, 0, width - 2 * r, r);
    g.fillRect(r, height - r, width - 2 * r, r);
    const float w = static_cast<float>(width), h = static_cast<float>(height), f = static_cast<float>(r);
    const float pi = juce::MathConstants<float>::pi;
    juce::Path corners;
    auto corner = [&](float cx, float cy, float from) {
        // Starting at the centre and letting the arc continue the sub-path makes a closed quarter
        // disc instead of a bare arc segment.
        corners.startNewSubPath(cx, cy);
        corners.addCentredArc(cx, cy, f, f, 0, from, from + pi / 2, false);
        corners.closeSubPath();
    };
    corner(f, f, -pi / 2);
    corner(w - f, f, 0);
    corner(w - f, h - f, pi / 2);
    corner(f, h - f, pi);
    g.fillPath(corners);
}

void ZovLookAndFeel::drawPopupMenuItem(juce::Graphics &g, const juce::Rectangle<int> &area, bool separator,
                                       bool active, bool highlighted, bool ticked, bool hasSubMenu,
                                       const juce::String &text, const juce::String &shortcut,
                                       const juce::Drawable *icon, const juce::Colour *textColour)
{
    // Restores the origin on every return, including the early one for separators.
    juce::Graphics::ScopedSaveState saved(g);
    g.setOrigin(area.getPosition());
    const int W = area.getWidth(), H = area.getHeight();
    const float w = static_cast<float>(W), h = static_cast<float>(H);
    // Text starts here. Zero means a square column as wide as the item is high, left for the tick
    // or icon.
    const int m = popupMenuItemIndent != 0 ? popupMenuItemIndent : H;

    // Horizontal lines one pixel thick: the rectangles they cover.
    if (separator) {
        // A dark line directly above a light one looks engraved. At height 11 they cover rows 5
        // and 6.
        g.setColour(juce::Colour::fromRGBA(0, 0, 0, 51));
        g.fillRect(juce::Rectangle<float>(5.5f, h / 2 - 0.5f, w - 11.0f, 1.0f));
        g.setColour(juce::Colour::fromRGBA(255, 255, 255, 102));
        g.fillRect(juce::Rectangle<float>(5.5f, h / 2 + 0.5f, w - 11.0f, 1.0f));
        return;
    }

    juce::Colour colour = textColour ? *textColour : findColour(juce::PopupMenu::textColourId);
    // The highlight colour replaces even a colour given for this item.
    if (highlighted) {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(1, 1, W - 2, H - 2);
        colour = findColour(juce::PopupMenu::highlightedTextColourId);
    }
    // Applied last, so an inactive item is dimmed whether or not it is highlighted.
    if (!active)
        colour = colour.withMultipliedAlpha(0.3f);

    juce::Font font = getPopupMenuFont();
    // Keeps text inside low items: at height 13 the font shrinks to 10, while at 26 the limit is
    // 20 and a 14 font stays as it is.
    if (font.getHeight() > h / 1.3f)
        font.setHeight(h / 1.3f);

    if (icon) {
        // The recoloured copy leaves the caller's icon untouched. An item with an icon shows no
        // tick.
        DrawableRemapper remapper(icon);
        // withAlpha sets the value outright, so the dimming already in colour is not applied
        // twice.
        remapper.setSingleMapColor(active ? colour : colour.withAlpha(0.3f));
        if (auto copy = remapper.createRemappedCopy()) {
            const float x0 = popupMenuStyle == 2 ? static_cast<float>(m) : 2.0f;
            copy->drawWithin(g, {x0, 2.0f, h - 4, h - 4},
                             juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize, 1.0f);
        }
    } else if (ticked && popupMenuStyle != 2) {
        const juce::Path tick = getTickShape(1.0f);
        const float ascent = font.getAscent();
        g.setColour(colour);
        g.fillPath(tick, tick.getTransformToScaleToFit({2.0f, h / 2 - ascent / 2, static_cast<float>(m) - 4, ascent},
                                                       true, juce::Justification::centred));
    }

    g.setColour(colour);
    g.setFont(font);
    // With m = 20 in an item 200 wide, the text may use 20 to 196.
    g.drawFittedText(text, m, 0, W - m - 4, H, juce::Justification::centredLeft, 1);

    if (shortcut.isNotEmpty()) {
        juce::Font small = font;
        // The shortcut is three quarters of the text's size, 10.5 for 14, and ends 8 pixels from
        // the right edge.
        small.setHeight(font.getHeight() * 0.75f);
        small.setHorizontalScale(0.95f);
        g.setFont(small);
        g.drawText(shortcut, m, 0, W - m - 8, H, juce::Justification::centredRight, true);
    }

    if (hasSubMenu) {
        // Measured from the unshrunk menu font, so the arrow keeps its size in low items; only its
        // position follows the height.
        const float a = 0.6f * getPopupMenuFont().getAscent();
        const float x = w - 0.6f * h;
        juce::Path arrow;
        arrow.addTriangle(x, h / 2 - a / 2, x, h / 2 + a / 2, x + 0.6f * a, h / 2);
        g.fillPath(arrow);
    }
}

// Without a standard height, the item's height comes from the font; otherwise the font is shrunk
// to suit the given height before the text is measured.
void ZovLookAndFeel::getIdealPopupMenuItemSize(const juce::String &text, bool separator, int standardHeight,
                                               int &width, int &height)
{
    if (separator) {
        width = 50;
        // A separator takes half the standard height, 11 for 22, or 10 when none is given.
        height = standardHeight > 0 ? standardHeight / 2 : 10;
        return;
    }
    juce::Font font = getPopupMenuFont();
    if (standardHeight > 0) {
        if (font.getHeight() > static_cast<float>(standardHeight) / 1.5f)
            font.setHeight(static_cast<float>(standardHeight) / 1.5f);
        height = standardHeight;
    } else {
        // A 14 font with the default factor of 1.5 gives 21.
        height = juce::roundToInt(font.getHeight() * popupMenuItemHeightFactor);
    }
    // The margin is the same column that drawPopupMenuItem leaves at the left, counted on both
    // sides: a text 80 wide at height 21 needs 80 + 42 = 122.
    width = font.getStringWidth(text) + 2 * (popupMenuItemIndent != 0 ? popupMenuItemIndent : height);
}
