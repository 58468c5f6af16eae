/*
 * Paints two click-through markers that animate by timer. A tinge waits, then fades in steps and
 * deletes itself, so whoever keeps a pointer must notice its end or stop the timer with clear and
 * delete it. The palette target pulses until its owner removes it.
 */
#include "ui/patcherview/overlays/tinge_component.h"

TingeComponent::TingeComponent(ZoomController *zoom, juce::Rectangle<double> canvasRect, juce::Colour c)
    : ZoomableComponent(zoom), rect(canvasRect), colour(c)
{
    setInterceptsMouseClicks(false, false);
}

void TingeComponent::paint(juce::Graphics &g, const juce::AffineTransform &)
{
    const float zoom = controller ? static_cast<float>(controller->getZoom()) : 1.0f;
    g.setColour(colour.withAlpha(juce::jlimit(0.0f, 1.0f, opacity)));
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 9.0f * zoom);
}

void TingeComponent::startTimed(int milliseconds)
{
    startTimer(milliseconds);
}

void TingeComponent::startFading()
{
    fading = true;
    startTimer(100);
}

void TingeComponent::clear()
{
    opacity = 0;
    stopTimer();
    repaint();
}

void TingeComponent::timerCallback()
{
    // The first tick after startTimed ends the wait and switches to a tick every 100 ms.
    if (!fading) {
        fading = true;
        startTimer(100);
    }
    repaint();
    // 0.05 steps from 0.5 miss 0.05 itself by a rounding: allow for it.
    if (opacity <= 0.05f + 1e-4f) {
        // From 0.5 the tenth tick gets here, 900 ms after the first. No member may be touched
        // afterwards.
        delete this;
        return;
    }
    opacity -= 0.05f;
}

PaletteTargetComponent::PaletteTargetComponent(ZoomController *zoom, int px, int py)
    : ZoomableComponent(zoom), x(px), y(py)
{
    setInterceptsMouseClicks(false, false);
    startTimer(200);
}

void PaletteTargetComponent::paint(juce::Graphics &g, const juce::AffineTransform &)
{
    const float w = static_cast<float>(getWidth()), h = static_cast<float>(getHeight());
    g.setColour(juce::Colour(0xffff0000).withAlpha(juce::jlimit(0.0f, 1.0f, opacity)));
    // Inset by half the 4 pixel stroke, so the ring stays inside the bounds.
    g.drawRoundedRectangle(2, 2, w - 4, h - 4, 6, 4);
    g.fillRoundedRectangle(w / 2 - 3, h / 2 - 3, 6, 6, 2);
}

void PaletteTargetComponent::step()
{
    opacity += increment;
    // The turn comes one step past the limit, so 0.7 still rises to 0.8 before falling.
    if (opacity > 0.7f + 1e-4f)
        increment = -0.1f;
    else if (opacity < 0.3f - 1e-4f)
        increment = 0.1f;
    repaint();
}
