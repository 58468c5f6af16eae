// Object collections: the insertion rule, the lists per name space and
// kind, and their saved form in the simple preferences.
#include "browsers/objects/objectcollection.h"

#include "app/prefs/simple_prefs.h"
#include "core/sched/timing/sched_poll.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using texts = std::vector<std::string>;

// Adds texts to object collections and reads them back, through the lookup call and through the
// preferences they are saved in. The suite seeds the preferences once, before the collections are
// initialised, and the tests then share that state. They stay apart by using different name
// spaces: "box", "dova" and "saving". A change reaches the preferences only after the scheduler's
// queue has run, so the saving test empties it before it looks.
texts items(const char *name_space, const char *kind, const char *listkey = "recent")
{
    // Starting at -1 tells a count of 0 written by the call from no answer at all: the null check
    // below runs only for a real 0.
    long n = -1;
    t_symbol **av = nullptr;
    objectcollection_itemsforkind(gensym(name_space), gensym(kind), gensym(listkey), &n, &av);
    texts out;
    for (long i = 0; i < n; ++i)
        out.emplace_back(av[i]->s_name);
    if (n == 0) {
        EXPECT_EQ(av, nullptr);
    }
    // The array is the caller's to free. The names were copied into strings before this, so the
    // result does not depend on it.
    sysmem_freeptr(av);
    return out;
}

// Gives the dictionary inside the preferences, not a copy, so callers must not free it.
t_dictionary *saved()
{
    t_object *d = nullptr;
    dictionary_getdictionary(simpleprefs_dictionary(), gensym("objectcollection"), &d);
    return reinterpret_cast<t_dictionary *>(d);
}

class objectcollection_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Stands before the kernel and the preferences start, and is deleted only after the last
        // test of the suite.
        home = new zov_test::temp_home;
        zov_test::kernel_init_editor();
        simpleprefs_init();
        // A list saved by an earlier run, one with more entries than the
        // limit and a key that names no collection.
        t_dictionary *prefs = simpleprefs_dictionary();
        t_dictionary *all = dictionary_new();
        t_dictionary *lists = dictionary_new();
        std::vector<t_atom> atoms(25);
        for (int i = 0; i < 25; ++i)
            atom_setsym(&atoms[i], gensym(("old" + std::to_string(i)).c_str()));
        dictionary_appendatoms(lists, gensym("recent"), 25, atoms.data());
        // The key joins name space and kind with a bar, so this list answers to items("dova",
        // "newobj").
        dictionary_appenddictionary(all, gensym("dova|newobj"), reinterpret_cast<t_object *>(lists));
        t_dictionary *stray = dictionary_new();
        dictionary_appendsym(stray, gensym("recent"), gensym("x"));
        dictionary_appenddictionary(all, gensym("nobar"), reinterpret_cast<t_object *>(stray));
        dictionary_appenddictionary(prefs, gensym("objectcollection"), reinterpret_cast<t_object *>(all));
        // Has to follow the seeding above: the test of the restored list expects its 25 entries
        // without adding them first.
        objectcollection_initclass();
    }
    static void TearDownTestSuite() { delete home; }

    static inline zov_test::temp_home *home = nullptr;
};

TEST_F(objectcollection_test, the_recent_list_keeps_the_twenty_newest_once_each)
{
    objectcollection_addtext(gensym("box"), gensym("newobj"), gensym("recent"), gensym("metro 100"));
    objectcollection_addtext(gensym("box"), gensym("newobj"), gensym("recent"), gensym("metro 100"));
    EXPECT_EQ(items("box", "newobj"), texts{"metro 100"});
    objectcollection_addtext(gensym("box"), gensym("newobj"), gensym("recent"), gensym(""));
    EXPECT_EQ(items("box", "newobj"), texts{"metro 100"});

    texts expected;
    // Twenty-one texts on top of "metro 100" make 22 candidates for 20 places. t19 pushes out
    // "metro 100" and t20 pushes out t0, which leaves t20 down to t1.
    for (int i = 0; i < 21; ++i) {
        const std::string t = "t" + std::to_string(i);
        objectcollection_addtext(gensym("box"), gensym("newobj"), gensym("recent"), gensym(t.c_str()));
        expected.insert(expected.begin(), t);
    }
    expected.pop_back();
    EXPECT_EQ(items("box", "newobj"), expected);
    // Moved to the front, the others in their order.
    objectcollection_addtext(gensym("box"), gensym("newobj"), gensym("recent"), gensym("t5"));
    // t5 is already listed, so adding it again drops nothing: the result is t5, t20 to t6, then t4
    // to t1, still twenty.
    expected.erase(std::find(expected.begin(), expected.end(), "t5"));
    expected.insert(expected.begin(), "t5");
    EXPECT_EQ(items("box", "newobj"), expected);

    // The limit of twenty belongs to "recent"; a "favorite" list keeps all thirty.
    for (int i = 0; i < 30; ++i)
        objectcollection_addtext(gensym("box"), gensym("newobj"), gensym("favorite"),
                                 gensym(("f" + std::to_string(i)).c_str()));
    EXPECT_EQ(items("box", "newobj", "favorite").size(), 30u);
    EXPECT_EQ(items("box", "message"), texts{});
    EXPECT_EQ(items("none", "newobj"), texts{});
}

TEST_F(objectcollection_test, a_restored_list_longer_than_the_limit_grows)
{
    EXPECT_EQ(items("dova", "newobj").size(), 25u);
    EXPECT_EQ(items("dova", "newobj").front(), "old0");
    // An add does not cut a list that is already too long: 25 restored entries and "fresh" make
    // 26, with old24 still last.
    objectcollection_addtext(gensym("dova"), gensym("newobj"), gensym("recent"), gensym("fresh"));
    const texts now = items("dova", "newobj");
    ASSERT_EQ(now.size(), 26u);
    EXPECT_EQ(now.front(), "fresh");
    EXPECT_EQ(now.back(), "old24");
}

TEST_F(objectcollection_test, changes_are_saved_once_under_namespace_and_kind)
{
    objectcollection_addtext(gensym("saving"), gensym("newobj"), gensym("recent"), gensym("a"));
    objectcollection_addtext(gensym("saving"), gensym("newobj"), gensym("recent"), gensym("b"));
    objectcollection_lookup(gensym("saving"), gensym("message")); // no entries: not saved
    // Runs the queued work, after which both adds must be in the preferences.
    sched_dequeue();
    t_dictionary *all = saved();
    ASSERT_NE(all, nullptr);
    t_object *lists = nullptr;
    ASSERT_EQ(dictionary_getdictionary(all, gensym("saving|newobj"), &lists), ERR_NONE);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_getatoms(reinterpret_cast<t_dictionary *>(lists), gensym("recent"), &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 2);
    // "b" was added last, so it is saved first: the saved order is newest first, as in the live
    // list.
    EXPECT_EQ(atom_getsym(av), gensym("b"));
    EXPECT_FALSE(dictionary_hasentry(all, gensym("saving|message")));
    // The stray key is kept as it was, and made no collection.
    EXPECT_TRUE(dictionary_hasentry(all, gensym("nobar")));
    EXPECT_EQ(items("nobar", "newobj"), texts{});
    EXPECT_TRUE(dictionary_hasentry(all, gensym("dova|newobj")));
}

}
