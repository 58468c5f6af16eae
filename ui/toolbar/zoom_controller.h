// The zoom state of a patcher component: the zoom factor, the scale between
// canvas and view coordinates and its inverse, and the world offset added
// after scaling. Zoomable components place themselves through it.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZoomController {
public:
    /** `root`: whose subtree follows a change; `reference`: the component
        the zoomed coordinates are measured in. */
    ZoomController(juce::Component *root, juce::Component *reference) noexcept : root(root), reference(reference) {}

    /** Stores the zoom, sets the transforms and places every zoomable component under root. */
    void ZoomTo(double zoom);
    /** Stores the offset (nothing when unchanged); with update, places every zoomable component. */
    void setWorldOffset(juce::Point<int> offset, bool update);
    /** Places the component when it is zoomable, then its children from the last to the first. */
    static void updateBoundsRecursivelyOnAllChildren(juce::Component *component);

    /** A canvas point in reference coordinates. */
    juce::Point<double> canvasToReference(juce::Point<double> p) const noexcept;
    /** A reference point in canvas coordinates. */
    juce::Point<double> referenceToCanvas(juce::Point<double> p) const noexcept;

    double getZoom() const noexcept { return zoom; }
    juce::Point<int> getWorldOffset() const noexcept { return worldOffset; }
    const juce::AffineTransform &getTransform() const noexcept { return transform; }
    const juce::AffineTransform &getInverse() const noexcept { return inverse; }
    juce::Component *getRoot() const noexcept { return root; }
    juce::Component *getReference() const noexcept { return reference; }

private:
    juce::Component *root;
    juce::Component *reference;
    double zoom = 1.0;
    juce::Point<int> worldOffset;
    juce::AffineTransform transform;
    juce::AffineTransform inverse;
};
