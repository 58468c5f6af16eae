/*
 * Sends the toolkit's log messages to the application log through one logger, made on first use.
 */
#include "app/toolkit/juce_logger.h"

#include "zov/logging.h"

#include <memory>

namespace {

// Made on first use, destroyed at exit.
std::unique_ptr<ZovJuceLogger> &instance()
{
    static std::unique_ptr<ZovJuceLogger> logger;
    return logger;
}

} // namespace

void ZovJuceLogger::createAndMakeCurrent()
{
    auto &logger = instance();
    if (!logger)
        logger.reset(new ZovJuceLogger());
    juce::Logger::setCurrentLogger(logger.get());
}

ZovJuceLogger::~ZovJuceLogger()
{
    // Another logger may be current by now, and it must stay installed.
    if (juce::Logger::getCurrentLogger() == this)
        juce::Logger::setCurrentLogger(nullptr);
}

void ZovJuceLogger::logMessage(const juce::String &message)
{
    // Passed as an argument, so a percent sign in the message stays plain text.
    zovlogger_log(nullptr, ZOVLOG_LEVEL_INFO, "%s", message.toRawUTF8());
}
