#include "ui/window/patcher_frame_component.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

PatcherFrameComponent::PatcherFrameComponent(t_object *view) : ownerView(view)
{
    setWantsKeyboardFocus(false);
    juce::Component *c = nullptr;
    if (view)
        object_method(view, gensym("patchercomponent"), &c);
    patcherComponent = c;
    if (c)
        addAndMakeVisible(c);
    setToolbarMode(view && object_attr_getlong(view, gensym("toolbarvisible")) ? 2 : 0, false);
}

PatcherFrameComponent::~PatcherFrameComponent()
{
    // The view deletes its patcher component itself.
    if (juce::Component *c = patcherComponent.getComponent())
        removeChildComponent(c);
}

void PatcherFrameComponent::resized()
{
    if (juce::Component *c = patcherComponent.getComponent())
        c->setBounds(getPatcherComponentBoundsForPatcherFrameComponentBounds(getLocalBounds()));
}

void PatcherFrameComponent::setToolbarMode(int mode, bool)
{
    // Mode 2 needs a toolbar that can be unpinned.
    if (mode == 2) {
        t_symbol *id = ownerView ? object_attr_getsym(ownerView, gensym("toolbarid")) : nullptr;
        if (id != gensym("patchereditor") && id != gensym("dovaeditor9"))
            mode = 1;
    }
    toolbarMode = mode;
}
