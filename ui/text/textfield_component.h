// The text area of a box that has a text field: it paints the field's text
// in the box's font and text colour within the field's margins. Editing in
// place comes later; until then the calls that start and end it do nothing.
#pragma once

#include "ui/toolbar/zoomable_component.h"
#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

class BoxComponent;

class TextfieldComponent : public ZoomableComponent {
public:
    TextfieldComponent(BoxComponent *box, t_object *textfield);

    void setUndoableEntry(bool on) noexcept { undoableEntry = on; }
    bool getUndoableEntry() const noexcept { return undoableEntry; }
    bool isEditing() const noexcept { return false; }

    void beginEdit(const juce::KeyPress * = nullptr) {}
    void endEdit() {}
    void updateMouseInterception() {}
    /** The field's text or options changed: lay out and draw again. */
    void somethingChanged();

    /** The box's rectangle inside the frame margin and the field's text margins; empty without a parent. */
    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override;
    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override;

private:
    BoxComponent *box;   // not owned
    t_object *textfield; // not owned
    bool undoableEntry = false;
};
