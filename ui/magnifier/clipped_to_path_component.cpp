#include "ui/magnifier/clipped_to_path_component.h"

#include "app/ui/theme_colour.h"

ClippedToPathComponent::ClippedToPathComponent()
{
    holder = std::make_unique<PeerHolderComp>(*this);
    holder->setVisible(true);
    holder->addToDesktop(0);
    holderPeer = holder->getPeer();
    resized();
}

ClippedToPathComponent::~ClippedToPathComponent()
{
    if (content && holder)
        holder->removeChildComponent(content);
    holderPeer = nullptr;
    holder.reset();
}

void ClippedToPathComponent::setContentComponent(juce::Component *component)
{
    if (content)
        holder->removeChildComponent(content);
    content = component;
    if (content) {
        holder->addAndMakeVisible(content);
        resized();
    }
}

void ClippedToPathComponent::setClippingPath(const juce::Path &path)
{
    clippingPath = path;
    repaint();
}

bool ClippedToPathComponent::isComponentContentComponentOrHolderComponent(const juce::Component *component) const
{
    return component && (component == content || component == holder.get());
}

bool ClippedToPathComponent::hitTest(int x, int y)
{
    return juce::Component::hitTest(x, y) && clippingPath.contains(static_cast<float>(x), static_cast<float>(y), 1.0f);
}

void ClippedToPathComponent::resized()
{
    if (!holder)
        return;
    holder->setSize(getWidth(), getHeight());
    if (content)
        content->setBounds(holder->getLocalBounds());
}

void ClippedToPathComponent::paint(juce::Graphics &g)
{
    if (!holder || holder->getWidth() <= 0 || holder->getHeight() <= 0)
        return;
    const juce::Rectangle<int> clip = g.getClipBounds();
    const int w = std::max(holder->getWidth(), clip.getRight()), h = std::max(holder->getHeight(), clip.getBottom());
    juce::Image image(juce::Image::ARGB, w, h, false);
    image.clear(clip, juce::Colours::transparentBlack);
    {
        juce::Graphics ig(image);
        ig.reduceClipRegion(clip);
        holder->paintEntireComponent(ig, false);
    }
    g.setFillType(juce::FillType(image, juce::AffineTransform()));
    g.fillPath(clippingPath);
    g.setColour(theme_colour("formatpalette_background"));
    g.strokePath(clippingPath, juce::PathStrokeType(5.0f));
}

// The event goes to the holder's window as if the content were clicked there.
void ClippedToPathComponent::forward(const juce::MouseEvent &e)
{
    if (!holderPeer)
        return;
    holderPeer->handleMouseEvent(e.source.getType(), e.position, e.mods, e.pressure, e.orientation,
                                 e.eventTime.toMilliseconds());
}

void ClippedToPathComponent::mouseMove(const juce::MouseEvent &e)
{
    forward(e);
}

void ClippedToPathComponent::mouseEnter(const juce::MouseEvent &e)
{
    forward(e);
}

void ClippedToPathComponent::mouseExit(const juce::MouseEvent &e)
{
    forward(e);
}

void ClippedToPathComponent::mouseDown(const juce::MouseEvent &e)
{
    forward(e);
}

void ClippedToPathComponent::mouseDrag(const juce::MouseEvent &e)
{
    forward(e);
}

void ClippedToPathComponent::mouseUp(const juce::MouseEvent &e)
{
    forward(e);
}

void ClippedToPathComponent::mouseWheelMove(const juce::MouseEvent &e, const juce::MouseWheelDetails &wheel)
{
    if (holderPeer)
        holderPeer->handleMouseWheel(e.source.getType(), e.position, e.eventTime.toMilliseconds(), wheel);
    else
        juce::Component::mouseWheelMove(e, wheel);
}
