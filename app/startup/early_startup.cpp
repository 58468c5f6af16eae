// Early start-up: the interface tables, the main-thread triggers, the locale,
// the kernel, then the application's first classes and preferences.
#include "app/startup/startup.h"
#include "app/plugin/plugin_build.h"
#include "app/startup/startup_hooks.h"
#include "app/startup/startup_step.h"
#include "app/startup/remotezovpathsync.h"
#include "app/startup/startup_stubs.h"
#include "core/object/classes/class_stubs.h"
#include "database/fileobject/obfile.h"

#include "app/interfaces/interfaces.h"
#include "app/shell/zovapplication.h"
#include "app/startup_formats.h"
#include "app/object/zov_object.h"
#include "core/object/messages/eventreporter.h"
#include "core/sched/timing/systime.h"
#include "graphics/scripted/sketch_image.h"
#include "patcher/record/jpatcher.h"
#include "projects/project/project.h"
#include "parameters/window/gui/param_banks_window.h"
#include "parameters/window/gui/param_hub_window.h"
#include "ui/inspector/gui/filepreferences/filepreferences.h"
#include "zov/eventcontext.h"
#include "zov/kernel.h"
#include "zov/logging.h"
#include "zov/path.h"
#include "zov/xmltree.h"

// The file preferences window is the toolkit library's: absent in headless
// programs.
#pragma weak filepreferences_initclass
// So is the Parameters window.
#pragma weak param_hub_window_initclass
#pragma weak param_banks_window_initclass
#pragma weak parameter_map_window_initclass
// Projects are the toolkit library's: absent in headless programs.
#pragma weak project_init

#include <clocale>
#include <cstdlib>

namespace {

// Date texts follow the user's conventions, read before the locale is
// pinned; everything else formats numbers and text one way everywhere.
// Debian has no en_US.UTF-8 by default; LC_ALL keeps the toolkit, which
// sets the locale from the environment, on the same one.
void pin_locale()
{
    systime_readlocale();
    unsetenv("LANG");
    setenv("LC_ALL", "C.UTF-8", 1);
    std::setlocale(LC_ALL, "C.UTF-8");
}

void begin_startup_context()
{
    eventcontext_begin(1, 0, 0, nullptr);
}

} // namespace

t_atom_long g_plug_audiooptions = 0;
t_atom_long g_plug_midioptions = 0;
void *g_plug_extraoptions = nullptr;

void zov_early_startup(int flags)
{
    register_zovcore_interface();
    // Requests are dropped until the application object exists.
    zovapplication_installtriggers();
    pin_locale();
    if (startup_current_hooks().safemode_keys && startup_current_hooks().safemode_keys()) {
        g_zov_safemode = 1;
        zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "Zov is starting up in safe mode!");
    }
    zov_core_init(flags);
    startup_timed("eventcontext_begin", "", begin_startup_context);
    zov_patcher_early_init();
    // The host supplies audio and MIDI to the plug-in library.
    g_plug_audiooptions = zov_plugin_build() ? 0 : 1;
    g_plug_midioptions = zov_plugin_build() ? 0 : 1;
    g_plug_extraoptions = nullptr;

    startup_timed("obfile_init", "", obfile_init);
    startup_timed("sketch_image_init", "", sketch_image_init);
    startup_timed("object_refpage_init", "", object_refpage_init);
    startup_timed("xmltree_init", "", xmltree_init);
    if (param_hub_window_initclass)
        startup_timed("param_hub_window_initclass", "", param_hub_window_initclass);
    if (param_banks_window_initclass)
        startup_timed("param_banks_window_initclass", "", param_banks_window_initclass);
    if (parameter_map_window_initclass)
        startup_timed("parameter_map_window_initclass", "", parameter_map_window_initclass);
    if (project_init)
        startup_timed("project_init", "", project_init);
    // Its window and viewer are made by name (or by filepreferences_new,
    // which sets them up first).
    if (filepreferences_initclass)
        startup_timed("filepreferences_initclass", "", [] {
            static constexpr class_stub_name names[] = {{"box", "fpviewer"}, {"nobox", "filepreferences"}};
            class_setup_waits(filepreferences_initclass, names, 2);
        });
    startup_timed("remotezovpathsync_initclass", "", remotezovpathsync_initclass);
    startup_timed("get_zovversion", "", get_zovversion);
    startup_timed("translation_init", "", translation_init);
    startup_timed("m_obj_init", "", m_obj_init);
    // Untimed, until the start-up folders read the formats: collectives
    // need their type's sniffer.
    zov_startup_fileformats();
    startup_timed("preferences_defaults", "", preferences_defaults);
    startup_timed("global_eventnotifier_init", "", global_eventnotifier_init);
    startup_timed("preferences_preload", "", preferences_preload);
    startup_timed("path_initprefs", "", path_initprefs);
    startup_timed("translation_initpaths", "", translation_initpaths);
    startup_timed("simpleprefs_init", "", simpleprefs_init);
}

void plug_getoptions(t_atom_long *audio, t_atom_long *midi, void **extra)
{
    if (audio)
        *audio = g_plug_audiooptions;
    if (midi)
        *midi = g_plug_midioptions;
    if (extra)
        *extra = g_plug_extraoptions;
}
