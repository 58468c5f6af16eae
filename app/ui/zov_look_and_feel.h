// The application's look-and-feel; the toolkit's default while it runs.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Draws the toolkit's widgets for the application. */
class ZovLookAndFeel : public juce::LookAndFeel_V1 {
public:
    /** The colour a popup menu's background is filled with; the toolkit's own
        menu background stays transparent so that the menu's shape shows. */
    static constexpr int popupMenuFillColourId = 0x2740001;

    ZovLookAndFeel();

    /** Item height of a popup menu as a factor of its font height. */
    double popupMenuItemHeightFactor = 1.5;
    /** Where item text starts; 0: at the item's height. */
    int popupMenuItemIndent = 0;
    /** 1: normal menus; 2: flat menus. */
    int popupMenuStyle = 1;

    /** Sets the three menu colours the application's menus are drawn with. */
    void setMenuColours();

    juce::CaretComponent *createCaretComponent(juce::Component *keyFocusOwner) override;

    /** The drawing interface's font map picks the installed face. */
    juce::Typeface::Ptr getTypefaceForFont(const juce::Font &font) override;
};
