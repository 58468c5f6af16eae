// The toolbar's output meter ("toolbarmeterslider"): the patcher's output
// levels as segmented bars, with a knob setting the output gain through the
// audio engine's mixer objects.
#pragma once

#include "ui/toolbar/toolbar_control_component.h"

#include <vector>

class ToolbarMeterSliderComponent;

typedef struct _toolbarmeterslider {
    t_object ob;
    PatcherToolbarItemComponent *owner;
    t_jcontrol *control;
    ToolbarMeterSliderComponent *component;
    t_object *mixerOwner;  // not owned
    t_object *global;      // "mixer_global", owned
    t_object *gainControl; // "mixer_gaincontrol", owned and watched
    t_object *meter;       // "mixer_audiometer", owned
} t_toolbarmeterslider;

class ToolbarMeterSliderComponent : public ToolbarControlComponent, private juce::Timer {
public:
    /** Slider value 127 is +10 dB, value 100 unity gain. */
    static constexpr double kGainMidiPower = 4.816783015053441;
    static constexpr int kMaxMeters = 16;

    ToolbarMeterSliderComponent(PatcherToolbarItemComponent *item, t_toolbarmeterslider *object, t_jcontrol *control);
    ~ToolbarMeterSliderComponent() override;

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override { mouseDown(e); }
    void mouseUp(const juce::MouseEvent &e) override { mouseDown(e); }
    void enablementChanged() override;
    void paint(juce::Graphics &g) override;
    void timerCallback() override;

    std::vector<juce::Rectangle<int>> getMeterBounds() const;
    void drawMeter(juce::Graphics &g, int i, juce::Rectangle<int> r, juce::Colour bright, juce::Colour base) const;
    bool isLocal() const;

    int getMeterCount() const noexcept { return meterCount; }
    int getLevel(int i) const noexcept { return levels[i]; }
    /** How many times the levels or their count changed. */
    int getChanges() const noexcept { return changes; }

    /** A peak in dB as a meter level, 0..127. */
    static int levelOf(double dB);
    /** The slider value of a press at y in a component h high; false when
        the component leaves no room to slide. */
    static bool valueAt(int y, int h, int &value);
    /** The slider value of a gain, and back. */
    static int valueOfGain(double gain);
    static double gainOfValue(int value);

private:
    void changed();

    t_toolbarmeterslider *owner;
    int levels[kMaxMeters] = {};
    double peaksShown[kMaxMeters] = {-200, -200, -200, -200, -200, -200, -200, -200,
                                     -200, -200, -200, -200, -200, -200, -200, -200};
    int meterCount = 2;
    int changes = 0;
};

// Finds the mixer owner and makes the mixer objects still missing.
void toolbarmeterslider_setup(t_toolbarmeterslider *x);

extern "C" {

ZOV_API void toolbarmeterslider_initclass(void);

}
