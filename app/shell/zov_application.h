// The application as the toolkit runs it: starts the engine early and late,
// reads the command line, answers the system's quit request, shuts the
// engine down and follows the foreground.
#pragma once

#include "app/shell/main_thread_event_handler.h"
#include "app/toolkit/displays_listener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

class ZovApplication : public juce::JUCEApplication, public juce::FocusChangeListener {
public:
    ZovApplication();
    ~ZovApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    /** Runs the early start-up; several processes may run at once. */
    bool moreThanOneInstanceAllowed() override;
    void initialise(const juce::String &commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted(const juce::String &commandLine) override;
    /** Asks the application object to quit; it may be refused. */
    void systemRequestedQuit() override;
    void memoryWarningReceived() override {}
    bool backButtonPressed() override { return false; }
    /** The target flags of the early start-up. */
    virtual int getZovTargetFlags();
    /** Called at the end of initialise. */
    virtual void startupComplete() {}
    void globalFocusChanged(juce::Component *focused) override;

    void earlyInitialise();
    /** What a command line opened: the files it named and those that loaded. */
    struct CommandLineFiles {
        int named = 0;
        int loaded = 0;
    };
    /** Opens files and follows a deep link or "--zfd"; later launches too.
        A file that does not load is reported as "zov: can't load FILE". */
    static CommandLineFiles processCommandLine(const juce::StringArray &args);
    /** Hides every temporary desktop window (pop-ups, bubbles). */
    static void hideAllTemporaryWindows();
    /** The deepest component under the screen point that accept takes:
        a child refused falls back to the next one below, then to its parent. */
    static juce::Component *findAcceptableComponentAt(juce::Point<int> screenPoint,
                                                      const std::function<bool(juce::Component *)> &accept);
    /** The native file of a file given by path id and name; empty when the
        path cannot be built. */
    static juce::File getJuceFileFromZovPath(short path, const char *name);

private:
    bool inBackground = false;
    bool startupRan = false;
    bool serverMode = false;
    std::unique_ptr<ZovDisplaysChangeListener> displaysListener;
    // The three services' wakers while the toolkit runs.
    std::vector<std::unique_ptr<MainThreadEventHandler>> handlers;
};

juce::JUCEApplicationBase *juce_CreateApplication();
