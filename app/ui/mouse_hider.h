// Hides the mouse pointer while the user types and shows it again once the
// mouse moves, is pressed or dragged.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MouseHider : public juce::MouseListener, public juce::Timer, public juce::DeletedAtShutdown {
public:
    ~MouseHider() override;

    /** The one instance, made on first use. */
    static MouseHider *getInstance();

    void hideUntilMouseMoves();
    /** Shows the pointer when it is more than 3 pixels from where hiding
        began (straight-line distance). */
    void pointerAt(juce::Point<float> screenPosition);

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseDown(const juce::MouseEvent &) override;
    void mouseDrag(const juce::MouseEvent &) override;
    void timerCallback() override;

    bool hidden = false;
    juce::Point<float> startPosition;

private:
    void showAgain();
};
