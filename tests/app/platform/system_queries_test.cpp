// Machine and process facts, and the relaunch helper.
#include "app/platform/relaunch.h"
#include "app/platform/system_queries.h"

#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(system_queries, versions_pack_as_binary_coded_decimal)
{
    // The decimal digits of a part are reused as hexadecimal digits: 10 gives 0x10, 15 gives 0x15
    // and 7 gives 0x07, joined to 0x101507.
    EXPECT_EQ(system_pack_version(10, 15, 7), 0x101507);
    const struct {
        const char *release;
        long major, minor, patch;
    } rows[] = {{"6.1.0-18-amd64", 6, 1, 0}, {"5.10", 5, 10, 0}, {"", 0, 0, 0}, {"4.19.260", 4, 19, 260}};
    for (const auto &r : rows) {
        // Starting at -1 shows that missing parts are written as 0: "5.10" has no patch and the
        // empty string has no part at all. In "6.1.0-18-amd64" the number ends at the dash.
        long a = -1, b = -1, c = -1;
        system_parse_release(r.release, &a, &b, &c);
        EXPECT_EQ(a, r.major) << r.release;
        EXPECT_EQ(b, r.minor) << r.release;
        EXPECT_EQ(c, r.patch) << r.release;
    }
}

TEST(system_queries, languages_become_tags)
{
    // The encoding after the dot and the modifier after the at sign are dropped, and the
    // underscore becomes a hyphen. "C", "POSIX" and an empty locale fall back to "en".
    const struct {
        const char *locale, *tag;
    } rows[] = {{"de_DE.UTF-8", "de-DE"}, {"C", "en"}, {"POSIX", "en"}, {"fr_CA@euro", "fr-CA"}, {"", "en"}};
    for (const auto &r : rows) {
        char tag[32];
        system_language_code(r.locale, tag, sizeof tag);
        EXPECT_STREQ(tag, r.tag) << r.locale;
    }
    zov_test::kernel_init();
    // LANGUAGE holds a list parted by colons; the first entry wins, so "fr" is not used.
    zov_test::scoped_env language("LANGUAGE", "de_DE:fr");
    char *code = nullptr, *name = nullptr;
    cocoa_utils_getpreferredlanguage(&code, &name);
    EXPECT_STREQ(code, "de-DE");
    EXPECT_NE(std::string(name), "");
    // Both strings belong to the caller, who gives them back with sysmem_freeptr.
    sysmem_freeptr(code);
    sysmem_freeptr(name);
}

TEST(system_queries, process_facts)
{
    zov_test::kernel_init();
    EXPECT_EQ(cocoa_utils_get_pid(), static_cast<long>(getpid()));
    EXPECT_GT(cocoa_utils_get_processorcount(), 0);
    EXPECT_GT(cocoa_utils_get_physicalmemory(), 0);
    EXPECT_NE(std::string(cocoa_utils_get_hostname()->s_name), "");
    long a = 0, b = 0, c = 0;
    cocoa_utils_get_sysvers(&a, &b, &c);
    EXPECT_GT(a, 0);
    EXPECT_EQ(cocoa_utils_get_sysv(), system_pack_version(a, b, c));
}

TEST(system_queries, arguments_and_environment)
{
    zov_test::kernel_init();
    t_atomarray *args = cocoa_utils_get_arguments();
    ASSERT_NE(args, nullptr);
    EXPECT_GE(atomarray_getsize(args), 1);
    object_free(args);
    // Both variables must be set before the dictionary is built from the environment. "42" can
    // then be read as an integer, while "two words" stays one symbol.
    zov_test::scoped_env spaced("H47_SPACED", "two words");
    zov_test::scoped_env number("H47_NUMBER", "42");
    t_dictionary *env = cocoa_utils_get_environment();
    ASSERT_NE(env, nullptr);
    t_symbol *spaced_value = nullptr;
    EXPECT_EQ(dictionary_getsym(env, gensym("H47_SPACED"), &spaced_value), 0);
    EXPECT_EQ(spaced_value, gensym("two words"));
    t_atom_long n = 0;
    EXPECT_EQ(dictionary_getlong(env, gensym("H47_NUMBER"), &n), 0);
    EXPECT_EQ(n, 42);
    object_free(env);
}

TEST(relaunch, the_helper_runs_the_program_once_the_process_has_ended)
{
    const char *bin = std::getenv("ZOV_TEST_BINARY_DIR");
    ASSERT_NE(bin, nullptr);
    const std::string helper = std::string(bin) + "/app/bin/relaunch";
    zov_test::temp_folder tmp;
    const std::string mark = tmp / "ran";
    const std::string script = tmp / "program";
    {
        // The inner block closes the stream before the script is run: Linux refuses to execute a
        // file that is still open for writing.
        std::ofstream out(script);
        out << "#!/bin/sh\ntouch '" << mark << "'\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    // The waited process ends only when told, so that "not yet" holds however
    // slowly the machine runs.
    int release[2];
    // Close-on-exec keeps the write end out of the helper. A copy left open there would hold back
    // the end of file, and the waited process would never finish.
    ASSERT_EQ(pipe2(release, O_CLOEXEC), 0);
    const pid_t waited = fork();
    if (waited == 0) {
        // The child's own copy of the write end would also keep its read from ending.
        close(release[1]);
        char c;
        // Nothing is ever written: read returns 0 once the parent closes its end, and a call
        // interrupted by a signal is tried again.
        while (read(release[0], &c, 1) < 0 && errno == EINTR) {
        }
        // _exit skips the exit handlers and buffered output that the child inherited from the test
        // program.
        _exit(0);
    }
    close(release[0]);
    const pid_t helper_pid = fork();
    if (helper_pid == 0) {
        const std::string pid = std::to_string(waited);
        execl(helper.c_str(), helper.c_str(), script.c_str(), pid.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(mark));
    close(release[1]);
    // An ended child keeps its process id until it is reaped, so it is collected before the test
    // waits for the helper.
    waitpid(waited, nullptr, 0);
    int status = 0;
    waitpid(helper_pid, &status, 0);
    EXPECT_TRUE(fs::exists(mark));
}

}
