// The holder of a tour stop's patcher view ("tourholder"): a dimming overlay
// over the tour window's frame with the stop's patcher in its middle and
// holes where the stop's masks reveal what lies below.
#pragma once

#include "ui/tours/tourguide.h"

#include <juce_gui_basics/juce_gui_basics.h>

class TourHolderComponent : public juce::Component {
public:
    explicit TourHolderComponent(t_object *stopView);
    ~TourHolderComponent() override;

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void resized() override;

    void setOwnerView(t_object *view);
    /** Slides in from the side the tour moved towards, or just shows. */
    void animateVisible();
    /** Components a press in a hole is handed to. */
    static bool isToolbarControl(juce::Component *c);

    t_object *getOwnerView() const noexcept { return ownerView; }
    juce::Component *getContent() const noexcept { return content.getComponent(); }
    juce::Rectangle<int> getPatcherRect() const noexcept { return patcherRect; }
    void rememberPatcherRect();
    void setGuide(t_tourguide *g) noexcept { guide = g; }
    t_tourguide *getGuide() const noexcept { return guide; }

private:
    t_object *stopView;
    t_object *ownerView = nullptr;
    // The view deletes its patcher component before its holder goes.
    juce::Component::SafePointer<juce::Component> content;
    t_tourguide *guide = nullptr;
    juce::Component::SafePointer<juce::Component> target;
    juce::Rectangle<int> patcherRect;
};

typedef struct _tourholder {
    t_object ob;
    char inVis;
    t_object *stopView;
    TourHolderComponent *component;
} t_tourholder;

// The frame's size, less its drawer, and a repaint.
void tourholder_updaterect(t_object *holder);
void tourholder_repaint(t_object *holder);
// The holder's component, null for another object.
TourHolderComponent *tourholder_component(t_object *holder);

extern "C" {

ZOV_API void tourholder_initclass(void);

}
