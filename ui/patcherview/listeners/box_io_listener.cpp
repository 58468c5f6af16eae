// The port under the pointer and the cords on it drawn highlighted.
#include "ui/patcherview/boxes/box_component.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/listeners/box_io_listener.h"

namespace {

void hilite(PatcherComponent *owner, BoxComponent *box, int index, bool outlet)
{
    // With command held nothing is highlighted, on the box or on its cords.
    if (!box || juce::ModifierKeys::currentModifiers.isCommandDown())
        return;
    box->setHilitedInletOutlet(index, outlet);
    if (owner)
        owner->hiliteConnectedLines(box->getObject(), index, outlet);
}

// Does not look at the command key, so a highlight drawn before the key went down is still removed
// when the pointer leaves.
void unhilite(PatcherComponent *owner, BoxComponent *box, bool outlet)
{
    if (!box)
        return;
    // An index of -1 stands for no port; only the given side, inlets or outlets, is reset.
    box->setHilitedInletOutlet(-1, outlet);
    // The null object and -1 likewise take the highlight off the cords.
    if (owner)
        owner->hiliteConnectedLines(nullptr, -1, outlet);
}

}

void BoxIOComponentListener::mouseEnterOutletArea(PatcherComponent *owner, BoxComponent *box, int index)
{
    hilite(owner, box, index, true);
}

void BoxIOComponentListener::mouseEnterInletArea(PatcherComponent *owner, BoxComponent *box, int index)
{
    hilite(owner, box, index, false);
}

void BoxIOComponentListener::mouseExitOutletArea(PatcherComponent *owner, BoxComponent *box, int)
{
    unhilite(owner, box, true);
}

void BoxIOComponentListener::mouseExitInletArea(PatcherComponent *owner, BoxComponent *box, int)
{
    unhilite(owner, box, false);
}
