// The user-interface class start-up runs its steps once: a second call
// returns at once, and so does a call made from inside a step.
#include "app/startup/startup.h"
#include "app/startup/ui_class_stubs.h"

#include "support/kernel_fixture.h"
#include "zov/class.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <dlfcn.h>

namespace {

int s_runs = 0;

}

// One of the steps, counted; it also calls the start-up again, as a class
// set-up that reached it by a long way round would.
extern "C" void dependencylist_initclass(void)
{
    ++s_runs;
    jpatcher_api_init();
}

namespace {

TEST(ui_class_startup, runs_its_steps_once)
{
    zov_test::kernel_init_editor();
    jpatcher_api_init();
    EXPECT_EQ(s_runs, 1);
    jpatcher_api_init();
    EXPECT_EQ(s_runs, 1);
}

// Headless too: the toolkit's message thread is then made here, the main
// thread, for the devices' messages.
TEST(ui_class_startup, registers_the_audio_device_classes_with_the_message_thread_on_the_main_thread)
{
    zov_test::kernel_init_editor();
    jpatcher_api_init();
    EXPECT_NE(class_findbyname(gensym("nobox"), gensym("jaudiowrapper")), nullptr);
    EXPECT_NE(class_findbyname(gensym("nobox"), gensym("jaw_typelist")), nullptr);
    auto *messages = juce::MessageManager::getInstanceWithoutCreating();
    ASSERT_NE(messages, nullptr);
    EXPECT_TRUE(messages->isThisTheMessageThread());
    // No device type was scanned: JACK's library is opened by its first scan.
    EXPECT_EQ(dlopen("libjack.so.0", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

}
