// The caption over a grid's column header: while the mouse is over a column
// whose clue text differs from its label, the text shows just above it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class DataViewComponent;

class TableHeaderCaptionComponent : public juce::Component {
public:
    explicit TableHeaderCaptionComponent(const juce::String &t) : text(t) {}
    void paint(juce::Graphics &g) override;

    juce::String text;
};

class TableHeaderCaptionTracker : public juce::MouseListener, public juce::ComponentListener {
public:
    explicit TableHeaderCaptionTracker(DataViewComponent *owner) : owner(owner) {}
    ~TableHeaderCaptionTracker() override { caption.reset(); }

    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseMove(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void componentBeingDeleted(juce::Component &) override { caption.reset(); }

    void showCaption();
    /** Where a caption of the text goes over a header rectangle on the screen. */
    static juce::Rectangle<int> determineCaptionPosition(juce::Rectangle<int> header, const juce::String &text);
    /** Its place for a text of that width. */
    static juce::Rectangle<int> captionPosition(juce::Rectangle<int> header, int textWidth);
    static juce::Font captionFont();

    DataViewComponent *owner;
    int columnId = 0;
    std::unique_ptr<TableHeaderCaptionComponent> caption;

private:
    int columnAt(const juce::MouseEvent &e) const;
};
