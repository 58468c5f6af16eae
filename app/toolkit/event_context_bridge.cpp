/*
 * Wraps the events the toolkit dispatches in engine event contexts. The begin hook turns the event
 * type into a variant and hands on the peer's data as the engine object; the end hook closes the
 * context again. That data reaches the native peer through the watcher, which sets it when its
 * component's peer changes.
 */
#include "app/toolkit/event_context_bridge.h"

#include "zov/eventcontext.h"

long PatcherviewEventContextCallback::variantFor(int type) noexcept
{
    switch (type) {
    case juce::EventContextCallback::mouse:
        return EVENTCONTEXT_VARIANT_MOUSE;
    case juce::EventContextCallback::keyboard:
        return EVENTCONTEXT_VARIANT_KEYBOARD;
    case juce::EventContextCallback::command:
        return EVENTCONTEXT_VARIANT_COMMAND;
    case juce::EventContextCallback::paint:
        return EVENTCONTEXT_VARIANT_PAINT;
    case juce::EventContextCallback::window:
        return EVENTCONTEXT_VARIANT_WINDOW;
    default:
        return EVENTCONTEXT_VARIANT_NONE;
    }
}

void *PatcherviewEventContextCallback::eventContextBegin(int type, void *data)
{
    return eventcontext_begin(EVENTCONTEXT_CLASS_UI, variantFor(type), 0, static_cast<t_object *>(data));
}

void PatcherviewEventContextCallback::eventContextEnd(void *)
{
    // Contexts are per thread and nest, so the current one is the token's.
    eventcontext_end_checked();
}

ComponentPeerEventContextParamSetter::ComponentPeerEventContextParamSetter(juce::Component *component)
    : juce::ComponentMovementWatcher(component)
{
}

void ComponentPeerEventContextParamSetter::componentPeerChanged()
{
    // The parameter is read now, so a value assigned after the peer appears waits for the next
    // peer change.
    if (auto *component = getComponent())
        if (auto *peer = component->getPeer())
            peer->setEventContextData(eventContextParam);
}
