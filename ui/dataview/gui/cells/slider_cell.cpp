/*
 * Puts a cell's first value on a horizontal slider and writes slider changes back to the cell.
 * setState carries the value from grid to slider, and sliderValueChanged carries it back, making
 * this view the active one first. The flags are read once, in the constructor, which also
 * registers the cell as the slider's listener.
 */
#include "ui/dataview/gui/cells/slider_cell.h"

#include "ui/dataview/gui/data_view_component.h"
#include "zov/atom.h"

SliderCustomComponent::SliderCustomComponent(DataViewComponent *o, long f, t_symbol *opts)
    : DataTableComponent(o, f, opts), useDefaultOnDoubleClick((f & 0x4) != 0)
{
    slider.setSliderStyle(juce::Slider::LinearHorizontal);
    slider.addListener(this);
    slider.setWantsKeyboardFocus(false);
    if (f & 0x1)
        slider.setTextBoxStyle(juce::Slider::NoTextBox, true, 0, 0);
    if (f & 0x2)
        slider.setRange(0, 1, 0);
    addAndMakeVisible(slider);
}

SliderCustomComponent::~SliderCustomComponent()
{
    slider.removeListener(this);
}

void SliderCustomComponent::initialize()
{
    if (!useDefaultOnDoubleClick)
        return;
    // The default is asked for this row and column, and only its first atom is used.
    t_atom argv[16];
    long argc = 16;
    if (jdataview_getcelldefaultvalue(grid(), columnName(), currentRow(), &argc, argv) == 0 && argc > 0)
        slider.setDoubleClickReturnValue(true, atom_getfloat(argv), juce::ModifierKeys::noModifiers);
}

void SliderCustomComponent::setState()
{
    t_atom argv[16];
    const double v = readValue(argv) > 0 ? atom_getfloat(argv) : 0.0;
    // A value outside the range would come back clamped just by being
    // shown: it is shown clamped, and nothing is sent back.
    const auto &range = slider.getRange();
    // With the range 0 to 1, a cell value of 3 puts the slider at 1 while the cell keeps 3.
    const bool clamped = v < range.getStart() || v > range.getEnd();
    slider.setValue(v, clamped ? juce::dontSendNotification : juce::sendNotificationAsync);
}

void SliderCustomComponent::sliderValueChanged(juce::Slider *)
{
    t_atom a;
    atom_setfloat(&a, slider.getValue());
    owner->makeActive();
    jdataview_setcellvalue(grid(), columnName(), currentRow(), 1, &a);
}

void SliderCustomComponent::resized()
{
    slider.setBounds(getLocalBounds().reduced(2));
}
