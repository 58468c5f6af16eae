// Settings of the whole drawing interface, and its start and end.
#include "graphics/draw/draw_records.h"
#include "graphics/draw/desktop_state.h"

#include "core/object/messages/dispatch.h"
#include "zov/kernel.h"
#include "zov/post.h"
#include "zov/quittask.h"
#include "zov/symbol.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

namespace {

// The host-program mode keeps the host's own scale.
constexpr unsigned host_program_mode = 0x08;

// The factor asked for, kept for headless runs.
double s_zoom = 1.0;

std::atomic<bool> s_headless{false};

void cleanup_task(void *)
{
    jgraphics_cleanup();
}

}

void jgraphics_headless_set(bool headless)
{
    s_headless = headless;
}

bool jgraphics_desktop_running()
{
    return !s_headless && juce::MessageManager::getInstanceWithoutCreating();
}

extern "C" {

double jgraphics_getglobalzoomfactor(void)
{
    if (jgraphics_desktop_running())
        return juce::Desktop::getInstance().getGlobalScaleFactor();
    return s_zoom;
}

// Without the toolkit's message loop (headless) the factor is only kept:
// asking for the desktop would make one that nothing frees.
void jgraphics_setglobalzoomfactor(double zoom)
{
    if (zov_target_flags_get() & host_program_mode)
        return;
    s_zoom = zoom;
    if (jgraphics_desktop_running())
        juce::Desktop::getInstance().setGlobalScaleFactor(static_cast<float>(zoom));
}

void jgraphics_setdebugrepaints(long)
{
    error("debugrepaints message is no longer supported!");
}

void jgraphics_setcoalescerepaintrectangles(long)
{
    error("coalescerepaintrectangles message is no longer supported!");
}

void jgraphics_settriggerrepaintsfrommainthread(long)
{
    error("triggerrepaintsfrommainthread message is no longer supported!");
}

void jgraphics_setscrollmultiplier(double) {}

void jgraphics_init(void)
{
    static bool done = false;
    if (!done) {
        done = true;
        jgraphics_initpatterns();
        quittask_install(fn_cast<method>(cleanup_task), nullptr);
    }
    // Only with the toolkit running: headless runs leave the symbol unbound.
    // A call before the toolkit starts leaves it to the toolkit's own call.
    if (jgraphics_desktop_running())
        gensym("i_hate_zovpatcher_unit_tests")->s_thing = fn_cast<void *>(jmonitor_getdisplayrect);
}

}
