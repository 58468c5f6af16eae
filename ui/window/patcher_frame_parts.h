// The parts of a patcher window's frame around its patcher area: the
// containers that slide bars in under their neighbours, the bars themselves
// and the focus container that holds them all.
#pragma once

#include "ui/window/component_positioner.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class PatcherFrameComponent;
class BarComponentScreen;

/** A named strip that a bar container holds (the clue bar, the browser bar).
    While disabled a translucent screen covers it. */
class BarComponent : public juce::Component {
public:
    BarComponent(const juce::String &name, int width, int height);
    ~BarComponent() override;

    void disable(bool disabled);
    bool isDisabled() const noexcept { return disabledFlag; }
    juce::Component *getScreen() const noexcept;

private:
    bool disabledFlag = false;
    std::unique_ptr<BarComponentScreen> screen;
};

/** Covers a disabled bar and follows its size. */
class BarComponentScreen : public juce::Component, public juce::ComponentListener {
public:
    explicit BarComponentScreen(juce::Component &bar);
    ~BarComponentScreen() override;

    void paint(juce::Graphics &g) override;
    void componentMovedOrResized(juce::Component &c, bool moved, bool resized) override;

private:
    juce::Component::SafePointer<juce::Component> bar;
};

/** Holds at most one bar along one frame edge, following four neighbours;
    a hidden container lies under the neighbour on its own edge. */
class PatcherFrameBarContainerComponent : public juce::Component {
public:
    enum class Edge { top, left, bottom, right };
    using Mode = ComponentPositioner::PositioningMode;
    struct Neighbour {
        juce::Component *component = nullptr;
        Mode mode = Mode::move;
    };

    PatcherFrameBarContainerComponent(std::unique_ptr<juce::Component> bar, Edge edge, Neighbour above,
                                      Neighbour left, Neighbour below, Neighbour right);
    ~PatcherFrameBarContainerComponent() override;

    Edge getEdge() const noexcept { return edge; }
    const Neighbour &getNeighbour(Edge side) const noexcept { return neighbours[static_cast<int>(side)]; }
    juce::Component *getBar() const noexcept { return bar.get(); }
    /** Puts a bar in (none empties the container, keeping a picture of the
        old one to paint while the container slides out); the old one is deleted. */
    void setBar(std::unique_ptr<juce::Component> newBar);
    /** Slides in or out over that many milliseconds (below 1: at once). */
    void animateBar(bool show, int milliseconds);
    bool isShown() const noexcept { return shown; }
    /** Whether the bar is in view: held and not pushed under its neighbour. */
    bool showsBar() const noexcept;
    const juce::Image &getSnapshot() const noexcept { return snapshot; }

    void paint(juce::Graphics &g) override;
    void resized() override;
    void moved() override;

private:
    int hiddenOffset() const;
    void followFrame();

    std::unique_ptr<juce::Component> bar;
    Edge edge;
    Neighbour neighbours[4];
    std::unique_ptr<ComponentPositioner> positioners[4];
    ComponentPositioner *own = nullptr;
    juce::Image snapshot;
    bool shown = false;
};

