/*
 * Reads the drawer's width once from the view's controller, then keeps whichever component it is
 * given filling the whole drawer.
 */
#include "ui/window/drawer_component.h"

#include "zov/attr.h"
#include "zov/symbol.h"

DrawerComponent::DrawerComponent(juce::Component &f, t_object *view) : frame(f)
{
    controller = view ? object_attr_getobj(view, gensym("drawercontroller")) : nullptr;
    const long width = controller ? object_attr_getlong(controller, gensym("drawerwidth")) : 0;
    // Limited before the cast: a negative width becomes 0 and anything above 1048576 is cut to
    // that.
    storedWidth = static_cast<int>(juce::jlimit(0L, 1L << 20, width));
    setSize(storedWidth, frame.getHeight());
}

void DrawerComponent::setContentComponent(juce::Component *c)
{
    if (c == content.getComponent())
        return;
    if (juce::Component *old = content.getComponent())
        removeChildComponent(old);
    content = c;
    if (!c)
        return;
    c->setTopLeftPosition(0, 0);
    addAndMakeVisible(c);
    // Called directly because a new child does not change the drawer's own size.
    resized();
}

void DrawerComponent::resized()
{
    if (juce::Component *c = content.getComponent())
        c->setBounds(getLocalBounds());
}
