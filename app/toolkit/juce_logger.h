// The toolkit's log lines go to the application log.
#pragma once

#include <juce_core/juce_core.h>

/** The toolkit's logger: writes each message to the application log at the
    info level. One instance for the process. */
class ZovJuceLogger : public juce::Logger {
public:
    /** Makes the instance when needed and installs it as the current logger. */
    static void createAndMakeCurrent();

    ~ZovJuceLogger() override;

protected:
    void logMessage(const juce::String &message) override;

private:
    ZovJuceLogger() = default;
};
