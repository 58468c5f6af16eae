// The host list as the link bundle delivers it: loaded by name, with its
// discovery thread running in namespaces of the test's own, where an avahi
// daemon announces a fake device. Without the rights or the programs it skips.
#include "core/object/classes/external_load.h"
#include "support/dnssd_namespace.h"
#include "support/sched_driver.h"
#include "support/search_path.h"

#include "zov/class.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using zov_test::DnssdNamespace;

const auto *environment = testing::AddGlobalTestEnvironment(new DnssdNamespace);

struct listener {
    t_object ob;
    int modified;
};

void listener_notify(listener *x, t_symbol *, t_symbol *msg, void *, void *)
{
    if (msg == gensym("OSCQUERY_REMOTE_HOSTS_MODIFIED"))
        ++x->modified;
}

listener *new_listener()
{
    static t_class *c = [] {
        t_class *k = class_new("zovtest_bundlehostslistener", nullptr, nullptr, sizeof(listener), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(listener_notify)), "notify",
                        ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<listener *>(object_alloc(c));
    x->modified = 0;
    return x;
}

TEST(RemoteHostsBundle, an_announced_device_reaches_the_attached_clients)
{
    if (!DnssdNamespace::why_not.empty())
        GTEST_SKIP() << DnssdNamespace::why_not;
    if (access("/usr/bin/avahi-publish", X_OK) != 0)
        GTEST_SKIP() << "avahi-publish is not installed";
    zov_test::sched_driver driver;
    const char *build = std::getenv("ZOV_TEST_BINARY_DIR");
    zov_test::search_path_set({std::string(build ? build : ".") + "/tests/fixtures/externals/remote"});
    ASSERT_EQ(class_load(gensym("zovtest.remote")), 0);

    pid_t studio = zov_test::spawn_quiet(
        {"avahi-publish", "-s", "studio", "_oscjson._tcp", "5678", "Description=pexo:studio"});
    auto *hosts = static_cast<t_object *>(object_new(gensym("nobox"), gensym("oscquery-remote-hosts")));
    ASSERT_NE(hosts, nullptr);
    EXPECT_EQ(object_findregistered(gensym("OSCQUERY_REMOTE_HOSTS_LOOKUP_NS"), gensym("OSCQUERY_REMOTE_HOSTS_LOOKUP")),
              hosts);
    listener *l = new_listener();
    object_attach_byptr(l, hosts);
    // Scheduler time moves 500 ms for every 25 ms of real time the discovery takes.
    double offset = 0;
    for (int i = 0; i < 600 && l->modified == 0; ++i) {
        offset += 500;
        ASSERT_TRUE(driver.advance(offset));
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    zov_test::stop_process(studio);
    EXPECT_EQ(l->modified, 1);
    object_detach_byptr(l, hosts);
    object_free(l);
    object_free(hosts);
    zov_test::search_path_set({});
}

} // namespace
