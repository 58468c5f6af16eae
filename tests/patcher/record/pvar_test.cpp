/*
 * Tests pvar objects, which stand in for a named box elsewhere in the patcher: messages sent to
 * the pvar reach the box, and what the box sends out leaves through the pvar's outlets. The link
 * goes by name, so the tests vary when the box gets or loses its name. Some link changes are
 * deferred, and the tests pump the low-priority queue before checking them. Each test frees its
 * own pvars, while the fixture frees the listeners afterwards.
 */
#include "zov/jbox.h"

#include "core/object/interfaces/post.h"
#include "support/console_capture.h"
#include "support/patcher_fixture.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/outlet.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using zov_test::patcher_fixture;

t_symbol *s(const char *text)
{
    return gensym(text);
}

// Records what reaches it.
struct listener {
    t_object ob;
    // Held by pointer because object_alloc runs no C++ constructor. listen() creates the vector
    // and TearDown deletes it.
    std::vector<std::string> *got;
};

void listener_int(listener *x, t_atom_long n)
{
    x->got->push_back("int " + std::to_string(n));
}

t_class *listener_class()
{
    static t_class *c = [] {
        t_class *k = class_new("pvarlistener", nullptr, nullptr, sizeof(listener), nullptr, 0);
        // ATOM_LONG declares one integer argument, matching the t_atom_long that listener_int
        // takes.
        class_addmethod(k, reinterpret_cast<method>(reinterpret_cast<void (*)()>(listener_int)), "int", ATOM_LONG,
                        0);
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

class pvar_test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both classes must be registered before a test makes a pvar or a target.
        pvar_initclass();
        zov_test::test_box_class("pvartarget", 0, 0, 3);
    }
    void TearDown() override
    {
        for (listener *l : listeners_) {
            // The vector goes first, as its pointer is stored inside the object freed next.
            delete l->got;
            object_free(l);
        }
    }

    // Makes a pvar from its argument text, so "osc 2" becomes a name atom and an outlet count. A
    // new box finds its patcher through the "#P" symbol, which is bound to the fixture's patcher
    // just for the creation and then restored.
    t_object *pvar(const char *args)
    {
        long ac = 0;
        t_atom *av = nullptr;
        atom_setparse(&ac, &av, args);
        void *saved = s("#P")->s_thing;
        s("#P")->s_thing = p.patcher();
        auto *x = static_cast<t_object *>(object_new_typed(_sym_box, s("pvar"), ac, av));
        s("#P")->s_thing = saved;
        sysmem_freeptr(av);
        pvars_.push_back(x);
        return x;
    }

    // A listener on each of the pvar's outlets.
    std::vector<listener *> listen(t_object *pv, long n)
    {
        std::vector<listener *> out;
        for (long i = 0; i < n; ++i) {
            auto *l = static_cast<listener *>(object_alloc(listener_class()));
            l->got = new std::vector<std::string>;
            // Listener i is attached to outlet i, so ls[1] in a test hears the second outlet.
            outlet_add(outlet_nth(pv, i), l);
            listeners_.push_back(l);
            out.push_back(l);
        }
        return out;
    }

    // With a null name the box stays unnamed, which lets a test create the pvar first and name the
    // box later.
    zov_test::test_box *target(const char *name)
    {
        auto *b = reinterpret_cast<zov_test::test_box *>(p.make("pvartarget"));
        if (name)
            jbox_setname(&b->box, s(name));
        return b;
    }

    void int_to(t_object *x, t_atom_long n)
    {
        t_atom a;
        atom_setlong(&a, n);
        typedmess(x, _sym_int, 1, &a);
    }

    patcher_fixture p{1};
    std::vector<t_object *> pvars_;
    std::vector<listener *> listeners_;
};

TEST_F(pvar_test, forwards_messages_and_passes_on_the_targets_outlets)
{
    zov_test::test_box *t = target("osc");
    t_object *pv = pvar("osc 2");
    ASSERT_NE(pv, nullptr);
    std::vector<listener *> ls = listen(pv, 2);
    int_to(pv, 5);
    ASSERT_FALSE(t->received->empty());
    EXPECT_EQ(t->received->back(), "int i5");
    outlet_int(outlet_nth(t, 0), 1);
    outlet_int(outlet_nth(t, 1), 2);
    // The pvar has two outlets, so this 3 has nowhere to go. The comparisons below cover the full
    // recordings and would show it if it turned up in either.
    outlet_int(outlet_nth(t, 2), 3);
    EXPECT_EQ(*ls[0]->got, std::vector<std::string>{"int 1"});
    EXPECT_EQ(*ls[1]->got, std::vector<std::string>{"int 2"});
    object_free(pv);
    pvars_.clear();
}

TEST_F(pvar_test, a_pvar_made_first_connects_at_loadbang_or_when_the_name_is_taken)
{
    // No box is called "later" yet, so neither pvar can connect when it is made.
    t_object *early = pvar("later");
    t_object *waiting = pvar("later");
    zov_test::test_box *t = target(nullptr);
    p.set_loadbang_serial(1);
    jbox_setname(&t->box, s("later"));
    // Nothing has been pumped yet, so the int sent next must arrive without the help of the queue.
    object_method(early, s("loadbang"));
    int_to(early, 1);
    EXPECT_EQ(t->received->size(), 1u);
    // The test sends the second pvar no loadbang; it has to connect because the name was taken,
    // and that is handled in the queue.
    zov_test::pump_low_priority_queue();
    std::vector<listener *> ls = listen(waiting, 1);
    outlet_int(outlet_nth(t, 0), 9);
    EXPECT_EQ(*ls[0]->got, std::vector<std::string>{"int 9"});
    for (t_object *x : pvars_)
        object_free(x);
    pvars_.clear();
}

TEST_F(pvar_test, renaming_the_target_away_disconnects)
{
    zov_test::test_box *t = target("gone");
    t_object *pv = pvar("gone");
    std::vector<listener *> ls = listen(pv, 1);
    jbox_setname(&t->box, s("elsewhere"));
    // Without this the disconnect could still be pending when both directions are tried below.
    zov_test::pump_low_priority_queue();
    outlet_int(outlet_nth(t, 0), 4);
    int_to(pv, 4);
    EXPECT_TRUE(ls[0]->got->empty());
    EXPECT_TRUE(t->received->empty());
    object_free(pv);
    pvars_.clear();
}

TEST_F(pvar_test, counts_and_bad_counts)
{
    zov_test::test_box *t = target("tgt");
    zov_test::console_capture console;
    // Zero outlets is a valid count: the pvar still forwards the 3 to its target.
    t_object *none = pvar("tgt 0");
    EXPECT_EQ(outlet_count(none), 0);
    int_to(none, 3);
    EXPECT_EQ(t->received->back(), "int i3");
    // A negative count still yields an object, with no outlets and a console message.
    t_object *bad = pvar("tgt -2");
    EXPECT_EQ(outlet_count(bad), 0);
    ASSERT_FALSE(console.texts().empty());
    EXPECT_EQ(console.texts().back(), "pvar: bad outlet count argument");
    // With no arguments at all the pvar gets one outlet.
    t_object *plain = pvar("");
    EXPECT_EQ(outlet_count(plain), 1);
    for (t_object *x : pvars_)
        object_free(x);
    pvars_.clear();
}

TEST_F(pvar_test, debug_output_follows_connections_and_is_quiet_without_it)
{
    struct step {
        short debug;
        std::vector<std::string> expected;
    };
    const step steps[] = {
        {1, {"pvar_connect dbg", "pvar_loadbang dbg", "disconnect dbg"}},
        {0, {}},
    };
    for (const step &st : steps) {
        zov_test::test_box *t = target("dbg");
        // The debug flag is global, so the old value is kept and put back before the results are
        // compared.
        short saved = g_zov_debug.exchange(st.debug);
        zov_test::console_capture console;
        t_object *pv = pvar("dbg");
        object_method(pv, s("loadbang"));
        jbox_setname(&t->box, s("other"));
        // The disconnect text is posted from the queue, so this must run while the debug value and
        // the console capture are still in place.
        zov_test::pump_low_priority_queue();
        g_zov_debug.store(saved);
        EXPECT_EQ(console.texts(), st.expected) << "debug " << st.debug;
        object_free(pv);
        pvars_.clear();
        // The box stays in the patcher, so it gives up the name "other" before the next round's
        // box takes it.
        jbox_setname(&t->box, s("spent"));
    }
}

}
