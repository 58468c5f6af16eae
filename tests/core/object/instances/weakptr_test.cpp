/*
 * Checks three ways to follow an object without owning it: weak pointers, deletion watchers and
 * object references. make_target builds objects whose free routine and "ping" method log the
 * object's id in g_freed and g_pinged, so a test can tell when an object died and which one a
 * message reached. refcount_of and clients_of read the kernel's own records, where a lock shows as
 * a higher reference count and an attachment as one more client. SetUp empties both logs before
 * each test, while the classes are set up once for the suite.
 */
#include "core/object/instances/weakptr.h"

#include "core/object/instances/obex.h"
#include "core/object/instances/registration.h"
#include "support/kernel_fixture.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <typename F>
method as_method(F f)
{
    // The step through void (*)() keeps GCC from warning about a cast between unlike function
    // types.
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// The t_object must stay the first member: object_alloc's result is used as a target, while the
// tests pass the address of ob back to object_free.
struct target {
    t_object ob;
    long id;
};

std::vector<long> g_freed;
std::vector<std::string> g_pinged;

void target_free(target *x)
{
    g_freed.push_back(x->id);
}

void *target_ping(target *x)
{
    g_pinged.push_back("ping " + std::to_string(x->id));
    return x;
}

t_class *target_class()
{
    static t_class *c = nullptr;
    // Built at first use, which comes from a test body and so after SetUpTestSuite has started the
    // kernel.
    if (!c) {
        c = class_new("i1wp_target", nullptr, as_method(target_free), sizeof(target), nullptr, 0);
        class_addmethod(c, as_method(target_ping), "ping", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
    }
    return c;
}

t_object *make_target(long id)
{
    auto *x = static_cast<target *>(object_alloc(target_class()));
    x->id = id;
    return &x->ob;
}

int refcount_of(t_object *x)
{
    return object_obex_record(x)->refcount;
}

// The object's current client count.
t_atom_long clients_of(t_object *x)
{
    t_symbol *ns = nullptr;
    t_symbol *name = nullptr;
    // An unregistered object gives -1 and a registered one without a client table gives 0, so a
    // failed check tells the two apart.
    if (object_findregisteredbyptr(&ns, &name, x) != ERR_NONE)
        return -1;
    hashtab *t = reg_object_getclients(object_findregistered_regob(ns, name));
    return t ? hashtab_getsize(t) : 0;
}

class weak_references : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        reg_object_init();
        weakptr_initclass();
        object_reference_initclass();
    }
    void SetUp() override
    {
        g_freed.clear();
        g_pinged.clear();
    }
};

TEST_F(weak_references, a_weak_pointer_outlives_its_object)
{
    t_object *x = make_target(1);
    t_weakptr *w = weakptr_new(x);
    ASSERT_NE(w, nullptr);
    // The object got a unique name in "nobox" to be attached to.
    t_symbol *ns = nullptr;
    t_symbol *name = nullptr;
    ASSERT_EQ(object_findregisteredbyptr(&ns, &name, x), ERR_NONE);
    EXPECT_EQ(ns, gensym("nobox"));
    EXPECT_TRUE(symbol_is_unique(name));
    EXPECT_EQ(clients_of(x), 1);

    EXPECT_EQ(weakptr_get(w), x);
    // The lock takes a strong reference, 1 to 2, and the unlock gives it back, so the object_free
    // below really ends the object.
    EXPECT_EQ(weakptr_lock(w), x);
    EXPECT_EQ(refcount_of(x), 2);
    weakptr_unlock(w);
    EXPECT_EQ(refcount_of(x), 1);

    object_free(x);
    EXPECT_EQ(g_freed, (std::vector<long>{1}));
    EXPECT_EQ(weakptr_get(w), nullptr);
    EXPECT_EQ(weakptr_lock(w), nullptr);
    // Unlocking after a lock that returned null has to be tolerated, even with the object gone.
    weakptr_unlock(w);
    object_free(w);
}

// The weak pointer keeps the name space with the name: an object
// registered in "box" is found there.
TEST_F(weak_references, a_weak_pointer_finds_an_object_registered_outside_nobox)
{
    t_object *x = make_target(2);
    t_symbol *name = gensym("i1wp_boxed");
    ASSERT_EQ(object_register(gensym("box"), name, x), x);
    t_weakptr *w = weakptr_new(x);
    EXPECT_EQ(object_findregistered(gensym("box"), name), x);
    t_object *locked = weakptr_lock(w);
    EXPECT_EQ(locked, x);
    // Unlocks only what was locked, so the reference count is back in balance before the free.
    if (locked)
        weakptr_unlock(w);
    object_free(x);
    EXPECT_EQ(weakptr_lock(w), nullptr);
    object_free(w);
}

TEST_F(weak_references, freeing_the_weak_pointer_first_lets_the_object_go_alone)
{
    t_object *x = make_target(3);
    t_weakptr *w = weakptr_new(x);
    t_weakptr *other = weakptr_new(x);
    EXPECT_EQ(clients_of(x), 2);
    // Only this weak pointer's attachment goes, 2 clients to 1; the other one must still lock the
    // object.
    object_free(w);
    EXPECT_EQ(clients_of(x), 1);
    EXPECT_EQ(refcount_of(x), 1);
    EXPECT_EQ(weakptr_lock(other), x);
    weakptr_unlock(other);
    object_free(x);
    EXPECT_EQ(g_freed, (std::vector<long>{3}));
    EXPECT_EQ(weakptr_get(other), nullptr);
    object_free(other);

    t_weakptr *none = weakptr_new(nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(weakptr_get(none), nullptr);
    EXPECT_EQ(weakptr_lock(none), nullptr);
    object_free(none);
    EXPECT_EQ(weakptr_lock(nullptr), nullptr);
    EXPECT_EQ(weakptr_get(nullptr), nullptr);
}

TEST_F(weak_references, a_deletion_watcher_reports_its_objects_end)
{
    t_objectdeletionwatcher *none = objectdeletionwatcher_new(nullptr);
    ASSERT_NE(none, nullptr);
    // With no object to watch, the answer is "deleted" from the start.
    EXPECT_EQ(objectdeletionwatcher_wasobjectdeleted(none), 1);
    object_free(none);

    t_object *x = make_target(4);
    t_objectdeletionwatcher *watcher = objectdeletionwatcher_new(x);
    t_objectdeletionwatcher *early = objectdeletionwatcher_new(x);
    EXPECT_EQ(objectdeletionwatcher_wasobjectdeleted(watcher), 0);
    // Registered in the name space of its class.
    t_symbol *ns = nullptr;
    t_symbol *name = nullptr;
    ASSERT_EQ(object_findregisteredbyptr(&ns, &name, x), ERR_NONE);
    EXPECT_EQ(ns, gensym("nobox"));
    EXPECT_EQ(clients_of(x), 2);

    // A watcher freed before the object detaches.
    object_free(early);
    EXPECT_EQ(clients_of(x), 1);

    object_free(x);
    EXPECT_EQ(objectdeletionwatcher_wasobjectdeleted(watcher), 1);
    object_free(watcher);
}

TEST_F(weak_references, an_object_reference_holds_without_owning)
{
    t_object *x = make_target(5);
    t_object_reference *ref = object_reference_new(x);
    ASSERT_NE(ref, nullptr);
    EXPECT_STREQ(object_classname(ref)->s_name, "object_reference");
    // Messages the holder does not know reach the object.
    object_method(ref, gensym("ping"));
    EXPECT_EQ(g_pinged, (std::vector<std::string>{"ping 5"}));

    auto *copy = reinterpret_cast<t_object_reference *>(object_clone(reinterpret_cast<t_object *>(ref)));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, ref);
    object_method(copy, gensym("ping"));
    EXPECT_EQ(g_pinged, (std::vector<std::string>{"ping 5", "ping 5"}));

    // Freeing the holder and its clone must leave g_freed empty: neither one owns the object they
    // both forward to.
    object_free(ref);
    object_free(copy);
    EXPECT_TRUE(g_freed.empty());
    object_free(x);
    EXPECT_EQ(g_freed, (std::vector<long>{5}));
}

}
