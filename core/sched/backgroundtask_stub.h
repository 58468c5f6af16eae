// Shut-down step of the background-task workers.
#pragma once

extern "C" {

// Stops the workers and joins them; until background tasks exist no
// worker was ever started.
void backgroundtask_terminate(void);

}
