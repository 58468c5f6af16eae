// The round button with a cross that closes a panel. A close button box's
// button tells its box "click"; others (the completion popup's "Done") are
// listened to by their owner.
#pragma once

#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** Turns a click on a close button into its box object's "click". */
class CloseButtonBoxListener : public juce::Button::Listener {
public:
    explicit CloseButtonBoxListener(void *box) : box(box) {}

    void buttonClicked(juce::Button *) override;

    void *box; // the close-button box object, not owned
};

class CloseButton : public juce::Button {
public:
    /** The listener, when given, is added to the button and owned by it. */
    CloseButton(const juce::String &name, std::unique_ptr<CloseButtonBoxListener> listener);
    ~CloseButton() override;

    /** A disc in the box's "bgcolor" with a cross in its "color" (theme colours without a box). */
    void paintButton(juce::Graphics &g, bool highlighted, bool down) override;

    CloseButtonBoxListener *getBoxListener() const noexcept { return listener.get(); }

private:
    std::unique_ptr<CloseButtonBoxListener> listener;
};
