/*
 * Checks what the sysinfo functions report against the same facts taken straight from the system:
 * uname, /proc, gethostname and getpid. The expected values are computed at run time, so the tests
 * hold on machines with different kernels and names. Results handed out as objects are freed by
 * the test.
 */
#include "zov/sysinfo.h"

#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

class sysinfo_test : public ::testing::Test {
protected:
    void SetUp() override { zov_test::kernel_init(); }
};

TEST_F(sysinfo_test, describes_the_system_and_the_machine)
{
    struct utsname u {};
    ASSERT_EQ(uname(&u), 0);
    const std::string system = std::string(u.sysname) + " " + u.release;
    // The version string ends with the machine name, while the system version symbol stops after
    // the release.
    EXPECT_EQ(std::string(sysinfo_getosversionstring()), system + " " + u.machine);
    EXPECT_EQ(sysinfo_gestalt_get_systemversion(), gensym(system.c_str()));
    EXPECT_STREQ(sysinfo_getarchitecture(), "x64");
    EXPECT_GE(sysinfo_gestalt_get_processorcount(), 1);
    EXPECT_GT(sysinfo_gestalt_get_physicalmemory(), 0u);
    EXPECT_EQ(sysinfo_gestalt_get_pid(), getpid());

    long major = -1, minor = -1, patch = -1;
    sysinfo_gestalt_get_sysvers(&major, &minor, &patch);
    // Compares just the leading "major.minor" of the release: for 5.15.0 the first 1 + 1 + 2 = 4
    // characters, "5.15".
    EXPECT_EQ(std::to_string(major) + "." + std::to_string(minor), std::string(u.release).substr(0, std::to_string(major).size() + 1 + std::to_string(minor).size()));
    // Packs two decimal digits into one byte, so 15 becomes 0x15 and version 5.15.0 becomes
    // 0x051500.
    auto bcd = [](long v) { return ((v % 10) + 16 * (v / 10)) & 0xFF; };
    EXPECT_EQ(sysinfo_gestalt_get_sysv(), (bcd(major) << 16) | (bcd(minor) << 8) | bcd(patch));
}

TEST_F(sysinfo_test, describes_the_process)
{
    std::string comm;
    std::getline(std::ifstream("/proc/self/comm"), comm);
    EXPECT_EQ(sysinfo_gestalt_get_processname(), gensym(comm.c_str()));
    char host[256] = "";
    // The last byte stays zero, so the name is terminated even if it fills the buffer.
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(sysinfo_gestalt_get_hostname(), gensym(host));

    t_atomarray *args = sysinfo_gestalt_get_arguments();
    ASSERT_NE(args, nullptr);
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(args, &ac, &av);
    ASSERT_GE(ac, 1);
    ASSERT_TRUE(atomisstring(av));
    // Copied into a string, because the array is freed below.
    const std::string first = string_getptr(static_cast<t_string *>(atom_getobj(av)));
    EXPECT_NE(first.find(zov_test::executable_name()), std::string::npos);
    object_free(args);

    // Set before the environment is fetched, so that the dictionary can contain it.
    zov_test::scoped_env env("ZOV_SYSINFO_PROBE", "here");
    t_dictionary *environment = sysinfo_gestalt_get_environment();
    ASSERT_NE(environment, nullptr);
    t_symbol *value = nullptr;
    EXPECT_EQ(dictionary_getsym(environment, gensym("ZOV_SYSINFO_PROBE"), &value), ERR_NONE);
    EXPECT_EQ(value, gensym("here"));
    object_free(environment);
}

}
