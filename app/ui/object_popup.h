// Object popups: an engine object shows a short text in a bubble above its
// box in the patcher's first view. popup_show may be called from any
// thread; the bubble is made and shown on the main thread.
#pragma once

#include "app/ui/bubble_component.h"

#include "zov/types.h"

class BoxComponent;

/** The bubble of an object popup, pointing at its box's component. */
class PopupComponent : public MyBubbleMessageComponent {
public:
    explicit PopupComponent(BoxComponent *box);

    BoxComponent *boxComponent; // not owned
};

/** The handle popup_new returns. */
class Popper : public juce::AsyncUpdater {
public:
    ~Popper() override;

    void show(t_object *x, const char *text);
    void handleAsyncUpdate() override;

    juce::CriticalSection lock;
    t_object *object = nullptr; // not owned
    juce::String text;
    juce::Component::SafePointer<PopupComponent> popupComponent;
};

/** The box component of the object's box in its patcher's first view. */
BoxComponent *object_popup_boxcomponent(t_object *x);

t_object *popup_new();
void popup_free(t_object *popup);
void popup_show(t_object *popup, t_object *x, const char *text);
