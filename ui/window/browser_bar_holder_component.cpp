/*
 * Fills a parent component with another component that a browser object supplies. The constructor
 * asks for that component by message and puts it inside, resized() keeps it at full size, and the
 * destructor reports the end to the notified object.
 */
#include "ui/window/browser_bar_holder_component.h"

#include "core/object/messages/dispatch.h"
#include "zov/symbol.h"

BrowserBarHolderComponent::BrowserBarHolderComponent(t_object *b, juce::Component *p) : browser(b), parent(p)
{
    if (p)
        p->addAndMakeVisible(this);
    // Stays null without a browser, and the holder is then empty.
    juce::Component *c = nullptr;
    if (browser)
        object_method(browser, gensym("patchercomponent"), &c);
    held = c;
    if (c) {
        c->setBounds(getBounds());
        addAndMakeVisible(c);
    }
    // Comes after held is set, so the resized() it causes reaches the child too.
    if (p)
        setBounds(0, 0, p->getWidth(), p->getHeight());
}

BrowserBarHolderComponent::~BrowserBarHolderComponent()
{
    if (juce::Component *p = parent.getComponent())
        p->removeComponentListener(this);
    if (t_object *o = notified)
        object_method(o, gensym("component_deleted"));
}

void BrowserBarHolderComponent::resized()
{
    if (juce::Component *c = held.getComponent())
        c->setBounds(getLocalBounds());
}

void BrowserBarHolderComponent::componentMovedOrResized(juce::Component &c, bool, bool wasResized)
{
    if (wasResized && &c == parent.getComponent())
        setBounds(0, 0, c.getWidth(), c.getHeight());
}
