// Whether a file lies in a resource collective: only a collective volume
// marked as one answers yes.
#include "core/path/collectives/xpcoll.h"
#include "support/kernel_fixture.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

class FileRef : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(FileRef, fileisresource_answers_for_the_volume_of_a_resource_collective)
{
    t_xpcoll *plain = xpcoll_new(gensym("plain.zvf"), 0, nullptr, true);
    t_xpcoll *res = xpcoll_new(gensym("old.zvf"), 0, nullptr, true);
    ASSERT_TRUE(plain && res);
    res->c_resfile = 1;
    struct row {
        short path;
        short expected;
    } rows[] = {{xpcoll_getvol(res), 1}, {xpcoll_getvol(plain), 0}, {-1, 0}, {0, 0}, {short(xpcoll_getvol(res) + 5), 0}};
    for (const row &r : rows)
        EXPECT_EQ(path_fileisresource("a.zovpat", r.path), r.expected) << r.path;
    res->c_resfile = 0;
    xpcoll_free(res);
    xpcoll_free(plain);
}

} // namespace
