// The bridge from the toolkit's dispatched events to the engine's event
// contexts, and the watcher that gives a window's native peer its engine
// object.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Begins an engine event context of the user-interface kind around every
    event the toolkit dispatches; one instance while the toolkit runs. */
class PatcherviewEventContextCallback : public juce::EventContextCallback {
public:
    /** The engine variant for a toolkit event type: mouse, keyboard, command,
        paint and window have their own, any other type none. */
    static long variantFor(int type) noexcept;

    /** Opens the context with the peer's data; returns the new record. */
    void *eventContextBegin(int type, void *data) override;
    /** Ends the calling thread's current context, whatever the token. */
    void eventContextEnd(void *token) override;
};

/** Embedded in a window: whenever the watched component gets a native peer,
    the peer's event-context data becomes `eventContextParam`. */
class ComponentPeerEventContextParamSetter : public juce::ComponentMovementWatcher {
public:
    explicit ComponentPeerEventContextParamSetter(juce::Component *component);

    /** The engine object the window stands for, or null. */
    void *eventContextParam = nullptr;

    void componentPeerChanged() override;
    void componentMovedOrResized(bool, bool) override {}
    void componentVisibilityChanged() override {}
};
