#pragma once

#include "ui/patcherview/component/patcher_component_listener.h"

/** Highlights the inlet or outlet under the pointer and the cords on it. */
class BoxIOComponentListener : public PatcherComponentListener {
public:
    void mouseEnterOutletArea(PatcherComponent *, BoxComponent *box, int index) override;
    void mouseExitOutletArea(PatcherComponent *, BoxComponent *box, int index) override;
    void mouseEnterInletArea(PatcherComponent *, BoxComponent *box, int index) override;
    void mouseExitInletArea(PatcherComponent *, BoxComponent *box, int index) override;
};
