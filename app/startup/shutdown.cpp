// The shut-down: the engine's helpers go first, then the saves, the
// scheduler, the quit tasks, the main-thread handlers, the toolkit and the
// kernel last.
#include "app/startup/startup.h"
#include "app/startup/startup_hooks.h"
#include "app/startup/startup_stubs.h"
#include "database/docs/unibrowser_communicator.h"
#include "database/index/zovdb.h"
#include "ui/console/zovwindow.h"
#include "web/zov_cef_startup.h"

#include "app/services/bitwrap_steps.h"
#include "app/shell/zovapplication.h"
#include "graphics/colortools/dynamiccolor_menu.h"
#include "graphics/colortools/swatches.h"
#include "core/object/interfaces/zov_core_init.h"
#include "core/path/files/fileformat.h"
#include "core/sched/system/systhread.h"
#include "core/sched/timing/sched_poll.h"
#include "zov/jwind.h"
#include "zov/kernel.h"
#include "zov/path.h"
#include "zov/quittask.h"
#include "zov/xpcoll.h"
#include "ui/inspector/gui/fontpanel.h"

// With the toolkit library only.
#pragma weak fontpanel_shutdown
#pragma weak project_shutdown

void zov_shutdown(void)
{
    const unsigned flags = zov_target_flags_get();
    obex_shutdown();
    object_refpage_free();
    if (project_shutdown)
        project_shutdown();
    if ((flags & ZOV_TARGET_ANY_EDITOR) && !(flags & ZOV_TARGET_EDITOR_NODB))
        zovdb_free();
    unibrowser_communicator_shutdown();
    if (!(flags & ZOV_TARGET_EDITOR_NODB)) {
        preferences_shutdown();
        defaults_shutdown();
        swatches_shutdown();
        dynamicpalette_shutdown();
        if (fontpanel_shutdown)
            fontpanel_shutdown();
        fileutils_saveprefs();
        path_saveprefpaths();
        recent_save();
        userhistory_save();
    }
    sched_close();
    jwind_close_temporaries();
    path_deletetempfiles();
    quittask_exec();
    zovapplication_shutdown();
    systhread_shutdown();
    zovwindow_shutdown();
    // Before the toolkit's shut-down pass takes the engine's message pump.
    zov_cef_shutdown();
    if (startup_current_hooks().toolkit_stop)
        startup_current_hooks().toolkit_stop();
    xpcoll_close();
    bitwrap_quit();
    fileformat_shutdown();
    ad_unload_sonra();
    zov_core_deinit();
}
