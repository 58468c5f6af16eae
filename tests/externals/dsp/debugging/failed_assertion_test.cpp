/*
 * Checks where a failed assertion is reported: to standard error while the handler list is empty,
 * otherwise to each handler in the order added, with nothing printed. The list outlives a single
 * test, so handlers added must be removed again.
 */
#include "externals/dsp/debugging/failed_assertion.h"

#include <gtest/gtest.h>

#include <string>

using kelmara::debugging::failedAssertionFuncs;
using kelmara::debugging::detail::handleFailedAssertion;

TEST(FailedAssertion, goes_to_standard_error_while_no_handler_is_set)
{
    testing::internal::CaptureStderr();
    handleFailedAssertion("0", "kelmara/blocks/devices/veltra/VeltraLfo", 151);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ASSERT '0': expression failed in file 'kelmara/blocks/devices/veltra/VeltraLfo:151'\n");
}

TEST(FailedAssertion, goes_to_every_handler_in_order_instead)
{
    std::string seen;
    failedAssertionFuncs().push_back([&](const char *e, const char *f, int l) {
        seen += std::string("a:") + e + f + std::to_string(l) + ";";
    });
    failedAssertionFuncs().push_back([&](const char *, const char *, int l) { seen += "b:" + std::to_string(l); });
    testing::internal::CaptureStderr();
    handleFailedAssertion("0.f", "file", 53);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(seen, "a:0.ffile53;b:53");
    // The handlers capture a local string by reference and must not stay registered once it is
    // gone.
    failedAssertionFuncs().clear();
}
