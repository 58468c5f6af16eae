/*
 * Exercises the registry that binds an object to a name space and a name, and the attaching,
 * notifying and subscribing built on that binding. The probes are small objects whose notify and
 * free methods write to vectors shared by the whole file; a test drives the registry, then
 * compares those vectors, the probes' records and the captured console text with what it expects.
 * Kernel, classes and symbols are set up once and outlive a single test, so names mostly come from
 * a running counter, and the fixture empties the shared vectors and the hook before a test starts.
 * Objects start unregistered and are freed by the test that made them, once for each reference it
 * still holds.
 */
#include "core/object/instances/registration.h"

#include "core/object/instances/obex.h"
#include "core/object/interfaces/post.h"
#include "core/symbols/atoms/symbol.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/obex.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using zov_test::console_capture;

// Casts in two steps, because a direct cast between function pointer types with different
// parameters draws a warning from some compilers, while void (*)() is accepted as a neutral type
// in between. The result has to be called with the function's real signature.
template <typename F>
method as_method(F f)
{
    return reinterpret_cast<method>(reinterpret_cast<void (*)()>(f));
}

// The object header has to stay the first member: the kernel and the tests treat a probe pointer
// as a t_object pointer. A label holds 31 characters and its terminator.
struct probe {
    t_object ob;
    char label[32];
};

// What the probes' notify methods heard, as "receiver: msg from name".
std::vector<std::string> g_heard;
// Runs parallel to g_heard, as does g_heard_data: entry i of all three belongs to the same
// message.
std::vector<void *> g_heard_sender;
std::vector<void *> g_heard_data;
// Labels in the order the free methods ran. They are copied as strings, so they can still be read
// when the probe itself is gone.
std::vector<std::string> g_freed;
// Runs inside a probe's notify method, after the message is recorded.
std::function<void(probe *, t_symbol *, void *)> g_on_notify;

// Leaves g_freed and the hook alone, so a test can drop the messages heard so far and still follow
// which probes were freed.
void clear_heard()
{
    g_heard.clear();
    g_heard_sender.clear();
    g_heard_data.clear();
}

// A sender without a registration passes a null name, which is written as "(none)". For example,
// client "c" hearing ping from a server named "i1_x_1" adds "c: ping from i1_x_1".
void probe_notify(probe *x, t_symbol *name, t_symbol *msg, void *sender, void *data)
{
    g_heard.push_back(std::string(x->label) + ": " + msg->s_name + " from " + (name ? name->s_name : "(none)"));
    g_heard_sender.push_back(sender);
    g_heard_data.push_back(data);
    // The hook comes last because it may attach, detach or look up objects, which can change the
    // registry while the walk that called this method is still under way.
    if (g_on_notify)
        g_on_notify(x, msg, sender);
}

void probe_free(probe *x)
{
    g_freed.push_back(x->label);
}

// The default arguments stand here and must not be repeated at the definition below; C++ allows
// them once per scope.
t_class *probe_class(const char *name, long flags = 0, bool with_notify = true);

// The new probe has no name in the registry yet, and the caller has to free it. A label that is
// too long is cut to fit instead of overrunning the array.
probe *make_probe(t_class *c, const char *label)
{
    auto *x = static_cast<probe *>(object_alloc(c));
    std::snprintf(x->label, sizeof x->label, "%s", label);
    return x;
}

// Reached through the "newcopy" method when object_register needs a second object. The added
// apostrophe tells the copy from its source: "a" yields "a'". The copy shares the class and takes
// nothing but the label.
void *probe_newcopy(probe *x)
{
    std::string label = std::string(x->label) + "'";
    return make_probe(object_class(x), label.c_str());
}

// Looks the class up first, so flags and with_notify count just at the first call with a given
// name; later calls return the class as it was made. Another mix of flags or methods therefore
// needs another class name.
t_class *probe_class(const char *name, long flags, bool with_notify)
{
    t_class *c = class_findbyname(gensym("nobox"), gensym(name));
    if (c)
        return c;
    c = class_new(name, nullptr, as_method(probe_free), sizeof(probe), nullptr, 0);
    if (with_notify)
        class_addmethod(c, as_method(probe_notify), "notify", ATOM_PRIVATE, 0);
    class_addmethod(c, as_method(probe_newcopy), "newcopy", ATOM_PRIVATE, 0);
    c->c_flags |= flags;
    class_register(gensym("nobox"), c);
    return c;
}

// The class name is part of several expected results: it is the selector in the dispatch test, the
// filter in the subscription test and a piece of the attach messages.
t_class *probes()
{
    return probe_class("i1_probe");
}

// Differs from probes() in name alone, which is enough for the registry to treat the objects as
// being of another class.
t_class *others()
{
    return probe_class("i1_other");
}

// Clients that hear nothing, for tables with many entries.
t_class *mutes()
{
    return probe_class("i1_mute", 0, false);
}

// Matches the message with its surrounding ": " and space, so "free" finds "a: free from x" but
// not "a: willfree from x". The order of hearing is kept.
std::vector<std::string> heard_of(const char *msg)
{
    std::vector<std::string> out;
    for (const std::string &h : g_heard)
        if (h.find(std::string(": ") + msg + " ") != std::string::npos)
            out.push_back(h);
    return out;
}

// Produces the same text as the pointers in the kernel's console messages, so the expected lines
// can be built from live objects.
std::string pointer_text(const void *p)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

t_symbol *nobox()
{
    return gensym("nobox");
}

t_obex_record *record(void *x)
{
    return object_obex_record(x);
}

// Reads the count kept by the registration record of this name. That is separate from the refcount
// in the object's own record, which a retain raises without a new registration.
t_atom_long count_of(t_symbol *name_space, t_symbol *name)
{
    return reg_object_getcount(object_findregistered_regob(name_space, name));
}

// The table does not exist until a first client attaches, so this can be null for a registered
// name. Once made it stays, with size 0, when the last client detaches.
hashtab *clients_of(t_symbol *name_space, t_symbol *name)
{
    return reg_object_getclients(object_findregistered_regob(name_space, name));
}

// A name no other test uses.
t_symbol *fresh(const char *base)
{
    // Shared by all callers, so two calls with the same base still differ, as in "i1_box_7" and
    // "i1_box_8". Tests with loops rely on this to start every row with an unused name.
    static int serial = 0;
    return gensym((std::string("i1_") + base + "_" + std::to_string(++serial)).c_str());
}

// Debug posts are on for the lifetime of this object, also when a failed ASSERT leaves the test
// early. The destructor writes 0 instead of an earlier value, so two of these should not overlap.
struct debug_on {
    debug_on() { g_zov_debug = 1; }
    ~debug_on() { g_zov_debug = 0; }
};

class registration : public testing::Test {
protected:
    // Runs once for the suite, kernel first and registry second. What one test leaves in the
    // registry is seen by the next.
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        reg_object_init();
    }
    void SetUp() override
    {
        clear_heard();
        g_freed.clear();
        g_on_notify = nullptr;
    }
    // Hooks capture the locals of a test by reference, so one that stayed set would reach
    // variables that no longer exist.
    void TearDown() override { g_on_notify = nullptr; }
};

/* Registering. */

TEST_F(registration, registers_under_a_given_or_a_unique_name_and_the_empty_name_unregisters)
{
    // Capturing starts before the first call, so the empty text list at the end covers every step
    // of this test.
    console_capture console;

    probe *a = make_probe(probes(), "a");
    t_symbol *name = fresh("named");
    EXPECT_EQ(object_register(gensym("box"), name, a), a);
    t_symbol *ns = nullptr;
    t_symbol *found = nullptr;
    EXPECT_EQ(object_findregisteredbyptr(&ns, &found, a), ERR_NONE);
    EXPECT_EQ(ns, gensym("box"));
    EXPECT_EQ(found, name);
    EXPECT_EQ(object_findregistered(gensym("box"), name), a);
    EXPECT_EQ(object_findregistered(nobox(), name), nullptr);
    // Masked, because the same word holds other flags as well, such as the one for having clients.
    EXPECT_EQ(record(a)->flags & OBEX_FLAG_REGISTERED, static_cast<t_ptr_uint>(OBEX_FLAG_REGISTERED));

    // The empty name unregisters and yields the object.
    EXPECT_EQ(object_register(gensym("box"), gensym(""), a), a);
    EXPECT_EQ(object_findregistered(gensym("box"), name), nullptr);
    EXPECT_EQ(object_findregisteredbyptr(&ns, &found, a), ERR_FAILED);
    EXPECT_EQ(record(a)->flags & OBEX_FLAG_REGISTERED, 0u);

    // No name: a fresh unique one; no name space: "nobox".
    EXPECT_EQ(object_register(nullptr, nullptr, a), a);
    ASSERT_EQ(object_findregisteredbyptr(&ns, &found, a), ERR_NONE);
    EXPECT_EQ(ns, nobox());
    EXPECT_TRUE(symbol_is_unique(found));
    EXPECT_EQ(object_findregistered(nobox(), found), a);

    // Freeing a registered object also removes its name, so no separate unregister call is needed
    // before it.
    object_free(a);
    EXPECT_EQ(object_findregistered(nobox(), found), nullptr);
    EXPECT_TRUE(console.texts().empty());
}

// Names in the form "obj:space:name" are set aside for single symbols, which object_findregistered
// takes apart, so an object cannot be registered under one.
TEST_F(registration, refuses_single_symbol_names_and_bad_objects)
{
    console_capture console;
    probe *a = make_probe(probes(), "a");
    // The refusal still returns the object, unlike the failures that return null. A caller learns
    // of it from a lookup, from the object having no names, or from the console message.
    EXPECT_EQ(object_register(nobox(), gensym("obj:nobox:x"), a), a);
    EXPECT_EQ(object_findregistered(nobox(), gensym("obj:nobox:x")), nullptr);
    EXPECT_EQ(object_findregisteredbyptr(nullptr, nullptr, a), ERR_FAILED);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"object_register: trying to register object using single "
                                                         "symbol registered object syntax obj:nobox:x"}));

    // A live block with a broken check word is not an object.
    probe *broken = make_probe(probes(), "broken");
    // Flipping the lowest bit spoils the check word, and the same operation further down restores
    // it exactly. It has to be restored before object_free, which needs a valid object.
    broken->ob.o_magic ^= 1;
    console.clear();
    EXPECT_EQ(object_register(nobox(), fresh("broken"), broken), nullptr);
    // Unregistering a bad object counts as success, as there is nothing to remove, while notifying
    // and looking up by pointer report a failure.
    EXPECT_EQ(object_unregister(broken), ERR_NONE);
    EXPECT_EQ(object_notify(broken, gensym("bang"), nullptr), ERR_FAILED);
    EXPECT_EQ(object_notify(nullptr, gensym("bang"), nullptr), ERR_FAILED);
    t_symbol *name = nullptr;
    EXPECT_EQ(object_findregisteredbyptr(nullptr, &name, broken), ERR_FAILED);
    EXPECT_EQ(object_attach(nobox(), fresh("nothing"), nullptr), nullptr);
    EXPECT_EQ(object_detach(nobox(), fresh("nothing"), nullptr), ERR_FAILED);
    broken->ob.o_magic ^= 1;
    object_free(broken);
    object_free(a);
}

// When another object holds the name, object_register takes over the object it was given and frees
// it in both rows, so the caller may go on with nothing but the returned pointer.
TEST_F(registration, a_taken_name_frees_the_callers_object)
{
    struct row {
        const char *what;
        bool same_class;
        bool yields_registered;
        t_atom_long count_after;
    };
    const row rows[] = {
        {"same class: the registered object, one more count", true, true, 2},
        {"other class: null", false, false, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        g_freed.clear();
        t_symbol *name = fresh("taken");
        probe *a = make_probe(probes(), "a");
        probe *b = make_probe(r.same_class ? probes() : others(), "b");
        ASSERT_EQ(object_register(nobox(), name, a), a);
        // After this call b is gone. With the same class the result is a, whose count rises from 1
        // to 2; with another class it is null and the count of a stays 1.
        void *result = object_register(nobox(), name, b);
        EXPECT_EQ(result, r.yields_registered ? static_cast<void *>(a) : nullptr);
        EXPECT_EQ(g_freed, (std::vector<std::string>{"b"}));
        EXPECT_EQ(count_of(nobox(), name), r.count_after);
        // Gives back one reference per count: two frees in the first row, one in the second. The
        // free method of a still runs just once, at the last of them.
        for (t_atom_long i = 0; i < r.count_after; ++i)
            object_free(a);
        EXPECT_EQ(g_freed, (std::vector<std::string>{"b", "a"}));
        EXPECT_EQ(object_findregistered(nobox(), name), nullptr);
    }
}

TEST_F(registration, registering_twice_takes_two_frees_and_clients_hear_willfree_then_free)
{
    t_symbol *name = fresh("twice");
    probe *a = make_probe(probes(), "a");
    probe *client = make_probe(probes(), "client");
    EXPECT_EQ(object_register(nobox(), name, a), a);
    EXPECT_EQ(object_register(nobox(), name, a), a);
    EXPECT_EQ(count_of(nobox(), name), 2);
    EXPECT_EQ(object_attach(nobox(), name, client), a);

    // This free lowers the count from 2 to 1 and nothing else: the free method does not run, the
    // name still leads to a, and the client hears nothing.
    object_free(a);
    EXPECT_TRUE(g_freed.empty());
    EXPECT_EQ(object_findregistered(nobox(), name), a);
    EXPECT_EQ(count_of(nobox(), name), 1);
    EXPECT_TRUE(g_heard.empty());

    // The last reference goes here. Both messages still carry the registered name, so a client can
    // tell which server is leaving even at "free".
    object_free(a);
    EXPECT_EQ(g_freed, (std::vector<std::string>{"a"}));
    EXPECT_EQ(g_heard, (std::vector<std::string>{"client: willfree from " + std::string(name->s_name),
                                                 "client: free from " + std::string(name->s_name)}));
    EXPECT_EQ(object_findregistered(nobox(), name), nullptr);
    // The freed server left the client's list.
    EXPECT_EQ(record(client)->servercount, 0);
    EXPECT_EQ(record(client)->servers, nullptr);
    object_free(client);
}

// The record found by object_findregistered_regob is itself an object with attributes, so its
// count can be read by name like that of any other object.
TEST_F(registration, the_registration_record_shows_its_count_as_the_attribute_refcount)
{
    t_symbol *name = fresh("refcount");
    probe *a = make_probe(probes(), "a");
    t_symbol *refcount = gensym("refcount");
    object_register(nobox(), name, a);
    t_object *regob = object_findregistered_regob(nobox(), name);
    ASSERT_NE(regob, nullptr);
    t_object *attr = object_attr_get(regob, refcount);
    ASSERT_NE(attr, nullptr);
    EXPECT_EQ(object_method(attr, _sym_gettype), gensym("long"));
    EXPECT_EQ(object_attr_getlong(regob, refcount), 1);
    object_register(nobox(), name, a);
    EXPECT_EQ(object_attr_getlong(regob, refcount), 2);
    EXPECT_EQ(object_attr_usercanset(regob, refcount), 0) << "no message may write the count";
    // The record pointer stays good past this free because the registration still stands with a
    // count of 1. After the next free the name is gone, and the pointer is not used again.
    object_free(a);
    EXPECT_EQ(object_attr_getlong(regob, refcount), 1);
    object_free(a);
    EXPECT_EQ(object_findregistered(nobox(), name), nullptr);
}

TEST_F(registration, unregistering_an_object_registered_twice_drops_a_reference_too)
{
    t_symbol *name = fresh("unreg_twice");
    probe *a = make_probe(probes(), "a");
    object_register(nobox(), name, a);
    object_register(nobox(), name, a);
    // ERR_FAILED here means that the registration still stands, not that nothing happened: its
    // count and the object's own refcount both went from 2 to 1.
    EXPECT_EQ(object_unregister(a), ERR_FAILED);
    EXPECT_EQ(count_of(nobox(), name), 1);
    EXPECT_EQ(record(a)->refcount, 1);
    // One free is enough now.
    object_free(a);
    EXPECT_EQ(g_freed, (std::vector<std::string>{"a"}));
    EXPECT_EQ(object_findregistered(nobox(), name), nullptr);
}

// What a second name does depends on the first registration. With a count of 1 it moves, with a
// count of 2 a copy takes the new name, and a different name space is refused.
TEST_F(registration, reregistering_moves_copies_or_refuses)
{
    console_capture console;
    // Registered once: the registration moves.
    t_symbol *old_name = fresh("old");
    t_symbol *new_name = fresh("new");
    probe *a = make_probe(probes(), "a");
    object_register(nobox(), old_name, a);
    EXPECT_EQ(object_register(nobox(), new_name, a), a);
    EXPECT_EQ(object_findregistered(nobox(), old_name), nullptr);
    EXPECT_EQ(object_findregistered(nobox(), new_name), a);

    // Registered twice: the old registration loses a count and a copy is
    // registered under the new name.
    t_symbol *copy_name = fresh("copy");
    // Raises the count under new_name to 2. Another holder may now rely on that name, so the next
    // call leaves it in place and registers what the newcopy method returns.
    object_register(nobox(), new_name, a);
    auto *copy = static_cast<probe *>(object_register(nobox(), copy_name, a));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, a);
    EXPECT_STREQ(copy->label, "a'");
    EXPECT_EQ(object_findregistered(nobox(), copy_name), copy);
    EXPECT_EQ(object_findregistered(nobox(), new_name), a);
    EXPECT_EQ(count_of(nobox(), new_name), 1);

    // Another name space: refused, the first name space named first.
    EXPECT_TRUE(console.texts().empty());
    // This refusal returns null but does not free the object, in contrast to a name that is
    // already taken. It remains registered under new_name, and the caller still has to free it.
    EXPECT_EQ(object_register(gensym("box"), fresh("elsewhere"), a), nullptr);
    EXPECT_EQ(console.texts(),
              (std::vector<std::string>{"object_register: object already registered in nobox, cannot reregister in box"}));
    EXPECT_EQ(object_findregistered(nobox(), new_name), a);

    // Moving away took the reference the second registration had added.
    EXPECT_EQ(record(a)->refcount, 1);
    // The copy is an object of its own with its own registration, so it needs its own free.
    object_free(copy);
    object_free(a);
    EXPECT_EQ(g_freed, (std::vector<std::string>{"a'", "a"}));
}

TEST_F(registration, a_freeing_object_cannot_be_registered)
{
    probe *a = make_probe(probes(), "a");
    // Sets by hand the state an object is in while it is being freed. The probe has no
    // registration yet, so its record is asked for with the enforcing call instead of the plain
    // lookup.
    object_obex_record_enforce(a)->flags |= OBEX_FLAG_FREEING;
    EXPECT_EQ(object_register(nobox(), fresh("freeing"), a), nullptr);
    // Taken back so that object_free below meets an ordinary live object and not one whose freeing
    // has already begun.
    record(a)->flags &= ~static_cast<t_ptr_uint>(OBEX_FLAG_FREEING);
    object_free(a);
}

TEST_F(registration, register_unique_picks_the_first_free_bracketed_name)
{
    struct row {
        const char *what;
        std::vector<std::string> taken;
        std::string asked;
        std::string used;
    };
    // A name that is free is used as asked. Otherwise the text from the first bracket on is cut
    // off and numbers are tried from 1: "base[3]" becomes "base", then "base[1]", which is free.
    // The bare "base" is not tried, although nobody holds it in that row.
    const std::vector<row> rows = {
        {"a free name unchanged", {}, "base", "base"},
        {"a taken name gets [1]", {"base"}, "base", "base[1]"},
        {"and [2] when [1] is taken too", {"base", "base[1]"}, "base", "base[2]"},
        {"a taken bracketed name starts again from [1]", {"base[3]"}, "base[3]", "base[1]"},
        {"only the text before the first bracket is the base", {"b[x][y]"}, "b[x][y]", "b[1]"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // A name space per row keeps names such as "base" and "base[1]" from being taken by an
        // earlier row.
        t_symbol *name_space = fresh("unique_ns");
        std::vector<probe *> holders;
        for (const std::string &t : r.taken) {
            holders.push_back(make_probe(probes(), "holder"));
            object_register(name_space, gensym(t.c_str()), holders.back());
        }
        probe *x = make_probe(probes(), "x");
        t_symbol *used = object_register_unique(name_space, gensym(r.asked.c_str()), x);
        ASSERT_NE(used, nullptr);
        EXPECT_STREQ(used->s_name, r.used.c_str());
        EXPECT_EQ(object_findregistered(name_space, used), x);
        object_free(x);
        for (probe *h : holders)
            object_free(h);
    }

    // A base that does not fit the name buffer is refused.
    t_symbol *name_space = fresh("unique_long");
    std::string long_name(300, 'n');
    probe *holder = make_probe(probes(), "holder");
    // The long name has to be taken first: a free name is used unchanged, and the buffer matters
    // just when a bracketed form must be built from it.
    object_register(name_space, gensym(long_name.c_str()), holder);
    probe *x = make_probe(probes(), "x");
    EXPECT_EQ(object_register_unique(name_space, gensym(long_name.c_str()), x), nullptr);
    // A null name space is refused here, whereas object_register reads it as "nobox".
    EXPECT_EQ(object_register_unique(nullptr, gensym("n"), x), nullptr);
    EXPECT_EQ(object_register_unique(name_space, gensym("n"), nullptr), nullptr);
    object_free(x);
    object_free(holder);
}

// A symbol made by the registry itself is kept for reuse when its registration ends, which a
// second release of the same symbol brings to light.
TEST_F(registration, a_dropped_unique_name_goes_to_the_pool)
{
    console_capture console;
    probe *a = make_probe(probes(), "a");
    object_register(nobox(), nullptr, a);
    t_symbol *name = nullptr;
    ASSERT_EQ(object_findregisteredbyptr(nullptr, &name, a), ERR_NONE);
    {
        // Debug posts are switched on just for the free, because the console text is compared as a
        // whole and posts from registering would add to it.
        debug_on debug;
        object_free(a);
    }
    // Already pooled: a second release is a duplicate.
    EXPECT_EQ(symbol_unique_release(name), ERR_DUPLICATE);
    const std::string n = name->s_name;
    // The message prints the name space symbol as a pointer and not by its text, so the expected
    // line needs its address.
    const std::string p = pointer_text(nobox());
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"unregistering: " + n + " in " + p + ". ref count now 0",
                                                         "object_unregister: slating unique sym " + n + " for reuse"}));
}

TEST_F(registration, lists_the_names_of_a_name_space)
{
    t_symbol *name_space = fresh("listed");
    probe *a = make_probe(probes(), "a");
    probe *b = make_probe(probes(), "b");
    object_register(name_space, gensym("first"), a);
    object_register(name_space, gensym("second"), b);
    long n = 0;
    t_symbol **names = nullptr;
    ASSERT_EQ(object_register_getnames(name_space, &n, &names), ERR_NONE);
    ASSERT_EQ(n, 2);
    std::vector<std::string> got = {names[0]->s_name, names[1]->s_name};
    // The names come out of a hashed table, so their order is not part of what is promised.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"first", "second"}));
    // The array belongs to the caller and is released with sysmem_freeptr; the symbols it points
    // to are not freed.
    sysmem_freeptr(names);
    EXPECT_EQ(object_register_getnames(nullptr, &n, &names), ERR_FAILED);
    // Looking up a name space does not create it, so an unused one yields null.
    EXPECT_EQ(reg_object_namespace_lookup(fresh("never_used")), nullptr);
    EXPECT_EQ(reg_object_namespace_lookup(gensym("")), nullptr);
    object_free(a);
    object_free(b);
}

TEST_F(registration, name_tables_are_sized_by_name_space)
{
    struct row {
        const char *name_space;
        t_atom_long slots;
    };
    // The four built-in names have table sizes of their own, and "i1_sized" shows the size used
    // for a name space outside them.
    const row rows[] = {{"box", 10007}, {"nobox", 10007}, {"vidra", 1999}, {"dictionary", 1999}, {"i1_sized", 257}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.name_space);
        // Unlike the lookup call, this one makes the table when it is missing, so the name space
        // needs no registration beforehand.
        hashtab *t = reg_object_namespace_fromsym(gensym(r.name_space));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->h_slotcount, r.slots);
    }
}

// Many threads making the same name table at once keep one table and every
// registration in it.
TEST_F(registration, threads_registering_in_a_new_name_space_lose_nothing)
{
    // The race is about the first registration in a name space, so a round can hit it once at
    // most. Repeating it with a fresh name space gives the threads twenty chances to collide.
    for (int round = 0; round < 20; ++round) {
        t_symbol *name_space = fresh("threads");
        constexpr int kThreads = 8;
        std::vector<probe *> objects;
        // The probes are made before any thread starts, so the threads compete in registering and
        // not in allocating.
        for (int i = 0; i < kThreads; ++i)
            objects.push_back(make_probe(probes(), "t"));
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            // The index is captured by value because the loop changes it while the threads run.
            // The rest can go by reference, as all threads are joined before those locals end.
            threads.emplace_back([&, i] {
                // Holds the threads until the last one exists. Without it the first could finish
                // registering before the others have started.
                while (!go.load())
                    ;
                object_register(name_space, gensym(("t" + std::to_string(i)).c_str()), objects[i]);
            });
        }
        go = true;
        for (std::thread &t : threads)
            t.join();
        // If two threads had each made a table and one replaced the other, names registered in the
        // lost table would come back null here.
        for (int i = 0; i < kThreads; ++i)
            EXPECT_EQ(object_findregistered(name_space, gensym(("t" + std::to_string(i)).c_str())), objects[i]);
        for (probe *x : objects)
            object_free(x);
    }
}

/* Single symbols. */

TEST_F(registration, single_symbols_name_registered_objects)
{
    console_capture console;
    probe *a = make_probe(probes(), "a");
    object_register(nobox(), gensym("i1_single:with:colons"), a);
    t_symbol *single = reg_object_singlesym(nobox(), gensym("i1_single:with:colons"));
    ASSERT_NE(single, nullptr);
    EXPECT_STREQ(single->s_name, "obj:nobox:i1_single:with:colons");
    EXPECT_EQ(reg_object_singlesymbyptr(a), single);
    EXPECT_EQ(reg_object_singlesym(nobox(), gensym("i1_single_not_there")), nullptr);
    // Not registered, so it has no single symbol. Further down it serves as the stale object that
    // a failed split must replace.
    probe *b = make_probe(probes(), "b");
    EXPECT_EQ(reg_object_singlesymbyptr(b), nullptr);

    EXPECT_EQ(object_findregistered(nobox(), single), a);
    EXPECT_TRUE(console.texts().empty());
    // The name space in the symbol has to agree with the one asked for. If not, the result is null
    // and a message says where the object was found.
    EXPECT_EQ(object_findregistered(gensym("box"), single), nullptr);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{
                                   "object_findregistered: looking for single sym registered object "
                                   "obj:nobox:i1_single:with:colons in namespace:box, but found in nobox"}));

    struct row {
        const char *text;
        t_zov_err result;
        const char *name_space;
        const char *name;
        void *object;
    };
    // A well-formed symbol is not enough: "obj:nobox:i1_single_not_there" splits cleanly but fails
    // because nobody holds that name. The next three lack a name, the prefix, or everything after
    // the prefix.
    const row rows[] = {
        {"obj:nobox:i1_single:with:colons", ERR_NONE, "nobox", "i1_single:with:colons", a},
        {"obj:nobox:i1_single_not_there", ERR_FAILED, nullptr, nullptr, nullptr},
        {"obj:nobox", ERR_FAILED, nullptr, nullptr, nullptr},
        {"i1_single:with:colons", ERR_FAILED, nullptr, nullptr, nullptr},
        {"obj:", ERR_FAILED, nullptr, nullptr, nullptr},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        // The outputs start with stale values, so the checks below show that a failed split sets
        // them to null instead of leaving them untouched.
        t_symbol *ns = gensym("stale");
        t_symbol *name = gensym("stale");
        t_object *obj = &b->ob;
        EXPECT_EQ(reg_object_singlesym_split_resolve(gensym(r.text), &ns, &name, &obj), r.result);
        EXPECT_EQ(ns, r.name_space ? gensym(r.name_space) : nullptr);
        EXPECT_EQ(name, r.name ? gensym(r.name) : nullptr);
        EXPECT_EQ(obj, r.object);
    }
    t_symbol *ns = nullptr;
    t_symbol *name = nullptr;
    EXPECT_EQ(reg_object_singlesym_split_resolve(nullptr, &ns, &name, nullptr), ERR_FAILED);
    // The name space output is required, while the object output may be null, as the next line
    // shows.
    EXPECT_EQ(reg_object_singlesym_split_resolve(single, nullptr, &name, nullptr), ERR_FAILED);
    EXPECT_EQ(reg_object_singlesym_split_resolve(single, &ns, &name, nullptr), ERR_NONE);
    object_free(a);
    object_free(b);
}

struct dispatch_receiver {
    t_object ob;
};

// Holds the last call as one line: the selector the method received, then its arguments separated
// by spaces.
std::string g_dispatched;

// Writes the selector it was given, which need not be the name it was added under. Symbols and
// longs are written out; any other atom type leaves just its space.
void *dispatch_receiver_probe(dispatch_receiver *, t_symbol *s, long ac, t_atom *av)
{
    g_dispatched = s->s_name;
    for (long i = 0; i < ac; ++i) {
        g_dispatched += " ";
        if (av[i].a_type == ATOM_SYMBOL)
            g_dispatched += av[i].a_w.w_sym->s_name;
        else if (av[i].a_type == ATOM_LONG)
            g_dispatched += std::to_string(av[i].a_w.w_long);
    }
    return nullptr;
}

// Stands in when no other method fits. The prefix marks that the call ended here and not in the
// probe method.
void *dispatch_receiver_anything(dispatch_receiver *, t_symbol *s, long, t_atom *)
{
    g_dispatched = std::string("anything ") + s->s_name;
    return nullptr;
}

// The selector names an object, and the class of that object picks the method: i1_target is an
// i1_probe, so the receiver's "i1_probe" method runs.
TEST_F(registration, an_obj_selector_reaches_the_method_named_after_the_registered_class)
{
    t_class *c = class_new("i1_dispatch_receiver", nullptr, nullptr, sizeof(dispatch_receiver), nullptr, 0);
    class_addmethod(c, as_method(dispatch_receiver_probe), "i1_probe", ATOM_VARARGS, 0);
    class_addmethod(c, as_method(dispatch_receiver_anything), "anything", ATOM_VARARGS, 0);
    class_register(nobox(), c);
    auto *receiver = static_cast<dispatch_receiver *>(object_alloc(c));

    probe *target = make_probe(probes(), "target");
    probe *dict = make_probe(probes(), "dict");
    object_register(nobox(), gensym("i1_target"), target);
    object_register(gensym("dictionary"), gensym("i1_dict"), dict);

    struct row {
        const char *selector;
        std::vector<t_atom_long> args;
        std::string expected;
    };
    // Without arguments the method gets the class name as selector and the object's name as its
    // argument. With arguments in "nobox" it gets the full symbol as selector, and 5 passes
    // through. In "dictionary" the selector is the class name again, and the full symbol comes
    // before the 5. An unregistered name goes to "anything" with the selector unchanged.
    const std::vector<row> rows = {
        {"obj:nobox:i1_target", {}, "i1_probe i1_target"},
        {"obj:nobox:i1_target", {5}, "obj:nobox:i1_target 5"},
        {"obj:dictionary:i1_dict", {5}, "i1_probe obj:dictionary:i1_dict 5"},
        {"obj:nobox:i1_not_registered", {}, "anything obj:nobox:i1_not_registered"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.selector);
        std::vector<t_atom> av(r.args.size());
        for (size_t i = 0; i < r.args.size(); ++i)
            atom_setlong(&av[i], r.args[i]);
        // Emptied so that a message which reaches neither method shows up as an empty string
        // instead of the previous row's text.
        g_dispatched.clear();
        typedmess(receiver, gensym(r.selector), static_cast<short>(av.size()), av.data());
        EXPECT_EQ(g_dispatched, r.expected);
    }
    object_free(target);
    object_free(dict);
    object_free(receiver);
}

/* Attaching and detaching. */

TEST_F(registration, attaching_needs_a_registration_and_stores_each_client_once)
{
    console_capture console;
    t_symbol *name = fresh("attach");
    probe *server = make_probe(probes(), "server");
    probe *client = make_probe(probes(), "client");

    // Nothing registered: attaching does not wait.
    EXPECT_EQ(object_attach(nobox(), name, client), nullptr);
    object_register(nobox(), name, server);
    EXPECT_EQ(clients_of(nobox(), name), nullptr);

    // Debug posts start here, because the messages about a repeated attach and a repeated detach
    // are compared at the end.
    debug_on debug;
    EXPECT_EQ(object_attach(nobox(), name, client), server);
    // Attaching again still returns the server but changes nothing: the table and the client's
    // server count both stay at 1.
    EXPECT_EQ(object_attach(nobox(), name, client), server);
    ASSERT_NE(clients_of(nobox(), name), nullptr);
    EXPECT_EQ(hashtab_getsize(clients_of(nobox(), name)), 1);
    EXPECT_EQ(clients_of(nobox(), name)->h_slotcount, 13);
    EXPECT_EQ(record(client)->servercount, 1);
    // With one server the field holds the server itself; it turns into a list from the second
    // server on.
    EXPECT_EQ(record(client)->servers, server);
    EXPECT_TRUE(record(server)->flags & OBEX_FLAG_HASCLIENTS);

    // The address of the console serves as an arbitrary data pointer. The client has to receive it
    // unchanged.
    object_notify(server, gensym("ping"), &console);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"client: ping from " + std::string(name->s_name)}));
    EXPECT_EQ(g_heard_sender, (std::vector<void *>{server}));
    EXPECT_EQ(g_heard_data, (std::vector<void *>{&console}));

    EXPECT_EQ(object_detach(nobox(), name, client), ERR_NONE);
    EXPECT_EQ(hashtab_getsize(clients_of(nobox(), name)), 0);
    EXPECT_EQ(record(client)->servercount, 0);
    // The flag follows the table: it goes with the last client, although the empty table itself
    // stays.
    EXPECT_FALSE(record(server)->flags & OBEX_FLAG_HASCLIENTS);
    // Detaching a client that is no longer attached also succeeds; the console message is the one
    // sign of it.
    EXPECT_EQ(object_detach(nobox(), name, client), ERR_NONE);
    clear_heard();
    object_notify(server, gensym("ping"), nullptr);
    EXPECT_TRUE(g_heard.empty());

    const std::string c = pointer_text(client);
    const std::string s = pointer_text(server);
    std::vector<std::string> attach_posts;
    // Finding the prefix at position 0 means that the text starts with it. Other debug posts are
    // left out of the comparison.
    for (const std::string &t : console.texts())
        if (t.rfind("object_", 0) == 0)
            attach_posts.push_back(t);
    EXPECT_EQ(attach_posts, (std::vector<std::string>{"object_attach: object " + c + " is already attached to object " + s,
                                                      "object_detach: object " + c + " wasn't attached to object " + s}));
    object_free(client);
    object_free(server);
}

TEST_F(registration, attaching_to_itself_switches_self_notification)
{
    t_symbol *name = fresh("self");
    probe *a = make_probe(probes(), "a");
    probe *client = make_probe(probes(), "client");
    object_register(nobox(), name, a);
    object_attach(nobox(), name, client);
    // The object is not stored as a client of its own, so the table still holds one entry. A
    // switch on the object makes it hear its own messages.
    EXPECT_EQ(object_attach(nobox(), name, a), a);
    EXPECT_EQ(hashtab_getsize(clients_of(nobox(), name)), 1);

    object_notify(a, gensym("ping"), nullptr);
    const std::string n = name->s_name;
    // The object's own notify method comes before those of its clients, so this order is fixed.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"a: ping from " + n, "client: ping from " + n}));
    EXPECT_EQ(g_heard_sender, (std::vector<void *>{a, a}));

    EXPECT_EQ(object_detach(nobox(), name, a), ERR_NONE);
    EXPECT_EQ(hashtab_getsize(clients_of(nobox(), name)), 1);
    clear_heard();
    object_notify(a, gensym("ping"), nullptr);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"client: ping from " + n}));
    object_free(client);
    object_free(a);
}

TEST_F(registration, an_unregistered_object_attached_to_itself_hears_free)
{
    probe *a = make_probe(probes(), "a");
    // Without a registration there is no name to attach by, so self-notification is switched on
    // directly. The messages then carry a null name.
    ASSERT_EQ(object_obex_autostimulate_set(a, 1), ERR_NONE);
    object_notify(a, gensym("ping"), nullptr);
    object_free(a);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"a: ping from (none)", "a: willfree from (none)",
                                                 "a: free from (none)"}));
}

TEST_F(registration, a_client_of_two_servers_keeps_them_in_a_list)
{
    t_symbol *first = fresh("first");
    t_symbol *second = fresh("second");
    probe *one = make_probe(probes(), "one");
    probe *two = make_probe(probes(), "two");
    probe *client = make_probe(probes(), "client");
    object_register(nobox(), first, one);
    object_register(nobox(), second, two);
    object_attach(nobox(), first, client);
    object_attach(nobox(), second, client);
    ASSERT_EQ(record(client)->servercount, 2);
    // With two servers the field points to a linked list. The validity check comes before the list
    // is read, since with one server the same field would be a probe.
    auto *list = static_cast<linklist *>(record(client)->servers);
    ASSERT_TRUE(object_valid(list));
    EXPECT_EQ(linklist_getsize(list), 2);

    object_detach(nobox(), first, client);
    EXPECT_EQ(record(client)->servercount, 1);
    // Back at one server, the list gives way to the plain pointer again.
    EXPECT_EQ(record(client)->servers, two);

    // A freed client leaves its servers' tables.
    object_attach(nobox(), first, client);
    object_free(client);
    EXPECT_EQ(hashtab_getsize(clients_of(nobox(), first)), 0);
    EXPECT_EQ(hashtab_getsize(clients_of(nobox(), second)), 0);
    EXPECT_EQ(g_freed, (std::vector<std::string>{"client"}));
    object_free(one);
    object_free(two);
}

// A client's server list has to close up wherever a freed server stood in it, and what remains has
// to keep the order of attaching.
TEST_F(registration, freed_servers_leave_a_client_of_many_in_any_order)
{
    // Which of five servers are freed, in that order.
    struct {
        const char *what;
        std::vector<int> freed;
    } cases[] = {
        {"newest first", {4, 3, 2, 1, 0}},
        {"oldest first", {0, 1, 2, 3, 4}},
        {"middle ones", {2, 1, 3}},
        {"the newest alone", {4}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        probe *client = make_probe(probes(), "client");
        std::vector<probe *> servers;
        for (int i = 0; i < 5; ++i) {
            servers.push_back(make_probe(probes(), "server"));
            // Each server gets a unique name in "nobox" as part of attaching, so no explicit
            // registration is needed.
            ASSERT_EQ(object_attach_byptr_register(client, servers.back(), nobox()), ERR_NONE);
        }
        ASSERT_EQ(record(client)->servercount, 5);
        for (int i : c.freed) {
            object_free(servers[static_cast<size_t>(i)]);
            // Null marks the slot as freed, both for the expected remainder and for the cleanup at
            // the end of the row.
            servers[static_cast<size_t>(i)] = nullptr;
        }
        // The expected rest, in the order of attaching. Freeing 2, 1 and 3 leaves servers 0 and 4,
        // and freeing 4 alone leaves 0 to 3.
        std::vector<void *> left;
        for (probe *s : servers)
            if (s)
                left.push_back(s);
        ASSERT_EQ(record(client)->servercount, static_cast<t_ptr_int>(left.size()));
        if (left.size() == 1) {
            EXPECT_EQ(record(client)->servers, left[0]);
        } else if (left.size() > 1) {
            // Sized beforehand, because linklist_makearray fills an array given by the caller, up
            // to the length passed in.
            std::vector<void *> listed(left.size());
            auto *list = static_cast<linklist *>(record(client)->servers);
            ASSERT_EQ(linklist_makearray(list, listed.data(), static_cast<t_atom_long>(listed.size())),
                      static_cast<t_atom_long>(left.size()));
            EXPECT_EQ(listed, left);
        }
        // Some servers may still be alive. The client leaves their tables as it is freed, so they
        // can be freed after it.
        object_free(client);
        for (probe *s : servers)
            if (s)
                object_free(s);
    }
}

TEST_F(registration, attaching_by_pointer)
{
    console_capture console;
    probe *server = make_probe(probes(), "server");
    probe *client = make_probe(probes(), "client");
    // The plain call does not register the server for the caller, so it fails here, and a null
    // server fails the same way.
    EXPECT_EQ(object_attach_byptr(client, server), ERR_FAILED);
    EXPECT_EQ(object_attach_byptr(client, nullptr), ERR_FAILED);
    // The messages name objects by class. A null server has no class name, hence the two spaces in
    // the second line.
    EXPECT_EQ(console.texts(),
              (std::vector<std::string>{"object_attach_byptr: i1_probe is not registered. trying to attach i1_probe",
                                        "object_attach_byptr:  is not registered. trying to attach i1_probe"}));
    EXPECT_EQ(object_detach_byptr(client, server), ERR_FAILED);

    // Registers the server under a unique name in the given name space.
    EXPECT_EQ(object_attach_byptr_register(client, server, gensym("i1_byptr")), ERR_NONE);
    t_symbol *ns = nullptr;
    t_symbol *name = nullptr;
    ASSERT_EQ(object_findregisteredbyptr(&ns, &name, server), ERR_NONE);
    EXPECT_EQ(ns, gensym("i1_byptr"));
    EXPECT_TRUE(symbol_is_unique(name));
    EXPECT_EQ(hashtab_getsize(clients_of(ns, name)), 1);

    // A registered server keeps its name.
    probe *other = make_probe(probes(), "other");
    // The name space given here has no effect, because the server already has a registration in
    // "i1_byptr".
    EXPECT_EQ(object_attach_byptr_register(other, server, nobox()), ERR_NONE);
    EXPECT_EQ(object_findregistered(ns, name), server);
    EXPECT_EQ(hashtab_getsize(clients_of(ns, name)), 2);

    EXPECT_EQ(object_detach_byptr(client, server), ERR_NONE);
    // Works without the registering variant now: the detach took the client out but left the
    // server's name. The table goes from 2 to 1 and back to 2.
    EXPECT_EQ(object_attach_byptr(client, server), ERR_NONE);
    EXPECT_EQ(hashtab_getsize(clients_of(ns, name)), 2);
    object_free(client);
    object_free(other);
    object_free(server);
}

// Attaching by pointer reaches the record the server's names lead to now,
// whether they are the ones it registered under, new ones from a second
// registration, or names set by hand to another object's registration.
TEST_F(registration, attaching_by_pointer_follows_the_servers_current_names)
{
    enum class change { none, reregistered, named_by_hand, unregistered };
    struct row {
        const char *label;
        change how;
        bool to_server; // the attach lands on the server's own new record
        bool to_other;  // it lands on the other object's record
    };
    const row rows[] = {
        {"kept names", change::none, true, false},
        {"registered again under a new name", change::reregistered, true, false},
        {"names set by hand to the other's", change::named_by_hand, false, true},
        {"unregistered", change::unregistered, false, false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.label);
        probe *server = make_probe(probes(), "server");
        probe *other = make_probe(probes(), "other");
        probe *client = make_probe(probes(), "client");
        t_symbol *first = fresh("byptr_first");
        t_symbol *others_name = fresh("byptr_other");
        object_register(nobox(), first, server);
        object_register(nobox(), others_name, other);
        t_symbol *second = fresh("byptr_second");
        // A first attach and detach leave the server's record in place.
        ASSERT_EQ(object_attach_byptr(client, server), ERR_NONE);
        ASSERT_EQ(object_detach_byptr(client, server), ERR_NONE);
        t_symbol *server_name = first;
        switch (r.how) {
        case change::none:
            break;
        case change::reregistered:
            // The count is 1, so the registration moves to the second name, and the record reached
            // through the first name no longer applies.
            object_register(nobox(), second, server);
            server_name = second;
            break;
        case change::named_by_hand:
            // Changes the names in the server's own record and not the registry. A lookup by those
            // names then ends at the other probe's registration, and that is where the client
            // lands.
            object_obex_regname_set(server, nobox(), others_name);
            break;
        case change::unregistered:
            object_unregister(server);
            break;
        }
        // The result is not checked here, as the unregistered row is expected to fail. The table
        // sizes and the server count below tell the rows apart.
        object_attach_byptr(client, server);
        hashtab *own = clients_of(nobox(), server_name);
        hashtab *others_clients = clients_of(nobox(), others_name);
        EXPECT_EQ(own && r.how != change::unregistered ? hashtab_getsize(own) : 0, r.to_server ? 1 : 0);
        EXPECT_EQ(others_clients ? hashtab_getsize(others_clients) : 0, r.to_other ? 1 : 0);
        EXPECT_EQ(record(client)->servercount, r.to_server || r.to_other ? 1 : 0);

        // The matching detach undoes it the same way.
        object_detach_byptr(client, server);
        EXPECT_EQ(record(client)->servercount, 0);
        if (own && r.how != change::unregistered) {
            EXPECT_EQ(hashtab_getsize(own), 0);
        }
        if (others_clients) {
            EXPECT_EQ(hashtab_getsize(others_clients), 0);
        }
        // Puts the server's true name back before the free, so that the server leaves by its own
        // registration and not by the one belonging to the other probe.
        if (r.how == change::named_by_hand)
            object_obex_regname_set(server, nobox(), first);
        object_free(client);
        object_free(server);
        object_free(other);
    }
}

// Clients attached by pointer leave when told the server goes, or leave
// first when freed first; either way nothing is left.
TEST_F(registration, clients_attached_by_pointer_leave_in_either_free_order)
{
    struct row {
        const char *label;
        bool server_first;
        std::vector<std::string> hearers; // of "free", in any order: the table is hashed
    };
    const std::vector<row> rows = {
        {"server freed first", true, {"a", "b"}},
        {"clients freed first", false, {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.label);
        t_symbol *name = fresh("byptr_order");
        probe *server = make_probe(probes(), "server");
        probe *a = make_probe(probes(), "a");
        probe *b = make_probe(probes(), "b");
        object_register(nobox(), name, server);
        ASSERT_EQ(object_attach_byptr(a, server), ERR_NONE);
        ASSERT_EQ(object_attach_byptr(b, server), ERR_NONE);
        clear_heard();
        // Each client detaches inside the walk that tells it.
        g_on_notify = [&](probe *x, t_symbol *msg, void *sender) {
            if (msg == _sym_free)
                object_detach_byptr(x, sender);
        };
        std::vector<std::string> expected;
        for (const std::string &label : r.hearers)
            expected.push_back(label + ": free from " + name->s_name);
        auto heard_free = [] {
            std::vector<std::string> h = heard_of("free");
            std::sort(h.begin(), h.end());
            return h;
        };
        // In the first row both clients hear "free" and leave inside that walk. In the second they
        // are gone before the server is freed, so there is nobody left to tell.
        if (r.server_first) {
            object_free(server);
            EXPECT_EQ(heard_free(), expected);
            EXPECT_EQ(record(a)->servercount, 0);
            EXPECT_EQ(record(b)->servercount, 0);
            object_free(a);
            object_free(b);
        } else {
            object_free(b);
            object_free(a);
            EXPECT_EQ(hashtab_getsize(clients_of(nobox(), name)), 0);
            object_free(server);
            EXPECT_EQ(heard_free(), expected);
        }
        g_on_notify = nullptr;
    }
}

// A small client table is replaced by a larger one at two points: when the 202nd client arrives,
// 13 slots become 131, and at the 2002nd they become 1381.
TEST_F(registration, client_tables_grow_in_two_steps)
{
    t_symbol *name = fresh("crowd");
    probe *server = make_probe(probes(), "server");
    object_register(nobox(), name, server);
    std::vector<probe *> clients;
    // Adds just the clients still missing, so the rows below have to be in rising order.
    auto attach_up_to = [&](size_t n) {
        while (clients.size() < n) {
            clients.push_back(make_probe(mutes(), "m"));
            object_attach(nobox(), name, clients.back());
        }
    };
    struct row {
        size_t attached;
        t_atom_long slots;
    };
    // The pairs sit on both sides of each step: 201 clients still share 13 slots and one more
    // brings 131; 2001 still fit that table and one more brings 1381.
    const row rows[] = {{201, 13}, {202, 131}, {2001, 131}, {2002, 1381}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.attached);
        attach_up_to(r.attached);
        hashtab *t = clients_of(nobox(), name);
        EXPECT_EQ(t->h_slotcount, r.slots);
        EXPECT_EQ(hashtab_getsize(t), static_cast<t_atom_long>(r.attached));
    }
    // A detach after growing leaves every table in step.
    object_detach(nobox(), name, clients.front());
    EXPECT_EQ(hashtab_getsize(clients_of(nobox(), name)), 2001);
    object_free(server);
    for (probe *c : clients)
        object_free(c);
}

/* Notifying. */

TEST_F(registration, notifications_pass_to_the_box_of_a_box_object)
{
    struct row {
        const char *what;
        long flags;
        bool box_is_self;
        bool box_hears;
    };
    // Passing on needs the box flag, no ui flag, and a box that is a different object. Each of the
    // last three rows breaks one of these.
    const row rows[] = {
        {"box class", CLASS_FLAG_BOX, false, true},
        {"ui class", CLASS_FLAG_BOX | CLASS_FLAG_UIOBJECT, false, false},
        {"box class whose box is itself", CLASS_FLAG_BOX, true, false},
        {"class without the box flag", 0, false, false},
    };
    int serial = 0;
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        clear_heard();
        // probe_class returns an existing class unchanged, so every set of flags gets a class name
        // of its own.
        std::string cname = "i1_boxed_" + std::to_string(++serial);
        probe *x = make_probe(probe_class(cname.c_str(), r.flags), "x");
        probe *box = make_probe(probes(), "box");
        probe *box_client = make_probe(probes(), "box_client");
        t_symbol *box_name = fresh("box");
        object_register(nobox(), box_name, box);
        object_attach(nobox(), box_name, box_client);
        // The registry finds the box under "#B". The message then goes out in the box's name, so
        // the box's client hears it with the box as the sender, though x was the object notified.
        object_obex_store(x, gensym("#B"), r.box_is_self ? &x->ob : &box->ob);

        EXPECT_EQ(object_notify(x, gensym("ping"), nullptr), ERR_NONE);
        std::vector<std::string> expected;
        std::vector<void *> senders;
        if (r.box_hears) {
            expected.push_back("box_client: ping from " + std::string(box_name->s_name));
            senders.push_back(box);
        }
        EXPECT_EQ(g_heard, expected);
        EXPECT_EQ(g_heard_sender, senders);

        // Unlinks the box before x is freed; the box is freed on its own two lines later.
        object_obex_store(x, gensym("#B"), nullptr);
        object_free(x);
        object_free(box_client);
        object_free(box);
    }
}

TEST_F(registration, a_walk_survives_clients_leaving_and_arriving)
{
    t_symbol *name = fresh("walk");
    probe *server = make_probe(probes(), "server");
    object_register(nobox(), name, server);
    std::vector<probe *> clients;
    for (int i = 0; i < 3; ++i) {
        clients.push_back(make_probe(probes(), ("c" + std::to_string(i)).c_str()));
        object_attach(nobox(), name, clients.back());
    }
    // Each client detaches itself as it hears the message.
    g_on_notify = [&](probe *x, t_symbol *msg, void *) {
        if (!std::strcmp(msg->s_name, "leave"))
            object_detach(nobox(), name, x);
    };
    object_notify(server, gensym("leave"), nullptr);
    EXPECT_EQ(heard_of("leave").size(), 3u);
    EXPECT_EQ(hashtab_getsize(clients_of(nobox(), name)), 0);

    // A client that makes the table outgrow its slots during the walk.
    for (int i = 0; i < 201; ++i) {
        clients.push_back(make_probe(probes(), "crowd"));
        object_attach(nobox(), name, clients.back());
    }
    bool grew = false;
    g_on_notify = [&](probe *, t_symbol *msg, void *) {
        // The hook runs for every client that hears "grow", so without the guard each of them
        // would attach five more.
        if (grew || std::strcmp(msg->s_name, "grow") != 0)
            return;
        grew = true;
        // The table holds 201 clients, the most it takes with 13 slots. The first one added here
        // is number 202 and replaces the table in the middle of the walk.
        for (int i = 0; i < 5; ++i) {
            clients.push_back(make_probe(mutes(), "late"));
            object_attach(nobox(), name, clients.back());
        }
    };
    object_notify(server, gensym("grow"), nullptr);
    EXPECT_TRUE(grew);
    EXPECT_EQ(clients_of(nobox(), name)->h_slotcount, 131);
    // How many clients hear the message while the table is being replaced is left open; the exact
    // number is checked with the next message.
    EXPECT_GE(heard_of("grow").size(), 1u);
    g_on_notify = nullptr;

    // The grown table holds every client once.
    clear_heard();
    object_notify(server, gensym("again"), nullptr);
    // The table now has 206 clients: 201 from the crowd, which are heard, and five mutes, which
    // are not. The three from the first part have left.
    EXPECT_EQ(heard_of("again").size(), 201u);
    object_free(server);
    for (probe *c : clients)
        object_free(c);
}

// Walks take no lock: clients arriving and outgrowing the table on another
// thread must not pull a slot list from under a walk.
TEST_F(registration, notifications_run_beside_attaching_on_another_thread)
{
    std::vector<probe *> clients;
    // Mutes, because a notify method would write to the shared vectors from the other thread. 202
    // is the smallest number that makes the table grow.
    for (int i = 0; i < 202; ++i)
        clients.push_back(make_probe(mutes(), "m"));
    // Whether a walk meets the replacement of the table depends on timing, so it is tried many
    // times, with a new server and therefore a small table in every round.
    for (int round = 0; round < 300; ++round) {
        t_symbol *name = fresh("busy");
        probe *server = make_probe(probes(), "server");
        object_register(nobox(), name, server);
        std::atomic<bool> done{false};
        // Keeps walking the table for as long as this thread attaches, so that some walk can be
        // under way when the slots are replaced.
        std::thread notifier([&] {
            while (!done.load())
                object_notify(server, gensym("tick"), nullptr);
        });
        for (probe *c : clients)
            object_attach(nobox(), name, c);
        done = true;
        // The notifier has to end before the detaching starts and before the server is freed,
        // since it uses the server without holding a reference.
        notifier.join();
        for (probe *c : clients)
            object_detach(nobox(), name, c);
        EXPECT_EQ(clients_of(nobox(), name)->h_slotcount, 131);
        EXPECT_EQ(hashtab_getsize(clients_of(nobox(), name)), 0);
        object_free(server);
    }
    for (probe *c : clients)
        object_free(c);
}

TEST_F(registration, a_client_without_notify_is_skipped_and_the_lookup_is_kept)
{
    t_symbol *name = fresh("mute");
    probe *server = make_probe(probes(), "server");
    probe *mute = make_probe(mutes(), "mute");
    probe *client = make_probe(probes(), "client");
    object_register(nobox(), name, server);
    object_attach(nobox(), name, mute);
    object_attach(nobox(), name, client);
    // The notify method is looked up at the first message and not when attaching. Until then the
    // field holds a marker that differs from null.
    EXPECT_EQ(record(mute)->notify, OBEX_NOTIFY_UNRESOLVED);
    object_notify(server, gensym("ping"), nullptr);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"client: ping from " + std::string(name->s_name)}));
    // Null now means looked up and not found, so later messages can pass this client over without
    // another search.
    EXPECT_EQ(record(mute)->notify, nullptr);
    EXPECT_EQ(record(client)->notify, as_method(probe_notify));
    object_free(mute);
    object_free(client);
    object_free(server);
}

TEST_F(registration, findregistered_retain_refuses_an_object_being_freed)
{
    t_symbol *name = fresh("retain");
    probe *a = make_probe(probes(), "a");
    probe *client = make_probe(probes(), "client");
    object_register(nobox(), name, a);
    // Finds the object and takes a reference in one step, which raises the refcount from 1 to 2.
    // The caller gives it back with object_release.
    ASSERT_EQ(object_findregistered_retain(nobox(), name), a);
    EXPECT_EQ(record(a)->refcount, 2);
    object_release(&a->ob);
    EXPECT_EQ(record(a)->refcount, 1);

    object_attach(nobox(), name, client);
    void *during_plain = a;
    // Starts as a non-null value, so the null expected below has to come from the call inside the
    // hook.
    void *during_retain = a;
    // At "willfree" the object still has its name, so the plain lookup finds it. The retaining one
    // returns null, since a new reference could no longer stop the free.
    g_on_notify = [&](probe *, t_symbol *msg, void *) {
        if (!std::strcmp(msg->s_name, "willfree")) {
            during_plain = object_findregistered(nobox(), name);
            during_retain = object_findregistered_retain(nobox(), name);
        }
    };
    object_free(a);
    EXPECT_EQ(during_plain, a);
    EXPECT_EQ(during_retain, nullptr);
    EXPECT_EQ(g_freed, (std::vector<std::string>{"a"}));
    object_free(client);
}

/* Subscribing. */

TEST_F(registration, a_subscription_waits_for_the_registration)
{
    t_symbol *name = fresh("later");
    probe *client = make_probe(probes(), "client");
    // Returns null because no object has the name yet, but the request is kept. The repeated call
    // adds no second entry: the client hears one "subscribe_attach" later.
    EXPECT_EQ(object_subscribe(nobox(), name, nullptr, client), nullptr);
    EXPECT_EQ(object_subscribe(nobox(), name, nullptr, client), nullptr);
    EXPECT_TRUE(g_heard.empty());

    probe *a = make_probe(probes(), "a");
    EXPECT_EQ(object_register(nobox(), name, a), a);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"client: subscribe_attach from " + std::string(name->s_name)}));
    EXPECT_EQ(g_heard_sender, (std::vector<void *>{a}));
    // The registered object comes both as the sender and as the data of this message.
    EXPECT_EQ(g_heard_data, (std::vector<void *>{a}));

    // The subscription outlives the registration.
    object_free(a);
    probe *b = make_probe(probes(), "b");
    clear_heard();
    object_register(nobox(), name, b);
    EXPECT_EQ(heard_of("subscribe_attach").size(), 1u);

    // Ends the waiting and also detaches the client from b, as the empty table below shows. A
    // second call finds no entry and fails.
    EXPECT_EQ(object_unsubscribe(nobox(), name, nullptr, client), ERR_NONE);
    EXPECT_EQ(object_unsubscribe(nobox(), name, nullptr, client), ERR_FAILED);
    EXPECT_EQ(object_regob_subscription_entry_lookup(nobox(), name), nullptr);
    EXPECT_EQ(hashtab_getsize(clients_of(nobox(), name)), 0);
    EXPECT_EQ(object_subscribe(nobox(), name, nullptr, nullptr), nullptr);
    EXPECT_EQ(object_unsubscribe(nobox(), name, nullptr, nullptr), ERR_FAILED);
    object_free(b);
    object_free(client);
}

TEST_F(registration, a_subscription_filter_applies_only_to_later_registrations)
{
    struct row {
        const char *what;
        const char *filter; // null: none
        bool registered_first;
        bool attached;
    };
    // The filter is compared with the class name of an object that registers later. Null and empty
    // let any class through. "i1_other" keeps an i1_probe out while the subscription waits, but
    // has no effect on an object that already holds the name.
    const row rows[] = {
        {"no filter", nullptr, false, true},
        {"empty filter", "", false, true},
        {"matching filter", "i1_probe", false, true},
        {"other class", "i1_other", false, false},
        {"other class, registered before", "i1_other", true, true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        clear_heard();
        t_symbol *name = fresh("filtered");
        t_symbol *filter = r.filter ? gensym(r.filter) : nullptr;
        probe *a = make_probe(probes(), "a");
        probe *client = make_probe(probes(), "client");
        void *now = nullptr;
        if (r.registered_first) {
            object_register(nobox(), name, a);
            now = object_subscribe(nobox(), name, filter, client);
            EXPECT_EQ(now, a);
        } else {
            EXPECT_EQ(object_subscribe(nobox(), name, filter, client), nullptr);
            object_register(nobox(), name, a);
        }
        hashtab *t = clients_of(nobox(), name);
        // The table is keyed by the client's address, passed as a symbol pointer because that is
        // the key type; it is not read as a symbol. The table is null when no client has attached,
        // which counts as not attached.
        EXPECT_EQ(t && hashtab_hasentry(t, reinterpret_cast<t_symbol *>(client)), r.attached);
        // An attached client hears this message whichever came first, the subscription or the
        // registration; a client kept out by the filter hears nothing.
        EXPECT_EQ(heard_of("subscribe_attach").size(), r.attached ? 1u : 0u);
        // Takes the same filter as the subscription and comes before the client is freed, so no
        // entry for it is left waiting on this name.
        object_unsubscribe(nobox(), name, filter, client);
        object_free(client);
        object_free(a);
    }
}

}
