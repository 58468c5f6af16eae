// Editing a toolbar: the context click on the toolbar or an entry opens the
// toolbar's edit menu; labels go into the menu's texts within a bound.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

class PatcherToolbarComponent;

class PatcherToolbarEditorMouseListener : public juce::MouseListener {
public:
    explicit PatcherToolbarEditorMouseListener(PatcherToolbarComponent &toolbar) : toolbar(toolbar) {}
    void mouseDown(const juce::MouseEvent &e) override;

private:
    PatcherToolbarComponent &toolbar;
};

/** The translated format with one label in it, cut at a whole UTF-8
    character to at most limit bytes: labels may come from patchers. */
std::string toolbar_format_label(const char *format, const char *label, size_t limit = 255);
