/*
 * Decides which mouse events a box with an embedded patcher view takes, and draws the outline
 * around it. JUCE asks the box's hitTest before those of its children, so a false there lets a
 * click pass both the box and the embedded view. The hitTest of PatcherComponent is defined here
 * as well, because the two must agree: for a locked drag-scroll the box accepts the point and the
 * embedded view declines it.
 */
#include "ui/patcherview/valuepopup/view_holder_box_component.h"

#include "ui/editing/hittest.h"
#include "app/prefs/preferences_options.h"
#include "ui/editing/jboxview.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/text/textfield_component.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

namespace {

// A null box reads as 0, so each option tested through this counts as off.
long box_long(t_object *box, const char *name)
{
    return box ? static_cast<long>(object_attr_getlong(box, gensym(name))) : 0;
}

}

ViewHolderBoxComponent::ViewHolderBoxComponent(PatcherComponent *o, t_object *b) : BoxComponent(o, b)
{
    if (b)
        object_attr_setlong(b, gensym("growboth"), 1);
    // The component takes no clicks on itself but leaves its children able to receive them.
    setInterceptsMouseClicks(false, true);
    if (TextfieldComponent *t = getTextField())
        t->setVisible(false);
}

ViewHolderBoxComponent::~ViewHolderBoxComponent()
{
    // The embedded view is its contained view's to free.
    forgetContainedComponent();
}

bool ViewHolderBoxComponent::lockedDragScroll() const
{
    return box_long(box, "lockeddragscroll") == 1;
}

bool ViewHolderBoxComponent::hitTest(int x, int y)
{
    if (owner && owner->getLocked()) {
        const juce::ModifierKeys mods = juce::ModifierKeys::currentModifiers;
        // Claims the point for the box even where the embedded patcher is empty, so this test
        // comes before the "clickthrough" one.
        if (lockedDragScroll() && mods.isCommandDown() && mods.isShiftDown())
            return true;
        if (box_long(box, "clickthrough") && getNumChildComponents() > 0) {
            t_object *contained = jboxview_find_containedview(box, getView());
            void *answer = nullptr;
            // The contained view writes its component into answer; if it does not, answer stays
            // null and the base class decides.
            if (contained)
                object_method(contained, gensym("patchercomponent"), &answer);
            auto *inner = static_cast<PatcherComponent *>(answer);
            if (inner) {
                // The point arrives relative to this box, while the patcher's hit test works in
                // the embedded view's canvas coordinates.
                const juce::Point<double> p =
                    inner->componentPositionToCanvas(this, juce::Point<float>(static_cast<float>(x), static_cast<float>(y)));
                _HitTestResult part = HITTEST_NONE;
                const long hit = jpatcher_hittest(inner->patcher, contained, &part, nullptr, nullptr, p.x, p.y);
                // Empty parts of the embedded patcher let the click through to what lies beneath.
                if (hit == 0 && part == HITTEST_NONE)
                    return false;
            }
        }
    }
    return BoxComponent::hitTest(x, y);
}

void ViewHolderBoxComponent::paintOverChildren(juce::Graphics &g, const juce::AffineTransform &t)
{
    t_object *view = getView();
    if (box && view) {
        juce::Colour colour;
        bool outline = true;
        // A visible border wins over the lock state: black whether locked or not. Without it an
        // unlocked view gets light blue and a locked one no outline.
        if (box_long(box, "viewvisibility") && box_long(box, "border"))
            colour = juce::Colour(0xFF000000);
        else if (!(owner && owner->getLocked()))
            colour = juce::Colour(0xFFADD8E6);
        else
            outline = false;
        if (outline) {
            juce::Graphics::ScopedSaveState state(g);
            g.addTransform(t);
            const t_rect r = boxRect();
            g.setColour(colour);
            // The box starts 7 units inside the component: a box of 100 by 50 is outlined from (7,
            // 7) to (107, 57), before the transform is applied.
            g.drawRect(juce::Rectangle<double>(7, 7, r.width, r.height).toFloat(), 1.0f);
        }
    }
    BoxComponent::paintOverChildren(g, t);
}

bool PatcherComponent::hitTest(int x, int y)
{
    // The parent is a holder only for an embedded view; any other patcher component goes straight
    // to the JUCE test.
    auto *holder = dynamic_cast<ViewHolderBoxComponent *>(getParentComponent());
    if (holder && getLocked()) {
        const juce::ModifierKeys mods = juce::ModifierKeys::currentModifiers;
        // The same keys as in the holder's hitTest: declining here leaves the holder as the
        // component that is hit.
        if (holder->lockedDragScroll() && mods.isCommandDown() && mods.isShiftDown())
            return false;
        if (g_prefs.helpinlockedpatchers && mods.isAltDown())
            return false;
    }
    return juce::Component::hitTest(x, y);
}
