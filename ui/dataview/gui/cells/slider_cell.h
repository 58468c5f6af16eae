// The slider cell: the client's value on a horizontal slider; each move
// sends the value (no begin or end of a change).
#pragma once

#include "ui/dataview/gui/cells/data_table_component.h"

class SliderCustomComponent : public DataTableComponent, public juce::Slider::Listener {
public:
    SliderCustomComponent(DataViewComponent *owner, long flags, t_symbol *options);
    ~SliderCustomComponent() override;

    void initialize() override;
    void setState() override;
    void sliderValueChanged(juce::Slider *) override;
    void resized() override;

    juce::Slider slider;
    bool useDefaultOnDoubleClick;
};
