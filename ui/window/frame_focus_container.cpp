/*
 * Keeps the keyboard focus of a patcher frame from getting lost when its window loses and regains
 * it. The container listens to the desktop's focus changes for as long as it lives and stores the
 * last focused descendant. When the container itself receives the focus, it passes it on to that
 * descendant or, with none stored, to the patcher.
 */
#include "ui/window/frame_focus_container.h"

#include "ui/patcherview/component/patcher_component.h"
#include "ui/window/patcher_frame_component.h"
#include "ui/window/zov_top_level_window.h"

#include "core/object/messages/dispatch.h"
#include "zov/attr.h"
#include "zov/kernel.h"
#include "zov/object.h"
#include "zov/symbol.h"

PatcherFrameComponentFocusContainer::PatcherFrameComponentFocusContainer(PatcherFrameComponent &f) : frame(f)
{
    setInterceptsMouseClicks(false, true);
    setWantsKeyboardFocus(true);
    if (juce::Desktop *desktop = zov_running_desktop())
        desktop->addFocusChangeListener(this);
}

PatcherFrameComponentFocusContainer::~PatcherFrameComponentFocusContainer()
{
    if (juce::Desktop *desktop = zov_running_desktop())
        desktop->removeFocusChangeListener(this);
}

void PatcherFrameComponentFocusContainer::focusGained(FocusChangeType)
{
    if (juce::Component *last = lastFocused.getComponent()) {
        // A stored component that is hidden still ends the search, so the focus then stays on the
        // container.
        if (last->isShowing())
            last->grabKeyboardFocus();
        return;
    }
    t_object *view = frame.getActivePatcherview();
    juce::Component *patcher = nullptr;
    if (view)
        object_method(view, gensym("patchercomponent"), &patcher);
    if (!patcher)
        return;
    if (auto *p = dynamic_cast<PatcherComponent *>(patcher); p && p->getContentComponent()) {
        if (juce::Component *canvas = p->getContentComponent(); canvas->isShowing())
            canvas->grabKeyboardFocus();
        return;
    }
    patcher->grabKeyboardFocus();
}

void PatcherFrameComponentFocusContainer::focusOfChildComponentChanged(FocusChangeType)
{
    juce::Component *focused = juce::Component::getCurrentlyFocusedComponent();
    if (!focused || (focused != this && !isParentOf(focused)))
        return;
    t_object *view = frame.getActivePatcherview();
    if (view && object_attr_getlong(view, gensym("active")) == 0)
        object_method(view, gensym("activate"), reinterpret_cast<void *>(1));
}

void PatcherFrameComponentFocusContainer::globalFocusChanged(juce::Component *focused)
{
    if (focused && isParentOf(focused))
        lastFocused = focused;
    else if (zov_target_flags_get() & 8)
        lastFocused = nullptr;
}
