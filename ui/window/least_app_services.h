// The window object stands on the application's menus, dialogs and recent
// files (app/dialogs/alerts.h, app/dialogs/file_dialogs.h,
// app/interface/jmenu_records.h, app/interface/window_menu.h,
// app/services/recent_items.h). Until those modules are linked, weak least
// forms answer: every save dialog as cancelled, the save-changes question
// through the dialog table, the menu calls as nothing to do.
#pragma once

extern "C" {

// Whether a no-cancel request waits for the next save-changes question
// (wind_advise clears it).
long wind_nocancel_requested(void);
void wind_nocancel_clear(void);

}
