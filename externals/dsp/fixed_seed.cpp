/*
 * Reads the starting counter from the environment once, on the first call; later changes to the
 * variable go unnoticed.
 */
#include "externals/dsp/fixed_seed.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace kelmara::dsp {

int &FixedSeedSingleton::getInstance() noexcept
{
    static int counter = detail::fixedSeedFromEnvironment();
    return counter;
}

int detail::fixedSeedFromEnvironment() noexcept
{
    const char *text = std::getenv("ZOV_DSP_FIXED_SEED");
    if (!text || !*text)
        return 0;
    char *end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    // Trailing text rejects the whole value, so "12abc" gives 0, not 12.
    if (*end != '\0' || errno == ERANGE || value < INT_MIN || value > INT_MAX)
        return 0;
    return static_cast<int>(value);
}

} // namespace kelmara::dsp
