/*
 * Gives weak definitions that the linker passes over when a strong one of the same name is linked.
 * They share one piece of state, an atomic flag that wind_nocancel raises and the next wind_advise
 * takes, so the request has to come before the question and holds for one question.
 */
#include "ui/window/least_app_services.h"

#include "app/dialogs/alerts.h"
#include "app/dialogs/file_dialogs.h"
#include "app/interface/jmenu_records.h"
#include "app/interface/window_menu.h"
#include "app/services/recent_items.h"
#include "core/object/interfaces/dialog_interface.h"
#include "core/object/interfaces/wind_interface.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

std::atomic<bool> s_nocancel{false};

}

extern "C" {

__attribute__((weak)) long wind_advise(t_object *wind, const char *fmt, ...)
{
    char prompt[2048];
    va_list args;
    va_start(args, fmt);
    // A prompt longer than 2047 bytes is cut off, not overrun.
    std::vsnprintf(prompt, sizeof prompt, fmt, args);
    va_end(args);
    // Reads and lowers the flag in one step, so two questions cannot both use one request.
    const bool nocancel = s_nocancel.exchange(false);
    const long answer =
        interface_wind_advise_explain(wind, prompt, "", "Save", "Don't Save", nocancel ? nullptr : "Cancel");
    // Anything but 1 or 2 counts as 3; an answer of 0, for example, becomes 3.
    return answer == 1 || answer == 2 ? answer : 3;
}

__attribute__((weak)) void wind_nocancel(void)
{
    s_nocancel = true;
}

long wind_nocancel_requested(void)
{
    return s_nocancel ? 1 : 0;
}

void wind_nocancel_clear(void)
{
    s_nocancel = false;
}

__attribute__((weak)) void interface_menubar_process(t_atom_long) {}

__attribute__((weak)) void saveasdialog_pathset(short, short) {}

__attribute__((weak)) short saveasdialog_extended(char *, short *, uint32_t *, const uint32_t *, short)
{
    return 1;
}

__attribute__((weak)) short saveasdialog_extended_filetypelist(char *, short *, t_filetype *, t_filetypelist *)
{
    return 1;
}

__attribute__((weak)) void recent_add(const char *, short, uint32_t, long) {}

__attribute__((weak)) void recent_save(void) {}

}

// The menu layer's (a C++ function, like the rest of its records).
__attribute__((weak)) void jmenu_cleartargetwind(t_object *) {}
