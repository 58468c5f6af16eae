// The engine class name of a source file, and the framework's error report
// before and after its class is registered.
#include "min.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Checks the class name deduced from a path, row by row, and that one global flag switches the
// error report from standard error to an exception.
TEST(min_class_name, comes_from_the_source_files_name)
{
    struct row {
        const char *path, *expected;
    };
    // The folder goes at either kind of slash. Only a .cpp ending is removed, and _tilde becomes ~
    // only in names that had one: plain_tilde.c stays whole.
    const row rows[] = {
        {"/src/devices/kel.device.veltra_tilde.cpp", "kel.device.veltra~"},
        {"C:\\src\\devices\\kel.device.veltra_tilde.cpp", "kel.device.veltra~"},
        {"kel.device.veltra_tilde.cpp", "kel.device.veltra~"},
        {"/src/zovtest.min.ports.cpp", "zovtest.min.ports"},
        {"/src/zovtest.min.ports.cc", "zovtest.min.ports.cc"},
        {"/src/plain_tilde.c", "plain_tilde.c"},
        {"/src/noextension", "noextension"},
        {"/dir.with.dots/name_tilde.cpp", "name~"},
    };
    for (const row &r : rows)
        EXPECT_EQ(orv::min::deduce_zovclassname(r.path), r.expected) << r.path;
}

TEST(min_error, is_written_while_the_class_is_wrapped_and_thrown_after)
{
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(orv::min::error("still wrapping"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "still wrapping\n");
    orv::min::this_class_dummy_constructed = true;
    EXPECT_THROW(orv::min::error("wrapped"), std::runtime_error);
    // The flag outlives the test, so it is put back for those that run later.
    orv::min::this_class_dummy_constructed = false;
}

}
