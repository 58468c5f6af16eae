/*
 * Carries a text from an engine object to a bubble at its box. popup_show stores the request under
 * a lock and triggers an asynchronous update; that update copies the request, creates the bubble
 * if there is none, and shows it. The three functions are reached through a table registered
 * during static initialisation.
 */
#include "app/ui/object_popup.h"

#include "app/interfaces/popup_operations.h"
#include "ui/patcherview/component/patcher_component.h"

#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/obex.h"
#include "zov/object.h"
#include "zov/symbol.h"

PopupComponent::PopupComponent(BoxComponent *box) : boxComponent(box)
{
    setFadeTimes(0, 250);
    hideDelayMs = 1500;
    setShowArrow(true);
    arrowDistance = 1;
    activityIndicator = std::make_unique<ActivityIndicator>(*this, juce::Colour(255, 230, 128), juce::Colour(153, 153, 153));
    // The pointer over the bubble holds it open.
    setInterceptsMouseClicks(true, false);
}

Popper::~Popper()
{
    // A pending update must not run on a destroyed object. The bubble may already have deleted
    // itself; the pointer is then null and delete does nothing.
    cancelPendingUpdate();
    delete popupComponent.getComponent();
}

void Popper::show(t_object *x, const char *newText)
{
    // Calls made before the update runs collapse into one: after three quick calls only the last
    // object and text are used.
    const juce::ScopedLock hold(lock);
    object = x;
    text = juce::String::fromUTF8(newText ? newText : "");
    triggerAsyncUpdate();
}

// Goes from the object to its box, patcher, first view and patcher component, and gives null at
// the first one missing.
BoxComponent *object_popup_boxcomponent(t_object *x)
{
    t_object *box = nullptr;
    if (!x || object_obex_lookup(x, gensym("#B"), &box) != ERR_NONE || !box)
        return nullptr;
    t_object *patcher = jbox_get_patcher(box);
    t_object *view = patcher ? jpatcher_get_firstview(patcher) : nullptr;
    if (!view)
        return nullptr;
    auto *patcherComponent = static_cast<PatcherComponent *>(object_method(view, gensym("patchercomponent")));
    return patcherComponent ? patcherComponent->getBoxComponent(box) : nullptr;
}

void Popper::handleAsyncUpdate()
{
    juce::String shown;
    t_object *x = nullptr;
    {
        // Held only for the copy, so a thread calling show does not wait for the interface work
        // below.
        const juce::ScopedLock hold(lock);
        shown = text;
        x = object;
    }
    if (!popupComponent && x) {
        // Any step failing shows nothing; the next update tries again.
        if (BoxComponent *box = object_popup_boxcomponent(x))
            popupComponent = new PopupComponent(box);
    }
    PopupComponent *popup = popupComponent.getComponent();
    if (!popup)
        return;
    // The window ignores key presses, so typing stays with the window that has the focus.
    if (!popup->isOnDesktop())
        popup->addToDesktop(juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
    popup->setText(shown);
    // The bubble may delete itself here (its box gone): nothing after it.
    if (popup->showContentAt(popup->boxComponent))
        if (PopupComponent *still = popupComponent.getComponent(); still && still->activityIndicator)
            still->activityIndicator->blink();
}

t_object *popup_new()
{
    // The handle is only a disguised Popper pointer, not a real engine object, so pass it to
    // nothing but popup_free and popup_show.
    return reinterpret_cast<t_object *>(new Popper);
}

void popup_free(t_object *popup)
{
    delete reinterpret_cast<Popper *>(popup);
}

void popup_show(t_object *popup, t_object *x, const char *text)
{
    if (popup)
        reinterpret_cast<Popper *>(popup)->show(x, text);
}

namespace {

const zov_popup_operations s_operations{popup_new, popup_free, popup_show};

// The application table's popup slots lead here once the toolkit is linked.
const bool s_installed = [] {
    // The table is passed by address, so it must have static storage. It is defined above this
    // initialiser and is therefore ready when this runs.
    zov_core_interface_set_popups(&s_operations);
    return true;
}();

}
