// Service discovery: one location per name and domain with the interfaces it
// was seen on, the browser restarting, resolution's guards, and browsing and
// resolving failing cleanly where no DNS-SD daemon runs.
#include "hlx_discovery.h"
#include "hlx_endpoint_fixture.h"

#include <cstdlib>

namespace {

using namespace hlx_test;

// Feeds browse results straight into the handler that a running browser would call, so the rules
// for locations can be checked without a daemon or a network. The handler runs on the test's own
// thread, and the events it raises are in the list as soon as browse() returns, which is why
// nothing here waits or locks. Only the last test really starts a browser and a resolution, to see
// both refused.
struct hlx_discovery : testing::Test {
    HLXServerLocator *locator = nullptr;
    std::vector<std::pair<int, HLXServerLocation *>> events;

    void SetUp() override
    {
        setenv("AVAHI_COMPAT_NOWARN", "1", 1);
        start_library();
        locator = HLXServerLocator_CreateBonjour(
            [](HLXServerLocator *, HLXServerLocation *location, int event, void *data) {
                static_cast<hlx_discovery *>(data)->events.emplace_back(event, location);
            },
            "_mobilezov", this);
    }
    void TearDown() override
    {
        HLXServerLocator_Free(locator);
        stop_library();
    }
    void browse(const char *name, const char *domain, uint32_t interface, int event)
    {
        HLXServerLocator_HandleBrowse(locator->browser, name, "_mobilezov._tcp.", domain, interface, event, locator);
    }
    // pgrep exits with 0 when it finds a process; every other status counts as no daemon.
    static bool no_daemon() { return std::system("pgrep -x avahi-daemon > /dev/null 2>&1") != 0; }
};

TEST_F(hlx_discovery, one_location_per_name_and_domain_kept_while_an_interface_remains)
{
    browse("Studio", "local.", 2, HLX_BROWSE_ADDED);
    browse("Studio", "local.", 3, HLX_BROWSE_ADDED);
    browse("Studio", "local.", 3, HLX_BROWSE_ADDED); // no duplicate interface
    browse("Studio", "other.", 2, HLX_BROWSE_ADDED);
    // Four additions make two locations: Studio in local. with interfaces 2 and 3, and Studio in
    // other. with interface 2.
    ASSERT_EQ(HLXServerLocator_LocationCount(locator), 2u);
    HLXServerLocation *first = HLXServerLocator_LocationAtIndex(locator, 0);
    EXPECT_STREQ(first->name, "Studio");
    EXPECT_STREQ(first->domain, "local.");
    EXPECT_EQ(first->kind, HLX_LOCATION_BONJOUR);
    EXPECT_EQ(first->service->interfaceCount, 2u);
    EXPECT_STREQ(HLXServerLocator_LocationAtIndex(locator, 1)->domain, "other.");
    // An index equal to the count gives null.
    EXPECT_EQ(HLXServerLocator_LocationAtIndex(locator, 2), nullptr);
    // Only a new location raises an event; a further interface, or the same one again, raises
    // none.
    EXPECT_EQ(events.size(), 2u);

    // Interface 3 still carries the location, so it stays and no event is raised. Removing 3 as
    // well takes the last one away, and that brings the third event.
    browse("Studio", "local.", 2, HLX_BROWSE_REMOVED);
    EXPECT_EQ(HLXServerLocator_LocationCount(locator), 2u);
    browse("Studio", "local.", 3, HLX_BROWSE_REMOVED);
    ASSERT_EQ(HLXServerLocator_LocationCount(locator), 1u);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events.back().first, HLX_LOCATION_REMOVED);
    browse("Nobody", "local.", 2, HLX_BROWSE_REMOVED); // not known: nothing
    EXPECT_EQ(events.size(), 3u);
}

TEST_F(hlx_discovery, a_browser_failure_reports_the_last_location_and_forgets_interfaces)
{
    browse("A", "local.", 2, HLX_BROWSE_ADDED);
    browse("B", "local.", 2, HLX_BROWSE_ADDED);
    // A failure carries no name or domain. It adds one event for the two known locations, not one
    // for each, and the event points at the last of them.
    browse(nullptr, nullptr, 0, HLX_BROWSE_FAILED);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events.back().first, HLX_LOCATION_RESTARTED);
    EXPECT_STREQ(events.back().second->name, "B");
    // The locations stay listed with no interfaces, so index 0 is still A.
    EXPECT_EQ(HLXServerLocator_LocationAtIndex(locator, 0)->service->interfaceCount, 0u);
    // An event code the handler does not know is logged and otherwise ignored.
    browse(nullptr, nullptr, 0, 9);
    EXPECT_EQ(logged("Received unknown update type from Bonjour browser: 9"), 1);
}

TEST_F(hlx_discovery, copies_are_deep_and_services_need_every_name)
{
    EXPECT_EQ(HLXBonjourService_Create("a", nullptr, "local."), nullptr);
    browse("A", "local.", 4, HLX_BROWSE_ADDED);
    HLXServerLocation *copy = HLXServerLocation_Copy(HLXServerLocator_LocationAtIndex(locator, 0));
    // Interface 4 was the only one, so this removes the location from the locator. The copy must
    // keep its own name, service and interface list, and the test has to free it.
    browse("A", "local.", 4, HLX_BROWSE_REMOVED);
    EXPECT_STREQ(copy->name, "A");
    ASSERT_EQ(copy->service->interfaceCount, 1u);
    EXPECT_EQ(copy->service->interfaces[0], 4u);
    HLXServerLocation_Free(copy);
}

TEST_F(hlx_discovery, a_resolution_asked_while_one_runs_changes_nothing)
{
    HLXBonjourService *s = HLXBonjourService_Create("A", "_mobilezov._tcp.", "local.");
    // Set by hand to look like a resolution under way. The second request then reports success but
    // opens no service reference and starts no thread.
    s->resolving = 1;
    EXPECT_EQ(HLXBonjourService_Resolve(s, 5, nullptr, nullptr), 0);
    EXPECT_EQ(s->ref, nullptr);
    EXPECT_EQ(s->thread, nullptr);
    // Cleared before the service is freed, since no resolution ever ran.
    s->resolving = 0;
    HLXBonjourService_Free(s);
}

TEST_F(hlx_discovery, browsing_and_resolving_fail_cleanly_without_a_daemon)
{
    // With a daemon running, the calls below could succeed.
    if (!no_daemon())
        GTEST_SKIP() << "an avahi daemon runs on this machine";
    EXPECT_NE(HLXServerLocator_Start(locator), 0);
    EXPECT_EQ(logged("HLXBonjourBrowser_Start DNSError:"), 1);
    // No thread is left behind by the failed start, and TearDown frees the locator as usual.
    EXPECT_EQ(locator->browser->thread, nullptr);
    HLXBonjourService *s = HLXBonjourService_Create("A", "_mobilezov._tcp.", "local.");
    EXPECT_NE(HLXBonjourService_Resolve(s, 1, nullptr, nullptr), 0);
    EXPECT_EQ(logged("HLXBonjourService_Resolve Failed to initialize service resolution."), 1);
    // The flag must be down again after a failure, or a later request would be turned away as in
    // the test before.
    EXPECT_EQ(s->resolving, 0);
    HLXBonjourService_Free(s);
}

} // namespace
