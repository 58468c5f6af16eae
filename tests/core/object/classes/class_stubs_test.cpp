/*
 * Tests classes whose set-up is put off: class_setup_waits enters names together with a set-up
 * function, and the first lookup of one of those names runs it and registers the real classes. The
 * tests check that this happens once, also with several threads, and that listings show the names
 * in the same order before and after. Registrations last for the whole process, so each test uses
 * names and set-up functions of its own. Atomic counters record how often a set-up ran.
 */
#include "core/object/classes/class_stubs.h"

#include "core/object/classes/class.h"
#include "core/object/classes/external_load.h"
#include "core/object/interfaces/post.h"
#include "core/object/messages/dispatch.h"
#include "support/class_answers.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/class.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

struct probe {
    t_object ob;
};

// The tests look classes up but never create objects, so the class only needs some constructor
// address.
void *probe_new()
{
    return nullptr;
}

t_symbol *sym(const char *s)
{
    return gensym(s);
}

std::vector<std::string> names_in(const char *name_space)
{
    return zov_test::class_answers_names_in(name_space);
}

bool listed(const char *name_space, const char *name)
{
    std::vector<std::string> all = names_in(name_space);
    return std::find(all.begin(), all.end(), name) != all.end();
}

t_class *register_probe(const char *name_space, const char *name)
{
    t_class *c = class_new(name, fn_cast<method>(probe_new), nullptr, sizeof(probe), nullptr, 0);
    // A class that could not be registered is freed here and null returned, so the caller never
    // holds an unregistered class.
    if (c && class_register(sym(name_space), c) != ERR_NONE) {
        class_free(c);
        return nullptr;
    }
    return c;
}

class class_stubs_fixture : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the kernel is up before any test looks up a
    // symbol or a class.
    static void SetUpTestSuite() { zov_test::kernel_init(); }
};

// Each set-up is a function of its own: a stub names its set-up by address.
std::atomic<int> s_pair_runs{0};
t_class *s_pair_first = nullptr;
// Starts as a non-null marker, so the null expected later proves that the lookup inside the set-up
// took place.
t_class *s_pair_seen_inside = reinterpret_cast<t_class *>(1);

void pair_setup()
{
    ++s_pair_runs;
    // Its own name is not yet a class while the set-up runs.
    s_pair_seen_inside = class_findbyname(sym("nobox"), sym("stubs_pair_a"));
    s_pair_first = register_probe("nobox", "stubs_pair_a");
    register_probe("box", "stubs_pair_b");
}

TEST_F(class_stubs_fixture, names_answer_before_and_the_first_lookup_sets_the_whole_group_up_once)
{
    const class_stub_name names[] = {{"nobox", "stubs_pair_a"}, {"box", "stubs_pair_b"}};
    class_setup_waits(pair_setup, names, 2);
    // Entering the names alone must not run the set-up.
    EXPECT_EQ(s_pair_runs.load(), 0);
    EXPECT_TRUE(listed("nobox", "stubs_pair_a"));
    EXPECT_TRUE(listed("box", "stubs_pair_b"));

    // Asks for the second name, which is in another name space than the first. One lookup must
    // still bring both classes in.
    t_class *b = class_findbyname(sym("box"), sym("stubs_pair_b"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(s_pair_runs.load(), 1);
    EXPECT_EQ(s_pair_seen_inside, nullptr);
    EXPECT_EQ(class_nameget(b), sym("stubs_pair_b"));
    EXPECT_EQ(class_findbyname(sym("nobox"), sym("stubs_pair_a")), s_pair_first);
    EXPECT_EQ(class_getifloaded(sym("nobox"), sym("stubs_pair_a")), s_pair_first);
    // The lookups above found finished classes, so the count stays at 1.
    EXPECT_EQ(s_pair_runs.load(), 1);
}

std::atomic<int> s_case_runs{0};
void case_setup()
{
    ++s_case_runs;
    register_probe("box", "StubsCased");
}

TEST_F(class_stubs_fixture, a_search_without_regard_to_case_sets_the_class_up)
{
    const class_stub_name names[] = {{"box", "StubsCased"}};
    class_setup_waits(case_setup, names, 1);
    // The search uses another spelling than the entered name, so it has to match the waiting name
    // without regard to case before anything is registered. The class found keeps its own
    // spelling.
    t_class *c = class_getifloaded_casefree(sym("box"), sym("stubscased"));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(class_nameget(c), sym("StubsCased"));
    EXPECT_EQ(s_case_runs.load(), 1);
}

std::atomic<int> s_order_runs{0};
void order_setup()
{
    ++s_order_runs;
    register_probe("nobox", "stubs_order_1");
    register_probe("nobox", "stubs_order_2");
    register_probe("nobox", "stubs_order_3");
}

TEST_F(class_stubs_fixture, the_names_keep_their_order_in_the_table_once_set_up)
{
    const class_stub_name names[] = {
        {"nobox", "stubs_order_1"}, {"nobox", "stubs_order_2"}, {"nobox", "stubs_order_3"}};
    class_setup_waits(order_setup, names, 3);
    // Registered behind the three waiting names. If the set-up appended its classes at the end of
    // the table, this name would move in front of them and the two listings would differ.
    register_probe("nobox", "stubs_order_after");
    std::vector<std::string> before = names_in("nobox");
    ASSERT_NE(class_findbyname(sym("nobox"), sym("stubs_order_2")), nullptr);
    EXPECT_EQ(names_in("nobox"), before);
}

std::atomic<int> s_all_runs{0};
void all_setup()
{
    ++s_all_runs;
    register_probe("nobox", "stubs_all");
}

TEST_F(class_stubs_fixture, the_name_space_table_handed_out_holds_classes_only)
{
    const class_stub_name names[] = {{"nobox", "stubs_all"}};
    class_setup_waits(all_setup, names, 1);
    EXPECT_EQ(s_all_runs.load(), 0);
    // The caller gets the table itself and may read it with plain hashtab calls, which know
    // nothing of waiting names. The set-up therefore has to run before the table is handed out.
    hashtab *table = class_namespace_fromsym(sym("nobox"));
    EXPECT_EQ(s_all_runs.load(), 1);
    void *value = nullptr;
    ASSERT_EQ(hashtab_lookup(table, sym("stubs_all"), &value), ERR_NONE);
    EXPECT_FALSE(class_stub_is(value));
    EXPECT_EQ(class_nameget(static_cast<t_class *>(value)), sym("stubs_all"));
}

std::atomic<int> s_empty_runs{0};
void empty_setup()
{
    ++s_empty_runs;
}

TEST_F(class_stubs_fixture, a_name_its_set_up_does_not_register_is_gone_after_it)
{
    const class_stub_name names[] = {{"nobox", "stubs_never"}};
    class_setup_waits(empty_setup, names, 1);
    EXPECT_TRUE(listed("nobox", "stubs_never"));
    // The lookup runs the set-up, finds nothing registered under the name and drops the entry. The
    // second lookup below fails without running the set-up again, so the count stays at 1.
    EXPECT_EQ(class_findbyname(sym("nobox"), sym("stubs_never")), nullptr);
    EXPECT_FALSE(listed("nobox", "stubs_never"));
    EXPECT_EQ(class_findbyname(sym("nobox"), sym("stubs_never")), nullptr);
    EXPECT_EQ(s_empty_runs.load(), 1);
}

std::atomic<int> s_direct_runs{0};
t_class *s_direct_class = nullptr;
// Registers once, as init functions do.
void direct_setup()
{
    ++s_direct_runs;
    // The function can be reached both directly and through its stub. A second run returns here
    // instead of registering the name twice.
    if (s_direct_class)
        return;
    s_direct_class = register_probe("nobox", "stubs_direct");
}

TEST_F(class_stubs_fixture, an_init_function_called_directly_takes_its_stubs_place)
{
    const class_stub_name names[] = {{"nobox", "stubs_direct"}};
    class_setup_waits(direct_setup, names, 1);
    std::vector<std::string> before = names_in("nobox");
    // Called by hand while its name is still waiting. The class must take over the stub's
    // position, which the unchanged listing shows.
    direct_setup();
    ASSERT_NE(s_direct_class, nullptr);
    EXPECT_EQ(class_findbyname(sym("nobox"), sym("stubs_direct")), s_direct_class);
    EXPECT_EQ(names_in("nobox"), before);
    // Handing out the table settles whatever still waits, and that must not replace the class
    // already registered.
    class_namespace_fromsym(sym("nobox"));
    EXPECT_EQ(class_findbyname(sym("nobox"), sym("stubs_direct")), s_direct_class);
}

std::atomic<int> s_race_runs{0};
void race_setup()
{
    ++s_race_runs;
    // Gives the other threads a chance to arrive while the set-up is still running, before the
    // class exists. They must wait for it and not come back with null.
    std::this_thread::yield();
    register_probe("nobox", "stubs_race");
}

TEST_F(class_stubs_fixture, threads_looking_up_at_once_all_find_the_one_class)
{
    const class_stub_name names[] = {{"nobox", "stubs_race"}};
    class_setup_waits(race_setup, names, 1);
    std::vector<t_class *> found(8, nullptr);
    std::vector<std::thread> threads;
    // The vector has its full size beforehand and each thread writes only its own element, so the
    // writes need no lock. The elements are read after all the threads have been joined.
    for (size_t i = 0; i < found.size(); ++i)
        threads.emplace_back([&found, i] { found[i] = class_findbyname(sym("nobox"), sym("stubs_race")); });
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(s_race_runs.load(), 1);
    for (t_class *c : found) {
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c, found[0]);
    }
}

void logged_setup()
{
    register_probe("nobox", "stubs_logged_a");
    register_probe("nobox", "stubs_logged_b");
}

void direct_logged_setup()
{
    register_probe("nobox", "stubs_logged_direct");
}

std::vector<std::string> registering_rows(const zov_test::console_capture &console)
{
    std::vector<std::string> rows;
    // Keeps only the texts that begin with this prefix, so other console output cannot disturb the
    // comparison.
    for (const std::string &text : console.texts())
        if (text.rfind("registering class ", 0) == 0)
            rows.push_back(text);
    return rows;
}

// Switches the debug log on for a scope. The destructor switches it off even when a failed ASSERT
// leaves the test early, so later tests are not affected.
struct debug_log {
    debug_log() { g_zov_debug = 1; }
    ~debug_log() { g_zov_debug = 0; }
};

// The debug log shows what an eager start shows: a set-up entered with the
// log on runs at once, its lines in order; one entered with it off logs
// nothing when it runs later, nor does a direct call taking a stub's place,
// while any other registration logs as ever.
TEST_F(class_stubs_fixture, the_debug_log_lists_registrations_as_an_eager_start_would)
{
    zov_test::console_capture console;
    const class_stub_name quiet[] = {{"nobox", "stubs_logged_a"}, {"nobox", "stubs_logged_b"}};
    class_setup_waits(logged_setup, quiet, 2);
    const class_stub_name direct[] = {{"nobox", "stubs_logged_direct"}};
    class_setup_waits(direct_logged_setup, direct, 1);
    {
        debug_log on;
        // The log is on now, but this set-up was entered while it was off, so running it must add
        // no rows. The same holds for the direct call that follows.
        ASSERT_NE(class_findbyname(sym("nobox"), sym("stubs_logged_b")), nullptr);
        direct_logged_setup();
        EXPECT_TRUE(registering_rows(console).empty());
        ASSERT_NE(register_probe("nobox", "stubs_logged_plain"), nullptr);
        const class_stub_name eager[] = {{"nobox", "stubs_logged_eager"}};
        // Entered with the log on, so it runs at once without any lookup. Its row therefore comes
        // right after the plain registration's.
        class_setup_waits([] { register_probe("nobox", "stubs_logged_eager"); }, eager, 1);
    }
    EXPECT_EQ(registering_rows(console),
              (std::vector<std::string>{"registering class stubs_logged_plain in nobox",
                                        "registering class stubs_logged_eager in nobox"}));
}

} // namespace
