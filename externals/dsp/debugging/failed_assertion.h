#pragma once

// The DSP library's report of an impossible internal state. The caller ends
// the process after it.

#include <cstdlib>
#include <functional>
#include <vector>

namespace kelmara::debugging {

using FailedAssertionFunc = std::function<void(const char *expression, const char *file, int line)>;

/// The handlers that take the report instead of the standard error stream.
std::vector<FailedAssertionFunc> &failedAssertionFuncs();

namespace detail {

/// Hands the report to every handler, or writes it to standard error when none is set.
void handleFailedAssertion(const char *expression, const char *file, int line);

} // namespace detail

} // namespace kelmara::debugging

/// Reports expression with its place and ends the process when it is false.
#define KELMARA_ASSERT(expression)                                                                                     \
    do {                                                                                                               \
        if (!(expression)) {                                                                                           \
            ::kelmara::debugging::detail::handleFailedAssertion(#expression, __FILE__, __LINE__);                      \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
