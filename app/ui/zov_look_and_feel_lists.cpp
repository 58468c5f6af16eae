// The drawing operations the application's list views call directly.
#include "app/ui/zov_look_and_feel.h"

#include "app/ui/theme_colour.h"

// The caller must set the background colour on g before the call, since selection and odd rows are
// not looked at here.
void ZovLookAndFeel::paintRowItem(juce::Graphics &g, int width, int height, bool, bool, const juce::Font &font,
                                  const juce::Image &icon, const juce::Image *icon2, const juce::String &text,
                                  const juce::String &detail, bool dashSeparator)
{
    // The caller's colour is the row's background.
    g.fillRect(0, 0, width, height);
    g.setColour(theme_colour("zovwindow_posttext"));
    // Text starts at 18 without icons, 36 after the first and 54 after the second. The second icon
    // keeps its place at 36 even when the first is missing.
    int x = 18;
    if (icon.isValid()) {
        g.drawImageAt(icon, 18, 4);
        x = 36;
    }
    if (icon2 && icon2->isValid()) {
        g.drawImageAt(*icon2, 36, 4);
        x = 54;
    }
    if (x >= width)
        return;
    const juce::Font bold = font.boldened();
    g.setFont(bold);
    g.drawText(text, x, 0, width - x, height, juce::Justification::centredLeft, true);
    // The detail begins where the bold text ends: x = 36 and a text 50 wide put it at 86. It is
    // dropped once the text fills the row.
    const int d = x + bold.getStringWidth(text);
    if (detail.isEmpty() || d >= width)
        return;
    juce::Font plain = font;
    // Clears only the bold flag, so an italic font stays italic.
    plain.setBold(false);
    g.setFont(plain);
    g.drawText((dashSeparator ? " - " : " ") + detail, d, 0, width - d, height, juce::Justification::centredLeft,
               true);
}

void ZovLookAndFeel::paintSectionHeader(juce::Graphics &g, int width, int height, bool highlighted,
                                        const juce::String &title, bool showTriangle, bool isOpen,
                                        const juce::Font &font, const juce::String &rightText, bool bottomLine)
{
    // The background covers the whole header, so it has to come first.
    fillHeaderBackground(g, width, height, highlighted, bottomLine);
    const juce::Colour c = theme_colour(highlighted ? "toolbar_enabled_off" : "toolbar_disabled_active");
    int x = 4;
    if (showTriangle) {
        drawDisclosureTriangle(g, c, width, height, isOpen, false);
        x = 23;
    }
    g.setColour(c);
    g.setFont(font);
    g.drawText(title, x, 0, width - x, height, juce::Justification::centredLeft, true);
    // The right-hand text appears only while the section is open.
    if (!isOpen || rightText.isEmpty())
        return;
    const int rx = width - font.getStringWidth(rightText) - 5;
    // The title has priority. At width 200, a right text 40 wide starts at 155 and is drawn only
    // if the title ends before that.
    if (rx > x + font.getStringWidth(title))
        g.drawText(rightText, rx, 0, width - rx, height, juce::Justification::centredLeft, true);
}

void ZovLookAndFeel::fillHeaderBackground(juce::Graphics &g, int width, int height, bool highlighted, bool bottomLine)
{
    // Fill and lines all pass through this, so highlighting darkens them by the same amount.
    auto shade = [highlighted](juce::uint8 r, juce::uint8 gr, juce::uint8 b) {
        const juce::Colour c(r, gr, b);
        return highlighted ? c.darker(0.4f) : c;
    };
    juce::ColourGradient gradient(shade(236, 237, 250), 0.0f, 0.0f, shade(189, 192, 212), 0.0f,
                                  static_cast<float>(height - 1), false);
    // Two stops this close together make a near-hard edge halfway down, with a soft gradient on
    // either side.
    gradient.addColour(0.5, shade(225, 228, 243));
    gradient.addColour(0.51, shade(219, 221, 239));
    g.setGradientFill(gradient);
    g.fillRect(0, 0, width, height);
    g.setColour(shade(153, 153, 153));
    g.fillRect(0, 0, width, 1);
    if (bottomLine)
        g.fillRect(0, height - 1, width, 1);
}

void ZovLookAndFeel::drawDisclosureTriangle(juce::Graphics &g, juce::Colour colour, int, int height, bool isOpen, bool)
{
    const float cy = static_cast<float>(height) / 2;
    juce::Path triangle;
    // Open points down, closed points right. Both stay between 9 and 18, clear of the title that
    // paintSectionHeader starts at 23.
    if (isOpen)
        triangle.addTriangle(9.0f, cy - 4, 13.5f, cy + 4, 18.0f, cy - 4);
    else
        triangle.addTriangle(10.0f, cy - 4.5f, 17.0f, cy, 10.0f, cy + 4.5f);
    g.setColour(colour);
    g.fillPath(triangle);
}
