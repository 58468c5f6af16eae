// The thin bar a patcher window shows along its top edge: an underlined
// title, a message, an optional link, an optional "Don't show again" box
// and a round close button. It never hides or deletes itself.
#pragma once

#include "zov/symbol.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MessageBarComponent;

class MessageBarComponentListener {
public:
    virtual ~MessageBarComponentListener() = default;
    virtual void messageBarClicked(MessageBarComponent *bar) = 0;
    virtual void messageBarClearButtonClicked(MessageBarComponent *bar) = 0;
    virtual void messageBarLinkButtonClicked(MessageBarComponent *bar, juce::Button *link) = 0;
};

/** A flat check box drawn in one theme colour. */
class CheckBoxToggleButton : public juce::ToggleButton {
public:
    explicit CheckBoxToggleButton(const juce::String &text) : juce::ToggleButton(text) {}

    void paintButton(juce::Graphics &g, bool highlighted, bool down) override;

    juce::Font font;
    t_symbol *colourName = gensym("");
};

/** A link button that opens only web addresses. */
class ZovHyperlinkButton : public juce::HyperlinkButton {
public:
    ZovHyperlinkButton(const juce::String &text, const juce::URL &url);

    /** Whether a click opens the link: a scheme beginning "http". */
    static bool opens(const juce::URL &url);
    void clicked() override;
};

class MessageBarComponent : public juce::Component, public juce::TooltipClient, public juce::Button::Listener {
public:
    static constexpr int barHeight = 26;

    MessageBarComponent();
    ~MessageBarComponent() override;

    /** True when there is nothing to show (the caller hides the bar): an
        empty message, or a key whose simple preference is not 0. */
    bool setMessage(const juce::String &title, const juce::String &message, const juce::String &linkText,
                    const juce::String &linkUrl, t_symbol *key, const juce::String &checkBoxText);
    void setDontShowAgain(t_symbol *key, const juce::String &text);
    void addHyperLink(const juce::String &text, const juce::String &url);
    int hyperLinkWidth() const;

    void addListener(MessageBarComponentListener *l) { listeners.add(l); }
    void removeListener(MessageBarComponentListener *l) { listeners.remove(l); }

    juce::String getTooltip() override { return {}; }
    void paint(juce::Graphics &g) override;
    void resized() override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void buttonClicked(juce::Button *button) override;

    juce::ListenerList<MessageBarComponentListener> listeners;
    juce::String title, message;
    juce::Font font;
    std::unique_ptr<juce::URL> linkUrl;
    std::unique_ptr<ZovHyperlinkButton> linkButton;
    std::unique_ptr<CheckBoxToggleButton> dontShowAgainBox;
    t_symbol *dontShowAgainKey = nullptr;
    bool closePressed = false, closeHighlighted = false;

private:
    bool inCloseSquare(juce::Point<int> p) const;
    int closeButtonX() const;
};
