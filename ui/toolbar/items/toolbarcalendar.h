// The toolbar's calendar ("toolbarcalendar"): this month as a grid of tiny
// days with today marked; a click opens or closes the calendar window.
#pragma once

#include "ui/toolbar/toolbar_control_component.h"

class ToolbarCalendarComponent;

typedef struct _toolbarcalendar {
    t_object ob;
    PatcherToolbarItemComponent *owner;
    t_jcontrol *control;
    ToolbarCalendarComponent *component;
} t_toolbarcalendar;

class ToolbarCalendarComponent : public ToolbarControlComponent {
public:
    using ToolbarControlComponent::ToolbarControlComponent;
    void mouseDown(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;

    /** The day's rectangle in a W by H entry for a month whose 1st lies in
        column first; days run left to right in rows of seven. */
    static juce::Rectangle<int> dayRect(int width, int height, int first, int day);
    /** The column of the 1st: first Sunday-based, moved for a week that
        starts on Monday (firstweekday 2). */
    static int firstColumn(int first, long firstweekday);
    /** Draws the month of date. */
    void paintMonth(juce::Graphics &g, const juce::Time &date);
};

extern "C" {

ZOV_API void toolbarcalendar_initclass(void);

}
