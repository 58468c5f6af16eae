// The display rectangles of the desktop, from JUCE's displays.
#include "graphics/draw/draw_records.h"
#include "graphics/draw/desktop_state.h"

#include <juce_gui_basics/juce_gui_basics.h>

extern "C" {

void jmonitor_getdisplayrect(long workarea, long displayindex, t_rect *rect)
{
    if (!rect)
        return;
    *rect = {0, 0, 0, 0};
    // Headless there are no displays, and asking the desktop would open one.
    if (!jgraphics_desktop_running())
        return;
    const auto &displays = juce::Desktop::getInstance().getDisplays().displays;
    if (displayindex < 0 || displayindex >= displays.size())
        return;
    const auto &d = displays.getReference(static_cast<int>(displayindex));
    juce::Rectangle<int> r = workarea ? d.userArea : d.totalArea;
    *rect = {double(r.getX()), double(r.getY()), double(r.getWidth()), double(r.getHeight())};
}

}
