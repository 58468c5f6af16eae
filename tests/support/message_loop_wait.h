// Waiting on JUCE's message loop in tests that run it on their own thread.
// Limits are in time, never in turns: a loaded machine runs few turns.
#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace zov_test {

// Runs the message loop until the condition holds; false when it did not
// within the (generous) limit.
inline bool pump_until(const std::function<bool()> &condition, int limit_ms = 20000)
{
    const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(limit_ms);
    while (!condition()) {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    }
    return true;
}

// Runs the message loop until every message posted before the call has
// been handled: the loop hands its messages on in the order posted.
inline bool pump_posted()
{
    auto handled = std::make_shared<bool>(false);
    juce::MessageManager::callAsync([handled] { *handled = true; });
    return pump_until([handled] { return *handled; });
}

}
