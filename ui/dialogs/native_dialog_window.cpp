#include "ui/dialogs/native_dialog_window.h"

NativeDialogWindow::NativeDialogWindow(const juce::String &title, juce::Colour background, bool escapeCloses)
    : juce::DialogWindow(title, background, escapeCloses, false)
{
    // Set off the desktop: on it, the title bar makes a new native window
    // and maps it before the dialog is ready to show.
    setUsingNativeTitleBar(true);
    addToDesktop();
}

int NativeDialogWindow::showModalDialog(const juce::String &title, juce::Component *content,
                                        juce::Component *centreAround, juce::Colour background, bool escapeCloses,
                                        bool resizable, bool cornerResizer)
{
    NativeDialogWindow window(title, background, escapeCloses);
    window.setContentNonOwned(content, true);
    window.centreAroundComponent(centreAround, window.getWidth(), window.getHeight());
    window.setResizable(resizable, cornerResizer);
    return window.runModalLoop();
}
