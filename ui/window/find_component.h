// The find bar of a patcher frame: the text searched for, the kinds of
// match asked for, the two result captions, whether stepping through the
// matches is possible and the view that runs the search.
#pragma once

#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

class FindComponent : public juce::Component {
public:
    FindComponent();

    void setFindText(const juce::String &text);
    juce::String getFindText() const { return field.getText(); }
    // Every kind of match is on at first.
    unsigned long getFindFlags() const noexcept { return flags; }
    void setFindFlags(unsigned long f) noexcept { flags = f; }
    void setFindResult1Text(const juce::String &text);
    void setFindResult2Text(const juce::String &text);
    juce::String getFindResult1Text() const { return result1.getText(); }
    juce::String getFindResult2Text() const { return result2.getText(); }
    // Whether there are matches to step through: the captions dim without.
    void setFindEnablement(bool enabled);
    bool getFindEnablement() const noexcept { return findEnabled; }
    // Puts the keyboard focus into the text, all of it selected.
    void activateFind();
    void setFindMaster(t_object *view) noexcept { master = view; }
    t_object *getFindMaster() const noexcept { return master; }
    // The bar's colours: its text, its background and the selected text.
    void setFindColours(juce::Colour text, juce::Colour background, juce::Colour highlight);

    void paint(juce::Graphics &g) override;
    void resized() override;

private:
    juce::TextEditor field;
    juce::Label result1, result2;
    unsigned long flags = 0xffff;
    bool findEnabled = false;
    t_object *master = nullptr; // not owned
    juce::Colour background{0xffe6e6e6};
};
