/*
 * Hides the cursor and brings it back on mouse activity. Hiding records the pointer's position and
 * starts a global mouse listener and a timer; moves and timer ticks both go through pointerAt,
 * while a press or drag reveals at once. showAgain undoes every step together.
 */
#include "app/ui/mouse_hider.h"

namespace {

MouseHider *s_instance = nullptr;
// Polling also notices movement outside the application's own windows, where the listener gets no
// events.
constexpr int kCheckMs = 200;
constexpr float kStillDistance = 3.0f;

juce::MouseInputSource main_pointer()
{
    return juce::Desktop::getInstance().getMainMouseSource();
}

}

MouseHider::~MouseHider()
{
    // Unregisters the listener before the object goes.
    if (hidden)
        showAgain();
    if (s_instance == this)
        s_instance = nullptr;
}

MouseHider *MouseHider::getInstance()
{
    if (!s_instance)
        s_instance = new MouseHider;
    return s_instance;
}

void MouseHider::hideUntilMouseMoves()
{
    // Keeps the first start position, so small movements add up across repeated calls.
    if (hidden)
        return;
    juce::Desktop::getInstance().addGlobalMouseListener(this);
    startPosition = main_pointer().getScreenPosition();
    main_pointer().hideCursor();
    startTimer(kCheckMs);
    hidden = true;
}

void MouseHider::pointerAt(juce::Point<float> screenPosition)
{
    if (hidden && screenPosition.getDistanceFrom(startPosition) > kStillDistance)
        showAgain();
}

void MouseHider::showAgain()
{
    juce::Desktop::getInstance().removeGlobalMouseListener(this);
    main_pointer().revealCursor();
    stopTimer();
    hidden = false;
}

void MouseHider::mouseMove(const juce::MouseEvent &e)
{
    pointerAt(e.getScreenPosition().toFloat());
}

void MouseHider::mouseDown(const juce::MouseEvent &)
{
    if (hidden)
        showAgain();
}

void MouseHider::mouseDrag(const juce::MouseEvent &)
{
    if (hidden)
        showAgain();
}

void MouseHider::timerCallback()
{
    pointerAt(main_pointer().getScreenPosition());
}
