// The toolbar's CPU meter ("toolbarcpumeter"): the audio engine's CPU load,
// or the frame rate of one of the patcher's video worlds; a click cycles
// through them.
#pragma once

#include "ui/toolbar/toolbar_control_component.h"
#include "zov/clock.h"
#include "zov/qelem.h"

#include <string>
#include <vector>

class ToolbarCpuMeterComponent;

typedef struct _toolbarcpumeter {
    t_object ob;
    PatcherToolbarItemComponent *owner;
    t_jcontrol *control;
    ToolbarCpuMeterComponent *component;
    t_object *view;
    std::vector<t_object *> *worlds;
    t_object *current;
    char mode; // 0 audio CPU, 1 a world's frame rate
    t_clock *clock;
    t_qelem *qelem;
    char caption[256];
} t_toolbarcpumeter;

class ToolbarCpuMeterComponent : public ToolbarControlComponent {
public:
    using ToolbarControlComponent::ToolbarControlComponent;
    void mouseDown(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;

    /** What the meter shows and whether it is drawn disabled; false when
        nothing is drawn. */
    bool text(juce::String &shown, bool &disabled) const;
};

// Copies text into a buffer of size bytes, cut before a character that
// would not fit whole.
void cpumeter_copy_utf8(char *buffer, size_t size, const std::string &text);

extern "C" {

ZOV_API void toolbarcpumeter_initclass(void);

}
