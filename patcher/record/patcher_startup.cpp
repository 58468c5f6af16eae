// The patcher model's start-up steps and the editing controller every
// patcher makes.
#include "patcher/record/jpatcher_internal.h"
#include "patcher/cords/jpatchline.h"
#include "patcher/documents/loadbang_queue.h"
#include "patcher/record/jpatcher_obtrusive.h"
#include "patcher/documents/jpatcher_legacy.h"
#include "patcher/documents/loader_globals.h"
#include "objects/control/system/patcher_control.h"
#include "parameters/parameter_init.h"
#include "zov/logging.h"
#include "patcher/styles/style.h"
#include "zov/jcolor.h"

#include "core/object/messages/dispatch.h"
#include "core/object/interfaces/zov_core_init.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/jbox.h"
#include "zov/jboxgroup.h"
#include "zov/object.h"
#include "zov/post.h"
#include "zov/textfile.h"
#include "zov/xpcoll.h"

#include <cstddef>
#include "ui/bpatcher/jbpatcher.h"
#include "ui/newobj/jinoutlet.h"
#include "ui/newobj/jmessage.h"
#include "ui/newobj/jnewobj.h"

namespace {

void patcher_init_classes()
{
    // The editor's controller, its undo manager and their records.
    jpatchercontroller_initclass();
    jpatcher_initclass();
    jpatchline_initclass();
    // Installed last, so the controller, patcher and patch line classes are set up before the hook
    // can be called.
    xpcoll_setloadhook(loader_collective_document);
}


}

extern "C" {

// To have the message below logged, set this before zov_patcher_early_init runs.
long g_zov_safemode = 0;

// Safe mode changes only the logging here; parameter_init runs either way.
void zov_patcher_early_init(void)
{
    if (g_zov_safemode)
        zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "Zov: safemode enabled");
    zov_startup_step("parameter_init", parameter_init);
}

// The steps run in the order written: styles, then the patcher classes, then the parameter map.
// The label of the second step names one class, but its function also sets up the controller, the
// patch lines and the collective loading hook, so a failure under that label can come from any of
// them.
void zov_patcher_init(void)
{
    zov_startup_step("style_initclass", style_initclass);
    zov_startup_step("jpatcher_initclass", patcher_init_classes);
    zov_startup_step("parameter_map_init", parameter_map_init);
}

// One step per class, each labelled with the name of the function it runs, so that a step can be
// told from its neighbours. A class added here needs its own line and a matching label.
void zov_patcher_internals_init(void)
{
    zov_startup_step("jbogus_initclass", jbogus_initclass);
    zov_startup_step("jnewobj_initclass", jnewobj_initclass);
    zov_startup_step("jmessage_initclass", jmessage_initclass);
    zov_startup_step("jinlet_initclass", jinlet_initclass);
    zov_startup_step("joutlet_initclass", joutlet_initclass);
    zov_startup_step("jbpatcher_initclass", jbpatcher_initclass);
    zov_startup_step("jboxgroup_initclass", jboxgroup_initclass);
    zov_startup_step("jcolor_initclass", jcolor_initclass);
    zov_startup_step("jcolorlistener_initclass", jcolorlistener_initclass);
    zov_startup_step("loadbang_initclass", loadbang_initclass);
    zov_startup_step("pvar_initclass", pvar_initclass);
    zov_startup_step("textfile_initclass", textfile_initclass);
    // Until the application's start-up registers it.
    zov_startup_step("themecolor_initclass", themecolor_initclass);
    zov_startup_step("thispatcher_initclass", thispatcher_initclass);
}

}
