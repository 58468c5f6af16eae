/*
 * Feeds discovery results straight into the lookup tables, moves scheduler time by hand, and
 * checks the list and the notifications of the shared host object. The tables are global to the
 * process and the object reads them from its clock, so a change shows only after the driver
 * advances. A listener attached to the object counts what it sends.
 */
#include "remote_hosts.h"

#include "lookup.h"
#include "mdns.h"
#include "support/sched_driver.h"

#include "zov/atom.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts the host-list notifications it hears.
struct listener {
    // Stays the first member: the object functions take a listener by the address of this header.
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
        t_class *k = class_new("zovtest_hostslistener", nullptr, nullptr, sizeof(listener), nullptr, 0);
        class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)(void)>(listener_notify)), "notify",
                        ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    auto *x = static_cast<listener *>(object_alloc(c));
    // object_alloc runs no C++ constructor, so the count gets its start value here.
    x->modified = 0;
    return x;
}

// One discovery cycle that finds `names`.
void discover(const std::vector<std::string> &names)
{
    // Opening a cycle empties the tables, so `names` replaces the earlier set and an empty list
    // clears it.
    lookup::cycle_begin();
    for (const auto &n : names)
        lookup::mdns_cb(MDNS_ENTRY_TXT, n + "._oscjson._tcp.local.", "Description", "pexo:" + n, nullptr);
    lookup::cycle_end();
}

std::vector<std::string> names_of(t_object *hosts)
{
    t_atomarray *array = reinterpret_cast<t_remote_hosts *>(hosts)->hosts->hosts();
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(array, &ac, &av);
    std::vector<std::string> out;
    for (long i = 0; i < ac; ++i)
        out.push_back(atom_getsym(av + i)->s_name);
    // The caller owns the array that hosts() returns; the names were copied into strings before it
    // goes.
    object_free(array);
    return out;
}

t_object *new_hosts()
{
    return static_cast<t_object *>(object_new(gensym("nobox"), gensym("oscquery-remote-hosts")));
}

void *registered()
{
    return object_findregistered(gensym("OSCQUERY_REMOTE_HOSTS_LOOKUP_NS"), gensym("OSCQUERY_REMOTE_HOSTS_LOOKUP"));
}

struct RemoteHostsTest : ::testing::Test {
    zov_test::sched_driver driver;

    static void SetUpTestSuite()
    {
        // Registration runs once for the suite, under a driver that is gone before the fixture
        // makes its own.
        zov_test::sched_driver start;
        remote_hosts_register();
    }
};

TEST_F(RemoteHostsTest, clients_share_one_object_until_the_last_frees_it)
{
    t_object *first = new_hosts();
    t_object *second = new_hosts();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(registered(), first);
    // Both pointers name one object, so this free gives back only the first client's share; the
    // second free ends it.
    object_free(first);
    EXPECT_EQ(registered(), second);
    object_free(second);
    EXPECT_EQ(registered(), nullptr);
    t_object *next = new_hosts();
    EXPECT_EQ(registered(), next);
    object_free(next);
}

TEST_F(RemoteHostsTest, notifies_once_per_changed_name_set)
{
    discover({"studio", "Attic", "booth"});
    t_object *hosts = new_hosts();
    listener *l = new_listener();
    object_attach_byptr(l, hosts);

    // The clock fires at once: the first lookup finds the names.
    ASSERT_TRUE(driver.advance(1));
    EXPECT_EQ(l->modified, 1);
    EXPECT_EQ(names_of(hosts), (std::vector<std::string>{"Attic", "booth", "studio"}));

    // The same names in the next cycle: no notification.
    discover({"booth", "studio", "Attic"});
    // The argument counts from the driver's start and is no step: 1200 after 1 leaves the clock
    // 1199 ms to look again.
    ASSERT_TRUE(driver.advance(1200));
    EXPECT_EQ(l->modified, 1);

    // During a cycle nothing changes, though the tables are empty.
    lookup::cycle_begin();
    ASSERT_TRUE(driver.advance(2400));
    EXPECT_EQ(l->modified, 1);
    EXPECT_EQ(names_of(hosts).size(), 3u);
    // No time passes between this and the next cycle, so the object never sees the empty tables.
    lookup::cycle_end();

    // A device gone: one notification and a smaller list.
    discover({"Attic", "studio"});
    ASSERT_TRUE(driver.advance(3600));
    EXPECT_EQ(l->modified, 2);
    EXPECT_EQ(names_of(hosts), (std::vector<std::string>{"Attic", "studio"}));

    object_detach_byptr(l, hosts);
    object_free(l);
    object_free(hosts);
    discover({});
}

} // namespace
