/*
 * Reads milliseconds from a replaceable function, or from the toolkit's counter while none is set.
 */
#include "ui/patcherview/listeners/overlay_clock.h"

#include <juce_core/juce_core.h>

namespace {

uint32_t (*current)() = nullptr;

}

uint32_t overlay_clock_ms()
{
    return current ? current() : juce::Time::getMillisecondCounter();
}

void overlay_clock_set(uint32_t (*clock)())
{
    current = clock;
}
