// A test's scheduler: the kernel started, the deterministic driver on, and
// times counted from a base that no earlier test of the program reached
// (readings outside a poll never go back). At the end the global clock
// list and the main-thread queue are emptied and the throttles, the slop
// and the stop state put back.
#pragma once

#include "zov/types.h"

namespace zov_test {

// A plain object that can carry an extension (class "schedtestobject" in
// "nobox"): owners, receivers and patchers for scheduler tests. Free it
// with object_free.
t_object *sched_test_object_new();

class sched_driver {
public:
    sched_driver();
    ~sched_driver();
    sched_driver(const sched_driver &) = delete;
    sched_driver &operator=(const sched_driver &) = delete;

    // The base: the timer clock and the global logical time at the start.
    double t0() const { return t0_; }
    // Moves the timer clock to t0 + offset without polling.
    void settime(double offset) const;
    // Advances to t0 + offset, polling at each due clock's time and serving
    // the queues; false when it could not settle.
    bool advance(double offset) const;
    // One poll at t0 + offset (no queue service).
    void poll(double offset) const;

private:
    double t0_;
};

}
