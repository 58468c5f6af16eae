// The start-up object mappings name the bundle of every delivered class
// that is not found by its own name: each delivered bundle is loaded alone,
// in a child process of its own (shared layers register their classes once
// per process, with whichever bundle comes first), and what it registers is
// checked against the mapping file.
#include "app/object/zov_object.h"
#include "app/startup/startup.h"
#include "app/startup_formats.h"
#include "core/object/classes/external_load.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "support/program_run.h"
#include "support/search_path.h"
#include "zov/class.h"
#include "zov/nametab.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr const char *kBundleVariable = "ZOVTEST_LIST_BUNDLE";
constexpr const char *kRegistered = "registers ";
constexpr const char *kLoaded = "loaded ";

std::string build_dir()
{
    const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
    return build ? build : ".";
}

std::string externals_dir()
{
    return build_dir() + "/app/bin/externals";
}

std::set<std::string> box_classes()
{
    std::set<std::string> out;
    long count = 0;
    t_symbol **names = nullptr;
    if (class_namespace_getclassnames(gensym("box"), &count, &names) || !names)
        return out;
    for (long i = 0; i < count; ++i)
        out.insert(names[i]->s_name);
    sysmem_freeptr(names);
    return out;
}

// The delivered bundles' names, without ".zvo".
std::vector<std::string> delivered_bundles()
{
    std::set<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(externals_dir()))
        if (e.is_directory() && e.path().extension() == ".zvo")
            names.insert(e.path().stem().string());
    return {names.begin(), names.end()};
}

struct listing {
    bool loaded = false;
    std::set<std::string> classes;
};

// Runs this program again for one bundle: the child below.
std::map<std::string, listing> list_every_bundle(const std::vector<std::string> &bundles)
{
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    EXPECT_GT(n, 0);
    zov_test::temp_folder outs;
    std::map<std::string, listing> out;
    // A few at a time: each child starts the kernel and the interface classes.
    constexpr size_t kAtOnce = 4;
    for (size_t first = 0; first < bundles.size(); first += kAtOnce) {
        std::vector<std::pair<std::string, pid_t>> running;
        for (size_t i = first; i < bundles.size() && i < first + kAtOnce; ++i) {
            const std::string &b = bundles[i];
            const pid_t pid = zov_test::start_other_program_with_env(
                self,
                {"--gtest_also_run_disabled_tests",
                 "--gtest_filter=objectmappings_child.DISABLED_lists_the_box_classes_one_bundle_registers"},
                {}, outs / (std::to_string(i) + ".txt"),
                // What a bundle keeps at exit is its own tests' business.
                {std::string(kBundleVariable) + "=" + b, "ASAN_OPTIONS=intercept_tls_get_addr=0:detect_leaks=0"});
            EXPECT_GT(pid, 0) << b;
            running.emplace_back(b, pid);
        }
        for (size_t k = 0; k < running.size(); ++k) {
            const auto &[b, pid] = running[k];
            const int status = zov_test::finish_program(pid, 300s);
            const std::string text = zov_test::read_file(outs / (std::to_string(first + k) + ".txt"));
            EXPECT_EQ(status, 0) << b << ":\n" << text;
            listing &l = out[b];
            std::istringstream lines(text);
            for (std::string line; std::getline(lines, line);) {
                if (line.rfind(kRegistered, 0) == 0)
                    l.classes.insert(line.substr(std::strlen(kRegistered)));
                else if (line == std::string(kLoaded) + b)
                    l.loaded = true;
            }
        }
    }
    return out;
}

// The object and file names of the file's "zov objectfile OBJECT FILE ...;"
// lines.
std::vector<std::pair<std::string, std::string>> mapping_lines(const std::string &file)
{
    std::vector<std::pair<std::string, std::string>> out;
    std::ifstream in(file);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream statements(text);
    for (std::string statement; std::getline(statements, statement, ';');) {
        std::istringstream words(statement);
        std::string receiver, selector, object, filename;
        if (words >> receiver >> selector >> object >> filename && receiver == "zov" && selector == "objectfile")
            out.emplace_back(object, filename);
    }
    return out;
}

std::string without_bundle_suffix(std::string name)
{
    const std::string suffix = ".zvo";
    if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    return name;
}

// Run by the test below, once for each bundle: the program's kernel and
// interface classes (the code boxes are subclasses of the interface's),
// then the bundle found in the delivered folder.
TEST(objectmappings_child, DISABLED_lists_the_box_classes_one_bundle_registers)
{
    const char *bundle = std::getenv(kBundleVariable);
    ASSERT_NE(bundle, nullptr);
    zov_test::kernel_init();
    m_obj_init();
    jpatcher_api_init();
    internals_initclass();
    zov_test::search_path_set({externals_dir()});
    const std::set<std::string> before = box_classes();
    const std::string filename = std::string(bundle) + ".zvo";
    ASSERT_EQ(external_load(filename.c_str(), zov_test::folder_id(externals_dir()), gensym(bundle)), 0);
    std::printf("%s%s\n", kLoaded, bundle);
    for (const std::string &c : box_classes())
        if (!before.count(c))
            std::printf("%s%s\n", kRegistered, c.c_str());
    std::fflush(stdout);
}

TEST(objectmappings_test, every_delivered_box_class_is_found_by_its_name_or_its_mapping)
{
    const std::vector<std::string> bundles = delivered_bundles();
    ASSERT_FALSE(bundles.empty());
    const std::map<std::string, listing> listed = list_every_bundle(bundles);

    // Class name -> the bundles that register it.
    std::map<std::string, std::set<std::string>> registrars;
    for (const auto &[b, l] : listed) {
        EXPECT_TRUE(l.loaded) << b << " did not load";
        for (const std::string &c : l.classes)
            registrars[c].insert(b);
    }
    ASSERT_TRUE(registrars.count("vdr.geom.shape")) << "the geometry bundle's operators were listed";

    // The file as the program reads it at start-up.
    const char *source = std::getenv("ZOV_TEST_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    const std::string init = std::string(source) + "/app/init";
    zov_test::kernel_init();
    m_obj_init();
    ASSERT_EQ(zov_startup_runfile("zov-objectmappings.txt", zov_test::folder_id(init)), 0);

    for (const auto &[c, found_in] : registrars) {
        // A bundle of the class's own name is found without a mapping.
        if (found_in.count(c))
            continue;
        char filename[MAX_PATH_CHARS];
        if (!nametab_filename(filename, gensym(c.c_str())))
            ADD_FAILURE() << c << " has no mapping line";
        else
            EXPECT_TRUE(found_in.count(without_bundle_suffix(filename)))
                << c << " is mapped to " << filename << ", which does not register it";
    }
    // And no line names a class that its file does not register.
    const auto lines = mapping_lines(init + "/zov-objectmappings.txt");
    EXPECT_FALSE(lines.empty());
    for (const auto &[object, filename] : lines) {
        const auto found = listed.find(without_bundle_suffix(filename));
        ASSERT_NE(found, listed.end()) << object << " is mapped to " << filename << ", which is not delivered";
        EXPECT_TRUE(found->second.classes.count(object)) << filename << " does not register " << object;
    }
}

} // namespace
