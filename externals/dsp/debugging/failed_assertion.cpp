/*
 * Holds one process-wide handler list, which callers change through the returned reference and a
 * failed assertion walks in list order.
 */
#include "externals/dsp/debugging/failed_assertion.h"

#include <iostream>

namespace kelmara::debugging {

std::vector<FailedAssertionFunc> &failedAssertionFuncs()
{
    // Built on the first call, so handlers can be added even during static initialisation.
    static std::vector<FailedAssertionFunc> funcs;
    return funcs;
}

namespace detail {

void handleFailedAssertion(const char *expression, const char *file, int line)
{
    auto &funcs = failedAssertionFuncs();
    if (funcs.empty()) {
        std::cerr << "ASSERT '" << expression << "': expression failed in file '" << file << ":" << line << "'"
                  << std::endl;
        return;
    }
    for (const auto &f : funcs)
        f(expression, file, line);
}

} // namespace detail

} // namespace kelmara::debugging
