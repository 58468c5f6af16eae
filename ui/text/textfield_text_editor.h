// The editor over a box's text while it is edited: it sorts the keys (the
// completion list's, the box's filter, Return and Tab that end the edit),
// reports each change at once, replays text the platform typed past its
// key handling, and keeps the box's syntax colours while text goes in.
#pragma once

#include "zov/jgraphics.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_basics/mouse/juce_TooltipClientHooks.h>

#include <cstdint>

class BoxComponent;
class TextfieldComponent;

class TextfieldTextEditor : public juce::TextEditor, public juce::TooltipClientHooks {
public:
    TextfieldTextEditor(BoxComponent *box, TextfieldComponent *owner);
    ~TextfieldTextEditor() override;

    bool keyPressed(const juce::KeyPress &key) override;
    void insertTextAtCaret(const juce::String &text) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    juce::String getTooltip() override;
    int getDelayBeforeTipAppears() override;
    void updateTooltipBounds(const juce::String &tip, juce::Point<int> position, juce::Rectangle<int> parentArea,
                             juce::Rectangle<int> &bounds) override;

    /** Text of two or more characters put in at the very start: the whole would-be text coloured and loaded
        again; false when the text goes in plainly. */
    bool insertTextWithAttributes(const juce::String &text);
    /** Loads the attributed text run by run, each in its font (zoomed) and colour. */
    void setTextUsingAttributes(t_jstring *text);
    /** The font and colour of the coloured run at the caret become the editor's for the text about to go in. */
    void setAttributesBeforeInsert(const juce::String &text);
    /** The letters and digits around the index. */
    juce::String getWordAtIndex(int index) const;

protected:
    /** Every change reaches the owner before the toolkit's posted notice. */
    void textChanged() override;

private:
    /** The box's object coloured the text, or null (no colouring, or the preference is off). */
    t_jstring *colourise(const juce::String &text) const;
    float zoomedHeight(float height) const;

    BoxComponent *box;          // not owned
    TextfieldComponent *owner;  // not owned
    int32_t keyDepth = 0;       // our own key handling runs
    int32_t colouriseDepth = 0; // coloured runs go in
};
