/*
 * Checks which bundle is reported for a code address. The tests copy a fixture external into a
 * temporary application folder, load it from there and look up the address of its entry point. The
 * answer depends on the identifier in the outer folder's Info.plist, which write_info puts there
 * before the copy is loaded. Addresses that belong to no bundle must give null.
 */
#include "platform/bundle/bundle.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/platform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using zov_test::temp_folder;

namespace fs = std::filesystem;

namespace {

// Falls back to the current directory when the environment variable is not set.
std::string fixture_bundle()
{
    const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
    return std::string(build ? build : ".") + "/tests/fixtures/externals/zovtest_good.zvo";
}

// Writes the smallest property list the tests need: a dictionary with the bundle identifier as its
// one key.
void write_info(const std::string &bundle, const char *identifier)
{
    fs::create_directories(bundle + "/Contents");
    std::ofstream(bundle + "/Contents/Info.plist")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
           "\t<key>CFBundleIdentifier</key>\n\t<string>"
        << identifier << "</string>\n</dict>\n</plist>\n";
}

// The entry point of a copy of the fixture bundle at the folder, loaded.
const void *load_copy(const std::string &folder)
{
    // fs::copy does not create missing parent folders, so they have to exist first.
    fs::create_directories(fs::path(folder).parent_path());
    fs::copy(fixture_bundle(), folder, fs::copy_options::recursive);
    platform_bundle *b = platform_bundle_create(folder);
    std::string why;
    // A null bundle stops here without a load, and the reported reason is then empty.
    if (!b || !platform_bundle_load(b, &why)) {
        ADD_FAILURE() << folder << ": " << why;
        return nullptr;
    }
    const void *entry = platform_bundle_function(b, "ext_main");
    // The address is used after this release, so the tests count on the code staying loaded.
    platform_bundle_release(b);
    return entry;
}

class ExecutingBundle : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

TEST_F(ExecutingBundle, answers_the_application_bundle_around_a_function_else_the_innermost)
{
    struct row {
        const char *what;
        const char *outer_identifier; // null: the outer folder is no bundle
        const char *answer;           // "outer" or "inner"
    };
    // The folder layout is the same in all three rows; just the outer Info.plist differs, so it
    // alone decides between outer and inner.
    const row rows[] = {
        {"the application bundle around the external", "COM.Orvane.zov", "outer"},
        {"another bundle around it", "com.example.host", "inner"},
        {"a plain folder around it", nullptr, "inner"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        temp_folder tmp;
        std::string outer = tmp / "Zov.app", inner = outer + "/Contents/Resources/externals/x.zvo";
        // Without an identifier the outer folder still comes into being, as a parent of the copy,
        // but holds no Info.plist.
        if (r.outer_identifier)
            write_info(outer, r.outer_identifier);
        const void *entry = load_copy(inner);
        ASSERT_NE(entry, nullptr);
        platform_bundle *b = GetCurrentlyExecutingBundleOfFunction(entry);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->folder, std::string(r.answer) == "outer" ? outer : inner);
        EXPECT_EQ(GetCurrentlyExecutingBundleOfFunction(entry), b) << "the same record each time";
    }
}

TEST_F(ExecutingBundle, code_outside_any_bundle_has_none)
{
    EXPECT_EQ(GetCurrentlyExecutingBundle(), nullptr) << "the test program lies in no bundle";
    EXPECT_EQ(GetCurrentlyExecutingBundleOfFunction(nullptr), nullptr);
    int on_the_stack = 0;
    EXPECT_EQ(GetCurrentlyExecutingBundleOfFunction(&on_the_stack), nullptr) << "in no loaded image";
}

} // namespace
