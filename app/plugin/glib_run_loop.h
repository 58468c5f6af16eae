// The engine's main-thread services on the host's run loop: one source in
// the default GLib context of the calling thread, serving the scheduler's
// three requested services and the toolkit's own descriptors.
#pragma once

// On the host's main thread, after the toolkit has started; once.
void glib_run_loop_attach();
// Before the toolkit stops; requests then wait for nobody.
void glib_run_loop_detach();
// One turn of about 10 ms of the host's loop, for the engine's nested runs
// (the message debugger holding a message); always true: quitting is the
// host's.
bool glib_run_loop_pass();
