/*
 * Tests the replaceable table behind the interface_xpcoll_ functions. One test registers a table
 * that records each call and hands back a known answer, then checks that the forwarders reach
 * their own slots and return those slots' results. The other leaves the built-in table in place
 * and asks it for things it is expected not to find. TearDown puts the built-in table back after
 * each test, because the registered table is global state.
 */
#include "core/object/interfaces/xpcoll_interface.h"
#include "support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records which slot each forwarder reached.
class recording_table final : public interface_xpcoll {
public:
    std::vector<std::string> calls;
    short xpcoll_filesearch(char *, short, short *, uint32_t *, const uint32_t *, short, short *) override
    {
        return hit("filesearch", 5);
    }
    t_xpcoll *xpcoll_fromvolid(short) override
    {
        hit("fromvolid", 0);
        // The table's own address serves as a recognisable handle; the test compares it and does
        // not dereference it.
        return reinterpret_cast<t_xpcoll *>(this);
    }
    short xpcoll_getpath(t_xpcoll *) override { return hit("getpath", 6); }
    short xpcoll_getvol(t_xpcoll *) override { return hit("getvol", 7); }
    short xpcoll_gettemppath_forinstance(t_xpcoll *) override { return hit("gettemppath", 8); }
    short xpcoll_gettype(const char *, short, const uint32_t *, short, uint32_t *) override
    {
        return hit("gettype", 9);
    }
    long xpcoll_openfile(const char *, short, t_filehandle *, short) override { return hit("openfile", 10); }
    short xpcoll_sourcetype(const char *, short) override { return hit("sourcetype", 11); }
    short xpcoll_voltoname(short, char *) override { return hit("voltoname", 12); }
    short xpcoll_extload(const char *, t_symbol *, short) override { return hit("extload", 13); }
    t_xpcentry *xpcoll_getnamedentry(t_xpcoll *, t_symbol *) override
    {
        hit("getnamedentry", 0);
        return nullptr;
    }

private:
    // The short and long answers, 5 to 13, differ from slot to slot, so a forwarder wired to the
    // wrong slot fails on its result as well as in the call list.
    short hit(const char *name, short answer)
    {
        calls.push_back(name);
        return answer;
    }
};

class XpcollInterface : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    // Null selects the built-in table again. Without this the registration would go on pointing at
    // the first test's local table after that is gone.
    void TearDown() override { set_xpcoll_interface(nullptr); }
};

TEST_F(XpcollInterface, forwarders_reach_their_slots_of_a_registered_table)
{
    recording_table t;
    set_xpcoll_interface(&t);
    EXPECT_EQ(get_xpcoll_interface(), &t);
    // A writable buffer, since filesearch and voltoname take a plain char pointer.
    char name[2048] = "a";
    EXPECT_EQ(interface_xpcoll_filesearch(name, 0, nullptr, nullptr, nullptr, 0, nullptr), 5);
    EXPECT_EQ(interface_xpcoll_fromvolid(10), reinterpret_cast<t_xpcoll *>(&t));
    EXPECT_EQ(interface_xpcoll_getpath(nullptr), 6);
    EXPECT_EQ(interface_xpcoll_getvol(nullptr), 7);
    EXPECT_EQ(interface_xpcoll_gettemppath_forinstance(nullptr), 8);
    EXPECT_EQ(interface_xpcoll_gettype("a", 10, nullptr, 0, nullptr), 9);
    EXPECT_EQ(interface_xpcoll_openfile("a", 10, nullptr, 1), 10);
    EXPECT_EQ(interface_xpcoll_sourcetype("a", 10), 11);
    EXPECT_EQ(interface_xpcoll_voltoname(10, name), 12);
    EXPECT_EQ(interface_xpcoll_extload("a", nullptr, 10), 13);
    EXPECT_EQ(interface_xpcoll_getnamedentry(nullptr, nullptr), nullptr);
    EXPECT_EQ(t.calls, (std::vector<std::string>{"filesearch", "fromvolid", "getpath", "getvol", "gettemppath",
                                                 "gettype", "openfile", "sourcetype", "voltoname", "extload",
                                                 "getnamedentry"}));
}

TEST_F(XpcollInterface, the_built_in_table_asks_the_kernel_collectives)
{
    // Holds only if no earlier test left a table of its own registered.
    EXPECT_EQ(get_xpcoll_interface(), xpcoll_builtin_interface());
    char name[2048] = "nothing.zovpat";
    EXPECT_EQ(interface_xpcoll_fromvolid(30000), nullptr);
    EXPECT_EQ(interface_xpcoll_voltoname(30000, name), -1);
    EXPECT_EQ(interface_xpcoll_filesearch(name, 0, nullptr, nullptr, nullptr, 0, nullptr), -1);
    EXPECT_EQ(interface_xpcoll_extload("x", nullptr, 10), -1);
    EXPECT_EQ(g_collective_exclusive, 0);
    EXPECT_EQ(g_cantclosetoplevelpatchers, 0);
}

}
