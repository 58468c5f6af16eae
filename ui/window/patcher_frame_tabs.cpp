// The frame's tabs: made when the patcher's tab list gets its first entry,
// in the patcher component's place, and dropped with the last one.
#include "ui/window/patcher_frame_tabs.h"
#include "ui/window/patcher_frame_component.h"
#include "ui/window/patcher_tabbed_component.h"

#include "ui/editing/tabs/patcher_tabs.h"
#include "zov/dispatch.h"
#include "zov/jpatcher_api.h"
#include "zov/linklist.h"
#include "zov/symbol.h"

namespace {

constexpr int kTabBarDepth = 26;

}

PatcherTabbedComponent *PatcherFrameComponent::getTabs() const noexcept
{
    return dynamic_cast<PatcherTabbedComponent *>(tabs.getComponent());
}

// Falls back to the window's own view when there are no tabs, no current record, or the record's
// view is gone.
t_object *PatcherFrameComponent::getActivePatcherview() const noexcept
{
    if (PatcherTabbedComponent *t = getTabs())
        if (const TabData *record = t->currentTabData(); record && record->view)
            if (t_object *v = weakptr_get(record->view))
                return v;
    return ownerView;
}

void PatcherFrameComponent::updateTabs()
{
    t_object *patcher = ownerView ? patcherview_get_patcher(ownerView) : nullptr;
    linklist *list = patcher ? jpatcher_gettabs(patcher) : nullptr;
    PatcherTabbedComponent *existing = getTabs();
    if (!list || linklist_getsize(list) == 0) {
        if (!existing)
            return;
        // Emptied first, so that getTabs already answers null to whatever the teardown calls.
        tabs = nullptr;
        // Lets go of the content components, the patcher's own among them if it is on a tab,
        // before the focus container takes that one back.
        existing->clearTabs();
        focusContainer->removeChildComponent(existing);
        if (juce::Component *c = patcherComponent.getComponent())
            focusContainer->addAndMakeVisible(c);
        existing->removeComponentListener(this);
        delete existing;
        resized();
        return;
    }
    if (!existing) {
        existing = new PatcherTabbedComponent(ownerView);
        tabs = existing;
        existing->setTabBarDepth(kTabBarDepth);
        existing->addComponentListener(this);
        juce::Component *c = patcherComponent.getComponent();
        // The tabs take over the patcher component's place in the child order; -1, when there is
        // none, puts them in front.
        const int at = c ? focusContainer->getIndexOfChildComponent(c) : -1;
        if (c)
            focusContainer->removeChildComponent(c);
        focusContainer->addAndMakeVisible(existing, at);
        resized();
    }
    // Runs for new and existing tabs alike; a new component stays empty until here.
    existing->updateTabs();
}

// The view hands out its frame's component through a message, and the cast checks that it is a
// frame. A step that fails gives -1, as does a view that doesn't know the message.
long patcherframe_selecttab(t_object *shown, t_object *view)
{
    static t_symbol *const ask = gensym("getframecomponent");
    if (!shown || !view || !zgetfn(shown, ask))
        return -1;
    juce::Component *c = nullptr;
    object_method(shown, ask, &c);
    auto *frame = dynamic_cast<PatcherFrameComponent *>(c);
    PatcherTabbedComponent *tabs = frame ? frame->getTabs() : nullptr;
    return tabs && tabs->selectTabOf(view) ? 0 : -1;
}
