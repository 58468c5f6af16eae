// Quick record: one controller for the application records its whole audio
// output to a WAV file in the user's "Recordings" folder; toolbar items
// ("toolbarquickrecord") show a pulsing button and the elapsed time.
#pragma once

#include "ui/toolbar/toolbar_control_component.h"
#include "ui/toolbar/items/toolbarquickrecord_api.h"
#include "zov/zstring.h"

class ToolbarQuickRecordComponent;

typedef struct _toolbarquickrecord_controller {
    t_object ob;
    t_object *patcher;  // the hidden recording patcher, owned
    t_object *recorder; // "sfrecord~"
    t_object *output;   // "dac~"
    t_object *timeBox;  // "flonum", watched
    double time;        // elapsed ms while recording, else 0
    char recording;
    t_string *lastFile; // name of the last recording started, owned
} t_toolbarquickrecord_controller;

typedef struct _toolbarquickrecord {
    t_object ob;
    PatcherToolbarItemComponent *owner;
    t_jcontrol *control;
    ToolbarQuickRecordComponent *component;
    char caption[256];
} t_toolbarquickrecord;

class ToolbarQuickRecordComponent : public ToolbarControlComponent, private juce::Timer {
public:
    static constexpr int kPhaseMs = 240;

    using ToolbarControlComponent::ToolbarControlComponent;
    ~ToolbarQuickRecordComponent() override { stopTimer(); }

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseMove(const juce::MouseEvent &) override {}
    void mouseDrag(const juce::MouseEvent &) override {}
    void mouseUp(const juce::MouseEvent &) override {}
    void paint(juce::Graphics &g) override;
    void timerCallback() override;

    /** The button's radius and whether its inner dot shows, by the state. */
    static float radiusOf(bool recording, bool audioOn, int phase);
    static bool dotShown(bool recording, bool audioOn, int phase);
    int getPhase() const noexcept { return phase; }

private:
    int phase = 0;
};

// The controller, made on first need and kept for the application's life.
t_toolbarquickrecord_controller *toolbarquickrecord_controller(void);
// "Recording %02d:%02d" of the time, or "Waiting to Record" with audio off.
std::string quickrecord_caption(double ms, bool audioOn);
