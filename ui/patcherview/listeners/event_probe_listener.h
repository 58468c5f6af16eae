/*
 * Keeps one probed cord and one bubble at a time. Entering a cord starts a timer, whose callback
 * opens the bubble; messages on that cord then replace its text, and leaving or freeing the cord
 * ends the probe. Locked and unlocked views share the same path.
 */
#pragma once

#include "ui/patcherview/component/patcher_component_listener.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PatchlineComponent;
class MyBubbleMessageComponent;

/** A bubble with the last message through the message cord under the
    pointer, updated as messages pass ("eventprobing"). */
class EventProbePatcherComponentListener : public PatcherComponentListener, public juce::Timer {
public:
    EventProbePatcherComponentListener(PatcherComponent *owner, t_symbol *classnamespace) noexcept
        : owner(owner), classnamespace(classnamespace)
    {
    }
    ~EventProbePatcherComponentListener() override;

    void mouseEnterLine(PatcherComponent *, juce::Component *cord) override;
    void mouseEnterLineLocked(PatcherComponent *pc, juce::Component *cord) override { mouseEnterLine(pc, cord); }
    void mouseExitLine(PatcherComponent *, juce::Component *) override;
    void mouseExitLineLocked(PatcherComponent *pc, juce::Component *cord) override { mouseExitLine(pc, cord); }
    void freeingLine(PatcherComponent *, juce::Component *going) override;
    void lineWatchpointGotMessage(PatcherComponent *, juce::Component *cord) override;
    void timerCallback() override;

    MyBubbleMessageComponent *getBubble() const;
    PatchlineComponent *getProbed() const;

    PatcherComponent *owner;
    t_symbol *classnamespace;

private:
    /* Both may be deleted by others, the bubble by its own fade and the cord by the patcher, so
       they are held weakly. */
    juce::Component::SafePointer<juce::Component> bubble, probed;
    juce::Rectangle<int> anchor;
};
