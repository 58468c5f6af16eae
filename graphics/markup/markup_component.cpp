/*
 * Shows markup as hypertext, either directly or inside a scrolling viewport, and turns link clicks
 * into messages. The component listens to its own hypertext child and sends the owner "action"
 * with the clicked target. Bounds and border changes both end in resized(), which lays the text
 * out again.
 */
#include "graphics/markup/markup_component.h"

#include "zov/dispatch.h"
#include "zov/symbol.h"

MarkupComponent::MarkupComponent(t_object *o, bool withViewport) : owner(o)
{
    if (withViewport) {
        viewport = std::make_unique<juce::Viewport>();
        addAndMakeVisible(*viewport);
        hypertext = std::make_unique<HypertextComponent>(viewport.get());
        // False leaves ownership with the unique_ptr; the viewport would otherwise delete the
        // hypertext too.
        viewport->setViewedComponent(hypertext.get(), false);
        viewport->setWantsKeyboardFocus(false);
    } else {
        hypertext = std::make_unique<HypertextComponent>();
        addAndMakeVisible(*hypertext);
    }
    hypertext->addLinkListener(this);
}

MarkupComponent::~MarkupComponent()
{
    hypertext->removeLinkListener(this);
    if (viewport)
        viewport->setViewedComponent(nullptr, false);
    viewport.reset();
    hypertext.reset();
}

void MarkupComponent::setBorderSize(int size)
{
    borderSize = size;
    hypertext->setBorder(size, size);
    resized();
    repaint();
}

void MarkupComponent::paint(juce::Graphics &g)
{
    g.fillAll(backgroundColor);
}

void MarkupComponent::resized()
{
    if (viewport)
        viewport->setBounds(getLocalBounds());
    hypertext->setBounds(getLocalBounds());
    hypertext->relayout();
}

void MarkupComponent::linkClicked(HypertextComponent *, const juce::String &target)
{
    if (owner)
        object_method(owner, gensym("action"), const_cast<char *>(target.toRawUTF8()));
}
