// The scheduler preferences of the application object ("Scheduler"
// category), until the application object exists: each setter clamps as
// its preference does and hands the value to the scheduler. The defaults
// are the scheduler's own: overdrive off, slop 25 ms, poll throttle 40,
// queue throttle 100, display-queue throttle 1000, early wake on.
#pragma once

// "overdrive": the old and new state go to sched_preempt, then the flag.
void schedprefs_setoverdrive(long on);
// "setslop": 5 to 50 ms.
void schedprefs_setslop(double ms);
// "setpollthrottle": 5 to 150.
void schedprefs_setpollthrottle(long n);
// "setqueuethrottle": 20 to 200.
void schedprefs_setqueuethrottle(long n);
// "setsysqelemthrottle": 100 to 2000.
void schedprefs_setsysqelemthrottle(long n);
// "systimerearlywake": 0 or 1.
void schedprefs_setsystimerearlywake(long on);
