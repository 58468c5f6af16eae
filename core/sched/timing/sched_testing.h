// Deterministic scheduling for tests: a manual timer clock that moves only
// when told, no timer thread, and trigger functions that only count the
// requests. Clocks then fire at logical times equal to their nominal times.
#pragma once

#include "audio/midi/sysmidi.h"

#include <vector>

// Trigger requests counted since the driver began (or was cleared).
struct sched_testing_requests {
    long poll = 0;
    long dequeue = 0;
    long sysqelem = 0;
};

// Stops the timer thread, switches the manual clock on at time 0 and puts
// the recording trigger functions in place.
void sched_testing_begin();
// Clears the trigger functions (whoever serves the queues sets its own
// again) and puts the steady clock and the timer thread back.
void sched_testing_end();
bool sched_testing_isactive();

sched_testing_requests sched_testing_getrequests();
void sched_testing_clearrequests();

// Moves the manual clock to the time, without polling.
void sched_testing_settime(double time);
double sched_testing_gettime();

// Serves the main-thread and display queues while they have requests
// pending. False when they were still asking after many services.
bool sched_testing_pump();
// Advances to the time: the clock moves to each due clock's time in turn,
// where the global scheduler is polled and the queues served; then to the
// time itself for a last poll. False when clocks kept falling due at one
// time (a clock that sets itself with no delay).
bool sched_testing_advance(double time);

// Packets for the poll to take, in order, while the driver is active: the
// poll then sees a loaded MIDI driver. More than 16 bytes travel in a
// memory block that the poll releases.
void sched_testing_addmidipacket(t_midiportinfo *port, const std::vector<unsigned char> &bytes, double time);
