/*
 * Checks that a class can hold added methods as plain list entries and put off making their method
 * objects until something reads its method table, with the same answers to a caller. The main test
 * runs the same additions on a class that makes objects at once and on one that waits, then
 * compares what answers_of gathers from both. The others cover a single object made by name,
 * registration, class copies, threads, and the list's growth. Order matters: method_pending_held
 * and lookups from the list have to come before a table read, because that read ends the waiting.
 */
#include "core/object/classes/method_pending.h"

#include "core/object/classes/class.h"
#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/common_symbols.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

// The receiver for dispatch: got keeps the argument, and its sign tells which of the two methods
// ran.
struct probe {
    t_object ob;
    t_atom_long got;
};

// Fills the constructor argument of class_new; the instance used in these tests comes from
// object_alloc instead.
void *probe_new()
{
    return nullptr;
}

void *probe_a(probe *x, t_atom_long n)
{
    x->got = n;
    return nullptr;
}

void *probe_b(probe *x, t_atom_long n)
{
    x->got = -n;
    return nullptr;
}

method fa()
{
    return fn_cast<method>(probe_a);
}

method fb()
{
    return fn_cast<method>(probe_b);
}

t_symbol *sym(const char *s)
{
    return gensym(s);
}

// What a class answers about its methods, in the order its table lists them.
struct method_answer {
    std::string name;
    method fun;
    // Eight raw bytes, zeros included, for a method that was found, but an empty string for one
    // that was not, so an entry without codes still differs from a missing one.
    std::string types;
    // Read from the method object's attributes; lookups and list entries leave this and the next
    // two at 0.
    t_atom_long overridden;
    t_atom_long sticky;
    t_atom_long label = 0; // set on an object asked for by name
    bool operator==(const method_answer &) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails; it prints the codes
// as numbers instead of raw bytes.
void PrintTo(const method_answer &a, std::ostream *os)
{
    *os << a.name << (a.fun ? " (a method, types " : " (none, types ");
    // Going through unsigned char keeps a code above 127 from printing as negative where char is
    // signed.
    for (char t : a.types)
        *os << static_cast<int>(static_cast<unsigned char>(t)) << ' ';
    *os << "overridden " << a.overridden << " sticky " << a.sticky << " label " << a.label << ')';
}

struct answers {
    std::vector<method_answer> table;   // the method objects, by getkeys order
    std::vector<method_answer> lookups; // class_methodtable_lookup of each name asked
    std::vector<method_answer> list;    // the method list's entries
    bool operator==(const answers &) const = default;
};

std::string types_of(const messlist *m)
{
    // The range form copies all eight bytes; building from a plain pointer would stop at the first
    // zero.
    return std::string(m->m_type, m->m_type + 8);
}

// Gathers the three views of a class that the tests compare. It changes the class: reading the
// table makes the waiting objects, so a check that methods still wait must come before this call.
answers answers_of(t_class *c, const std::vector<const char *> &asked)
{
    answers out;
    // Asked before the table is read, so that a waiting class answers from
    // its list.
    for (const char *name : asked) {
        messlist *m = class_methodtable_lookup(c, sym(name));
        out.lookups.push_back(m ? method_answer{name, m->m_fun, types_of(m), 0, 0} : method_answer{name, nullptr, "", 0, 0});
    }
    // Entry 0 holds the class pointer instead of a name, so the walk starts at 1, where classname
    // stands, and ends at the entry with a null symbol.
    for (messlist *e = c->c_messlist + 1; e->m_sym; ++e)
        out.list.push_back({e->m_sym->s_name, e->m_fun, types_of(e), 0, 0});
    auto *table = static_cast<hashtab *>(class_extra_lookup(c, sym("methods")));
    long n = 0;
    t_symbol **keys = nullptr;
    // The key array is allocated for the caller and freed below; its order is part of what the
    // table comparison checks.
    if (table && hashtab_getkeys(table, &n, &keys) == ERR_NONE) {
        for (long i = 0; i < n; ++i) {
            auto *mo = reinterpret_cast<t_method_object *>(class_getmethod_object(c, keys[i]));
            if (!mo)
                continue;
            out.table.push_back({keys[i]->s_name, mo->messlist_entry.m_fun, types_of(&mo->messlist_entry),
                                 object_attr_getlong(mo, sym("overridden")),
                                 object_attr_getlong(mo, sym("d2_sticky")), object_attr_getlong(mo, sym("d2_label"))});
        }
        sysmem_freeptr(keys);
    }
    return out;
}

class method_pending_fixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }

    t_class *make(const std::string &name)
    {
        t_class *c = class_new(name.c_str(), fn_cast<method>(probe_new), nullptr, sizeof(probe), nullptr, 0);
        made_.push_back(c);
        return c;
    }

    // A record not made by class_new, with the list class_new starts: its
    // methods never wait, so it answers as every class did before.
    t_class *make_eager(const std::string &name)
    {
        t_class *c = class_record_new(nullptr, nullptr);
        c->c_sym = gensym(name.c_str());
        // Three cleared entries: the class pointer, classname, and a zeroed one that ends the
        // walks. c_messcount counts all three, so after n new methods it reads n + 3.
        auto *list = static_cast<messlist *>(sysmem_newptrclear(3 * sizeof(messlist)));
        list[0].m_sym = reinterpret_cast<t_symbol *>(c);
        list[1].m_sym = sym("classname");
        list[1].m_fun = fn_cast<method>(object_classname);
        list[1].m_type[0] = ATOM_PRIVATE;
        c->c_messlist = list;
        c->c_messcount = 3;
        made_.push_back(c);
        return c;
    }

    void TearDown() override
    {
        for (t_class *c : made_)
            class_free(c);
    }

    // Classes that TearDown has to free. The tests that register a class call class_new directly,
    // which keeps registered classes out of this vector.
    std::vector<t_class *> made_;
};

// A method's object asked for by name and given an attribute of its own.
void label(t_class *c, const char *name, long value)
{
    // Asking by name makes this one object while others go on waiting. A failed assertion leaves
    // only this helper, and the calling test carries on.
    t_object *mo = class_getmethod_object(c, sym(name));
    ASSERT_NE(mo, nullptr) << name;
    object_addattr(mo, attribute_new_long("d2_label", _sym_long, 0, value));
}

// A method added with a sticky attribute of its own, set and cleared
// around it.
void add_marked(t_class *c, const char *name, long value)
{
    // Setting and clearing around a single addition ties the value to that method. When the object
    // is made later, the waiting method has to have remembered it, since the class no longer holds
    // it by then.
    class_sticky(c, _sym_sticky_method, sym("d2_sticky"), attribute_new_long("d2_sticky", _sym_long, 0, value));
    class_addmethod(c, fa(), name, ATOM_LONG, 0);
    class_sticky_clear(c, _sym_sticky_method, sym("d2_sticky"));
}

// One way of adding methods, run on two classes: one whose methods never
// wait (every method object made at once, as before they could wait) and
// one made by class_new, read only at the end.
struct scenario {
    const char *what;
    // Called once for each of the two classes, so it must do the same thing both times.
    std::function<void(t_class *, t_class *super)> add;
    std::vector<const char *> asked;
    bool waits; // the class_new one still has methods waiting at the end
};

// The eager class is the reference: list, lookups and table of the waiting one must equal it,
// including their order.
TEST_F(method_pending_fixture, waiting_methods_answer_what_made_ones_do)
{
    t_class *super = make("d2_pending_super");
    class_addmethod(super, fa(), "shared", ATOM_LONG, 0);
    // Makes the superclass's object now, so the override row starts from a superclass whose method
    // object already exists.
    class_getmethod_object(super, sym("shared"));

    const scenario rows[] = {
        {"plain additions in order",
         [](t_class *c, t_class *) {
             // Counting "first", the class ends with 44 methods. classname and missing are asked
             // for as well, to compare names that have no table entry.
             class_addmethod(c, fa(), "int", ATOM_LONG, 0);
             class_addmethod(c, fa(), "float", ATOM_FLOAT, 0);
             class_addmethod(c, fa(), "anything", ATOM_VARARGS, 0);
             for (int i = 0; i < 40; ++i)
                 class_addmethod(c, fb(), ("m" + std::to_string(i)).c_str(), ATOM_LONG, ATOM_SYMBOL, 0);
         },
         {"int", "float", "anything", "m39", "classname", "missing"},
         true},
        {"a second addition replaces the first in place",
         [](t_class *c, t_class *) {
             // alpha has to keep its place ahead of beta while taking the new function and the
             // codes float and symbol.
             class_addmethod(c, fa(), "alpha", ATOM_LONG, 0);
             class_addmethod(c, fa(), "beta", 0);
             class_addmethod(c, fb(), "alpha", ATOM_FLOAT, ATOM_SYMBOL, 0);
         },
         {"alpha", "beta"},
         true},
        {"a class's own classname, once and twice",
         [](t_class *c, t_class *) {
             // classname is already in the starting list, and this row expects nothing to be left
             // waiting once the class adds its own.
             class_addmethod(c, fa(), "classname", ATOM_LONG, 0);
             class_addmethod(c, fa(), "other", 0);
             class_addmethod(c, fb(), "classname", ATOM_FLOAT, 0);
         },
         {"classname", "other"},
         false},
        {"an override of a superclass's method is marked",
         [](t_class *c, t_class *s) {
             // The superclass must be in place before the additions, as an override is recognised
             // by it. Adding shared twice checks the mark after a replacement too.
             c->c_superclass = s;
             class_addmethod(c, fa(), "shared", ATOM_LONG, 0);
             class_addmethod(c, fb(), "shared", ATOM_LONG, 0);
             class_addmethod(c, fa(), "own", 0);
         },
         {"shared", "own"},
         true},
        {"sticky attributes reach the method objects made after them",
         [](t_class *c, t_class *) {
             class_addmethod(c, fa(), "before", 0);
             // The method called before must come out without this attribute, although the waiting
             // class makes its object after the attribute was set: what counts is the state at the
             // time of the addition.
             class_sticky(c, _sym_sticky_method, sym("d2_sticky"), attribute_new_long("d2_sticky", _sym_long, 0, 3));
             class_addmethod(c, fa(), "after", 0);
         },
         {"before", "after"},
         true},
        {"each method with a sticky attribute of its own",
         [](t_class *c, t_class *) {
             // The methods are given 1, nothing, 2 and 3, so waiting methods cannot share one set
             // of sticky attributes.
             add_marked(c, "one", 1);
             class_addmethod(c, fa(), "plain", 0);
             add_marked(c, "two", 2);
             add_marked(c, "three", 3);
         },
         {"one", "plain", "two", "three"},
         true},
        {"a sticky attribute replaced, cleared, and a waiting method added again without it",
         [](t_class *c, t_class *) {
             class_sticky(c, _sym_sticky_method, sym("d2_sticky"), attribute_new_long("d2_sticky", _sym_long, 0, 4));
             class_addmethod(c, fa(), "four", 0);
             class_addmethod(c, fa(), "again", 0);
             // four was added under the value 4 and five gets 5. again was added under 4 and comes
             // once more after the clearing, and must end up as the eager class has it.
             class_sticky(c, _sym_sticky_method, sym("d2_sticky"), attribute_new_long("d2_sticky", _sym_long, 0, 5));
             class_addmethod(c, fa(), "five", 0);
             class_sticky_clear(c, _sym_sticky_method, nullptr);
             class_addmethod(c, fb(), "again", ATOM_LONG, 0);
             class_addmethod(c, fa(), "none", 0);
         },
         {"four", "five", "again", "none"},
         true},
        {"objects asked for by name while the others wait",
         [](t_class *c, t_class *) {
             for (int i = 0; i < 12; ++i)
                 class_addmethod(c, fa(), ("n" + std::to_string(i)).c_str(), ATOM_LONG, 0);
             // n11 is asked for before n3, so these objects are made out of the order of addition;
             // the table's key order still has to match the eager class's.
             label(c, "n11", 11);
             label(c, "n3", 3);
             add_marked(c, "marked", 7);
             label(c, "marked", 8);
             class_addmethod(c, fa(), "n12", 0);
             label(c, "n11", 12);
         },
         {"n0", "n3", "n11", "marked", "n12"},
         true},
        {"an object asked for by name, then its method replaced",
         [](t_class *c, t_class *) {
             class_addmethod(c, fa(), "early", 0);
             class_addmethod(c, fa(), "asked", 0);
             // The object exists when its method is replaced, so the comparison covers what
             // becomes of both the label and the function.
             label(c, "asked", 1);
             class_addmethod(c, fb(), "asked", ATOM_FLOAT, 0);
             class_addmethod(c, fa(), "later", 0);
         },
         {"early", "asked", "later"},
         true},
        {"methods added after the table was read",
         [](t_class *c, t_class *) {
             class_addmethod(c, fa(), "read", 0);
             // Reading the table makes the objects for the methods so far. What is added
             // afterwards can wait again, and read is replaced while its object exists.
             class_extra_lookup(c, sym("methods"));
             class_addmethod(c, fb(), "after", ATOM_LONG, 0);
             class_addmethod(c, fb(), "read", ATOM_FLOAT, 0);
             class_addmethod(c, fa(), "last", 0);
         },
         {"read", "after", "last"},
         true},
        {"table-only additions and replacemethod",
         [](t_class *c, t_class *) {
             class_addmethod(c, fa(), "listed", 0);
             // Both classes carry the flag for two calls; nothing may be left waiting at the end
             // of this row.
             c->c_flags |= CLASS_FLAG_METHODTABLE_ONLY;
             class_addmethod(c, fb(), "hidden", ATOM_LONG, 0);
             class_replacemethod(c, fb(), "listed", ATOM_FLOAT, 0);
             // Widening before the complement keeps the upper bits of the mask set, so only this
             // flag is cleared.
             c->c_flags &= ~static_cast<t_ptr_uint>(CLASS_FLAG_METHODTABLE_ONLY);
         },
         {"listed", "hidden"},
         false},
    };
    int n = 0;
    for (const scenario &r : rows) {
        std::string base = "d2_pending_" + std::to_string(n++);
        t_class *eager = make_eager(base + "_eager");
        t_class *lazy = make(base + "_lazy");
        class_addmethod(eager, fa(), "first", 0);
        class_addmethod(lazy, fa(), "first", 0);
        r.add(eager, super);
        r.add(lazy, super);
        // Checked first, because answers_of ends the waiting.
        EXPECT_EQ(method_pending_held(lazy), r.waits) << r.what;
        answers want = answers_of(eager, r.asked);
        answers got = answers_of(lazy, r.asked);
        EXPECT_EQ(got.list, want.list) << r.what;
        EXPECT_EQ(got.lookups, want.lookups) << r.what;
        EXPECT_EQ(got.table, want.table) << r.what;
        // Two empty tables would compare equal and prove nothing.
        EXPECT_FALSE(want.table.empty()) << r.what;
    }
}

TEST_F(method_pending_fixture, methods_wait_until_the_table_is_read)
{
    t_class *c = make("d2_pending_wait");
    class_addmethod(c, fa(), "int", ATOM_LONG, 0);
    class_addmethod(c, fb(), "bump", ATOM_LONG, 0);
    EXPECT_TRUE(method_pending_held(c));
    // The list answers for the table, and the extras list the table as before.
    messlist *m = class_methodtable_lookup(c, sym("bump"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->m_fun, fb());
    // classname stands in the list from class_new but is no table entry, so a lookup answered from
    // the list has to skip it.
    EXPECT_EQ(class_methodtable_lookup(c, sym("classname")), nullptr);
    ASSERT_NE(c->c_extra, nullptr);
    // Tests for the key directly in c_extra; class_extra_lookup would count as a read and make the
    // objects.
    EXPECT_TRUE(hashtab_hasentry(c->c_extra, sym("methods")));
    EXPECT_TRUE(method_pending_held(c));

    // Dispatch needs no method object.
    auto *x = static_cast<probe *>(object_alloc(c));
    ASSERT_NE(x, nullptr);
    t_atom a;
    atom_setlong(&a, 5);
    // bump is probe_b, which stores the negated argument: 5 becomes -5.
    EXPECT_EQ(object_method_typed(x, sym("bump"), 1, &a, nullptr), ERR_NONE);
    EXPECT_EQ(x->got, -5);
    EXPECT_TRUE(method_pending_held(c));

    // One object asked for is made alone, and answers lookups from then on.
    t_object *mo = class_getmethod_object(c, sym("int"));
    ASSERT_NE(mo, nullptr);
    EXPECT_TRUE(method_pending_held(c));
    EXPECT_EQ(class_getmethod_object(c, sym("int")), mo);
    // An unknown name answers null and must not set off the making of the rest.
    EXPECT_EQ(class_getmethod_object(c, sym("missing")), nullptr);
    EXPECT_TRUE(method_pending_held(c));
    // The lookup now answers with the entry inside the object instead of the one in the list.
    EXPECT_EQ(class_methodtable_lookup(c, sym("int")), &reinterpret_cast<t_method_object *>(mo)->messlist_entry);
    EXPECT_EQ(object_method_typed(x, sym("int"), 1, &a, nullptr), ERR_NONE);
    EXPECT_EQ(x->got, 5);

    // The table read makes the rest, and holds the object made first.
    auto *table = static_cast<hashtab *>(class_extra_lookup(c, sym("methods")));
    EXPECT_FALSE(method_pending_held(c));
    void *stored = nullptr;
    ASSERT_EQ(hashtab_lookup(table, sym("int"), &stored), ERR_NONE);
    EXPECT_EQ(stored, mo);
    // int and bump; classname is not counted.
    EXPECT_EQ(hashtab_getsize(table), 2);
    // The instance has to go before TearDown frees its class.
    object_free(x);
}

// Registration freezes an empty table; the objects made later go into it
// frozen, and methods added after registration wait like the others.
TEST_F(method_pending_fixture, a_registered_class_makes_its_objects_into_its_frozen_table)
{
    t_class *c = class_new("d2_pending_registered", fn_cast<method>(probe_new), nullptr, sizeof(probe), nullptr, 0);
    for (int i = 0; i < 30; ++i)
        class_addmethod(c, fa(), ("r" + std::to_string(i)).c_str(), ATOM_LONG, 0);
    ASSERT_EQ(class_register(sym("box"), c), ERR_NONE);
    ASSERT_NE(c->c_methods, nullptr);
    EXPECT_EQ(c->c_methods->h_readonly, 1);
    EXPECT_TRUE(method_pending_held(c));
    // Registration as a box brings in sendbox, which the test does not add itself.
    EXPECT_NE(class_methodtable_lookup(c, sym("sendbox")), nullptr);

    class_addmethod(c, fb(), "late", ATOM_LONG, 0);
    EXPECT_TRUE(method_pending_held(c));
    messlist *late = class_methodtable_lookup(c, sym("late"));
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->m_fun, fb());
    ASSERT_NE(class_extra_lookup(c, sym("methods")), nullptr);
    EXPECT_FALSE(method_pending_held(c));
    // Filling the table must leave it marked read-only.
    EXPECT_EQ(c->c_methods->h_readonly, 1);
    // r0 to r29 make 30, and sendbox and late bring it to 32.
    EXPECT_EQ(hashtab_getsize(c->c_methods), 32);
    for (const char *name : {"r0", "r29", "sendbox", "late"}) {
        auto *mo = reinterpret_cast<t_method_object *>(class_getmethod_object(c, sym(name)));
        ASSERT_NE(mo, nullptr) << name;
        EXPECT_EQ(class_methodtable_lookup(c, sym(name)), &mo->messlist_entry) << name;
    }
}

// A copy shares its source's table: its lookups find the methods waiting in
// the source, before and after the copy, and reading it makes them.
TEST_F(method_pending_fixture, a_copy_answers_from_its_sources_waiting_methods)
{
    t_class *src = class_new("d2_pending_copied", fn_cast<method>(probe_new), nullptr, sizeof(probe), nullptr, 0);
    class_addmethod(src, fa(), "before", ATOM_LONG, 0);
    ASSERT_EQ(class_register(sym("nobox"), src), ERR_NONE);
    ASSERT_EQ(class_alias(src, sym("d2_pending_copy")), ERR_NONE);
    t_class *copy = class_findbyname(sym("nobox"), sym("d2_pending_copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(method_pending_held(src));
    // Added after the copy was made, so the copy can find it only through what it shares with src.
    class_addmethod(src, fb(), "after", ATOM_LONG, 0);
    EXPECT_TRUE(method_pending_held(src));
    for (const char *name : {"before", "after"}) {
        messlist *m = class_methodtable_lookup(copy, sym(name));
        ASSERT_NE(m, nullptr) << name;
        EXPECT_EQ(m->m_fun, class_methodtable_lookup(src, sym(name))->m_fun) << name;
    }
    EXPECT_EQ(class_methodtable_lookup(copy, sym("missing")), nullptr);

    // Asking a copy for one object ends the waiting in its source, unlike the same request on the
    // class itself, which leaves the others waiting.
    t_object *mo = class_getmethod_object(copy, sym("after"));
    ASSERT_NE(mo, nullptr);
    EXPECT_FALSE(method_pending_held(src));
    EXPECT_EQ(class_getmethod_object(src, sym("after")), mo);
    EXPECT_EQ(hashtab_getsize(static_cast<hashtab *>(class_extra_lookup(copy, sym("methods")))), 2);
}

// Threads that read a waiting table at once all find the same objects.
TEST_F(method_pending_fixture, concurrent_first_reads_make_the_objects_once)
{
    t_class *c = class_new("d2_pending_threads", fn_cast<method>(probe_new), nullptr, sizeof(probe), nullptr, 0);
    for (int i = 0; i < 50; ++i)
        class_addmethod(c, fa(), ("t" + std::to_string(i)).c_str(), ATOM_LONG, 0);
    ASSERT_EQ(class_register(sym("nobox"), c), ERR_NONE);
    constexpr int kThreads = 6;
    // A start gate: the threads spin until all six have arrived, so their first reads overlap as
    // far as possible.
    std::atomic<int> ready{0};
    // Sized up front; each thread writes its own slot, so the vector needs no lock.
    std::vector<t_object *> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop changes it; the locals taken by reference live
        // until the joins.
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
            }
            // Even threads ask for t0 and odd ones for t49, so three threads race for one object
            // while the other three race for another.
            seen[t] = class_getmethod_object(c, sym(t % 2 ? "t49" : "t0"));
        });
    }
    for (std::thread &th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(seen[t], class_getmethod_object(c, sym(t % 2 ? "t49" : "t0"))) << t;
    ASSERT_NE(class_extra_lookup(c, sym("methods")), nullptr);
    EXPECT_EQ(hashtab_getsize(c->c_methods), 50);
    // Repeated after the table read: the class must still answer with the objects already handed
    // out, not new ones.
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(seen[t], class_getmethod_object(c, sym(t % 2 ? "t49" : "t0"))) << t;
}

// A class made by class_new grows its list without the shared lock, a
// record made otherwise through the shared map of rooms: both keep every
// entry, in order and whole, on either side of each growth.
TEST_F(method_pending_fixture, the_method_list_keeps_every_entry_across_its_growths)
{
    struct row {
        const char *what;
        bool own;
    } kinds[] = {{"made by class_new", true}, {"made as a bare record", false}};
    for (const row &k : kinds) {
        // A list has count + 3 entries, so 29, 61 and 125 methods give 32, 64 and 128, and the
        // neighbouring counts lie just short of and just past the first two.
        for (int count : {1, 28, 29, 30, 31, 60, 61, 62, 125}) {
            SCOPED_TRACE(std::string(k.what) + ", " + std::to_string(count) + " methods");
            t_class *c = nullptr;
            if (k.own) {
                c = make("d2_pending_grow_" + std::to_string(count));
            } else {
                c = class_record_new(nullptr, nullptr);
                ASSERT_NE(c, nullptr);
                c->c_sym = sym("d2_pending_bare");
                auto *list = static_cast<messlist *>(sysmem_newptrclear(3 * sizeof(messlist)));
                list[0].m_sym = reinterpret_cast<t_symbol *>(c);
                // No function is set here, which is enough, as the checks below start behind this
                // entry.
                list[1].m_sym = sym("classname");
                c->c_messlist = list;
                c->c_messcount = 3;
                made_.push_back(c);
            }
            for (int i = 0; i < count; ++i)
                class_addmethod(c, i % 2 ? fa() : fb(), ("g" + std::to_string(i)).c_str(), ATOM_LONG, ATOM_SYMBOL, 0);
            ASSERT_EQ(c->c_messcount, count + 3);
            for (int i = 0; i < count; ++i) {
                // Skips the class pointer and classname: method 0 is entry 2.
                const messlist &e = c->c_messlist[i + 2];
                ASSERT_EQ(e.m_sym, sym(("g" + std::to_string(i)).c_str())) << i;
                EXPECT_EQ(e.m_fun, i % 2 ? fa() : fb()) << i;
                EXPECT_EQ(types_of(&e), std::string({ATOM_LONG, ATOM_SYMBOL, 0, 0, 0, 0, 0, 0})) << i;
                messlist *found = class_methodtable_lookup(c, e.m_sym);
                ASSERT_NE(found, nullptr) << i;
                // Compares the function and not the address, because the lookup may answer from a
                // method object instead of the list.
                EXPECT_EQ(found->m_fun, e.m_fun) << i;
            }
            // The terminator has to move with the end: with 29 methods it is entry 31, the last of
            // 32.
            EXPECT_EQ(c->c_messlist[count + 2].m_sym, nullptr);
        }
    }
}

// A reader on another thread walks the list while its class adds methods:
// every entry it meets is whole and in the order of the additions.
TEST_F(method_pending_fixture, a_walk_during_additions_sees_whole_entries_in_order)
{
    t_class *c = make("d2_pending_walked");
    constexpr int kMethods = 300;
    // Filled before the reader starts, so the reader can compare symbols by pointer against a
    // vector that no longer changes.
    std::vector<t_symbol *> names;
    for (int i = 0; i < kMethods; ++i)
        names.push_back(sym(("w" + std::to_string(i)).c_str()));
    std::atomic<bool> done{false};
    // Faults are counted here and checked after the join, in place of assertions on the reader
    // thread.
    std::atomic<int> faults{0};
    std::thread reader([&] {
        while (!done.load(std::memory_order_acquire)) {
            // One walk stays in the array it began with. If an addition moves the list, the old
            // array must remain readable until such a walk is over.
            messlist *list = c->c_messlist;
            int i = 0;
            // A non-null name announces the entry: once it is seen, function and codes must
            // already be in place, so an addition has to publish the name last.
            for (messlist *m = list + 2; std::atomic_ref<t_symbol *>(m->m_sym).load(std::memory_order_acquire); ++m, ++i) {
                // The range test comes first and keeps names[i] within the vector.
                if (i >= kMethods || m->m_sym != names[i] || m->m_fun != fa() || m->m_type[0] != ATOM_LONG)
                    faults.fetch_add(1);
            }
        }
    });
    for (t_symbol *s : names)
        class_addmethod(c, fa(), s->s_name, ATOM_LONG, 0);
    done.store(true, std::memory_order_release);
    reader.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(c->c_messcount, kMethods + 3);
}

} // namespace
