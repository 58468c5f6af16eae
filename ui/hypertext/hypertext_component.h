// Styled text with clickable links, word-wrapped to its width; inside a
// viewport it sizes itself to its text so that the viewport scrolls it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class HypertextComponent : public juce::Component, public juce::SettableTooltipClient {
public:
    /** A link: its visible text, what a click reports, its tooltip and its
        (inclusive) character range in the text, first -1 when not found. */
    struct Link {
        juce::String text;
        juce::String target;
        juce::String tooltip;
        int first = -1;
        int last = -1;
    };

    class Listener {
    public:
        virtual ~Listener() = default;
        /** A link was pressed and released. */
        virtual void linkClicked(HypertextComponent *source, const juce::String &target) = 0;
    };

    /** The viewport that will hold it, or none. */
    explicit HypertextComponent(juce::Viewport *viewport = nullptr);
    ~HypertextComponent() override;

    /** Appends one run after the spacing rule; answers what was appended. */
    juce::String appendText(const juce::String &text, const juce::Font &font, juce::Colour colour);
    /** Appends one run and records a link for it. */
    void appendLink(const juce::String &text, const juce::String &target, const juce::String &tooltip,
                    const juce::Font &font, juce::Colour colour);
    /** Removes every run and link; no relayout. */
    void clear();
    void setBorder(int x, int y);
    void setJustification(juce::Justification justification);
    juce::Justification getJustification() const noexcept { return justification; }
    void relayout();

    void addLinkListener(Listener *listener);
    void removeLinkListener(Listener *listener);

    /** The link under a point of the component, or none. */
    const Link *linkAt(juce::Point<float> position) const;
    const juce::OwnedArray<Link> &getLinks() const noexcept { return links; }
    const juce::AttributedString &getText() const noexcept { return text; }
    const juce::TextLayout &getLayout() const noexcept { return layout; }
    int getBorderX() const noexcept { return borderX; }
    int getBorderY() const noexcept { return borderY; }

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &) override {}
    void mouseExit(const juce::MouseEvent &) override {}
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &) override {}
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void resized() override;

private:
    juce::String spaced(const juce::String &text, const juce::Font &font, juce::Colour colour);

    juce::OwnedArray<Link> links;
    juce::AttributedString text;
    juce::TextLayout layout;
    juce::ListenerList<Listener> listeners;
    juce::Justification justification{33};
    const Link *pressedLink = nullptr;
    juce::Viewport *viewport;
    int borderX = 0;
    int borderY = 0;
    juce::juce_wchar lastChar = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HypertextComponent)
};
