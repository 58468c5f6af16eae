#include "ui/toolbar/patcher_toolbar_component.h"

#include "app/ui/theme_colour.h"
#include "zov/symbol.h"

#include <algorithm>

ToolbarProgressComponent::ToolbarProgressComponent() : colourName(gensym("toolbar_active_unique"))
{
    setInterceptsMouseClicks(false, false);
}

void ToolbarProgressComponent::setColourName(t_symbol *name)
{
    if (!name || name == colourName)
        return;
    colourName = name;
    repaint();
}

void ToolbarProgressComponent::setProgress(double p)
{
    p = std::clamp(p, 0.0, 1.0);
    if (p == progress)
        return;
    progress = p;
    repaint();
}

void ToolbarProgressComponent::paint(juce::Graphics &g)
{
    juce::Colour colour = juce::Colours::transparentBlack;
    jcolor_getjucecolor(colourName, colour);
    g.setColour(colour);
    g.fillRect(getLocalBounds().toFloat().withWidth(static_cast<float>(getWidth() * progress)));
}

PatcherToolbarComponent::PatcherToolbarComponent(Position p) : position(p)
{
    if (isVertical())
        setSize(thickness, 0);
    else
        setSize(0, thickness);
}

PatcherToolbarComponent::~PatcherToolbarComponent() = default;

ToolbarProgressComponent *PatcherToolbarComponent::addProgressBar()
{
    progressBar = std::make_unique<ToolbarProgressComponent>();
    addAndMakeVisible(*progressBar);
    resized();
    return progressBar.get();
}

void PatcherToolbarComponent::resized()
{
    // The indicator runs along the toolbar's inner edge.
    if (progressBar)
        progressBar->setBounds(isVertical() ? getLocalBounds().removeFromRight(2) : getLocalBounds().removeFromTop(2));
}

bool PatcherToolbarComponent::isWindowActive() const
{
    const auto *window = findParentComponentOfClass<juce::TopLevelWindow>();
    return window && window->isActiveWindow();
}
