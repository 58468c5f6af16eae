// The colour panel and the font panel in the desktop's form: one shared
// colour window with a colour selector, and the program's own font panel
// window once one is registered.
#pragma once

#include "zov/jgraphics.h"
#include "zov/types.h"

namespace juce {
class Component;
}

/** Makes the shared panel's target on first use; changes go to the receiver. */
void cocoa_utils_colorpanel_init(t_object *receiver);
/** Shows the panel with the colour (not reported back), alpha per switch. */
void cocoa_utils_colorpanel_show(const t_jrgba *colour, long alpha);
/** Sets the panel's colour, unless a change is being passed on. */
void cocoa_utils_colorpanel_setcolor(const t_jrgba *colour);
/** Whether the shared colour window is showing (tests). */
bool cocoa_utils_colorpanel_isshowing();
/** The shared colour window, or null (tests). */
juce::Component *cocoa_utils_colorpanel_window();

// What the program's own font panel window does, once a later part of the
// program registers it.
struct cocoa_utils_fontpanel_window {
    void (*show)(long show);
    bool (*isvisible)();
    void (*setselection)(const char *name, const t_jrgba *colour, long fixedwidthonly, long several, double size);
};

void cocoa_utils_fontpanel_register(const cocoa_utils_fontpanel_window *window);
void cocoa_utils_fontpanel_show(long show);
bool cocoa_utils_fontpanel_isvisible();
void cocoa_utils_fontpanel_setselection(const char *name, const t_jrgba *colour, long fixedwidthonly, long several,
                                        double size);
