// Ends a started program once its work is done, by SIGTERM: the run lasts
// as long as the work takes, where a time given to --quit-after is too
// short for a loaded machine.
#pragma once

#include "support/program_run.h"
#include "support/wait_until.h"

#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <functional>

namespace zov_test {

// The program's exit status once done() held and SIGTERM ended it; -1 when
// it did not start, done() did not hold within the (generous) limit or the
// program did not end.
inline int finish_program_once(pid_t pid, const std::function<bool()> &done, int limit_ms = 120000)
{
    using namespace std::chrono_literals;
    if (pid <= 0)
        return -1;
    // Sent before the program takes it, the signal would end it at once.
    const bool finished = wait_for_blocked_signals(pid, {SIGTERM}, 60s) && wait_until(done, limit_ms, 20);
    kill(pid, SIGTERM);
    const int status = finish_program(pid, 60s);
    return finished ? status : -1;
}

} // namespace zov_test
