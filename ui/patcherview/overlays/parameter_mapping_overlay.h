// The overlay of a patcher view in a mapping mode: it lies over the
// viewport, leaves the parameter boxes and embedded views clear and tinted
// in the mapping colour, outlines the boxes that could become parameters,
// frames the learning target, marks the mapped boxes and veils the rest.
// Its clicks choose the learning target, make a candidate a parameter or
// open a box's mapping menu.
#pragma once

#include "zov/jgraphics.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherComponent;

class ParameterMappingOverlay : public juce::Component {
public:
    explicit ParameterMappingOverlay(PatcherComponent &owner);
    ~ParameterMappingOverlay() override;

    /** Switches the mapping mode's drawing on (for that source type) or off;
        a colour given becomes the overlay colour, opaque. */
    void enableMapping(bool on, t_symbol *srctype, const t_jrgba *colour);
    /** Fades in when shown and invisible, hides at once when hidden and
        visible, else repaints. */
    void updateVisibility(bool show);

    /** The source type whose mappings are marked; the empty symbol while mapping is off. */
    t_symbol *getMappingKind() const noexcept { return kind; }
    juce::Colour getOverlayColour() const noexcept { return colour; }
    /** False for a patcher inside the patcher-hosting audio object: nothing is drawn. */
    bool isActive() const noexcept { return active; }
    PatcherComponent &getOwner() const noexcept { return owner; }

    void mouseEnter(const juce::MouseEvent &) override {}
    void mouseExit(const juce::MouseEvent &) override {}
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &) override {}
    void mouseUp(const juce::MouseEvent &) override {}
    void paint(juce::Graphics &g) override;

private:
    void fadeIn();

    PatcherComponent &owner;
    juce::Colour colour{0xffff0000}; // opaque red until a colour is given
    t_symbol *kind;
    bool active;
};
