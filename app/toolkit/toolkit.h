// Start and stop of the toolkit's graphical side. Free of toolkit headers, so
// that the start-up sequence can call it.
#pragma once

/** Starts the toolkit's graphical side: its logger, look-and-feel, fonts,
    the event-context bridge and the tooltip window. */
void patcherview_initjuce();
/** Stops it again, in the reverse order, and shuts the toolkit down. */
void patcherview_uninitjuce();
/** True from patcherview_initjuce to patcherview_uninitjuce. */
bool patcherview_jucerunning();
