// The six host box classes in one patcher loaded without a host: at load
// they are sent what they take, and nothing reaches a host; the console
// holds only the two warnings their messages call for there.
#include "externals/host/host_fixture.h"

#include "support/document_load.h"
#include "support/path_helpers.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zov_test {
namespace {

using host_fixture_patcher = host_objects;

TEST_F(host_fixture_patcher, loads_without_a_host_and_posts_only_the_two_warnings)
{
    const std::string bytes = read_file(fixtures_root() / "externals/host/host_boxes.zovpat");
    ASSERT_FALSE(bytes.empty());
    const document_load load = load_document("host_boxes.zovpat", bytes);
    ASSERT_TRUE(load.loaded);
    std::vector<std::string> console = load.console;
    std::sort(console.begin(), console.end());
    EXPECT_EQ(console, (std::vector<std::string>{
                           "Dova API is not initialized, use dova.thisdevice to determine when initialization is complete",
                           "method miditool_out called on invalid object"}));
}

} // namespace
} // namespace zov_test
