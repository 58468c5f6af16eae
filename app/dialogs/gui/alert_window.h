// Alerts and text dialogs shown with the toolkit's alert window.
#pragma once

#include "app/dialogs/alerts.h"

namespace juce {
class AlertWindow;
class Component;
}

// The button pressed (0 to 2), or -1 for Escape or closing; kAlertNotShown
// at once while the toolkit is not running.
int alert_window_show(const alert_request &request);
text_answer alert_window_showtext(const text_request &request);
// The window on the desktop whose native handle is the view (what a window
// object's "getsyswind" answers); null when none is.
juce::Component *alert_window_owner(void *view);
// Called with the window just before its modal loop starts (tests press its
// buttons from here); null for none.
void alert_window_setonshow(void (*fn)(juce::AlertWindow &window));
