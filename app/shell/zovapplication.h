// The application's nobox object "zovapplication": owns the pacing of the
// three main-thread services, runs nested message loops and ends the
// application's loop at quit. Works over whichever loop the running form
// hands in (the toolkit's, or the headless one).
#pragma once

#include "zov/types.h"

// The running form's message loop.
struct zovapplication_loop {
    // One turn of about 10 ms; false once the application is quitting.
    bool (*pass)() = nullptr;
    // Ends the application's message loop.
    void (*quit)() = nullptr;
};

// Before zovapplication_init; replaces what was set before.
void zovapplication_setloop(const zovapplication_loop &loop);

// The early start-up's step: the scheduler's three trigger functions.
void zovapplication_installtriggers();

// The one instance, or null before zovapplication_init and after shut-down.
t_object *zovapplication_get();

extern "C" {

void zovapplication_initclass(void);
void zovapplication_init(void);
void zovapplication_shutdown(void);

// Any thread; nothing while no instance exists.
void zovapplication_triggerscheddequeue(void);
void zovapplication_triggersysqelemdequeue(void);
void zovapplication_triggerschedpoll(void);

// The quit's completion, once the web views have closed (status unused).
void zovapplication_finishquit(long status);

}

// The command line's patchers: kept in load order, freed once the loop has
// ended (never inside the patcher that asked to quit). Freeing them starts
// the quit: the folder watches go first.
void zovapplication_keeppatcher(t_object *patcher);
void zovapplication_freepatchers();

// The display queue's interval for a refresh rate: 1000 / rate, or 1000 / 30
// below 1.
double zovapplication_refreshinterval(double rate);
