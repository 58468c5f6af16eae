// A box component takes drags for its box, in its own coordinates, and gives
// the tooltip of its box's hint or of a hint object under the mouse.
#include "ui/patcherview/boxes/box_component.h"
#include "ui/patcherview/component/patcher_component.h"

#include "ui/editing/hittest.h"
#include "zov/attr.h"

#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/symbol.h"

// Offers the box as the receiver of a drag, with its view as the reference, and answers tooltip
// queries for it. getTooltipClientUnderMouse decides who speaks: null for nobody, this component
// for the box's own hint, or a client found by the owner. The text, bounds and delay methods each
// ask it again, so their answers follow the mouse and the box's state at that moment.
t_object *BoxComponent::getDragReceiver()
{
    setRecipientComponent(this);
    return box;
}

void *BoxComponent::getDragReference()
{
    return getView();
}

juce::TooltipClient *BoxComponent::getTooltipClientUnderMouse()
{
    PatcherComponent *owner = getOwner();
    if (!box || !owner)
        return nullptr;
    // An auto-locking box may speak in an unlocked patcher; other boxes need the patcher locked.
    if (owner->getAutoLockUnselected(box)) {
        // Only the box's body speaks, not its ports or margin.
        const juce::Point<float> at = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
        double x = 0, y = 0;
        // The hit test works in canvas coordinates, so the screen position is converted first.
        owner->screenToCanvas(juce::roundToInt(at.x), juce::roundToInt(at.y), x, y);
        _HitTestResult hit = HITTEST_NONE;
        long index = 0;
        jbox_hittest(box, getView(), 0, &hit, &index, x, y);
        if (hit != HITTEST_BOX)
            return nullptr;
    } else if (!owner->getLocked()) {
        return nullptr;
    }
    if (object_attr_getlong(box, _sym_hint_disabled) || jbox_get_hidden(box) ||
        object_attr_getlong(box, gensym("valuepopup")))
        return nullptr;
    // The box's own hint wins over a hint object under the mouse.
    if (const char *hint = jbox_get_hintstring(box); hint && hint[0])
        return this;
    if (jbox_get_zovclass(box) == gensym("hint"))
        return nullptr;
    return owner->getTooltipClientForHintObjectUnderMouse();
}

juce::String BoxComponent::getTooltip()
{
    juce::TooltipClient *client = getTooltipClientUnderMouse();
    if (!client)
        return {};
    if (client == this)
        return juce::String::fromUTF8(jbox_get_hintstring(box));
    return client->getTooltip();
}

void BoxComponent::updateTooltipBounds(const juce::String &text, juce::Point<int> position,
                                       juce::Rectangle<int> parentArea, juce::Rectangle<int> &bounds)
{
    juce::TooltipClient *client = getTooltipClientUnderMouse();
    if (!client)
        return;
    // Another client places its own tip if it has the hooks; otherwise the bounds stay as they
    // came.
    if (client != this) {
        if (auto *hooks = dynamic_cast<juce::TooltipClientHooks *>(client))
            hooks->updateTooltipBounds(text, position, parentArea, bounds);
        return;
    }
    const juce::Rectangle<int> s = getScreenBounds();
    const int w = bounds.getWidth(), h = bounds.getHeight();
    // Centres the tip under the box, half its height below. A box at x 100, 60 wide, with its
    // bottom at 200, puts a 40 by 20 tip at 110, 210, before it is moved to fit the parent area.
    bounds = juce::Rectangle<int>(s.getX() + s.getWidth() / 2 - w / 2, s.getBottom() + h / 2, w, h)
                 .constrainedWithin(parentArea);
}

int BoxComponent::getDelayBeforeTipAppears()
{
    juce::TooltipClient *client = getTooltipClientUnderMouse();
    if (!client)
        return 0;
    if (client != this) {
        auto *hooks = dynamic_cast<juce::TooltipClientHooks *>(client);
        return hooks ? hooks->getDelayBeforeTipAppears() : 0;
    }
    // Stays 0, meaning no delay, when the box has no "gethintdelay".
    long delay = 0;
    if (zgetfn(box, gensym("gethintdelay")))
        object_method(box, gensym("gethintdelay"), &delay);
    return static_cast<int>(delay);
}
