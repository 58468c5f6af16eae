/*
 * Shows the client's value as a toggle and sends a flip back as a single change. A click is only
 * marked in buttonClicked; buttonStateChanged reports it once the value has gone out.
 */
#include "ui/dataview/gui/cells/check_box_cell.h"

#include "ui/dataview/gui/data_view_component.h"
#include "zov/atom.h"
#include "zov/symbol.h"

CheckBoxCustomComponent::CheckBoxCustomComponent(DataViewComponent *o, long f, t_symbol *opts)
    : DataTableComponent(o, f, opts), toggle(juce::String())
{
    toggle.colourName = gensym("zovwindow_posttext");
    toggle.font = o->getCellFont();
    toggle.addListener(this);
    toggle.setWantsKeyboardFocus(false);
    toggle.setClickingTogglesState(true);
    toggle.setTriggeredOnMouseDown(true);
    addAndMakeVisible(toggle);
}

CheckBoxCustomComponent::~CheckBoxCustomComponent()
{
    toggle.removeListener(this);
}

void CheckBoxCustomComponent::setState()
{
    t_atom argv[16];
    value = readValue(argv) > 0 ? static_cast<int>(atom_getlong(argv)) : 0;
    // Set without notification, so reading a value does not count as a click.
    toggle.setToggleState(value != 0, juce::dontSendNotification);
}

bool CheckBoxCustomComponent::returnKeyPressed()
{
    toggle.triggerClick();
    return true;
}

void CheckBoxCustomComponent::buttonClicked(juce::Button *)
{
    clicked = true;
}

void CheckBoxCustomComponent::buttonStateChanged(juce::Button *)
{
    juce::Component::SafePointer<juce::Component> alive(this);
    const bool on = toggle.getToggleState();
    // Hovering and pressing also arrive here, so only a real flip is sent. A value of 5 counts as
    // on and stays 5 until then.
    if (on != (value != 0)) {
        value = on ? 1 : 0;
        t_atom a;
        atom_setlong(&a, value);
        sendChange(1, &a);
    }
    if (alive && clicked) {
        // Cleared before notifying, since the cell may not survive that call.
        clicked = false;
        notifyClicked();
    }
}

void CheckBoxCustomComponent::resized()
{
    toggle.setBounds(getLocalBounds().reduced(2));
}
