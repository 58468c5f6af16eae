// The check-box cell: the client's value as a toggle; a click sends the new
// value as one change, then reports the click.
#pragma once

#include "app/ui/message_bar.h"
#include "ui/dataview/gui/cells/data_table_component.h"

class CheckBoxCustomComponent : public DataTableComponent, public juce::Button::Listener {
public:
    CheckBoxCustomComponent(DataViewComponent *owner, long flags, t_symbol *options);
    ~CheckBoxCustomComponent() override;

    void setState() override;
    bool returnKeyPressed() override;
    void buttonClicked(juce::Button *) override;
    void buttonStateChanged(juce::Button *) override;
    void resized() override;

    CheckBoxToggleButton toggle;
    int value = 0;
    bool clicked = false;
};
