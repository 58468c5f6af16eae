/*
 * Covers the whole view with a component that catches clicks and sends clickinscreen to a target
 * object. The view owns the one cover and frees it in deleteClickScreen.
 */
#include "ui/dataview/gui/click_screen.h"

#include "ui/dataview/gui/data_view_component.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"

DataViewClickScreenComponent::DataViewClickScreenComponent(DataViewComponent *o, t_object *t) : owner(o), target(t)
{
    setInterceptsMouseClicks(true, false);
}

DataViewClickScreenComponent::~DataViewClickScreenComponent()
{
    // Detaching here lets the owner drop the cover by resetting its pointer alone.
    if (auto *parent = getParentComponent())
        parent->removeChildComponent(this);
}

void DataViewClickScreenComponent::mouseDown(const juce::MouseEvent &)
{
    if (target)
        object_method(target, gensym("clickinscreen"));
}

void DataViewComponent::addClickScreen(t_object *target)
{
    // A cover already present is freed by this assignment.
    clickScreen = std::make_unique<DataViewClickScreenComponent>(this, target);
    clickScreen->setBounds(getLocalBounds());
    addAndMakeVisible(*clickScreen);
    clickScreen->toFront(false);
    setAlwaysOnTop(true);
}

void DataViewComponent::deleteClickScreen()
{
    clickScreen.reset();
}
