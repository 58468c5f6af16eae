/*
 * Draws a one-line notice bar, places its link and check box, and reports clicks to its listeners.
 * setMessage stores the texts, looks up the stored preference and then builds or drops the two
 * child buttons, which resized positions by measuring the same strings that paint draws. The close
 * button is no child component: paint draws it and the mouse handlers test for it themselves,
 * sharing two flags. Ticking the check box writes the preference that a later setMessage with the
 * same key reads.
 */
#include "app/ui/message_bar.h"
#include "app/plugin/plugin_build.h"

#include "app/platform/desktop_opener.h"
#include "app/prefs/simple_prefs.h"
#include "app/ui/theme_colour.h"
#include "app/ui/zov_look_and_feel.h"

#include "zov/dictionary.h"

// The application's switch: programs without it are never the plug-in.
#pragma weak zov_plugin_build

// GCC 12 sees a dangling pointer in the listener list's iterators, which
// unlink themselves before they go out of scope (as for the toolkit itself).
#pragma GCC diagnostic ignored "-Wdangling-pointer"

void CheckBoxToggleButton::paintButton(juce::Graphics &g, bool, bool)
{
    const float fh = font.getHeight();
    // With a font height of 14 and a component height of 26, the square is 11 wide and starts at y
    // 7.5. It ends at x 15, and the label starts at 14 + 7 = 21.
    const float s = fh - 3, y0 = (static_cast<float>(getHeight()) - s) / 2;
    juce::Colour c = juce::Colours::transparentBlack;
    jcolor_getjucecolor(colourName, c);
    if (!isEnabled())
        c = c.withMultipliedAlpha(0.5f);
    g.setColour(c);
    g.drawRect(juce::Rectangle<float>(4, y0, s, s), 1.0f);
    if (getToggleState()) {
        g.drawLine(7, y0 + 3, s + 1, y0 + s - 3, 2.0f);
        g.drawLine(7, y0 + s - 3, s + 1, y0 + 3, 2.0f);
    }
    g.setFont(font);
    g.drawText(getButtonText(), juce::Rectangle<float>(fh + 7, 0, static_cast<float>(getWidth()) - s - 8.5f,
                                                       static_cast<float>(getHeight())),
               juce::Justification::centredLeft, true);
}

// An empty address falls back to the link text, so a bar given only a text links to that text.
ZovHyperlinkButton::ZovHyperlinkButton(const juce::String &text, const juce::URL &url)
    : juce::HyperlinkButton(text, url.toString(false).isEmpty() ? juce::URL(text) : url)
{
}

bool ZovHyperlinkButton::opens(const juce::URL &url)
{
    // An address with no scheme yields an empty one here, so it does not open.
    return url.getScheme().startsWithIgnoreCase("http");
}

void ZovHyperlinkButton::clicked()
{
    const juce::URL url = getURL();
    // This replaces the launch built into the JUCE button, so the scheme test applies to each
    // click. Passing true to toString keeps the query parameters in the address.
    if (opens(url))
        desktop_open(url.toString(true).toStdString());
}

MessageBarComponent::MessageBarComponent() : font(zov_system_font(14.0f))
{
    // Changing the size calls resized at once, while neither child button exists, so the null
    // tests there are needed.
    setSize(400, barHeight);
}

MessageBarComponent::~MessageBarComponent() = default;

bool MessageBarComponent::setMessage(const juce::String &newTitle, const juce::String &newMessage,
                                     const juce::String &linkText, const juce::String &url, t_symbol *key,
                                     const juce::String &checkBoxText)
{
    title = newTitle;
    message = newMessage;
    t_atom_long stored = 0;
    // A null key never suppresses the bar, and neither does a key that is not found. Only a stored
    // value other than 0 does.
    const bool suppressed =
        key && dictionary_getlong(simpleprefs_dictionary(), key, &stored) == ERR_NONE && stored != 0;
    const bool nothing = message.isEmpty() || suppressed;
    // The children are dropped here, but hiding the bar is left to the caller, who acts on the
    // return value.
    if (nothing) {
        linkButton.reset();
        linkUrl.reset();
        dontShowAgainKey = nullptr;
        dontShowAgainBox.reset();
    } else {
        setDontShowAgain(key, checkBoxText);
        if (linkText.isNotEmpty() || url.isNotEmpty())
            addHyperLink(linkText, url);
    }
    repaint();
    return nothing;
}

// A null key removes the box. Otherwise the key is stored and the box is built if there is none
// yet.
void MessageBarComponent::setDontShowAgain(t_symbol *key, const juce::String &text)
{
    dontShowAgainKey = key;
    if (!key) {
        dontShowAgainBox.reset();
        return;
    }
    if (dontShowAgainBox)
        return;
    dontShowAgainBox = std::make_unique<CheckBoxToggleButton>(text.isNotEmpty() ? text : String_tr("Don't show again"));
    // Set before resized runs, because the box's width is worked out from this font's height.
    dontShowAgainBox->font = font;
    dontShowAgainBox->colourName = gensym("inspector_disabled_text");
    addAndMakeVisible(*dontShowAgainBox);
    dontShowAgainBox->addListener(this);
    // Comes after addAndMakeVisible on purpose: resized hides the box again when the bar is too
    // narrow for it.
    resized();
}

void MessageBarComponent::addHyperLink(const juce::String &text, const juce::String &url)
{
    linkButton.reset();
    linkUrl = std::make_unique<juce::URL>(url);
    linkButton = std::make_unique<ZovHyperlinkButton>(text, *linkUrl);
    addAndMakeVisible(*linkButton);
    linkButton->addListener(this);
    resized();
}

// Width of the title, colon and message, capped at 36 less than the bar. For widths 40, 4 and 156
// it gives 200, so resized puts the link at 230, while paint draws the message from 60 to 216.
int MessageBarComponent::hyperLinkWidth() const
{
    int w = font.getStringWidth(message);
    if (title.isNotEmpty())
        w += font.getStringWidth(title) + font.getStringWidth(":");
    return juce::jmin(w, getWidth() - 36);
}

int MessageBarComponent::closeButtonX() const
{
    // Centres a circle 12 across. At height 26 cy is 7, so a bar 400 wide gives 400 - 7 - 12 =
    // 381, leaving 7 pixels on the right as above. Keep it equal to cx in paint.
    const int cy = getHeight() / 2 - 6;
    return getWidth() - cy - 12 + (closeHighlighted ? 1 : 0);
}

void MessageBarComponent::resized()
{
    const int W = getWidth(), H = getHeight();
    if (linkButton) {
        const juce::Font underlined = font.withStyle(juce::Font::underlined);
        // False keeps the font at its own size instead of fitting it to the button's height, so
        // the width measured below is that of the drawn text.
        linkButton->setFont(underlined, false, juce::Justification::centred);
        linkButton->setBounds(hyperLinkWidth() + 30, 0, underlined.getStringWidth(linkButton->getButtonText()) + 3,
                              H);
    }
    if (dontShowAgainBox) {
        // Follows the metrics of paintButton: a label 100 wide in a font 14 high gives 100 + 14 -
        // 1 + 8 = 121, and the label starts at 21.
        const int cw = font.getStringWidth(dontShowAgainBox->getButtonText()) +
                       static_cast<int>(dontShowAgainBox->font.getHeight()) - 1 + 8;
        dontShowAgainBox->setBounds(closeButtonX() - cw - 12, 0, cw, H);
        const int texts = font.getStringWidth(title) + font.getStringWidth(":") + font.getStringWidth(message);
        // The texts win over the box. In a bar 400 wide with a box of 121, it shows only while the
        // texts take less than 400 - 121 - 48 = 231.
        dontShowAgainBox->setVisible(W > cw + texts + 12 + 36);
    }
}

void MessageBarComponent::paint(juce::Graphics &g)
{
    const int W = getWidth(), H = getHeight();
    g.setGradientFill(juce::ColourGradient(juce::Colour(255, 242, 182), 0, 0, juce::Colour(250, 231, 147), 0,
                                           static_cast<float>(H), false));
    g.fillAll();
    g.setColour(juce::Colours::black);
    const juce::Font underlined = font.withStyle(juce::Font::underlined);
    if (title.isNotEmpty()) {
        g.setFont(underlined);
        g.drawText(title, 10, 0, W - H, H, juce::Justification::centredLeft, true);
        g.setFont(font);
        g.drawText(":", 10 + underlined.getStringWidth(title), 0, 100, H, juce::Justification::centredLeft, false);
    }
    g.setFont(font);
    const int x = font.getStringWidth(title) + font.getStringWidth(":") + 16;
    // Keeps the last 22 pixels free for the close button, whose circle starts 19 from the right
    // edge at height 26.
    if (W - x > 22)
        g.drawText(message, x, 0, W - x - 22, H, juce::Justification::centredLeft, true);

    // While pressed, the circle moves one pixel right and down, and the cross follows because it
    // is drawn relative to cx and cy.
    const float cy = static_cast<float>(H / 2 - 6 + (closeHighlighted ? 1 : 0));
    const float cx = static_cast<float>(W - (H / 2 - 6) - 12 + (closeHighlighted ? 1 : 0));
    g.setColour(juce::Colour(128, 128, 128));
    g.fillEllipse(cx, cy, 12, 12);
    g.setColour(juce::Colours::white.withAlpha(0.8f));
    g.drawLine(cx + 3, cy + 3, cx + 9, cy + 9, 1.5f);
    g.drawLine(cx + 3, cy + 9, cx + 9, cy + 3, 1.5f);
    // Inside a host the bar sits flush in the host's own frame.
    if (zov_plugin_build && zov_plugin_build())
        return;
    // Anything drawn from here on is left out inside a host. The test above looks at the
    // function's address before calling it, since an undefined weak symbol is null.
    g.setColour(juce::Colour(182, 186, 192));
    g.fillRect(0, H - 1, W, 1);
}

bool MessageBarComponent::inCloseSquare(juce::Point<int> p) const
{
    const int W = getWidth(), H = getHeight();
    return p.y >= 0 && p.y < H && p.x >= W - H && p.x < W;
}

void MessageBarComponent::mouseDown(const juce::MouseEvent &e)
{
    // Same left edge as inCloseSquare: in a bar of 400 by 26 the close area starts at x 374. A
    // press there only arms the button, while a press elsewhere is reported at once.
    if (e.x >= getWidth() - getHeight()) {
        closePressed = closeHighlighted = true;
        repaint();
        return;
    }
    listeners.call([this](MessageBarComponentListener &l) { l.messageBarClicked(this); });
}

void MessageBarComponent::mouseDrag(const juce::MouseEvent &e)
{
    // Drags that began outside the close area are ignored, so moving onto the button cannot arm
    // it.
    if (!closePressed)
        return;
    const bool inside = inCloseSquare(e.getPosition());
    if (inside != closeHighlighted) {
        closeHighlighted = inside;
        repaint();
    }
}

void MessageBarComponent::mouseUp(const juce::MouseEvent &)
{
    // Saved before the flags are cleared. It is true only if the pointer was last seen inside the
    // square, so dragging off before release cancels the close. Listeners come last and find the
    // flags already reset.
    const bool close = closeHighlighted;
    closePressed = closeHighlighted = false;
    repaint();
    if (close)
        listeners.call([this](MessageBarComponentListener &l) { l.messageBarClearButtonClicked(this); });
}

void MessageBarComponent::buttonClicked(juce::Button *button)
{
    if (button == dontShowAgainBox.get()) {
        if (dontShowAgainKey)
            dictionary_appendlong(simpleprefs_dictionary(), dontShowAgainKey, button->getToggleState() ? 1 : 0);
    } else if (button == linkButton.get()) {
        // Only a notification: the button's own clicked has already dealt with opening the
        // address.
        listeners.call([this, button](MessageBarComponentListener &l) { l.messageBarLinkButtonClicked(this, button); });
    }
}
