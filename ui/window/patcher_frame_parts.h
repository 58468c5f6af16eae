// The parts of a patcher window's frame around its patcher area, in their
// first forms: bars hold their place and size but nothing slides in yet, so
// no container shows its bar and the frame's extra strips draw nothing.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PatcherFrameComponent;

/** A named strip that a bar container holds (the clue bar, the browser bar). */
class BarComponent : public juce::Component {
public:
    BarComponent(const juce::String &name, int width, int height)
    {
        setName(name);
        setSize(width, height);
    }
};

/** Holds at most one bar along one frame edge, following four neighbours. */
class PatcherFrameBarContainerComponent : public juce::Component {
public:
    enum class Edge { top, left, bottom, right };
    /** How a neighbour is followed: moved along with it, or resized to it. */
    enum class Mode { move, resize };
    struct Neighbour {
        juce::Component *component = nullptr;
        Mode mode = Mode::move;
    };

    PatcherFrameBarContainerComponent(std::unique_ptr<juce::Component> bar, Edge edge, Neighbour above,
                                      Neighbour left, Neighbour below, Neighbour right);

    Edge getEdge() const noexcept { return edge; }
    const Neighbour &getNeighbour(Edge side) const noexcept { return neighbours[static_cast<int>(side)]; }
    juce::Component *getBar() const noexcept { return bar.get(); }
    /** Puts a bar in (none empties the container); the old one is deleted. */
    void setBar(std::unique_ptr<juce::Component> newBar);
    /** Whether the bar is in view: never yet, as bars do not slide in. */
    bool showsBar() const noexcept { return false; }

private:
    std::unique_ptr<juce::Component> bar;
    Edge edge;
    Neighbour neighbours[4];
};

/** The parent of the toolbars, the containers and the patcher area. */
class PatcherFrameComponentFocusContainer : public juce::Component {
public:
    PatcherFrameComponentFocusContainer() { setWantsKeyboardFocus(false); }
};

/** The strip that tells about the patcher under the clue bar: empty yet. */
class PatcherFrameInfoComponent : public juce::Component {
public:
    explicit PatcherFrameInfoComponent(PatcherFrameComponent &) {}
};

