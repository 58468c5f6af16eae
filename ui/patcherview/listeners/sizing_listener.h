#pragma once

#include "ui/patcherview/component/patcher_component_listener.h"
#include "zov/jgraphics.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class AlignmentGuideComponent;
class MyBubbleMessageComponent;

/** Snaps boxes being moved or sized to straight cords, to neighbours' edges,
    centres and spacing and to the grid, shows guides where they snapped and
    the geometry in a layout bubble or the clue. */
class SizingPatcherComponentListener : public PatcherComponentListener, public juce::Timer {
public:
    explicit SizingPatcherComponentListener(PatcherComponent *owner) noexcept : owner(owner) {}
    ~SizingPatcherComponentListener() override;

    void moveBoxBegin(PatcherComponent *pc, bool byMouse) override { begin(pc, byMouse); }
    void sizeBoxBegin(PatcherComponent *pc, bool byMouse) override { begin(pc, byMouse); }
    void movedBox(PatcherComponent *pc) override;
    void sizedBox(PatcherComponent *pc) override;
    void moveBoxEnd(PatcherComponent *) override { end(); }
    void sizeBoxEnd(PatcherComponent *) override { end(); }
    void sizeOpenRectBegin(PatcherComponent *) override;
    void sizedOpenRect(PatcherComponent *pc) override;
    void sizeOpenRectEnd(PatcherComponent *) override;
    /** The guides fade after an arrow-key nudge has lingered. */
    void timerCallback() override;

    void makeAssistanceComponent();
    /** The bubble beside the canvas rectangle (grown by 10 on screen). */
    void showAt(PatcherComponent *pc, const t_rect &canvas, const juce::String &text);
    /** The boxes overlapping the box's rectangle grown by 10, itself too. */
    static void getNearBoxes(t_object *patcher, bool presentation, t_object *box, long &count, t_atom *&atoms);
    /** Snaps the boxes by the reference box; edge flags 1 left, 2 top, 4 right,
        8 bottom, 16 moving as a whole. */
    void snapBoxes(PatcherComponent *pc, long count, t_atom *atoms, t_object *reference, long flags);

    AlignmentGuideComponent *getVerticalGuide() const noexcept { return verticalGuide.get(); }
    AlignmentGuideComponent *getHorizontalGuide() const noexcept { return horizontalGuide.get(); }
    MyBubbleMessageComponent *getBubble() const;

    PatcherComponent *owner;
    /** How long guides stay after an arrow-key nudge. */
    int delayMs = 950;

private:
    void begin(PatcherComponent *pc, bool byMouse);
    void end();
    void deleteBubble();
    void fadeGuides();
    /** The layout bubble when one is up and wanted, else the clue. */
    void tell(PatcherComponent *pc, const t_rect &span, const char *headline, const juce::String &text);
    void addGuide(std::unique_ptr<AlignmentGuideComponent> &guide, double x1, double y1, double x2, double y2);

    juce::Component::SafePointer<juce::Component> bubble;
    bool byMouse = false;
    std::unique_ptr<AlignmentGuideComponent> verticalGuide, horizontalGuide;
};
