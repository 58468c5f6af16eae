/*
 * Holds one atomic callback pointer; jmidifile_initclass loads it once, so the pointer tested is
 * the pointer called.
 */
#include "objects/midi/jmidifile_step.h"

#include <atomic>

namespace {

std::atomic<void (*)(void)> s_registration{nullptr};

}

extern "C" {

void jmidifile_initclass(void)
{
    if (auto *registration = s_registration.load())
        registration();
}

void jmidifile_set_initclass_hook(void (*registration)(void))
{
    s_registration.store(registration);
}

}
