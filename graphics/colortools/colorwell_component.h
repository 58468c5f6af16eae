// The colour well's component in a patcher view: the swatch (or its icon),
// the hover caption, the click that opens the colour popup and the drag of
// the well as a box.
#pragma once

#include "graphics/colortools/colorwell.h"
#include "graphics/draw/drawable_remapper.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ColorWellComponent : public juce::Component {
public:
    explicit ColorWellComponent(t_colorwell *owner);
    ~ColorWellComponent() override;

    void mouseEnter(const juce::MouseEvent &e) override;
    void mouseExit(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;

    /** Loads the icon the box's "preview" names, with a fresh remapper over it. */
    void getPreview();
    /** The drag text of the box when it is draggable, else empty. */
    juce::String getDragSourceDescription();
    /** Asks the box for its popup, unless the popup closed within the last 500 ms. */
    void showColorPopup();
    /** Marks the well active (darker square behind an icon) or not. */
    void setActive(bool on, bool repaintIt = true);

    t_colorwell *owner; // not owned
    bool active = false;
    int mousedownx = 0;
    juce::Drawable *drawable = nullptr; // the icon cache's
    std::unique_ptr<DrawableRemapper> remapper;
    juce::Colour bgcolour;
    t_fillspec fill{};
};
