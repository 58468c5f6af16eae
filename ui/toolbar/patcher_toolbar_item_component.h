// One entry of a patcher toolbar: it holds the entry's component and, for a
// control, the object that made it. As yet it only knows its toolbar and its
// control definition, which the control components read.
#pragma once

#include "app/interface/jtoolbar.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PatcherToolbarComponent;

class PatcherToolbarItemComponent : public juce::Component {
public:
    PatcherToolbarItemComponent(PatcherToolbarComponent *toolbar, t_jcontrol *control)
        : toolbar(toolbar), control(control)
    {
    }

    /** The toolbar the entry sits on; null for an entry not yet placed. */
    PatcherToolbarComponent *getToolbar() const noexcept { return toolbar; }
    t_jcontrol *getControl() const noexcept { return control; }

private:
    PatcherToolbarComponent *toolbar;
    t_jcontrol *control;
};
