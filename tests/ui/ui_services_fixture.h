// The kernel and JUCE's message loop for the UI services' tests: the loop
// runs on the test's thread, which pumps it while it waits.
#pragma once

#include "support/kernel_fixture.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zov_test {

class message_loop_environment : public ::testing::Environment {
public:
    void TearDown() override { juce.reset(); }
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
};

inline void ui_services_init()
{
    static bool started = [] {
        kernel_init();
        ::testing::AddGlobalTestEnvironment(new message_loop_environment);
        return true;
    }();
    (void)started;
}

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

// Runs the message loop for a while, for things that must not happen.
inline void pump_for(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

}
