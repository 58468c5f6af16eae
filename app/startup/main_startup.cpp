// The main start-up, its second phase and the built-in interface classes.
#include "app/startup/startup.h"
#include "app/startup/startup_hooks.h"
#include "app/startup/startup_step.h"
#include "app/startup/startup_stubs.h"
#include "database/index/zovdb.h"
#include "database/index/zovdb_things.h"
#include "platform/sqlite/sqlite_engine.h"
#include "ui/clue/window/jclue_window.h"
#include "audio/midi/midicommon_ui.h"
#include "objects/control/menus/menubar.h"
#include "objects/control/routing/send_receive_ui.h"
#include "objects/control/routing/through_ui.h"
#include "objects/control/score/follow.h"
#include "ui/console/viewer/zovwindowcontroller.h"
#include "ui/editing/jboxview.h"
#include "ui/editing/tabs/patcher_tabs.h"
#include "app/interface/interface_file.h"
#include "zov/indexmap.h"
#include "zov/jdataview.h"
#include "zov/sysinfo.h"
#include "zov/sysmenu.h"
#include "zov/zovpcre.h"

#include "app/platform/avauthchecker.h"
#include "app/platform/input_state.h"
#include "app/platform/jglbox.h"
#include "app/services/bitwrap_steps.h"
#include "app/toolkit/toolkit.h"
#include "app/shell/sched_notify.h"
#include "audio/soundfiles/jsoundfile.h"
#include "core/object/messages/dispatch.h"
#include "core/path/collectives/xpcoll.h"
#include "core/symbols/atoms/common_symbols.h"
#include "graphics/colortools/coloreditor.h"
#include "graphics/colortools/colorpanel.h"
#include "graphics/colortools/colorpopup.h"
#include "graphics/colortools/clickscreen.h"
#include "graphics/colortools/colorwell.h"
#include "graphics/colortools/filldemo.h"
#include "graphics/markup/markup.h"
#include "graphics/rectbar/rectbar.h"
#include "graphics/formatpalette/palette_boxes.h"
#include "graphics/scripted/mgraphics.h"
#include "graphics/tester/jgraphics_tester.h"
#include "graphics/colortools/dynamiccolor_menu.h"
#include "platform/uiboxes/uiboxes.h"
#include "ui/toolbar/svgcolor.h"
#include "browsers/caption.h"
#include "ui/dragdrop/jdrag.h"
#include "ui/fontpanel/jucefontpanel.h"
#include "ui/patcherview/patcherview.h"
#include "objects/control/common/internals.h"
#include "objects/control/system/patcher_control.h"
#include "objects/midi/jmidifile_step.h"
#include "patcher/documents/jpatcher_file.h"
#include "patcher/documents/loadbang_queue.h"
#include "patcher/documents/localize.h"
#include "patcher/record/jpatcher.h"
#include "zov/paraminfo.h"
#include "zov/qd.h"
#include "platform/oscquery/nesvara.h"
#include "patcher/styles/fontmap.h"
#include "platform/clipboard/clipboard_class.h"
#include "ui/datatree/jdatatree.h"
#include "ui/dictview/dictview.h"
#include "ui/draglist/draglist.h"
#include "ui/text/jed_window.h"
#include "ui/net/jurl.h"
#include "ui/popupholder/jpopupholder.h"
#include "ui/newobj/jnewobj.h"
#include "ui/textfield/textfield_toolkit.h"
#include "audio/midi/sysmidi.h"
#include "ui/console/zovwindow.h"
#include "zov/boxcolor.h"
#include "zov/eventcontext.h"
#include "zov/fontinfo.h"
#include "zov/kernel.h"
#include "zov/jwind.h"
#include "zov/key.h"
#include "zov/nametab.h"
#include "zov/logging.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/remote.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/toolfile.h"
#include "zov/utils.h"
#include "zov/xpcoll.h"

#include <initializer_list>

// The console window comes with the toolkit.
#pragma weak zovwindow_mayshow

const char *g_zovapp_commandline = "";

// The system's MIDI driver: absent in programs without the system's devices
// (the plug-in library).
#pragma weak coremidi_initclass
extern "C" void coremidi_initclass(void);

namespace {

// Empty until startup_set_hooks. zov_early_startup reads the safe-mode hook and zov_startup the
// audio one, so hooks set later than those calls have no effect on them.
startup_hooks s_hooks;

// True if at least one of the bits is set, not only if all are; this is what makes a combined mask
// usable here.
bool flags_have(unsigned bits)
{
    return (zov_target_flags_get() & bits) != 0;
}

// 1 inside a host, 2 at run time, else 0.
long remote_mode()
{
    return flags_have(ZOV_TARGET_ZFD) ? 1 : flags_have(ZOV_TARGET_RUNTIME) ? 2 : 0;
}

// Has the argument list of a deferred method, as defer_low calls it; the arguments are not used.
void run_phase2(void *, t_symbol *, long, t_atom *)
{
    zov_startup_phase2();
}

void open_standalone(void *, t_symbol *, long, t_atom *)
{
    single_checkappforfiles();
}

// The flag is 1 only while this folder loads. The packages' "init" folders load in a separate step
// of zov_startup, when it is back to 0.
void load_init_folders()
{
    g_zov_startupload_init = 1;
    startup_load("init");
    g_zov_startupload_init = 0;
}

// Closes the context that zov_early_startup opened. zov_startup has two exits and calls this on
// both.
void end_startup_context()
{
    eventcontext_end();
}

// The symbol's s_thing holds a function pointer here, not an object. If nothing has been bound to
// the name, the step is skipped.
void call_setplugpath()
{
    auto fn = reinterpret_cast<void (*)(long)>(gensym("##setplugpath##")->s_thing);
    if (fn)
        fn(0);
}

// Both strings belong to the caller and are freed after logging. A null one is logged as empty
// text, since it must not reach a %s.
void log_preferred_language()
{
    char *code = nullptr;
    char *name = nullptr;
    translation_getpreferredlanguage(&code, &name);
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "translation_getpreferredlanguage-> code: %s, name %s\n",
                  code ? code : "", name ? name : "");
    sysmem_freeptr(code);
    sysmem_freeptr(name);
}

// The program's MIDI driver classes (the "mididrivers" folder names them).
void (*s_mididrivers)() = nullptr;

// A registration set by the program replaces the system driver rather than adding to it.
// coremidi_initclass is a weak symbol, so its address is null in programs that lack it and has to
// be tested before the call.
void register_mididrivers()
{
    if (s_mididrivers)
        s_mididrivers();
    else if (coremidi_initclass)
        coremidi_initclass();
}

void midi_ui_classes()
{
    for (const char *name : {"bendin", "bendout", "ctlin", "ctlout", "midiin", "xmidiin", "notein", "noteout",
                             "midiout", "pgmin", "pgmout", "polyin", "polyout", "rtin", "sysexin", "touchin",
                             "touchout"})
        midicommon_ui_initclass(name);
}

} // namespace

// Takes effect only if called before zov_startup reaches its MIDI steps. Passing null brings back
// the system driver.
void startup_set_mididrivers(void (*registration)())
{
    s_mididrivers = registration;
}

// Copies the whole set over the old one: a member left null here loses its earlier hook, and the
// built-in behaviour applies again.
void startup_set_hooks(const startup_hooks &hooks)
{
    s_hooks = hooks;
}

// Refers to the live set, so a reference kept by the caller shows the hooks of a later
// startup_set_hooks.
const startup_hooks &startup_current_hooks()
{
    return s_hooks;
}

// Headless there is no keyboard to ask, and asking would open a display.
long startup_loadbang_keysheld(void)
{
    return patcherview_jucerunning() && CmdKeyDown() && ShiftKeyDown();
}

void internals_initclass(void)
{
    zov_internals_init();
    zov_patcher_internals_init();
    menubar_initclass();
    loadbang_initclass();
    // The function itself is handed over, not its result, so the keys are read at the time of
    // asking instead of once during start-up.
    loadbang_set_keystate(startup_loadbang_keysheld);
    follow_initclass();
    key_initclass();
    keyup_initclass();
    patchertabimpl_initclass();
    paraminfo_initclass();
    nesvara_initclass();
    midi_ui_classes();
    pcontrol_initclass();
    toolfile_initclass();
    send_ui_initclass();
    receive_ui_initclass();
    through_ui_initclass();
}

// Needs zov_early_startup to have run, as the steps rely on the kernel, the target flags and the
// open event context. The result is 0 on both exits, and a failed step does not change it.
long zov_startup(void)
{
    sysinfo_init();
    zovremote_init(g_zovapp_commandline, remote_mode());
    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "-> zov_startup\n");
    // Start time for the duration logged at the end; the early exit for standalones skips that log
    // line.
    const double start = steadyclock_gettime();

    startup_timed("path_copyexamples", "", path_copyexamples);
    startup_timed("path_tempfolder", "", path_tempfolder);
    startup_timed("xpcoll_init", "", xpcoll_init);
    startup_timed("fontinfo_init", "", fontinfo_init);
    startup_timed("fontmap_init", "", fontmap_init);
    startup_timed("zovpcre_init", "", zovpcre_init);
    startup_timed("sched_ui_init", "", sched_ui_init);
    startup_timed("fileutils_init", "", fileutils_init);
    startup_timed("boxcolor_init", "", boxcolor_init);
    startup_timed("zovdb_listener_init", "", zovdb_listener_init);
    startup_timed("jpatcher_kernel_syms_init", "", jpatcher_kernel_syms_init);
    startup_timed("zov_patcher_init", "", zov_patcher_init);
    startup_timed("jpatcher_api_init", "", jpatcher_api_init);
    startup_timed("filldemo_initclass", "", filldemo_initclass);
    startup_timed("preferences_startup", "", preferences_startup);

    // Only queued, so that phase 2 does not run in the middle of these steps. In zfd_init the
    // application object is created after this function returns; until then queue triggers are
    // dropped, and zovapplication_init then triggers the queue itself.
    defer_low(nullptr, fn_cast<method>(run_phase2), nullptr, 0, nullptr);

    startup_timed("onecopy_init", "", onecopy_init);
    startup_timed("bitwrap_init", "", bitwrap_init);
    startup_timed("internals_initclass", "", internals_initclass);
    startup_timed("startup_load", "init", load_init_folders);
    startup_timed("startup_load_from_packages", "init", [] { startup_load_from_packages("init"); });
    startup_timed("sysmidi_ui_initclass", "", sysmidi_ui_initclass);
    startup_timed("sysmidi_createinstance", "", sysmidi_createinstance);
    // Outside a plug-in the drivers are always set up. In a plug-in g_plug_midioptions decides:
    // zov_early_startup sets it to 0 in a plug-in build, since the host delivers the MIDI there.
    if (!flags_have(ZOV_TARGET_PLUGIN) || g_plug_midioptions) {
        // The driver classes have to be registered before sysmidi_initdrivers starts them.
        register_mididrivers();
        startup_timed("sysmidi_initdrivers", "", sysmidi_initdrivers);
    }
    startup_timed("path_buildcache", "", path_buildcache);
    startup_timed("packages_startup", "", packages_startup);
    // Headless too: patchers play audio without a display.
    startup_timed("ad_load_sonra", "", s_hooks.load_audio ? s_hooks.load_audio : ad_load_sonra);
    startup_timed("cweb_initclass", "", cweb_initclass);
    startup_timed("startup_load", "extensions", [] { startup_load("extensions"); });
    // With this flag the program runs without the database, so the later zovdb_new is guarded by
    // the same test.
    if (!flags_have(ZOV_TARGET_EDITOR_NODB)) {
        sqlite_initclass();
        db_init();
        startup_timed("zovdb_startup", "", zovdb_startup);
    }
    if (!flags_have(ZOV_TARGET_PLUGIN))
        startup_timed("sysmenu_init", "", sysmenu_init);
    startup_timed("interface_init", "", interface_init);
    startup_timed("startup_load_from_packages", "extensions", [] { startup_load_from_packages("extensions"); });
    startup_timed("snippet_init", "", snippet_init);
    // Comes after the extensions have loaded, from the main folder and from the packages.
    if (!flags_have(ZOV_TARGET_RUNTIME))
        call_setplugpath();
    startup_timed("defaults_startup", "", defaults_startup);
    if (!flags_have(ZOV_TARGET_PLUGIN))
        startup_timed("prototype_init5", "", prototype_init5);
    if (!flags_have(ZOV_TARGET_RUNTIME))
        startup_timed("zovwindow_mayshow", "", [] {
            // Tested because the symbol is weak: without the toolkit its address is null and there
            // is no console window to show.
            if (zovwindow_mayshow)
                zovwindow_mayshow();
        });

    // The flag is tested first, so single_check is called for standalones only. If it succeeds,
    // start-up ends here: no clue window, no zovdb_new, no update checker and no default path.
    if (flags_have(ZOV_TARGET_RTAPP) && single_check()) {
        startup_timed("single_open", "", single_open);
        // Queued behind the phase 2 request made above.
        defer_low(nullptr, fn_cast<method>(open_standalone), nullptr, 0, nullptr);
        startup_timed("eventcontext_end", "", end_startup_context);
        return 0;
    }
    if (preferences_cluewindow_startup())
        startup_timed("jclue_show", "", jclue_show);
    if (!flags_have(ZOV_TARGET_EDITOR_NODB)) {
        startup_timed("zovdb_new", "", zovdb_new);
        startup_timed("zovupdatechecker_init", "", zovupdatechecker_init);
    }
    startup_timed("avauthchecker_init", "", avauthchecker_init);
    startup_timed("translation_getpreferredlanguage", "", log_preferred_language);
    startup_timed("eventcontext_end", "", end_startup_context);
    // The one step after the event context has closed: the default path becomes the application's
    // own folder once the start-up folders have loaded.
    startup_timed("path_setdefault", "", [] { path_setdefault(path_getapppath(), 0); });

    zovlogger_log(nullptr, ZOVLOG_LEVEL_TRACE, "<- zov_startup: %0.3f\n", steadyclock_gettime() - start);
    return 0;
}

// Runs from the queue by way of run_phase2. The "zov-startup" folder, the workspace and the tour
// are for editors alone.
void zov_startup_phase2(void)
{
    const bool editor = flags_have(ZOV_TARGET_ANY_EDITOR);
    if (editor)
        startup_timed("startup_load", "zov-startup", [] { startup_load("zov-startup"); });
    // Reached in every form of the program, but in an editor only after the "zov-startup" folder
    // has loaded and before the workspace is set up.
    dropload_markready();
    if (editor) {
        zovworkspace_init();
        zov_startuptour();
    }
}
