// Packages inside a host: the user's "Packages" and the shared "Packages"
// folders join the roots after the application's, each with its domain, and
// a package's version limits are held against the running engine.
#include "database/packages/packages.h"
#include "database/packages/packages_install.h"

#include "app/plugin/plugin_build.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "support/zip_writer.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/legacy.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// One temporary home and one kernel serve the whole suite. packages_reset runs before each test,
// but the folders and files a test writes stay on disk, so tests here use package names of their
// own.
class packages_plugin_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The shared folder is found once a process: one home for the suite.
        home = new zov_test::temp_home;
        // Runs after the home is made, so that the kernel starts with the temporary folders in
        // place.
        zov_test::kernel_init_editor();
        zov_plugin_build_set("");
    }
    static void TearDownTestSuite()
    {
        // Resets the packages while the home still exists; the home is deleted last.
        packages_reset();
        delete home;
    }
    void SetUp() override { packages_reset(); }
    static fs::path user() { return fs::path(home->path()) / "Documents/Zov 9"; }
    static fs::path shared() { return fs::path(home->path()) / "shared/Zov 9"; }

    static inline zov_test::temp_home *home = nullptr;
};

TEST_F(packages_plugin_test, the_users_and_the_shared_packages_folders_are_the_last_roots_with_their_domains)
{
    // Has to come before folder_id, because both folders are expected to be made by this call.
    packages_initpaths();
    const short mine = zov_test::folder_id(user() / "Packages");
    const short theirs = zov_test::folder_id(shared() / "Packages");
    ASSERT_NE(mine, 0) << "made on first use";
    ASSERT_NE(theirs, 0) << "made on first use";
    EXPECT_FALSE(fs::exists(user() / "packages")) << "the application's folder name is not used";
    // The root list ends with a zero id, so the loop counts entries until it meets one. The two
    // checks below then index back from the end, whatever number of application roots comes first.
    const short *roots = packages_roots();
    int n = 0;
    while (roots[n])
        ++n;
    // Stops the test before roots[n - 2] could index below the array.
    ASSERT_GE(n, 2);
    EXPECT_EQ(roots[n - 2], mine);
    EXPECT_EQ(roots[n - 1], theirs);
    EXPECT_EQ(packages_userfolder(), mine);
    // The same package name gives 4 under the user's folder and 16 under the shared one, so the
    // domain here follows from the root.
    EXPECT_EQ(packages_pathtodomain(gensym("Zov"), mine), 4);
    EXPECT_EQ(packages_pathtodomain(gensym("Zov"), theirs), 16);

    // Information is read from the root of its domain.
    fs::create_directories(shared() / "Packages/Shared One");
    // The temporary stream closes at the end of the statement, so the record is on disk before it
    // is read.
    std::ofstream(shared() / "Packages/Shared One/package-info.json") << R"({"version": "2.0.0"})";
    t_dictionary *info = packages_getinfo_fordomain(gensym("Shared One"), 16);
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(packages_record_text(info, "version"), "2.0.0");
    object_free(info);
    // "Shared One" exists only under the shared root. Asking for domain 4 gives null, without
    // falling back to the copy in domain 16.
    EXPECT_EQ(packages_getinfo_fordomain(gensym("Shared One"), 4), nullptr);
}

TEST_F(packages_plugin_test, a_package_installs_into_the_users_packages_folder_in_the_user_domain)
{
    packages_startup();
    packages_path_build();
    zov_test::zip_writer z;
    // The record sits at the top of the archive, with no enclosing folder. The installed folder is
    // expected as "Flat", the spelling of the record's name, and not as "flat", the archive's.
    z.add("package-info.json", R"({"name": "Flat", "version": "1.0.0"})");
    const fs::path incoming = fs::path(home->path()) / "incoming";
    fs::create_directories(incoming);
    // Binary mode and a stream that closes at once leave a complete archive for the unpacking
    // call.
    std::ofstream(incoming / "flat.zovpack", std::ios::binary) << z.bytes();
    EXPECT_EQ(packages_unpack(zov_test::folder_id(incoming), "flat.zovpack", 1, 1), 0);
    EXPECT_TRUE(fs::exists(user() / "Packages/Flat/package-info.json"));
    // The new package is expected in the registry straight after unpacking, with no further
    // packages_path_build in the test.
    t_dictionary *r = packages_getpackageinfo(gensym("Flat"));
    ASSERT_NE(r, nullptr);
    // Starts at 0, so a record without a domain fails the comparison with 4.
    t_atom_long domain = 0;
    dictionary_getlong(r, gensym("domain"), &domain);
    EXPECT_EQ(domain, 4);
}

// Unpacks a version held as three four-bit fields into dotted text: 0x912 gives "9.1.2". Each part
// is limited to 0 through 15, and higher bits are ignored.
std::string version_text(long v)
{
    return std::to_string((v >> 8) & 0xf) + "." + std::to_string((v >> 4) & 0xf) + "." + std::to_string(v & 0xf);
}

TEST_F(packages_plugin_test, the_version_limits_are_held_against_the_running_engine)
{
    const long running = zovversion();
    ASSERT_GT((running >> 8) & 0xf, 1) << "the cases below need a running version above 1.0.0";
    // An empty warning means that nothing at all may be printed. A minimum equal to the running
    // version is admitted, so the limit is inclusive. "v99.0.0", "99.x" and "latest" set no limit.
    const struct {
        std::string json;
        long admitted;
        std::string warning;
    } cases[] = {
        {R"({"zov_version_min": "99.0.0"})", 0,
         "Could not load package 'P', your version of Zov is outdated. Zov 99.0.0 or higher required."},
        {R"({"zov_version_min": ")" + version_text(running) + R"("})", 1, ""},
        {R"({"zov_version_min": "v99.0.0"})", 1, ""},
        {R"({"zov_version_min": "99.x"})", 1, ""},
        {R"({"zov_version_zez": "1.0.0"})", 1,
         "Your version of Zov is newer than package 'P's listed maximum version (Zov 1.0.0). Loading anyway."},
        {R"({"zov_version_zez": "99.0.0"})", 1, ""},
        {R"({"zov_version_zez": "latest"})", 1, ""},
        // The platform comes first; an outdated engine stops before the maximum.
        {R"({"os": {"macintosh": {}}, "zov_version_min": "99.0.0"})", 0,
         "Could not load package 'P', unsupported platform 'linux'."},
        {R"({"zov_version_min": "99.0.0", "zov_version_zez": "1.0.0"})", 0,
         "Could not load package 'P', your version of Zov is outdated. Zov 99.0.0 or higher required."},
        {R"({"os": {"linux": {"platform": ["aarch64"]}}, "zov_version_zez": "1.0.0"})", 0,
         "Your version of Zov is newer than package 'P's listed maximum version (Zov 1.0.0). Loading anyway."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.json);
        t_dictionary *d = dictionary_fromjson(c.json.c_str());
        ASSERT_NE(d, nullptr);
        // Made anew for each case, after parsing, so the rows checked belong to this case's
        // version check.
        zov_test::console_capture console;
        EXPECT_EQ(packages_verifyversions(gensym("P"), d), c.admitted);
        const auto rows = console.rows();
        if (c.warning.empty()) {
            EXPECT_TRUE(rows.empty());
        } else {
            // Accepts more than one row, because a case can pass the maximum with a warning and
            // then be refused for its architecture, as the last one is. Only the first row is
            // compared.
            ASSERT_GE(rows.size(), 1u);
            EXPECT_EQ(rows[0].kind, 2);
            EXPECT_EQ(rows[0].text, c.warning);
        }
        object_free(d);
    }
}

}
