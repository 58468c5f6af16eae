// A transparent cover over a grid's view while a colour popup is open: a
// click anywhere on the grid tells its target, which closes the popup.
#pragma once

#include "zov/object.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DataViewComponent;

class DataViewClickScreenComponent : public juce::Component {
public:
    DataViewClickScreenComponent(DataViewComponent *owner, t_object *target);
    ~DataViewClickScreenComponent() override;

    void mouseDown(const juce::MouseEvent &) override;

    DataViewComponent *owner;
    t_object *target;
};
