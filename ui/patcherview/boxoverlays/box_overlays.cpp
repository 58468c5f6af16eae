// The box component's overlays in the patcher component's tools layer:
// the badge of held outlet calls and the parameter-connection hint.
#include "ui/patcherview/boxes/box_component.h"

#include "ui/patcherview/boxoverlays/param_connection_component.h"
#include "ui/patcherview/boxoverlays/pending_outlet_calls_component.h"
#include "ui/patcherview/component/patcher_component.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

void PatcherComponent::boxnotify_pendingoutletcalls(t_object *box)
{
    if (BoxComponent *b = getBoxComponent(box))
        b->notify_pendingoutletcalls();
}

PendingOutletCallsComponent *BoxComponent::getPendingCallsBadge() const
{
    return dynamic_cast<PendingOutletCallsComponent *>(pendingCallsBadge.getComponent());
}

ParamConnectionComponent *BoxComponent::getParamConnection() const
{
    return dynamic_cast<ParamConnectionComponent *>(paramConnection.getComponent());
}

// Looks for the first outlet with held calls: counts of 0, 0, 3, 1 give held = 2. If there is no
// such outlet, or the box has no object, held stays -1 and the badge is removed.
void BoxComponent::notify_pendingoutletcalls()
{
    t_object *o = box ? jbox_get_object(box) : nullptr;
    const long outlets = o ? outlet_count(o) : 0;
    long held = -1;
    for (long i = 0; i < outlets && held < 0; ++i)
        if (jbox_getpendingoutletcallcount(reinterpret_cast<t_jbox *>(box), i) > 0)
            held = i;
    if (held < 0) {
        removePendingCallsBadge();
        return;
    }
    // An existing badge keeps the outlet it was made for.
    if (juce::Component *badge = pendingCallsBadge.getComponent()) {
        badge->repaint();
        return;
    }
    juce::Component *tools = owner ? owner->getToolsLayer() : nullptr;
    if (!tools)
        return;
    // The tools layer does not own the badge; the box keeps a pointer to it and deletes it in
    // removePendingCallsBadge.
    auto *badge = new PendingOutletCallsComponent(this, held);
    pendingCallsBadge = badge;
    tools->addAndMakeVisible(badge);
    badge->updateComponentBounds();
}

void BoxComponent::removePendingCallsBadge()
{
    // Deleting a JUCE component also takes it out of its parent, and deleting null does nothing,
    // so this can be called without a badge.
    delete pendingCallsBadge.getComponent();
    pendingCallsBadge = nullptr;
}

void BoxComponent::visualizeParamConnect(bool show)
{
    // The old hint goes first, so a repeated call rebuilds it from the current connection, and a
    // call with show false is just the removal.
    delete paramConnection.getComponent();
    paramConnection = nullptr;
    if (!show || !owner || !owner->getToolsLayer())
        return;
    t_object *patcher = jbox_get_patcher(box);
    auto *connector = patcher ? static_cast<t_object *>(object_attr_getobj(patcher, gensym("paramconnector"))) : nullptr;
    if (!connector)
        return;
    t_object *target = nullptr;
    t_symbol *label = nullptr;
    // The connector answers through the last two pointers. Both start as null, so if it leaves
    // either one unfilled no hint is made.
    object_method(connector, gensym("boxconnectinfo"), box, &target, &label);
    if (!target || !label)
        return;
    auto *hint = new ParamConnectionComponent(owner, this, target, label);
    paramConnection = hint;
    owner->getToolsLayer()->addAndMakeVisible(hint);
    hint->updateComponentBounds();
}
