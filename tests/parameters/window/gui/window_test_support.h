// The parameter windows' tests: the message loop and the low-priority
// queue run while a test waits for what a window does.
#pragma once

#include "support/patcher_fixture.h"
#include "support/wait_until.h"
#include "tests/ui/patcherview/view_test_support.h"

#include <functional>

namespace zov_test {

inline void pump_windows()
{
    pump_low_priority_queue();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
}

inline bool wait_for_windows(const std::function<bool()> &cond)
{
    return wait_until([&] {
        pump_windows();
        return cond();
    });
}

}
