// The look-and-feel that every patcher viewport shares: the application's,
// with scroll bars that follow the "Show Scroll Bars" preference.
#pragma once

#include "app/ui/zov_look_and_feel.h"

class PatcherLookAndFeel : public ZovLookAndFeel {
public:
    /** 700 ms when the bars show dynamically, else 0 (always shown). */
    int getScrollbarFadeOutTime() override;
    /** 15 for bars always shown, 11 for fading ones. */
    int getDefaultScrollbarWidth() override;
    /** The preference "setscrollbarmode" (the application's "scrollbarmode") with "System Default" (2) as the
        platform's answer: X11 has no scroller style, so legacy bars (1). */
    static long effectiveScrollbarMode();
};
