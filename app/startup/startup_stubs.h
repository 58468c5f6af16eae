// Start-up and shut-down steps owned by other modules, declared here for the
// start-up sequence; the snippet module has nothing to set up at start.
#pragma once

#include "app/dialogs/file_dialogs.h"
#include "app/interface/open_files.h"
#include "app/object/startup_folders.h"
#include "app/object/translation.h"
#include "app/object/zov_hooks.h"
#include "app/object/zov_userhistory.h"
#include "app/prefs/preferences.h"
#include "app/prefs/preferences_catalogue.h"
#include "app/prefs/simple_prefs.h"
#include "app/services/recent_items.h"
#include "app/services/zovworkspace.h"
#include "database/packages/packages.h"
#include "patcher/styles/objectdefaults.h"
#include "web/cweb.h"
#include "zov/class.h"
#include "zov/parameter_map.h"
#include "zov/refpage.h"

extern "C" {

// Main start-up.
void snippet_init(void);
void prototype_init5(void);

// Second phase.
void zov_startuptour(void);

// Shut-down. The project manager's is the toolkit library's (weak here).
void project_shutdown(void);

// Class-registration hooks.
void defaults_register_editor(t_class *c);

}
