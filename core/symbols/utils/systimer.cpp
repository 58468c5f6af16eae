/*
 * Reads the steady clock in fractional milliseconds, for measuring elapsed time.
 */
#include "core/symbols/utils/systimer.h"

#include <chrono>

extern "C" double steadyclock_gettime(void)
{
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}
