// The caption bubble beside a toolbar entry or pin while the mouse rests on
// it, and the small owner that keeps one.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ToolbarCaptionComponent;

class ToolbarCaptionContainer {
public:
    virtual ~ToolbarCaptionContainer();
    /** Deletes the caption. */
    virtual void hideCaption();
    /** Deletes the caption unless e lies within it, grown by 3 pixels. */
    virtual void hideCaptionIfMouseNotOver(const juce::MouseEvent &e);

    std::unique_ptr<ToolbarCaptionComponent> caption;
    /** While set, the caption stays when the mouse leaves. */
    bool hold = false;
};

class ToolbarCaptionComponent : public juce::Component, private juce::Timer {
public:
    static constexpr int height = 26;

    /** A bubble next to anchor on the side facing away from the toolbar's
        edge (0 bottom, 1 top, 2 left, 3 right), moved inside limit. */
    ToolbarCaptionComponent(ToolbarCaptionContainer *container, const juce::String &text,
                            juce::Rectangle<int> anchor, int orientation, juce::Rectangle<int> limit,
                            juce::Colour textColour, juce::Colour background, bool sideLines);
    ~ToolbarCaptionComponent() override;

    /** Resizes to the text, keeping the edge nearest the entry. */
    void setText(const juce::String &text);
    const juce::String &getText() const noexcept { return text; }
    /** Shows it now on the desktop, or schedules it to show later. */
    void show(bool now);
    void setMenuShowing(bool showing) noexcept { menuShowing = showing; }
    bool isHovered() const noexcept { return hover; }
    /** While hovered, a caption whose entry offers a context menu is underlined in orange. */
    bool showsMenuHint() const;

    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    /** On a toolbar entry's caption: its context menu. */
    void mouseDown(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;

private:
    void timerCallback() override;
    int widthFor(const juce::String &s) const;

    ToolbarCaptionContainer *container;
    juce::String text;
    juce::Font font;
    juce::Rectangle<int> anchor;
    int orientation;
    juce::Colour textColour, background;
    bool sideLines;
    bool hover = false;
    bool menuShowing = false;
};
