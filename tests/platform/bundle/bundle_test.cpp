#include "platform/bundle/bundle.h"

#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using zov_test::temp_folder;
using zov_test::write_file;

namespace {

// An ELF identification and header start: class, byte order, machine.
std::string elf(int elfclass, int order, unsigned machine, size_t size = 64)
{
    std::string h(size, '\0');
    h[0] = 0x7f, h[1] = 'E', h[2] = 'L', h[3] = 'F';
    h[4] = static_cast<char>(elfclass), h[5] = static_cast<char>(order), h[6] = 1;
    if (size > 19) {
        h[16] = 3;
        if (order == 2) {
            h[18] = static_cast<char>(machine >> 8), h[19] = static_cast<char>(machine & 0xff);
        } else {
            h[18] = static_cast<char>(machine & 0xff), h[19] = static_cast<char>(machine >> 8);
        }
    }
    return h;
}

std::string fixtures()
{
    const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
    return std::string(build ? build : ".") + "/tests/fixtures/externals";
}

TEST(bundle, tells_the_executables_architecture)
{
    temp_folder tmp;
    struct row {
        const char *what;
        const char *bundle;
        bool has_executable;
        std::string image;
        int expected;
    };
    const row rows[] = {
        {"x86-64 object", "a.zvo", true, elf(2, 1, 62), 1},
        {"AArch64 object", "b.zvo", true, elf(2, 1, 183), -1},
        {"32-bit x86 object", "c.zvo", true, elf(1, 1, 3), -1},
        {"big-endian object", "d.zvo", true, elf(2, 2, 62), -1},
        {"too short for a header", "e.zvo", true, elf(2, 1, 62, 12), -1},
        {"not an object", "f.zvo", true, std::string("#!/bin/sh\necho nothing to see here\n"), -1},
        {"no executable", "g.zvo", false, "", 0},
    };
    for (const row &r : rows) {
        std::string folder = tmp / r.bundle;
        fs::create_directories(folder + "/Contents/Linux");
        std::string base = std::string(r.bundle).substr(0, 1);
        if (r.has_executable)
            write_file(folder + "/Contents/Linux/" + base + ".so", r.image);
        EXPECT_EQ(platform_bundle_architecture(folder), r.expected) << r.what;
    }
}

TEST(bundle, names_its_executable)
{
    temp_folder tmp;
    auto plist = [](const std::string &exe) {
        return "<plist><dict><key>CFBundleExecutable</key><string>" + exe + "</string></dict></plist>";
    };
    struct row {
        const char *bundle;
        std::string info; // empty: no dictionary
        const char *expected;
    };
    const row rows[] = {
        {"plain.zvo", "", "plain.zvo/Contents/Linux/plain.so"},
        {"named.zvo", plist("other.so"), "named.zvo/Contents/Linux/other.so"},
        {"climbing.zvo", plist("../../evil.so"), "climbing.zvo/Contents/Linux/climbing.so"},
        {"empty.zvo", plist(""), "empty.zvo/Contents/Linux/empty.so"},
    };
    for (const row &r : rows) {
        std::string folder = tmp / r.bundle;
        fs::create_directories(folder + "/Contents");
        if (!r.info.empty())
            write_file(folder + "/Contents/Info.plist", r.info);
        EXPECT_EQ(platform_bundle_executable(folder), tmp / r.expected) << r.bundle;
        platform_bundle *b = platform_bundle_create(folder);
        ASSERT_NE(b, nullptr) << r.bundle;
        EXPECT_EQ(platform_bundle_executable(*b), tmp / r.expected) << r.bundle;
        platform_bundle_release(b);
    }
}

TEST(bundle, is_not_made_from_a_missing_folder_or_a_bad_dictionary)
{
    temp_folder tmp;
    write_file(tmp / "file.zvo", "a file");
    write_file(tmp / "bad.zvo/Contents/Info.plist", "<plist><dict><key>x</key></dict></plist>");
    write_file(tmp / "array.zvo/Contents/Info.plist", "<plist><array/></plist>");
    for (const char *name : {"missing.zvo", "file.zvo", "bad.zvo", "array.zvo"})
        EXPECT_EQ(platform_bundle_create(tmp / name), nullptr) << name;

    fs::create_directories(tmp / "bare.zvo");
    platform_bundle *bare = platform_bundle_create(tmp / "bare.zvo");
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->info.kind, plist_value::dict);
    EXPECT_TRUE(bare->info.entries.empty());
    std::string error;
    EXPECT_FALSE(platform_bundle_load(bare, &error));
    EXPECT_NE(error.find("bare.so"), std::string::npos) << error;
    platform_bundle_release(bare);
}

TEST(bundle, offers_only_the_functions_its_executable_defines)
{
    zov_test::kernel_init();
    platform_bundle *b = platform_bundle_create(fixtures() + "/zovtest_noentry.zvo");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(platform_bundle_function(b, "zovtest_noentry_setup"), nullptr) << "not loaded yet";
    std::string error;
    ASSERT_TRUE(platform_bundle_load(b, &error)) << error;
    EXPECT_NE(platform_bundle_function(b, "zovtest_noentry_setup"), nullptr);
    EXPECT_EQ(platform_bundle_function(b, "main"), nullptr) << "the host's own";
    EXPECT_EQ(platform_bundle_function(b, "gensym"), nullptr) << "the interface it binds to";
    EXPECT_EQ(platform_bundle_function(b, "ext_main"), nullptr);
    EXPECT_EQ(platform_bundle_function(b, nullptr), nullptr);
    platform_bundle_release(b);

    long quarantined = 1;
    EXPECT_EQ(platform_bundle_trusted(fixtures() + "/zovtest_noentry.zvo", &quarantined), 1);
    EXPECT_EQ(quarantined, 0);
}

}
