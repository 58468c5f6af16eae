// The toolkit's main message loop when a message's callback runs a loop of
// its own, as a modal alert does: a quit asked from inside it ends the main
// loop at once, although nothing arrives after it (posts are refused once a
// quit is asked).
#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

// The main loop runs once in a process: in a child of its own.
int run_main_loop()
{
    juce::MessageManager *mm = juce::MessageManager::getInstance();
    juce::MessageManager::callAsync([mm] {
        mm->runDispatchLoopUntil(50);
        mm->stopDispatchLoop();
    });
    mm->runDispatchLoop();
    return 0;
}

TEST(nested_dispatch, a_quit_asked_after_a_nested_loop_ends_the_main_loop)
{
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0)
        _exit(run_main_loop());
    int status = -1;
    bool ended = false;
    for (int i = 0; i < 400 && !ended; ++i) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        if (!ended)
            std::this_thread::sleep_for(50ms);
    }
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    ASSERT_TRUE(ended) << "the main loop slept on after the quit";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}
