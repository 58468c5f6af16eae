// The port under the pointer drawn highlighted (the cords on it are not).
#include "ui/patcherview/box_component.h"
#include "ui/patcherview/patcher_component_listener.h"

namespace {

// Holding the command key keeps a highlight from appearing. The exit handlers skip this check, so
// a highlight shown before the key went down is still cleared.
void hilite(BoxComponent *box, int index, bool outlet)
{
    if (box && !juce::ModifierKeys::currentModifiers.isCommandDown())
        box->setHilitedInletOutlet(index, outlet);
}

}

void BoxIOComponentListener::mouseEnterOutletArea(PatcherComponent *, BoxComponent *box, int index)
{
    hilite(box, index, true);
}

void BoxIOComponentListener::mouseEnterInletArea(PatcherComponent *, BoxComponent *box, int index)
{
    hilite(box, index, false);
}

void BoxIOComponentListener::mouseExitOutletArea(PatcherComponent *, BoxComponent *box, int)
{
    // The index -1 stands for no port; the flag limits the clearing to the outlet side, so a
    // highlighted inlet keeps its state.
    if (box)
        box->setHilitedInletOutlet(-1, true);
}

void BoxIOComponentListener::mouseExitInletArea(PatcherComponent *, BoxComponent *box, int)
{
    if (box)
        box->setHilitedInletOutlet(-1, false);
}
