// The play circle's figure in one patcher view; a press flips the icon.
#pragma once

#include "zov/types.h"

#include <juce_gui_basics/juce_gui_basics.h>

class PlayCircleComponent : public juce::Component
{
public:
    explicit PlayCircleComponent(t_object *box) noexcept : box(box) {}

    void mouseDown(const juce::MouseEvent &) override;
    void mouseUp(const juce::MouseEvent &) override;
    void paint(juce::Graphics &g) override;
    /** Not playing and no progress, repainted when either changes. */
    void initializePreview();
    /** Shows the pause icon when playing, repainting on a change. */
    void setPlaying(bool on);

    t_object *box;
    bool pressed = false;
    bool playing = false;
    double progress = 0;
};
