// The scheduler's side of the application's foreground state: suspend and
// resume notifications, and its stop test.
#pragma once

#include "zov/types.h"

extern "C" {

// Set while a modal dialog runs: command-period does not stop the scheduler.
extern char s_sched_ignorecmdperiod;
// The setting that keeps the scheduler from being stopped.
extern char g_zov_disable_schedstop;

// Start-up step: "##suspend##" holds the address of the notification
// outlet; the stop test is installed.
void sched_ui_init(void);
void sched_notifyappsuspended(void);
void sched_notifyappresumed(void);
void sched_notifysuspend(void);
void sched_notifyresume(void);
// 1 when the scheduler should stop running events: in the foreground,
// command-period not ignored, stopping allowed, and command-period held.
long sched_shouldstop(void);

// The box's scripting name into *name; -1 without a box or out-pointer.
ZOV_API long patcher_boxname(void *ignored, t_object *box, t_symbol **name);

}
