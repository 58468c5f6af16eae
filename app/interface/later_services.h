// Services of later modules that the application's commands call. Until a
// module is built its entry here is understood and shows nothing; the
// window layer's own definitions (declared by its headers, included here)
// win where linked.
#pragma once

#include "app/platform/gui/window_order.h"
#include "app/services/recent_items.h"
#include "ui/editing/patchermessages/patcher_editor.h"
#include "ui/magnifier/magnifier.h"
#include "ui/text/jed_window.h"
#include "zov/jmenu.h"
#include "zov/jwind.h"
#include "zov/types.h"

extern "C" {
// Windows and panels (the magnifier's and MIDI setup's are their modules').
void zov_showtour(t_object *x, t_symbol *name);
// Documents.
void project_newfrommenu(void);
}
