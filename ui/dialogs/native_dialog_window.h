// A dialog window with the native title bar, run modally around its content.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class NativeDialogWindow : public juce::DialogWindow {
public:
    NativeDialogWindow(const juce::String &title, juce::Colour background, bool escapeCloses);

    /** Its close button hides it, which ends a modal run with 0. */
    void closeButtonPressed() override { setVisible(false); }

    /** Shows the content (not owned) centred around the component (the
        screen when none) and runs it modally; the modal result. */
    static int showModalDialog(const juce::String &title, juce::Component *content, juce::Component *centreAround,
                               juce::Colour background, bool escapeCloses, bool resizable, bool cornerResizer);
};
