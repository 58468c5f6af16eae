// The kernel and JUCE's message loop for the UI services' tests: the loop
// runs on the test's thread, which pumps it while it waits.
#pragma once

#include "support/kernel_fixture.h"
#include "support/message_loop_wait.h"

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

// Runs the message loop for a while, for things that must not happen.
inline void pump_for(int ms)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(ms);
}

}
