// Timed start-up steps: a trace row before each and one after it with the
// time it took, in milliseconds of the steady clock.
#pragma once

// Logs "-> NAME(ARG)"; the start time.
double startup_step_begin(const char *name, const char *arg);
// Logs "<- NAME(ARG): MS".
void startup_step_end(const char *name, const char *arg, double start);

// Runs fn (its result, if any, is not needed) as one timed step.
template <class Fn>
void startup_timed(const char *name, const char *arg, Fn &&fn)
{
    const double start = startup_step_begin(name, arg);
    fn();
    startup_step_end(name, arg, start);
}
