// libpcre is opened by the first compile of a pattern, not when the kernel
// starts: a program of its own, so that no other test has matched before.
#include "platform/pcre/pcre_library.h"

#include "support/kernel_fixture.h"
#include "support/library_loaded.h"
#include "zov/atomarray.h"
#include "zov/object.h"
#include "zov/zovpcre.h"

#include <gtest/gtest.h>

namespace {

using zov_test::library_loaded;

constexpr const char *k_soname = "libpcre.so.3";

TEST(pcre_library, is_opened_by_the_first_pattern)
{
    zov_test::kernel_init();
    zovpcre_init();
    EXPECT_FALSE(library_loaded(k_soname)) << "after the class set-up";

    // Compiled, studied, matched and freed (its tables and study through
    // the library's own free) through the forwarded calls.
    t_zovpcre *x = zovpcre_new("(\\w)(\\d)", nullptr);
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(library_loaded(k_soname)) << "after the first pattern";
    EXPECT_TRUE(pcre_library_open());
    t_atomarray *results = nullptr;
    EXPECT_EQ(zovpcre_execute(x, "a1 b2", &results, nullptr), 0);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(atomarray_getsize(results), 4) << "two matches, each with its captures";
    object_free(results);
    zovpcre_free(x);
}

} // namespace
