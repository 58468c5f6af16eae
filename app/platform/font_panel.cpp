/*
 * Keeps one table of font panel callbacks and passes show, visibility and selection calls on to
 * it; a call whose callback is unset does nothing, or answers false.
 */
#include "app/platform/cocoa_utils_panels.h"

namespace {

cocoa_utils_fontpanel_window s_window{};

}

void cocoa_utils_fontpanel_register(const cocoa_utils_fontpanel_window *window)
{
    // Null empties the table again.
    s_window = window ? *window : cocoa_utils_fontpanel_window{};
}

void cocoa_utils_fontpanel_show(long show)
{
    if (s_window.show)
        s_window.show(show);
}

bool cocoa_utils_fontpanel_isvisible()
{
    return s_window.isvisible && s_window.isvisible();
}

void cocoa_utils_fontpanel_setselection(const char *name, const t_jrgba *colour, long fixedwidthonly, long several,
                                        double size)
{
    if (s_window.setselection)
        s_window.setselection(name, colour, fixedwidthonly, several, size);
}
