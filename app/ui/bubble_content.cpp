// Fading, hiding and following a target. A bubble may delete itself in its
// own callbacks: nothing touches a member after that.
#include "app/ui/bubble_component.h"

#include <array>

MyBubbleContentComponent::~MyBubbleContentComponent()
{
    unwatch();
}

void MyBubbleContentComponent::setFadeTimes(int in, int out)
{
    fadeInMs = in;
    fadeOutMs = out;
}

void MyBubbleContentComponent::unwatch()
{
    if (target)
        target->removeComponentListener(this);
    // Null means nothing is watched, so a second call from the destructor does nothing.
    target = nullptr;
}

void MyBubbleContentComponent::appear()
{
    if (fadeInMs > 0)
        juce::Desktop::getInstance().getAnimator().fadeIn(this, fadeInMs);
    else
        setVisible(true);
}

// The animator fades a snapshot of the bubble, so the bubble itself can go at once. It must have
// been made with new, and a caller must not use it afterwards.
void MyBubbleContentComponent::fadeOutAndDelete()
{
    stopTimer();
    if (fadeOutMs > 0)
        juce::Desktop::getInstance().getAnimator().fadeOut(this, fadeOutMs);
    delete this;
}

namespace {

// The front visible desktop window holding the screen point, leaving out one.
juce::Component *window_at(juce::Point<int> p, const juce::Component *skip)
{
    juce::Desktop &desktop = juce::Desktop::getInstance();
    // The desktop lists its windows from back to front, so the search runs down from the last.
    for (int i = desktop.getNumComponents(); --i >= 0;) {
        juce::Component *c = desktop.getComponent(i);
        if (c != skip && c->isVisible() && c->getScreenBounds().contains(p))
            return c;
    }
    return nullptr;
}

}

bool MyBubbleContentComponent::showContentAt(juce::Component *newTarget)
{
    // For the same target again, a running fade is stopped, the bubble brought back and the hide
    // delay restarted. Its place needs no work, since componentMovedOrResized follows the target.
    if (newTarget && newTarget == target) {
        juce::Desktop::getInstance().getAnimator().cancelAnimation(this, false);
        appear();
        stopTimer();
        if (hideDelayMs > 0)
            startTimer(hideDelayMs);
        return false;
    }
    const bool hadTarget = target != nullptr;
    unwatch();
    if (!newTarget)
        return false;
    const juce::Rectangle<int> area = newTarget->getScreenBounds();
    // The bubble is placed and the target watched before the visibility checks, so a false result
    // from them still leaves it following the target.
    setPosition(area);
    newTarget->addComponentListener(this);
    target = newTarget;
    if (!juce::Process::isForegroundProcess())
        return false;

    // Each corner's last pixel, so that a target flush with its window's
    // edge is still inside it.
    const std::array<juce::Point<int>, 4> corners = {
        area.getTopLeft(), juce::Point<int>(area.getRight() - 1, area.getY()),
        juce::Point<int>(area.getX(), area.getBottom() - 1), juce::Point<int>(area.getRight() - 1, area.getBottom() - 1)};
    juce::Component *own = newTarget->getTopLevelComponent();
    bool allOwn = true, coversOne = false;
    // All four corners must show the target's own window in front, the bubble left out. A bubble
    // that already had a target is shown too when it is itself the front window at one corner, as
    // when the new target lies partly under it.
    for (const juce::Point<int> &p : corners) {
        allOwn = allOwn && window_at(p, this) == own;
        coversOne = coversOne || (isVisible() && getScreenBounds().contains(p) && window_at(p, nullptr) == this);
    }
    if (!((hadTarget && coversOne) || allOwn))
        return false;
    appear();
    // With the mouse over the bubble, mouseExit starts the delay instead.
    if (hideDelayMs > 0 && !mouseIsOver)
        startTimer(hideDelayMs);
    return true;
}

void MyBubbleContentComponent::mouseEnter(const juce::MouseEvent &)
{
    mouseIsOver = true;
    stopTimer();
}

void MyBubbleContentComponent::mouseExit(const juce::MouseEvent &)
{
    mouseIsOver = false;
    if (hideDelayMs > 0)
        startTimer(hideDelayMs);
}

void MyBubbleContentComponent::timerCallback()
{
    fadeOutAndDelete();
}

void MyBubbleContentComponent::componentMovedOrResized(juce::Component &c, bool, bool)
{
    if (&c == target)
        setPosition(c.getScreenBounds());
}

void MyBubbleContentComponent::componentBeingDeleted(juce::Component &)
{
    unwatch();
    delete this;
}

void MyBubbleContentComponent::componentVisibilityChanged(juce::Component &c)
{
    if (!c.isVisible()) {
        unwatch();
        delete this;
    }
}

void MyBubbleContentComponent::componentParentHierarchyChanged(juce::Component &c)
{
    // Unlike isVisible, isShowing also asks the parents and the window, so a target taken off the
    // screen with its parent ends the bubble too.
    if (!c.isShowing()) {
        unwatch();
        delete this;
    }
}
