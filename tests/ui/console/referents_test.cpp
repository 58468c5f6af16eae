/*
 * Enters objects for an attacher and follows the serial each is known by until it is forgotten.
 * Entering also registers the object and attaches the attacher to it, which clients() makes
 * visible by counting the clients in the registration. The tests cover entering twice, forgetting
 * one object, detaching from all of them, and forgetting on one thread while another asks. A
 * serial of 0 stands for an object that is not known.
 */
#include "ui/console/referents.h"

#include "core/object/instances/registration.h"
#include "support/kernel_fixture.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

struct thing_ob {
    t_object ob;
    void *obex;
};

t_class *s_thing_class = nullptr;

class ReferentsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        s_thing_class = class_new("referents_thing", nullptr, nullptr, sizeof(thing_ob), nullptr, 0);
        // The class has to know where its instances keep their obex, and is told so before it is
        // registered.
        class_obexoffset_set(s_thing_class, offsetof(thing_ob, obex));
        class_register(_sym_nobox, s_thing_class);
    }
    void SetUp() override
    {
        attacher = static_cast<t_object *>(object_alloc(s_thing_class));
        // The attacher gets a registration under a name of its own, and a unique symbol keeps the
        // fixtures of successive tests apart.
        object_register(_sym_nobox, symbol_unique(), attacher);
        a = static_cast<t_object *>(object_alloc(s_thing_class));
        b = static_cast<t_object *>(object_alloc(s_thing_class));
    }
    void TearDown() override
    {
        // Detached while a and b still exist; freeing them first would leave the attacher with
        // entries for objects that are gone.
        referents_detach_all(attacher);
        object_free(a);
        object_free(b);
        object_free(attacher);
    }

    static long clients(t_object *x)
    {
        t_symbol *name_space = nullptr;
        t_symbol *name = nullptr;
        // Tells two cases apart: -1 for an object with no registration, 0 for one that is
        // registered but has no clients.
        if (object_findregisteredbyptr(&name_space, &name, x) != ERR_NONE)
            return -1;
        hashtab *table = reg_object_getclients(object_findregistered_regob(name_space, name));
        return table ? hashtab_getsize(table) : 0;
    }

    t_object *attacher = nullptr;
    t_object *a = nullptr;
    t_object *b = nullptr;
};

TEST_F(ReferentsTest, an_object_entered_again_keeps_its_serial_and_one_attach)
{
    EXPECT_EQ(referents_serial(a), 0);
    const t_atom_long first = referents_enter(a, attacher);
    ASSERT_NE(first, 0);
    EXPECT_EQ(referents_enter(a, attacher), first);
    EXPECT_EQ(referents_serial(a), first);
    EXPECT_EQ(clients(a), 1);
    const t_atom_long other = referents_enter(b, attacher);
    EXPECT_NE(other, first);
    EXPECT_EQ(referents_serial(a), first);
    EXPECT_EQ(referents_serial(b), other);
    EXPECT_EQ(referents_serial(nullptr), 0);
    EXPECT_EQ(referents_enter(nullptr, attacher), 0);
}

// The address of a freed object comes back with the next one made: what
// was known of it must not answer for the newcomer.
TEST_F(ReferentsTest, a_forgotten_object_is_not_known_and_enters_with_a_new_serial)
{
    struct step {
        bool ask_first; // the last question on this thread was about a
    };
    // The two turns differ in which object this thread dealt with last before the forgetting: a
    // when ask_first is set, otherwise b. A remembered last answer must not bring back a's old
    // serial in either case.
    for (step s : {step{true}, step{false}}) {
        const t_atom_long before = referents_enter(a, attacher);
        ASSERT_NE(before, 0);
        referents_enter(b, attacher);
        if (s.ask_first) {
            EXPECT_EQ(referents_serial(a), before);
        }
        referents_forget(a);
        EXPECT_EQ(referents_serial(a), 0) << s.ask_first;
        const t_atom_long after = referents_enter(a, attacher);
        EXPECT_NE(after, 0);
        EXPECT_NE(after, before) << s.ask_first;
        EXPECT_EQ(referents_serial(a), after);
        // Leaves a unknown again, so the next turn begins with a fresh entry.
        referents_forget(a);
    }
}

TEST_F(ReferentsTest, detaching_from_all_forgets_every_object)
{
    ASSERT_NE(referents_enter(a, attacher), 0);
    ASSERT_NE(referents_enter(b, attacher), 0);
    EXPECT_NE(referents_serial(b), 0);
    referents_detach_all(attacher);
    EXPECT_EQ(referents_serial(a), 0);
    EXPECT_EQ(referents_serial(b), 0);
    // The count is 0 and not -1, so the objects keep their registration and lose just the
    // attacher.
    EXPECT_EQ(clients(a), 0);
    EXPECT_EQ(clients(b), 0);
}

TEST_F(ReferentsTest, an_object_forgotten_on_one_thread_is_not_known_on_another)
{
    std::promise<t_atom_long> entered;
    std::promise<void> forgotten;
    std::promise<t_atom_long> asked;
    // The promises fix the order: the poster enters a, this thread forgets it, and then the poster
    // asks again. As the same thread enters and asks, an answer it had remembered for itself would
    // show up as a nonzero serial.
    std::thread poster([&] {
        entered.set_value(referents_enter(a, attacher));
        forgotten.get_future().wait();
        asked.set_value(referents_serial(a));
    });
    const t_atom_long seen = entered.get_future().get();
    referents_forget(a);
    forgotten.set_value();
    const t_atom_long later = asked.get_future().get();
    // The poster uses the promises by reference, so it has to end before they go out of scope.
    poster.join();
    EXPECT_NE(seen, 0);
    EXPECT_EQ(later, 0);
}

}
