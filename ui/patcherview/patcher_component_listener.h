// Observers of a patcher component's pointer, connecting, moving and sizing.
// Every call goes to all registered listeners, the last registered first.
// Of the six the component registers, the box I/O listener highlights the
// port under the pointer; the others observe nothing as yet.
#pragma once

#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherComponent;
class BoxComponent;

class PatcherComponentListener {
public:
    virtual void mouseEnterOutletArea(PatcherComponent *, BoxComponent *, int) {}
    virtual void mouseExitOutletArea(PatcherComponent *, BoxComponent *, int) {}
    virtual void mouseEnterInletArea(PatcherComponent *, BoxComponent *, int) {}
    virtual void mouseExitInletArea(PatcherComponent *, BoxComponent *, int) {}
    virtual void mouseConnectBegin(PatcherComponent *) {}
    virtual void mouseConnectEnd(PatcherComponent *) {}
    virtual void mouseEnterBox(PatcherComponent *, BoxComponent *) {}
    virtual void mouseExitBox(PatcherComponent *, BoxComponent *) {}
    virtual void mouseMoveOverBox(PatcherComponent *, BoxComponent *) {}
    virtual void mouseDownOverBox(PatcherComponent *, BoxComponent *) {}
    virtual void mouseDragOnBox(PatcherComponent *, BoxComponent *) {}
    virtual void mouseUpOverBox(PatcherComponent *, BoxComponent *) {}
    virtual void mouseEnterLine(PatcherComponent *, juce::Component *) {}
    virtual void mouseMoveOverLine(PatcherComponent *, juce::Component *) {}
    virtual void mouseDownOverLine(PatcherComponent *, juce::Component *) {}
    virtual void mouseUpOverLine(PatcherComponent *, juce::Component *) {}
    virtual void mouseExitLine(PatcherComponent *, juce::Component *) {}
    virtual void mouseEnterLineLocked(PatcherComponent *, juce::Component *) {}
    virtual void mouseExitLineLocked(PatcherComponent *, juce::Component *) {}
    virtual void moveBoxBegin(PatcherComponent *) {}
    virtual void movedBox(PatcherComponent *) {}
    virtual void moveBoxEnd(PatcherComponent *) {}
    virtual void sizeBoxBegin(PatcherComponent *) {}
    virtual void sizedBox(PatcherComponent *) {}
    virtual void sizeBoxEnd(PatcherComponent *) {}
    virtual void freeingLine(PatcherComponent *, juce::Component *) {}
    virtual void sizeOpenRectBegin(PatcherComponent *) {}
    virtual void sizedOpenRect(PatcherComponent *) {}
    virtual void sizeOpenRectEnd(PatcherComponent *) {}
    virtual void lineWatchpointGotMessage(PatcherComponent *, juce::Component *) {}
    virtual ~PatcherComponentListener() = default;
};

/** The assistance captions of inlets and outlets. */
class AssistancePatcherComponentListener : public PatcherComponentListener {
};

/** Snapping of the boxes being moved or sized. */
class SizingPatcherComponentListener : public PatcherComponentListener {
public:
    explicit SizingPatcherComponentListener(PatcherComponent *owner) noexcept : owner(owner) {}
    PatcherComponent *owner;
    /** The wait after a move or size ends. */
    int delayMs = 950;
};

/** Signal probes over cords. */
class SignalProbePatcherComponentListener : public PatcherComponentListener {
public:
    explicit SignalProbePatcherComponentListener(PatcherComponent *owner) noexcept : owner(owner) {}
    PatcherComponent *owner;
};

/** Cord hover and handles. */
class PatchlinePatcherComponentListener : public PatcherComponentListener {
public:
    explicit PatchlinePatcherComponentListener(PatcherComponent *owner) noexcept : owner(owner) {}
    PatcherComponent *owner;
};

/** Inlet and outlet highlights of boxes (box_io_listener.cpp). */
class BoxIOComponentListener : public PatcherComponentListener {
public:
    void mouseEnterOutletArea(PatcherComponent *, BoxComponent *box, int index) override;
    void mouseExitOutletArea(PatcherComponent *, BoxComponent *box, int index) override;
    void mouseEnterInletArea(PatcherComponent *, BoxComponent *box, int index) override;
    void mouseExitInletArea(PatcherComponent *, BoxComponent *box, int index) override;
};

/** Event probes over cords, for the patcher's class name space. */
class EventProbePatcherComponentListener : public PatcherComponentListener {
public:
    EventProbePatcherComponentListener(PatcherComponent *owner, t_symbol *classnamespace) noexcept
        : owner(owner), classnamespace(classnamespace)
    {
    }
    PatcherComponent *owner;
    t_symbol *classnamespace;
};
