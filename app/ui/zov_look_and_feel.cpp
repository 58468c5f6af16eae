/*
 * Draws buttons, tick boxes, tooltips, slider text boxes and window borders, and keeps a short
 * list of interface fonts that the tab, table and menu drawing also uses. JUCE calls the drawing
 * methods while painting, and button outlines and texts fetch their theme colour at that moment.
 * The font list lives in a function static, so it has to be emptied through zov_system_font_clear
 * before JUCE shuts down. Tooltip measuring and tooltip drawing share one layout helper, so the
 * text fits the box computed for it. The constructor sets the menu colours that the popup menu
 * drawing reads back later.
 */
#include "app/ui/zov_look_and_feel.h"

#include "app/toolkit/caret_component.h"
#include "app/ui/rounded_path.h"
#include "app/ui/theme_colour.h"
#include "graphics/draw/font_resolve.h"

#include "zov/systemfont.h"

#include <vector>

ZovLookAndFeel::ZovLookAndFeel()
{
    setMenuColours();
}

namespace {

// One kept font with the three values it was asked for by; a request must match all three exactly
// to reuse it.
struct recent_font {
    t_symbol *name;
    float size;
    int style;
    juce::Font font;
};

// Painting happens on the message thread only.
std::vector<recent_font> &recent_fonts()
{
    static std::vector<recent_font> recent;
    return recent;
}

}

// Fonts made again for every paint would look their typeface up each time:
// the last few are kept, each with the typeface it found.
juce::Font zov_system_font(float size, int styleFlags)
{
    std::vector<recent_font> &recent = recent_fonts();
    t_symbol *name = systemfontsym();
    // Names are compared as pointers, not as text. When the preferred font changes, the new name
    // simply misses, and entries under the old one drop out as newer fonts arrive.
    for (const recent_font &e : recent)
        if (e.name == name && e.size == size && e.style == styleFlags)
            return e.font;
    juce::Font font(juce::String::fromUTF8(name ? name->s_name : ""), size, styleFlags);
    // The list holds at most eight fonts: the ninth pushes out the one added first. A hit does not
    // move its entry, so age counts from insertion, not from last use.
    if (recent.size() >= 8)
        recent.erase(recent.begin());
    recent.push_back({name, size, styleFlags, font});
    return font;
}

// popupMenuFillColourId is this class's own id, so drawPopupMenuBackground depends on it being set
// here.
void ZovLookAndFeel::setMenuColours()
{
    setColour(juce::PopupMenu::headerTextColourId, juce::Colour::fromRGBA(128, 128, 128, 255));
    setColour(juce::PopupMenu::backgroundColourId, juce::Colour::fromRGBA(0, 0, 0, 0));
    // (198, 198, 198) at alpha 0.95.
    setColour(popupMenuFillColourId, juce::Colour(0xf2c6c6c6u));
}

// JUCE's text editor takes ownership of the returned caret.
juce::CaretComponent *ZovLookAndFeel::createCaretComponent(juce::Component *keyFocusOwner)
{
    return new ZovCaretComponent(keyFocusOwner);
}

juce::Typeface::Ptr ZovLookAndFeel::getTypefaceForFont(const juce::Font &font)
{
    if (font.getTypefaceName() == "Sans Serif") {
        // Height and style flags are carried over, so bold or italic text keeps its look under the
        // substituted name.
        const juce::Font sans(juce::Font::getDefaultSansSerifFontName(), font.getHeight(), font.getStyleFlags());
        return zov_draw::typeface_for_font(sans);
    }
    return zov_draw::typeface_for_font(font);
}

// Callers hold their own copies, so clearing does not disturb them. A later zov_system_font call
// would fill the list again, so this belongs after the last painting.
void zov_system_font_clear()
{
    recent_fonts().clear();
}

juce::Font ZovLookAndFeel::getTooltipFont()
{
    return zov_system_font(13.0f);
}

namespace {

// The toolkit lays tooltips out in its own fixed font; ours take the
// interface font, so the size and the drawing must share one layout.
juce::TextLayout tooltip_layout(ZovLookAndFeel &laf, const juce::String &text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification(juce::Justification::centred);
    s.append(text, laf.getTooltipFont(), colour);
    juce::TextLayout layout;
    // Lines wrap at 400 pixels and are evened out in length, so a long tip does not end in a
    // single stray word.
    layout.createLayoutWithBalancedLineLengths(s, 400.0f);
    return layout;
}

}

juce::Rectangle<int> ZovLookAndFeel::getTooltipBounds(const juce::String &text, juce::Point<int> screenPos,
                                                      juce::Rectangle<int> parentArea)
{
    // The colour has no effect on the size, so black stands in for the theme's text colour here.
    const juce::TextLayout layout = tooltip_layout(*this, text, juce::Colours::black);
    const int w = static_cast<int>(layout.getWidth() + 14.0f), h = static_cast<int>(layout.getHeight() + 6.0f);
    // The tip goes to the side of the pointer that faces the middle of the area. With a parent
    // 1000 wide from 0 and w = 100, a pointer at 900 gives 900 - 112 = 788, and one at 100 gives
    // 124. The final constraint moves a tip that would still stick out back inside.
    return juce::Rectangle<int>(screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
        .constrainedWithin(parentArea);
}

void ZovLookAndFeel::drawTooltip(juce::Graphics &g, const juce::String &text, int width, int height)
{
    g.fillAll(findColour(juce::TooltipWindow::backgroundColourId));
    g.setColour(findColour(juce::TooltipWindow::outlineColourId));
    g.drawRect(0, 0, width, height, 1);
    // Centring shares the padding of 14 and 6 pixels from getTooltipBounds between opposite sides.
    tooltip_layout(*this, text, findColour(juce::TooltipWindow::textColourId))
        .draw(g, juce::Rectangle<float>(static_cast<float>(width), static_cast<float>(height)));
}

void ZovLookAndFeel::drawButtonBackground(juce::Graphics &g, juce::Button &button, const juce::Colour &, bool highlighted,
                                          bool)
{
    auto *window = button.findParentComponentOfClass<juce::TopLevelWindow>();
    if (!window)
        window = dynamic_cast<juce::TopLevelWindow *>(button.getTopLevelComponent());
    // A button with no window around it counts as being in an inactive one.
    const bool active = window && window->isActiveWindow();

    // The highlighted outline is 2 pixels thick instead of 1, so it moves inwards by half a pixel
    // and its outer edge stays put: at the left, 0.5 with thickness 1 and 1.0 with thickness 2
    // both begin at 0.
    const float o = highlighted ? 0.5f : 0.0f;
    const float x = 0.5f + o, y = 2.5f + o;
    float w = static_cast<float>(button.getWidth()) - 2 * o;
    const float h = static_cast<float>(button.getHeight()) - 2 * (2.5f + o);
    // A free right end pulls the line inside the component: at width 100 it lies at 99.5. On a
    // connected side it lies at 100.5, out of view, and the neighbour's left line serves as the
    // divider.
    if (!button.isConnectedOnRight())
        w -= 1;
    juce::Path outline;
    const bool left = !button.isConnectedOnLeft(), right = !button.isConnectedOnRight();
    // Only free ends are rounded, so a row of connected buttons reads as one long shape.
    createRoundedPath(outline, x, y, w, h, h * 0.43f, left, right, left, right);

    juce::Colour c = theme_colour("zovwindow_posttext");
    // Disabled wins over inactive: a disabled button in an inactive window gets 0.5, not 0.85.
    if (!button.isEnabled())
        c = c.withAlpha(0.5f);
    else if (!active)
        c = c.withAlpha(0.85f);
    g.setColour(c);
    g.strokePath(outline, juce::PathStrokeType(highlighted ? 2.0f : 1.0f));
}

void ZovLookAndFeel::drawButtonText(juce::Graphics &g, juce::TextButton &button, bool highlighted, bool down)
{
    juce::Colour c = theme_colour("zovwindow_posttext");
    if (highlighted && button.isEnabled())
        c = c.brighter(0.1f);
    // The inherited drawing reads its colour from the button, so both toggle states are set first;
    // this replaces any text colour the button's creator gave it.
    button.setColour(juce::TextButton::textColourOffId, c);
    button.setColour(juce::TextButton::textColourOnId, c);
    LookAndFeel_V1::drawButtonText(g, button, highlighted, down);
}

void ZovLookAndFeel::drawToggleButton(juce::Graphics &g, juce::ToggleButton &button, bool highlighted, bool down)
{
    // Text size follows the height up to 15. A button 16 high gives size 12, a tick box of 13.2
    // placed at y = 1.4, and text starting at 13 + 10 = 23.
    const float fontSize = juce::jmin(0.75f * static_cast<float>(button.getHeight()), 15.0f);
    const float tick = 1.1f * fontSize;
    drawTickBox(g, button, 4.0f, (static_cast<float>(button.getHeight()) - tick) / 2, tick, tick,
                button.getToggleState(), button.isEnabled(), highlighted, down);
    g.setColour(button.findColour(juce::ToggleButton::textColourId));
    g.setFont(fontSize);
    // Has to follow setColour, which would reset the opacity; the box is already drawn, so only
    // the text fades.
    if (!button.isEnabled())
        g.setOpacity(0.5f);
    g.drawFittedText(button.getButtonText(),
                     button.getLocalBounds().withTrimmedLeft(juce::roundToInt(tick) + 10).withTrimmedRight(2),
                     juce::Justification::centredLeft, 10);
}

void ZovLookAndFeel::drawTickBox(juce::Graphics &g, juce::Component &component, float x, float y, float w, float h,
                                 bool ticked, bool, bool, bool)
{
    g.setColour(component.findColour(juce::ToggleButton::tickDisabledColourId));
    g.drawRoundedRectangle(x, y, w, h, 4.0f, 1.0f);
    if (!ticked)
        return;
    const juce::Path tick = getTickShape(0.75f);
    g.setColour(component.findColour(juce::ToggleButton::tickColourId));
    // The mark is stretched to fill this inner area. The limits at zero keep boxes narrower than 8
    // or lower than 10 from giving a negative size.
    const juce::Rectangle<float> area(x + 4, y + 5, juce::jmax(0.0f, w - 8), juce::jmax(0.0f, h - 10));
    g.fillPath(tick, tick.getTransformToScaleToFit(area, false, juce::Justification::centred));
}

// The slider takes ownership of the label. The TextEditor colours set on it are for the editor the
// label opens while a value is typed.
juce::Label *ZovLookAndFeel::createSliderTextBox(juce::Slider &slider)
{
    auto *label = new juce::Label("n");
    label->setJustificationType(juce::Justification::centred);
    const bool bar = slider.getSliderStyle() == juce::Slider::LinearBar;
    const juce::Colour text = slider.findColour(juce::Slider::textBoxTextColourId);
    const juce::Colour background = slider.findColour(juce::Slider::textBoxBackgroundColourId);
    const juce::Colour outline = slider.findColour(juce::Slider::textBoxOutlineColourId);
    label->setColour(juce::Label::textColourId, text);
    // In the bar style the label lies over the bar, so it has no fill of its own and the editor is
    // partly see-through. withAlpha replaces the background's alpha, so in other styles the editor
    // is opaque even if that colour was not.
    label->setColour(juce::Label::backgroundColourId, bar ? juce::Colours::transparentBlack : background);
    label->setColour(juce::Label::outlineColourId, outline);
    label->setColour(juce::TextEditor::textColourId, text);
    label->setColour(juce::TextEditor::backgroundColourId, background.withAlpha(bar ? 0.7f : 1.0f));
    label->setColour(juce::TextEditor::outlineColourId, outline);
    label->setFont(juce::Font("Arial", 14.0f, juce::Font::plain));
    return label;
}

void ZovLookAndFeel::drawResizableWindowBorder(juce::Graphics &g, int width, int height,
                                               const juce::BorderSize<int> &border, juce::ResizableWindow &)
{
    // The stroke is centred on its rectangle, so insetting by half the thickness keeps it inside:
    // with a top border of 4, the rectangle starts at 2 and the line covers 0 to 4. The top
    // border's thickness serves for all four sides.
    const float t = static_cast<float>(border.getTop());
    g.setColour(juce::Colour::fromRGBA(85, 85, 85, 255));
    g.drawRoundedRectangle(t / 2, t / 2, static_cast<float>(width) - t, static_cast<float>(height) - t, 15.0f, t);
}
