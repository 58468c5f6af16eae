// Between two units of engine work the toolkit's loop watches what the
// engine's loop waits on: its descriptors turning readable ask for work now,
// its next timeout for work then.
#pragma once

// After a unit of work: watch the engine's descriptors and timeout anew.
void cef_pump_watch_rearm();
// Stops watching (shut-down).
void cef_pump_watch_clear();
