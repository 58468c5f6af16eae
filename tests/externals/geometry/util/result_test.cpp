/*
 * Checks that a result is either a success or an error carrying its message and source location,
 * and that message text without arguments is kept as written.
 */
#include "externals/geometry/util/result.h"

#include <gtest/gtest.h>

namespace {

jc::source_location here() { return {12, 3, "geometry/Util/GeomOp", "compute"}; }

TEST(Result, success_and_error_forms)
{
    const jc::Result<void> ok;
    EXPECT_TRUE(ok.ok());
    const jc::Result<void> bad = jc::makeError(here(), "no data found in matrix");
    EXPECT_FALSE(bad);
    EXPECT_EQ(bad.error().message, "no data found in matrix");
    EXPECT_EQ(bad.error().location.line, 12u);
    EXPECT_EQ(bad.error().location.function, "compute");

    jc::Result<int> seven(7);
    ASSERT_TRUE(seven.ok());
    EXPECT_EQ(seven.value(), 7);
    const jc::Result<int> failed = jc::makeError(here(), "{} of {}", 3, "faces");
    EXPECT_FALSE(failed.ok());
    EXPECT_EQ(failed.error().message, "3 of faces");
}

TEST(Result, plain_messages_keep_percent_and_braces)
{
    EXPECT_EQ(jc::makeError(here(), "100% {done}").message, "100% {done}");
    // The percent sign arrives as an argument, so it must come out as data and not be read as
    // formatting.
    EXPECT_EQ(jc::makeError(here(), "{}", "50%").message, "50%");
}

} // namespace
