// Kernel start-up and shut-down in their fixed order, the target flags and
// the matrix engine's entry points.
#include "zov/kernel.h"

#include "core/object/messages/eventcontext.h"
#include "core/object/messages/eventreporter.h"
#include "core/object/classes/external_load.h"
#include "core/object/instances/globalsymbol.h"
#include "core/object/messages/inlet.h"
#include "core/object/interfaces/logging_support.h"
#include "zov/msg_stack.h"
#include "core/object/instances/obex_init.h"
#include "core/object/instances/proxy.h"
#include "core/object/instances/weakptr.h"
#include "core/object/interfaces/zov_core_init.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "core/path/files/fileformat.h"
#include "core/sched/timing/defer.h"
#include "core/sched/system/systhread.h"
#include "core/sched/timing/systimer.h"
#include "core/symbols/text/base64.h"
#include "core/symbols/atoms/common_symbols.h"
#include "objects/midi/jmidifile_step.h"
#include "audio/midi/sysmidi.h"
#include "zov/backgroundtask.h"
#include "zov/charset.h"
#include "zov/dispatch.h"
#include "zov/itm.h"
#include "zov/json.h"
#include "zov/logging.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/utils.h"

#include <atomic>

#ifndef ZOV_VERSION
#define ZOV_VERSION "0.0.0"
#endif
#ifndef ZOV_REVISION
#define ZOV_REVISION "unknown"
#endif

std::atomic<unsigned int> s_zov_target_flags{0};

namespace {

struct init_step {
    const char *name;
    void (*fn)();
};

void utils_init()
{
    gensym("willfree");
}

void obex_init_step()
{
    obex_init();
}

// The timed steps, in the order they must run.
const init_step s_steps[] = {
    {"path_getappfileref", path_getappfileref},
    {"utils_init", utils_init},
    {"defer_init", defer_init},
    {"obex_init", obex_init_step},
    {"weakptr_initclass", weakptr_initclass},
    {"qnew_init", qnew_init},
    {"globalsymbol_initclass", globalsymbol_initclass},
    {"charset_init", charset_init},
    {"jsonreader_initclass", jsonreader_initclass},
    {"jsonwriter_initclass", jsonwriter_initclass},
    {"inletoutlet_init", inletoutlet_init},
    {"msg_stack_init", msg_stack_init},
    {"fileformat_init", fileformat_init},
    {"path_init", path_init},
    {"eventcontext_startup", eventcontext_startup},
    {"sched_init", sched_init},
    {"syscrypto_init", syscrypto_init},
    {"itm_initclass", itm_initclass},
    {"sysmidi_initclass", sysmidi_initclass},
    {"jmidifile_initclass", jmidifile_initclass}, // the application's hook
    {"proxy_initclass", proxy_initclass},
    {"sched_start", sched_start},
    // Ends the start-up event context begun by "eventcontext_startup".
    {"eventreporter_init", eventreporter_init},
    {"jpatcher_kernel_syms_init", jpatcher_kernel_syms_init},
};

void run_step(const init_step &step)
{
    zov_startup_step(step.name, step.fn);
}

long is_editor_thunk() { return zov_core_is_zov_target_editor(); }
long is_zfd_thunk() { return zov_core_is_zov_target_zfd(); }

// Looked up by name on the matrix engine's registration object.
constexpr const char *s_vdr_entry_names[VDR_ENTRY_COUNT] = {
    "exp_vdr_object_getmethod",
    "exp_vdr_object_findregistered",
    "exp_zov_vdr_obex_vdrob_get",
    "exp_zov_vdr_method_is_attr",
    "exp_zov_vdr_method_is_undocumented",
    "exp_zov_vdr_method_is_groupreference",
    "exp_zov_vdr_obex_attrlist_get",
    "exp_vdr_mop_ioproc_tosym",
    "exp_zov_vdr_classex_get",
    "exp_zov_defer_method",
    "exp_zov_vdr_usurp_method",
};
method s_vdr_entries[VDR_ENTRY_COUNT];
bool s_vdr_bound = false;

}

extern "C" {

void zov_startup_step(const char *name, void (*fn)(void))
{
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "-> %s(%s)", name, "");
    double start = steadyclock_gettime();
    fn();
    double seconds = (steadyclock_gettime() - start) / 1000.0;
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "<- %s(%s): %0.3f\n", name, "", seconds);
}

void zov_core_init(long flags)
{
    s_zov_target_flags.fetch_or(static_cast<unsigned int>(flags));

    path_initappname();
    logging_init();
    zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "Zov is starting: %s",
                  "Version " ZOV_VERSION " (" ZOV_REVISION ") (x86_64) (Linux)");
    orv_enable_asan_options();

    systhread_init();

    mess_init();
    gensym("##is_zov_target_editor##")->s_thing = reinterpret_cast<void *>(is_editor_thunk);
    gensym("##is_zov_target_zfd##")->s_thing = reinterpret_cast<void *>(is_zfd_thunk);

    for (const init_step &step : s_steps)
        run_step(step);
}

void zov_core_deinit(void)
{
    systimer_stop();
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "Zov is quitting\n");
    logging_shutdown();
}

long obex_shutdown(void)
{
    backgroundtask_terminate();
    long result = zovcore_parameter_free();
    return class_ref_loader_shutdown() ? 0 : result;
}

long obex_vdr_init(void)
{
    if (s_vdr_bound)
        return 1;
    auto *engine = static_cast<t_object *>(gensym("vidra")->s_thing);
    if (!engine || !object_valid(engine))
        return 0;
    method found[VDR_ENTRY_COUNT];
    for (int i = 0; i < VDR_ENTRY_COUNT; ++i) {
        found[i] = zgetfn(engine, gensym(s_vdr_entry_names[i]));
        if (!found[i])
            return 0;
    }
    for (int i = 0; i < VDR_ENTRY_COUNT; ++i)
        s_vdr_entries[i] = found[i];
    s_vdr_bound = true;
    return 1;
}

unsigned int zov_target_flags_get(void)
{
    return zov_target_flags_inline();
}

long zov_core_is_zov_target_editor(void)
{
    return (zov_target_flags_get() & ZOV_TARGET_ANY_EDITOR) ? 1 : 0;
}

long zov_core_is_zov_target_zfd(void)
{
    return (zov_target_flags_get() & ZOV_TARGET_ZFD) ? 1 : 0;
}

}

method obex_vdr_entry(obex_vdr_entry_index which)
{
    if (!s_vdr_bound || which < 0 || which >= VDR_ENTRY_COUNT)
        return nullptr;
    return s_vdr_entries[which];
}

const char *zov_core_version_text()
{
    return ZOV_VERSION;
}
