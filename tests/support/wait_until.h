// Waiting for a condition with a limit in time, never in turns: a loaded
// machine slows the tests but fails none.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace zov_test {

// Polls the condition every poll_ms until it holds; false when the time is up.
inline bool wait_until(const std::function<bool()> &condition, int timeout_ms = 20000, int poll_ms = 1)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
    }
    return true;
}

}
