// Observers of a patcher component's pointer, connecting, moving and sizing.
// Every call goes to all registered listeners, the last registered first:
// at each call the component's near state (component, hit code, index)
// tells what the pointer is over.
#pragma once

#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Declares the set of hooks through which a patcher component reports what the pointer, cords and
// boxes are doing. The hooks have empty bodies, so a listener overrides just those it needs and
// ignores the rest. Each call passes the patcher component first, and many add the box or cord
// concerned. Moves and sizings come as triples of begin, progress and end, so a listener can set
// up state at the first and drop it at the last.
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
    // A listener may destroy the box here: the mouse code checks that it is still alive after this
    // call.
    virtual void mouseDownOverBox(PatcherComponent *, BoxComponent *) {}
    virtual void mouseDragOnBox(PatcherComponent *, BoxComponent *) {}
    // Arrives once the click state is cleared and any move or sizing has ended, and is skipped
    // when a cord was pending at release.
    virtual void mouseUpOverBox(PatcherComponent *, BoxComponent *) {}
    virtual void mouseEnterLine(PatcherComponent *, juce::Component *) {}
    virtual void mouseMoveOverLine(PatcherComponent *, juce::Component *) {}
    virtual void mouseDownOverLine(PatcherComponent *, juce::Component *) {}
    virtual void mouseUpOverLine(PatcherComponent *, juce::Component *) {}
    virtual void mouseExitLine(PatcherComponent *, juce::Component *) {}
    virtual void mouseEnterLineLocked(PatcherComponent *, juce::Component *) {}
    virtual void mouseExitLineLocked(PatcherComponent *, juce::Component *) {}
    virtual void moveBoxBegin(PatcherComponent *, bool /*byMouse*/) {}
    virtual void movedBox(PatcherComponent *) {}
    virtual void moveBoxEnd(PatcherComponent *) {}
    virtual void sizeBoxBegin(PatcherComponent *, bool /*byMouse*/) {}
    virtual void sizedBox(PatcherComponent *) {}
    virtual void sizeBoxEnd(PatcherComponent *) {}
    virtual void freeingLine(PatcherComponent *, juce::Component *) {}
    virtual void sizeOpenRectBegin(PatcherComponent *) {}
    virtual void sizedOpenRect(PatcherComponent *) {}
    virtual void sizeOpenRectEnd(PatcherComponent *) {}
    virtual void lineWatchpointGotMessage(PatcherComponent *, juce::Component *) {}
    // Virtual, so that deleting a listener through this base type runs the derived destructor.
    virtual ~PatcherComponentListener() = default;
};

// The six listeners the patcher component makes, in its order.
#include "ui/patcherview/listeners/assistance_listener.h"
#include "ui/patcherview/listeners/box_io_listener.h"
#include "ui/patcherview/listeners/cord_hover_listener.h"
#include "ui/patcherview/listeners/event_probe_listener.h"
#include "ui/patcherview/listeners/signal_probe_listener.h"
#include "ui/patcherview/listeners/sizing_listener.h"
