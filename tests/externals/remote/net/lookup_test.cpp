/*
 * Hands DNS entries to lookup::mdns_cb as the DNS client would and checks the names and addresses
 * that come out. An address needs a chain of entries: TXT gives a device its name, SRV leads from
 * the instance to a host, and A from the host to the address. The tables are shared by the whole
 * process, so the fixture opens a new cycle for each test.
 */
#include "lookup.h"
#include "mdns.h"

#include <gtest/gtest.h>

namespace {

const std::string instance = "studio._oscjson._tcp.local.";

// One discovery cycle fed with the DNS client's entries directly.
struct LookupTest : ::testing::Test {
    void SetUp() override { lookup::cycle_begin(); }
    // Several tests close the cycle themselves, so cycle_end() must bear a second call in a row.
    void TearDown() override { lookup::cycle_end(); }

    static void txt(const std::string &owner, const std::string &key, std::optional<std::string> value)
    {
        lookup::mdns_cb(MDNS_ENTRY_TXT, owner, key, value, nullptr);
    }
    static void srv(const std::string &owner, const std::string &target)
    {
        lookup::mdns_cb(MDNS_ENTRY_SRV, owner, "name", target, nullptr);
    }
    static void a(const std::string &owner, const std::string &address)
    {
        lookup::mdns_cb(MDNS_ENTRY_A, owner, "ip", address, nullptr);
    }
    // Feeds a whole chain: "studio" gives studio._oscjson._tcp.local., then studio-host.local.,
    // then `address`.
    static void device(const std::string &name, const std::string &address)
    {
        std::string full = name + "._oscjson._tcp.local.";
        txt(full, "Description", "pexo:" + name);
        srv(full, name + "-host.local.");
        a(name + "-host.local.", address);
    }
};

TEST_F(LookupTest, a_described_device_is_found_by_its_name)
{
    device("studio", "192.168.1.20");
    lookup::cycle_end();
    EXPECT_EQ(lookup::hosts(), (std::set<std::string>{"studio"}));
    // Without a LocalPort entry the port is 5678.
    EXPECT_EQ(lookup::get_addr("studio"), std::make_pair(std::string("192.168.1.20"), 5678));
    EXPECT_EQ(lookup::get_addr("other"), std::nullopt);
}

TEST_F(LookupTest, every_link_is_needed_for_an_address)
{
    txt(instance, "Description", "pexo:studio");
    // Unlike hosts(), get_addr() answers while the cycle is open, so each link can be checked as
    // it arrives.
    EXPECT_EQ(lookup::get_addr("studio"), std::nullopt);
    srv(instance, "dev.local.");
    EXPECT_EQ(lookup::get_addr("studio"), std::nullopt);
    a("dev.local.", "10.0.0.5");
    EXPECT_EQ(lookup::get_addr("studio"), std::make_pair(std::string("10.0.0.5"), 5678));
    // A later entry for a key replaces the earlier.
    a("dev.local.", "10.0.0.6");
    EXPECT_EQ(lookup::get_addr("studio")->first, "10.0.0.6");
}

TEST_F(LookupTest, only_pexo_descriptions_name_devices)
{
    struct {
        std::optional<std::string> value;
        bool listed;
    } cases[] = {{"pexo:studio", true}, {"studio", false}, {"pexo", false}, {std::nullopt, false},
                 {"PEXO:studio", false}, {"pexo:", true}};
    // The prefix must match in case and include the colon. "pexo:" alone still counts and lists a
    // device with an empty name.
    for (const auto &c : cases) {
        lookup::cycle_begin();
        txt(instance, "Description", c.value);
        lookup::cycle_end();
        EXPECT_EQ(lookup::hosts()->size(), c.listed ? 1u : 0u) << c.value.value_or("(none)");
    }
}

TEST_F(LookupTest, an_advertised_port_is_used_when_it_is_a_port)
{
    struct {
        std::optional<std::string> value;
        int port;
        const char *error;
    } cases[] = {
        {"7000", 7000, ""},
        {"65535", 65535, ""},
        {"0", 5678, "error getting port value 0 is out of range\n"},
        {"70000", 5678, "error getting port value 70000 is out of range\n"},
        {"12ab", 5678, "error getting port value \"12ab\" is not a decimal number\n"},
        {std::nullopt, 5678, "error getting port value no value\n"},
    };
    // A bad value leaves the default port in place and is reported when the entry arrives, so the
    // capture encloses just that call. "12ab" is refused whole, not read as 12.
    for (const auto &c : cases) {
        lookup::cycle_begin();
        device("studio", "10.0.0.5");
        ::testing::internal::CaptureStderr();
        txt("studio._oscjson._tcp.local.", "LocalPort", c.value);
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.error);
        EXPECT_EQ(lookup::get_addr("studio")->second, c.port) << c.value.value_or("(none)");
    }
}

TEST_F(LookupTest, hosts_answers_nothing_during_a_cycle_and_sorts_by_bytes)
{
    device("b", "10.0.0.2");
    device("B", "10.0.0.3");
    device("a", "10.0.0.1");
    // The cycle opened by SetUp() is still running, so there is no answer yet, which differs from
    // an empty set.
    EXPECT_EQ(lookup::hosts(), std::nullopt);
    lookup::cycle_end();
    EXPECT_EQ(lookup::hosts(), (std::set<std::string>{"B", "a", "b"}));
    // Upper case sorts first by byte value: B is 66, a is 97.
    EXPECT_EQ(*lookup::hosts()->begin(), "B");
    // A new cycle forgets what the last one found.
    lookup::cycle_begin();
    lookup::cycle_end();
    EXPECT_EQ(lookup::hosts(), std::set<std::string>{});
}

} // namespace
