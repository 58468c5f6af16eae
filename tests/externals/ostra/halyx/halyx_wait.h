// Waiting in the touch-remote library's tests: a condition polled every
// millisecond for at most ten seconds of wall time (a loaded machine).
#pragma once

#include <chrono>
#include <thread>

namespace halyx_test {

template <typename F> bool wait_until(F &&done, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}
