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
// Documents: the new project (a t_project) from the new-project dialog.
// The project module's, weak here: absent in headless programs.
t_object *project_newfrommenu(void);
}
