/*
 * Tests the atomarray API against a live kernel, comparing return codes, content, capacity, flags
 * and the order in which objects are freed. The fixture starts the kernel and registers the
 * atomarray class before each test, then frees at the end the arrays handed to it. Probe objects
 * stand for stored objects: freeing one appends its id to a shared list, and one of the two probe
 * classes can be cloned, so tests can tell shared, cloned and freed objects apart. Atoms are
 * turned into short strings for comparison. Many tests are tables of rows run through one loop,
 * with the row name added to failure messages.
 */
#include "core/symbols/atoms/atomarray.h"

#include "core/object/messages/dispatch.h"
#include "core/object/interfaces/logging_support.h"
#include "support/atom_builders.h"
#include "support/kernel_fixture.h"
#include "support/log_files.h"
#include "zov/atom.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using zov_test::L;
using zov_test::S;
using zov_test::O;

using zov_test::log_line;
using lines = std::vector<log_line>;

// Objects that record their frees; "clonable" ones answer "object_clone"
// with a probe whose id is 100 more.
struct probe {
    // The object header has to come first, because the same pointer is used both as a probe and as
    // a plain object by object_alloc, object_free and the atoms.
    t_object ob;
    long id;
};

// Ids in the order of their frees, so a test can check the order as well as the set. It is shared
// by the whole process; SetUp empties it, and tests that loop over rows empty it again for each
// row.
std::vector<long> g_freed;

// Installed as the free method of both probe classes, so object_free on a probe ends up here. It
// only records the id and must not free the probe itself.
void probe_free(probe *x)
{
    g_freed.push_back(x->id);
}

probe *make_probe(t_class *c, long id)
{
    auto *x = static_cast<probe *>(object_alloc(c));
    x->id = id;
    return x;
}

// The static local runs the registration once per process, however many tests ask for the class.
// The first call must come after the kernel is started, which holds for calls made from test
// bodies because SetUp has run by then.
t_class *plain_class()
{
    static t_class *c = [] {
        t_class *k = class_new("zovtest_aaplain", nullptr, fn_cast<method>(probe_free), sizeof(probe), nullptr, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Declared ahead because the two functions need each other: probe_clone allocates from this class,
// and the class registers probe_clone as a method.
t_class *clonable_class();

// Returns a new, separate probe that the receiver has to free. The id shows the descent: a clone
// of #1 is #101, and cloning that one would give #201.
probe *probe_clone(probe *x)
{
    return make_probe(clonable_class(), x->id + 100);
}

t_class *clonable_class()
{
    static t_class *c = [] {
        t_class *k = class_new("zovtest_aaclonable", nullptr, fn_cast<method>(probe_free), sizeof(probe), nullptr, 0);
        // This method is the only difference from the plain class. Without it a probe gives no
        // clone, which is the case the cloning tests need plain_class for.
        class_addmethod(k, fn_cast<method>(probe_clone), "object_clone", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// A compact description of atoms: integers, symbol names, "#id" for probes,
// "null" for an object atom without object, "none" for tag 0.
std::string describe(long ac, const t_atom *av)
{
    // With a count of 0 the loop never reads av, so a null pointer is fine for an empty array.
    // Symbol names are added unquoted, so one symbol "y z" looks the same as two symbols; where
    // that matters, the count has to be checked too.
    std::string out;
    for (long i = 0; i < ac; ++i) {
        if (i)
            out += ' ';
        const t_atom &a = av[i];
        switch (a.a_type) {
        case ATOM_NONE:
            out += "none";
            break;
        case ATOM_LONG:
            out += std::to_string(a.a_w.w_long);
            break;
        case ATOM_SYMBOL:
            out += a.a_w.w_sym->s_name;
            break;
        case ATOM_OBJECT:
            // The cast is valid only because the object atoms described in these tests hold
            // probes. An object of another class would be read with the wrong layout.
            out += a.a_w.w_obj ? "#" + std::to_string(static_cast<probe *>(a.a_w.w_obj)->id) : "null";
            break;
        default:
            out += "?";
        }
    }
    return out;
}

// Reads the fields directly and takes no lock, so it must not run while another thread changes the
// array.
std::string content(t_atomarray *x)
{
    return describe(static_cast<long>(x->ac), x->av);
}

// Arrays passed through keep or make belong to the fixture and must not be freed by the test as
// well. A test that frees an array itself creates it with atomarray_new or atomarray_newflags and
// does not register it.
class AtomarrayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The kernel comes first, since registering the atomarray class depends on it. The list is
        // emptied last, so frees recorded by an earlier test, including those from its TearDown,
        // do not count in this one.
        zov_test::kernel_init();
        atomarray_init();
        g_freed.clear();
    }

    void TearDown() override
    {
        // Frees made here happen after the test body and its checks. An array flagged as owning
        // also frees the objects it still holds at this point, so a test must not free those by
        // hand.
        for (t_atomarray *x : arrays_)
            object_free(x);
    }

    // Freed at the end of the test.
    t_atomarray *keep(t_atomarray *x)
    {
        arrays_.push_back(x);
        return x;
    }

    t_atomarray *make(std::vector<t_atom> atoms, long flags = 0)
    {
        // The vector dies when this function returns, so this relies on the new array copying its
        // atoms. A null source is passed only together with a count of 0; with a positive count it
        // would mean "fill with zeros".
        return keep(atomarray_newflags(static_cast<long>(atoms.size()), atoms.empty() ? nullptr : atoms.data(), flags));
    }

    // The cpost lines written while fn runs.
    static lines logged(const std::function<void()> &fn)
    {
        logging_shutdown();
        // The session is opened after logging has been shut down and closed after fn returns, so
        // the result holds the lines of fn alone and can be compared as a whole.
        zov_test::log_session log;
        fn();
        return log.finish();
    }

private:
    std::vector<t_atomarray *> arrays_;
};

// Capacity starts equal to the count, with no rounding up. A negative count gives an empty array
// even when a source is supplied. Filled atoms are integer zeros, unlike the tag 0 atoms that
// later growth adds, and a lock exists exactly when the locked flag is passed.
TEST_F(AtomarrayTest, new_copies_atoms_or_fills_integer_zeros)
{
    t_atom abc[] = {S("a"), S("b"), S("c")};
    struct row {
        const char *name;
        long ac;
        t_atom *av;
        long flags;
        std::string expected;
        t_atom_long capacity;
        bool locked;
    } rows[] = {
        {"copy", 3, abc, 0, "a b c", 3, false},
        {"zeros", 3, nullptr, 0, "0 0 0", 3, false},
        {"empty", 0, nullptr, 0, "", 0, false},
        {"negative count", -2, abc, 0, "", 0, false},
        {"locked", 2, abc, ATOMARRAY_FLAG_LOCKED, "a b", 2, true},
        {"owned and locked", 1, nullptr, ATOMARRAY_FLAG_OWNED | ATOMARRAY_FLAG_LOCKED, "0", 1, true},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_atomarray *x = keep(atomarray_newflags(r.ac, r.av, r.flags));
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(object_classname(x), gensym("atomarray"));
        EXPECT_EQ(content(x), r.expected);
        EXPECT_EQ(x->size, r.capacity);
        EXPECT_EQ(x->av == nullptr, r.capacity == 0) << "no storage for an empty array";
        EXPECT_EQ(atomarray_getflags(x), r.flags);
        EXPECT_EQ(x->lock != nullptr, r.locked);
        EXPECT_EQ(atomarray_getsize(x), static_cast<t_atom_long>(r.capacity));
    }
    t_atomarray *plain = keep(atomarray_new(2, abc));
    EXPECT_EQ(atomarray_getflags(plain), 0);
    EXPECT_EQ(content(plain), "a b");
}

// The flags call replaces the whole set instead of adding to it: going from locked to owned drops
// the locked bit and with it the lock. The lock functions return the lock they took, or null when
// the array has none.
TEST_F(AtomarrayTest, flags_make_and_destroy_the_lock)
{
    t_atomarray *x = make({L(1)});
    EXPECT_EQ(atomarray_rdlock(x), nullptr) << "no lock without the flag";
    atomarray_flags(x, ATOMARRAY_FLAG_LOCKED);
    ASSERT_NE(x->lock, nullptr);
    EXPECT_EQ(atomarray_wrlock(x), x->lock);
    atomarray_wrunlock(x);
    EXPECT_EQ(atomarray_rdlock(x), x->lock);
    // Each lock is released before the next step, because the flags change that follows destroys
    // the lock.
    atomarray_rdunlock(x);
    atomarray_flags(x, ATOMARRAY_FLAG_OWNED);
    EXPECT_EQ(x->lock, nullptr);
    EXPECT_EQ(atomarray_getflags(x), ATOMARRAY_FLAG_OWNED);
}

// Growth starts from the current capacity and doubles until the request fits: 5, 10, 20, 40, 80,
// 160 for a request of 100. A capacity of 1048576 still doubles, but a larger one grows by steps
// of 1048576, so 2097152 becomes 3145728. With no storage the request is taken exactly. A request
// below the count cuts the content to it while the capacity stays, as 5 does for a request of 2.
TEST_F(AtomarrayTest, reserve_grows_by_doubling_then_cuts_longer_content)
{
    struct row {
        const char *name;
        long count;            // atoms in the array first (capacity the same)
        t_atom_long reserve;
        t_atom_long capacity;
        t_atom_long new_count;
    } rows[] = {
        {"cut to fewer atoms", 5, 2, 5, 2},
        {"doubles from 5", 5, 100, 160, 5},
        {"exact from nothing", 0, 100, 100, 0},
        {"no growth needed", 5, 5, 5, 5},
        {"doubles up to 1048576", 1048576, 1048577, 2097152, 1048576},
        {"linear beyond 1048576", 2097152, 2097153, 3145728, 2097152},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        // Not registered with the fixture: the array is freed at the end of its row, so the blocks
        // of the large rows do not pile up until TearDown.
        t_atomarray *x = atomarray_new(r.count, nullptr);
        EXPECT_EQ(atomarray_reserve(x, r.reserve), ERR_NONE);
        EXPECT_EQ(x->size, r.capacity);
        EXPECT_EQ(x->ac, r.new_count);
        // Only rows that grew have added slots to look at. The last slot is checked, which for a
        // request of 100 on an empty array is index 99.
        if (r.capacity > r.count) {
            EXPECT_EQ(x->av[r.capacity - 1].a_type, ATOM_NONE) << "added storage is zero-filled";
        }
        object_free(x);
    }
}

// An atom holds a value and a type tag and is larger than 8 bytes, so INT64_MAX / 8 atoms would
// take more than INT64_MAX bytes. A negative request and an impossible one give different error
// codes, and both leave count, atoms and capacity as they were.
TEST_F(AtomarrayTest, reserve_refuses_what_cannot_be_had_and_keeps_the_content)
{
    t_atomarray *x = make({L(1), L(2)});
    EXPECT_EQ(atomarray_reserve(x, -1), ERR_FAILED);
    EXPECT_EQ(atomarray_reserve(x, INT64_MAX / 8), ERR_NO_MEMORY);
    EXPECT_EQ(content(x), "1 2");
    EXPECT_EQ(x->size, 2);
}

TEST_F(AtomarrayTest, appends_grow_by_the_rule_and_keep_the_content)
{
    t_atomarray *x = make({});
    std::vector<t_atom_long> capacities;
    for (long i = 0; i < 9; ++i) {
        t_atom a = L(i);
        ASSERT_EQ(atomarray_appendatom(x, &a), ERR_NONE);
        capacities.push_back(x->size);
    }
    // The first append goes from no storage to exactly 1. After that a full array doubles: the
    // third atom takes it from 2 to 4, the fifth from 4 to 8 and the ninth from 8 to 16.
    EXPECT_EQ(capacities, (std::vector<t_atom_long>{1, 2, 4, 4, 8, 8, 8, 8, 16}));
    EXPECT_EQ(content(x), "0 1 2 3 4 5 6 7 8");

    t_atom more[] = {S("a"), S("b")};
    EXPECT_EQ(atomarray_appendatoms(x, 2, more), ERR_NONE);
    // Prepended atoms keep their own order, so "a b" ends up in front as "a b" and not reversed.
    EXPECT_EQ(atomarray_prependatoms(x, 2, more), ERR_NONE);
    EXPECT_EQ(content(x), "a b 0 1 2 3 4 5 6 7 8 a b");
    t_atom z = S("z");
    EXPECT_EQ(atomarray_prependatom(x, &z), ERR_NONE);
    EXPECT_EQ(atomarray_getsize(x), 14);
    EXPECT_EQ(describe(2, x->av), "z a");
    // The source has just two atoms, so the call has to fail before it reads any of them. Unlike
    // setatoms, a failed append keeps the old content.
    EXPECT_EQ(atomarray_appendatoms(x, INT64_MAX / 8, more), ERR_NO_MEMORY);
    EXPECT_EQ(atomarray_getsize(x), 14) << "nothing appended when growth fails";

    // Appending the array's own atoms while the storage moves.
    t_atomarray *y = make({L(1), L(2)});
    // The source pointer leads into the storage that the call has to replace, as capacity 2 cannot
    // hold 4 atoms. The call must therefore read the old atoms before they are lost.
    EXPECT_EQ(atomarray_appendatoms(y, y->ac, y->av), ERR_NONE);
    EXPECT_EQ(content(y), "1 2 1 2");
    // The source is the last three atoms, "2 1 2", which the prepend itself pushes back by three
    // places. The result shows that their values from before the move are used: "2 1 2" followed
    // by "1 2 1 2".
    EXPECT_EQ(atomarray_prependatoms(y, 3, y->av + 1), ERR_NONE);
    EXPECT_EQ(content(y), "2 1 2 1 2 1 2");
}

// With nothing stored yet, both directions give the same result, and the capacity is exactly the
// number of atoms given.
TEST_F(AtomarrayTest, appends_and_prepends_set_the_content_of_an_empty_array)
{
    for (bool prepend : {false, true}) {
        SCOPED_TRACE(prepend ? "prepend" : "append");
        t_atomarray *x = make({});
        t_atom ab[] = {S("a"), S("b")};
        EXPECT_EQ(prepend ? atomarray_prependatoms(x, 2, ab) : atomarray_appendatoms(x, 2, ab), ERR_NONE);
        EXPECT_EQ(content(x), "a b");
        EXPECT_EQ(x->size, 2);
    }
}

// The capacity never drops here and grows by the usual rule. The gimme form needs one slot more
// for the selector: on a capacity of 1, three atoms take it through 2 to 4, while on an empty
// array it becomes exactly 3. In the last row the source is the array's own content, which must
// survive moving up by one slot to make room for the selector.
TEST_F(AtomarrayTest, setatoms_forms_replace_the_whole_content)
{
    t_atom one_two[] = {L(1), L(2)};
    struct row {
        const char *name;
        std::vector<t_atom> before;
        std::function<t_zov_err(t_atomarray *)> set;
        std::string expected;
        t_atom_long capacity;
    } rows[] = {
        {"setatoms on empty", {}, [&](t_atomarray *x) { return atomarray_setatoms(x, 2, one_two); }, "1 2", 2},
        {"setatoms64 shorter", {S("a"), S("b"), S("c")}, [&](t_atomarray *x) { return atomarray_setatoms64(x, 2, one_two); }, "1 2", 3},
        {"gimme", {S("x")}, [&](t_atomarray *x) { return atomarray_setatoms_gimme(x, gensym("foo"), 2, one_two); }, "foo 1 2", 4},
        {"gimme on empty", {}, [&](t_atomarray *x) { return atomarray_setatoms_gimme(x, gensym("foo"), 2, one_two); }, "foo 1 2", 3},
        {"gimme without atoms", {S("a"), S("b")}, [&](t_atomarray *x) { return atomarray_setatoms_gimme(x, gensym("foo"), 0, nullptr); }, "foo", 2},
        {"nolock", {L(9)}, [&](t_atomarray *x) { return atomarray_setatoms_nolock(x, 2, one_two); }, "1 2", 2},
        {"no atoms", {L(9)}, [&](t_atomarray *x) { return atomarray_setatoms(x, 0, nullptr); }, "", 1},
        {"doubles from 3", {S("a"), S("b"), S("c")}, [&](t_atomarray *x) {
             t_atom four[] = {L(1), L(2), L(3), L(4)};
             return atomarray_setatoms(x, 4, four);
         }, "1 2 3 4", 6},
        {"own atoms moved by the selector", {L(1), L(2)}, [&](t_atomarray *x) { return atomarray_setatoms_gimme(x, gensym("s"), x->ac, x->av); }, "s 1 2", 4},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_atomarray *x = make(r.before);
        // Taken before the call, because the slots between the new and the old count are checked
        // afterwards. When "a b c" is replaced by "1 2", that is index 2; when the content grows,
        // the loop does not run.
        t_atom_long old_count = x->ac;
        EXPECT_EQ(r.set(x), ERR_NONE);
        EXPECT_EQ(content(x), r.expected);
        EXPECT_EQ(x->size, r.capacity);
        for (t_atom_long i = x->ac; i < old_count; ++i)
            EXPECT_EQ(x->av[i].a_type, ATOM_NONE) << "given-up atom " << i << " is zeroed";
    }
}

// A failed setatoms differs from a failed append: the old content is gone, its owned objects are
// freed, and the result is ERR_FAILED, not ERR_NO_MEMORY.
TEST_F(AtomarrayTest, setatoms_that_cannot_grow_leaves_the_array_empty)
{
    t_atomarray *x = make({L(1), L(2)}, ATOMARRAY_FLAG_OWNED);
    // The temporary std::array lives only until the end of this statement, so the append has to
    // copy the atom.
    atomarray_appendatom(x, std::array<t_atom, 1>{O(make_probe(plain_class(), 1))}.data());
    t_atom a = L(0);
    EXPECT_EQ(atomarray_setatoms64(x, INT64_MAX / 8, &a), ERR_FAILED);
    EXPECT_EQ(atomarray_getsize(x), 0);
    EXPECT_EQ(g_freed, (std::vector<long>{1})) << "the owned object of the cleared content goes";
    EXPECT_EQ(atomarray_setatoms(nullptr, 1, &a), ERR_FAILED);
}

// Ownership takes effect when setatoms, dispose, a cutting reserve or a clearing realloc gives up
// atoms. clear, chuckindex and setindex drop an object without freeing it even in an owning array,
// so the caller must already hold a pointer to it. disposeindex and deleteindex with its last
// argument set free the object whatever the flags say.
TEST_F(AtomarrayTest, owned_objects_are_freed_when_given_up_and_only_then)
{
    struct row {
        const char *name;
        long flags;
        std::function<void(t_atomarray *, probe **)> op; // the array holds #1 #2 #3
        std::vector<long> freed;
        std::string left;
    } rows[] = {
        {"setatoms over owned", ATOMARRAY_FLAG_OWNED, [](t_atomarray *x, probe **) {
             t_atom ab[] = {S("a"), S("b")};
             atomarray_setatoms(x, 2, ab);
         }, {1, 2, 3}, "a b"},
        {"setatoms keeps an object stored in its own place", ATOMARRAY_FLAG_OWNED, [](t_atomarray *x, probe **p) {
             // #1 is stored again in slot 0, where it already was, so it must not be freed. #2
             // gives way to a symbol and #3 falls beyond the new count.
             t_atom again[] = {O(p[0]), S("b")};
             atomarray_setatoms(x, 2, again);
         }, {2, 3}, "#1 b"},
        {"gimme frees the first owned atom", ATOMARRAY_FLAG_OWNED, [](t_atomarray *x, probe **p) {
             // The selector takes slot 0, so these two land in slots 1 and 2, exactly where they
             // were. Only #1 is displaced.
             t_atom rest[] = {O(p[1]), O(p[2])};
             atomarray_setatoms_gimme(x, gensym("sel"), 2, rest);
         }, {1}, "sel #2 #3"},
        {"setatoms over not owned", 0, [](t_atomarray *x, probe **) { atomarray_setatoms(x, 0, nullptr); }, {}, ""},
        {"clear frees nothing", ATOMARRAY_FLAG_OWNED, [](t_atomarray *x, probe **) { atomarray_clear(x); }, {}, ""},
        {"dispose owned", ATOMARRAY_FLAG_OWNED, [](t_atomarray *x, probe **) { atomarray_dispose(x); }, {1, 2, 3}, ""},
        {"dispose not owned", 0, [](t_atomarray *x, probe **) { atomarray_dispose(x); }, {}, ""},
        {"dispose_nolock_free", ATOMARRAY_FLAG_OWNED, [](t_atomarray *x, probe **) {
             atomarray_dispose_nolock_free(x);
             // This form also releases the storage, so both the pointer and the capacity are
             // reset.
             EXPECT_EQ(x->av, nullptr);
             EXPECT_EQ(x->size, 0);
         }, {1, 2, 3}, ""},
        {"disposeindex frees even when not owned", 0, [](t_atomarray *x, probe **) { atomarray_disposeindex(x, 1); }, {2}, "#1 #3"},
        {"chuckindex frees nothing", ATOMARRAY_FLAG_OWNED, [](t_atomarray *x, probe **) { atomarray_chuckindex(x, 0); }, {}, "#2 #3"},
        {"deleteindex with the flag", 0, [](t_atomarray *x, probe **) { atomarray_deleteindex_nolock(x, 2, 1); }, {3}, "#1 #2"},
        {"deleteindex without it", ATOMARRAY_FLAG_OWNED, [](t_atomarray *x, probe **) { atomarray_deleteindex_nolock(x, 2, 0); }, {}, "#1 #2"},
        {"setindex frees nothing", ATOMARRAY_FLAG_OWNED, [](t_atomarray *x, probe **) {
             // The object overwritten here, #2, is left alive although the array is owning; the
             // cleanup below frees it.
             t_atom a = S("a");
             EXPECT_EQ(atomarray_setindex(x, 1, &a), ERR_NONE);
         }, {}, "#1 a #3"},
        {"reserve cutting owned atoms", ATOMARRAY_FLAG_OWNED, [](t_atomarray *x, probe **) { atomarray_reserve(x, 1); }, {2, 3}, "#1"},
        {"realloc without keep", ATOMARRAY_FLAG_OWNED, [](t_atomarray *x, probe **) {
             // The arguments are the size 2, "set the count" 1 and "keep" 0. All three objects are
             // freed first, then the count becomes 2 over zeroed slots, which describe prints as
             // "none none".
             EXPECT_EQ(atomarray_realloc_nolock(x, 2, 1, 0), ERR_NONE);
         }, {1, 2, 3}, "none none"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        g_freed.clear();
        probe *p[3];
        for (long i = 0; i < 3; ++i)
            p[i] = make_probe(plain_class(), i + 1);
        // The array copies the atoms out of a temporary that ends with this statement. It is not
        // registered with the fixture, since each row frees it below.
        t_atomarray *x = atomarray_newflags(3, std::array<t_atom, 3>{O(p[0]), O(p[1]), O(p[2])}.data(), r.flags);
        r.op(x, p);
        EXPECT_EQ(g_freed, r.freed);
        EXPECT_EQ(content(x), r.left);
        // Whatever the array does not free any more is freed here.
        std::vector<long> before = g_freed;
        // Ownership is dropped before the array is freed, so freeing it leaves the objects it
        // still holds alone. The loop then frees each probe missing from the snapshot once; with
        // the owned flag left on, #1 of the "own place" row would be freed twice. The snapshot is
        // needed because the frees in the loop add to g_freed.
        atomarray_flags(x, 0);
        object_free(x);
        for (long id = 1; id <= 3; ++id)
            if (std::find(before.begin(), before.end(), id) == before.end())
                object_free(p[id - 1]);
    }
}

// Only the atom that really carries an object is acted on: the integer and the object atom with a
// null pointer are passed over. Owning and having a lock at the same time does not change that.
TEST_F(AtomarrayTest, freeing_an_owning_array_frees_its_objects)
{
    probe *a = make_probe(plain_class(), 7);
    t_atom av[] = {O(a), L(1), O(nullptr)};
    t_atomarray *x = atomarray_newflags(3, av, ATOMARRAY_FLAG_OWNED | ATOMARRAY_FLAG_LOCKED);
    object_free(x);
    EXPECT_EQ(g_freed, (std::vector<long>{7}));
}

// The pointer handed out is the array's own block, so the caller must not free it and must not use
// it after a call that may move the storage. Both the 32-style and the 64 form report the same
// count.
TEST_F(AtomarrayTest, getatoms_hands_out_the_storage_itself)
{
    t_atomarray *x = make({L(1), L(2)});
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(atomarray_getatoms(x, &ac, &av), ERR_NONE);
    EXPECT_EQ(ac, 2);
    EXPECT_EQ(av, x->av);
    t_atom_long ac64 = 0;
    EXPECT_EQ(atomarray_getatoms64(x, &ac64, &av), ERR_NONE);
    EXPECT_EQ(ac64, 2);
    EXPECT_EQ(atomarray_getatoms(x, nullptr, &av), ERR_FAILED);
    EXPECT_EQ(atomarray_getatoms(nullptr, &ac, &av), ERR_FAILED);
}

// On input ac and av offer a caller array and its room; on output they give what was copied and
// where. Without a caller array a new block is made. The plain form cuts to the smaller count, 3
// atoms into room for 2 giving "1 2", while the alloc form switches to a new block instead. An
// empty array fails only if there is no caller array.
TEST_F(AtomarrayTest, copyatoms_into_the_callers_array_or_a_new_block)
{
    struct row {
        const char *name;
        std::vector<t_atom> atoms;
        long supplied; // 0: none
        bool alloc_form;
        t_zov_err result;
        std::string copied;
        char allocated;
    } rows[] = {
        {"new block", {L(1), L(2), L(3)}, 0, false, ERR_NONE, "1 2 3", 1},
        {"caller array, larger", {L(1), L(2)}, 4, false, ERR_NONE, "1 2", 0},
        {"caller array, smaller", {L(1), L(2), L(3)}, 2, false, ERR_NONE, "1 2", 0},
        {"empty array, no caller array", {}, 0, false, ERR_FAILED, "", 0},
        {"empty array, caller array", {}, 2, false, ERR_NONE, "", 0},
        {"alloc form, caller array large enough", {L(1), L(2)}, 2, true, ERR_NONE, "1 2", 0},
        {"alloc form replaces a small caller array", {L(1), L(2), L(3)}, 2, true, ERR_NONE, "1 2 3", 1},
        {"alloc form, empty array", {}, 0, true, ERR_FAILED, "", 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_atomarray *x = make(r.atoms);
        t_atom local[4] = {};
        long ac = r.supplied;
        t_atom *av = r.supplied ? local : nullptr;
        // Starts at a value that is neither 0 nor 1, so the check shows that the alloc form writes
        // it in its failing case too.
        char allocated = 9;
        t_zov_err got = r.alloc_form ? atomarray_copyatoms_alloc(x, &ac, &av, &allocated) : atomarray_copyatoms(x, &ac, &av);
        EXPECT_EQ(got, r.result);
        EXPECT_EQ(describe(ac, av), r.copied);
        // The plain form reports no flag, so a new block is recognised by a pointer that is
        // neither null nor the local array. The local array is on the stack; the alloc form must
        // therefore replace the pointer without freeing what it led to.
        bool is_new = av && av != local;
        EXPECT_EQ(is_new, r.allocated != 0);
        if (r.alloc_form) {
            EXPECT_EQ(allocated, r.allocated);
        }
        if (av == nullptr) {
            EXPECT_EQ(ac, 0);
        }
        if (is_new) {
            EXPECT_NE(av, x->av);
            // A new block belongs to the caller and is separate from the array's storage, so it is
            // freed here and not by the array.
            sysmem_freeptr(av);
        }
    }
    t_atomarray *x = make({L(1)});
    long ac = 0;
    EXPECT_EQ(atomarray_copyatoms(x, &ac, nullptr), ERR_FAILED);
    EXPECT_EQ(atomarray_copyatoms(nullptr, &ac, nullptr), ERR_FAILED);
}

// These two work on bare atoms without an array. Copying no atoms fails when a block would have to
// be made but succeeds, with a count of 0, when the caller supplies one. The source has no
// objects, so cloning must give the same results as copying.
TEST_F(AtomarrayTest, plain_copyatoms_and_cloneatoms)
{
    t_atom two[] = {L(1), S("a")};
    struct row {
        const char *name;
        long n;
        t_atom *atoms;
        long supplied;
        t_zov_err result;
        std::string copied;
    } rows[] = {
        {"allocates exactly n", 2, two, 0, ERR_NONE, "1 a"},
        {"nothing to allocate", 0, two, 0, ERR_FAILED, ""},
        {"caller array, min of both", 2, two, 1, ERR_NONE, "1"},
        {"caller array, none to copy", 0, two, 3, ERR_NONE, ""},
    };
    for (bool clone : {false, true}) {
        for (const row &r : rows) {
            SCOPED_TRACE(std::string(clone ? "cloneatoms: " : "copyatoms: ") + r.name);
            t_atom local[3] = {};
            long ac = r.supplied;
            t_atom *av = r.supplied ? local : nullptr;
            EXPECT_EQ(clone ? cloneatoms(r.n, r.atoms, &ac, &av) : copyatoms(r.n, r.atoms, &ac, &av), r.result);
            EXPECT_EQ(describe(ac, av), r.copied);
            if (av != local)
                sysmem_freeptr(av);
        }
        long ac = 0;
        EXPECT_EQ(clone ? cloneatoms(1, two, &ac, nullptr) : copyatoms(1, two, &ac, nullptr), ERR_FAILED);
    }
}

// The source array is not owning, so the probes made here stay the test's to free. There are three
// outcomes for a plain probe: atomarray_clone puts null in its place, cloneatoms shares the
// original, and duplicate shares every object without trying to clone.
TEST_F(AtomarrayTest, cloning_gives_each_object_its_own_clone)
{
    probe *c = make_probe(clonable_class(), 1);
    probe *p = make_probe(plain_class(), 2);
    t_atom av[] = {O(c), O(p), S("s"), O(nullptr)};

    // atomarray_clone: an object that gives no clone leaves a null pointer.
    t_atomarray *x = make({av[0], av[1], av[2], av[3]}, ATOMARRAY_FLAG_LOCKED);
    t_atomarray *y = nullptr;
    lines log = logged([&] { y = keep(atomarray_clone(x)); });
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(content(y), "#101 null s null");
    // Exactly one line is expected: the symbol and the object atom with a null pointer are not
    // reported as failures to clone.
    EXPECT_EQ(log, (lines{{"info", "atomarray_clone: non-clonable entity; class is zovtest_aaplain"}}));
    EXPECT_EQ(atomarray_getflags(y), ATOMARRAY_FLAG_LOCKED);
    EXPECT_NE(y->lock, nullptr);
    // The clone takes over the locked flag but gets a lock of its own, so locking one array does
    // not block the other.
    EXPECT_NE(y->lock, x->lock);
    // The flags copied from the source do not include owned, so freeing the clone array would
    // leave this object alive. The atom still points at it afterwards, which does no harm as
    // TearDown frees only the array.
    object_free(y->av[0].a_w.w_obj);

    // cloneatoms: the uncloned object is shared.
    long ac = 0;
    t_atom *out = nullptr;
    log = logged([&] { EXPECT_EQ(atomarray_cloneatoms(x, &ac, &out), ERR_NONE); });
    EXPECT_EQ(describe(ac, out), "#101 #2 s null");
    EXPECT_EQ(out[1].a_w.w_obj, p);
    EXPECT_EQ(log, (lines{{"info", "cloneatoms: non-clonable object; class is zovtest_aaplain"}}));
    // Only the cloned entry is freed. The second one is the original probe, which is still in use
    // by the source array and is freed at the end of the test.
    object_free(out[0].a_w.w_obj);
    sysmem_freeptr(out);

    // setatoms_clone, into an owning array: the clones are its own.
    t_atomarray *z = make({}, ATOMARRAY_FLAG_OWNED);
    log = logged([&] { EXPECT_EQ(atomarray_setatoms_clone(z, 2, av), ERR_NONE); });
    EXPECT_EQ(content(z), "#101 null");
    EXPECT_EQ(log, (lines{{"info", "atomarray_clone: non-clonable entity; class is zovtest_aaplain"}}));

    // duplicate: flags 0, objects shared.
    t_atomarray *d = keep(atomarray_duplicate(x));
    EXPECT_EQ(content(d), "#1 #2 s null");
    EXPECT_EQ(d->av[0].a_w.w_obj, c);
    EXPECT_EQ(atomarray_getflags(d), 0);
    EXPECT_EQ(d->lock, nullptr);

    g_freed.clear();
    object_free(c);
    object_free(p);
}

// The result is the source's flags plus the locked bit if the target already had it: owned into
// locked gives both, plain into owned loses owned. The longer old content, three atoms, is
// replaced completely. Cloning an array into itself is refused.
TEST_F(AtomarrayTest, clone_to_existing_takes_the_source_flags_and_keeps_its_own_lock)
{
    struct row {
        const char *name;
        long src_flags;
        long dst_flags;
        long expected_flags;
    } rows[] = {
        {"plain into plain", 0, 0, 0},
        {"owned into locked", ATOMARRAY_FLAG_OWNED, ATOMARRAY_FLAG_LOCKED, ATOMARRAY_FLAG_OWNED | ATOMARRAY_FLAG_LOCKED},
        {"locked into plain", ATOMARRAY_FLAG_LOCKED, 0, ATOMARRAY_FLAG_LOCKED},
        {"plain into owned", 0, ATOMARRAY_FLAG_OWNED, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_atomarray *src = make({L(1), S("a")}, r.src_flags);
        t_atomarray *dst = make({L(5), L(6), L(7)}, r.dst_flags);
        EXPECT_EQ(atomarray_clone_to_existing(src, dst), ERR_NONE);
        EXPECT_EQ(content(dst), "1 a");
        EXPECT_EQ(atomarray_getflags(dst), r.expected_flags);
        EXPECT_EQ(dst->lock != nullptr, (r.expected_flags & ATOMARRAY_FLAG_LOCKED) != 0);
        if (dst->lock) {
            EXPECT_NE(dst->lock, src->lock);
        }
    }
    t_atomarray *x = make({L(1)});
    EXPECT_EQ(atomarray_clone_to_existing(x, x), ERR_FAILED);
    EXPECT_EQ(atomarray_clone_to_existing(nullptr, x), ERR_FAILED);
    EXPECT_EQ(atomarray_clone_to_existing(x, nullptr), ERR_FAILED);
    EXPECT_EQ(atomarray_clone(nullptr), nullptr);
    EXPECT_EQ(atomarray_duplicate(nullptr), nullptr);
}

TEST_F(AtomarrayTest, single_atom_access_stays_in_range)
{
    t_atomarray *x = make({S("a"), S("b"), S("c")});
    struct row {
        t_atom_long index;
        t_zov_err result;
    } rows[] = {{0, ERR_NONE}, {2, ERR_NONE}, {3, ERR_FAILED}, {-1, ERR_FAILED}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.index);
        // A marker value: after a refused read it must still be 42, which shows that the output is
        // not touched.
        t_atom got = L(42);
        // The read comes before the writes of the same row, so index 0 is compared while it still
        // holds "a". Only indexes 0 and 2 are accepted, which is why the final content is "z b z".
        EXPECT_EQ(atomarray_getindex(x, r.index, &got), r.result);
        if (r.result == ERR_NONE) {
            EXPECT_EQ(got.a_w.w_sym, x->av[r.index].a_w.w_sym);
        }
        else {
            EXPECT_EQ(describe(1, &got), "42") << "nothing written";
        }
        t_atom z = S("z");
        EXPECT_EQ(atomarray_setindex(x, r.index, &z), r.result);
        EXPECT_EQ(atomarray_setindex_nolock(x, r.index, &z), r.result);
    }
    EXPECT_EQ(content(x), "z b z");
    EXPECT_EQ(atomarray_getindex(x, 0, nullptr), ERR_FAILED);
    EXPECT_EQ(atomarray_setindex(x, 0, nullptr), ERR_FAILED);
}

// An insert may go up to and including the count, never beyond it, so 3 works on three atoms and 4
// does not. A shift leaves the count alone: moving back from index 1 turns "a b c d" into "a b b
// c" and drops the last atom, moving toward the front gives "a c d d" and overwrites the atom at
// the index. A start beyond the count is accepted and changes nothing.
TEST_F(AtomarrayTest, insert_removes_and_shifts)
{
    struct row {
        const char *name;
        std::vector<t_atom> before;
        std::function<void(t_atomarray *)> op;
        std::string after;
    } rows[] = {
        {"insert at the count appends", {S("a"), S("b"), S("c")}, [](t_atomarray *x) {
             t_atom z = S("z");
             EXPECT_EQ(atomarray_insertatom_atindex(x, 3, &z), ERR_NONE);
         }, "a b c z"},
        {"insert beyond the count does nothing", {S("a"), S("b"), S("c")}, [](t_atomarray *x) {
             t_atom z = S("z");
             EXPECT_EQ(atomarray_insertatom_atindex(x, 4, &z), ERR_FAILED);
         }, "a b c"},
        {"insert at 0", {S("a"), S("b")}, [](t_atomarray *x) {
             t_atom z = S("z");
             atomarray_insertatom_atindex(x, 0, &z);
         }, "z a b"},
        {"insert in the middle", {S("a"), S("b")}, [](t_atomarray *x) {
             t_atom z = S("z");
             atomarray_insertatom_atindex_nolock(x, 1, &z);
         }, "a z b"},
        {"insert at a negative index", {S("a")}, [](t_atomarray *x) {
             t_atom z = S("z");
             EXPECT_EQ(atomarray_insertatom_atindex(x, -1, &z), ERR_FAILED);
         }, "a"},
        {"insert into an empty array at 0", {}, [](t_atomarray *x) {
             t_atom z = S("z");
             EXPECT_EQ(atomarray_insertatom_atindex(x, 0, &z), ERR_NONE);
         }, "z"},
        {"insert into an empty array at 1", {}, [](t_atomarray *x) {
             t_atom z = S("z");
             EXPECT_EQ(atomarray_insertatom_atindex(x, 1, &z), ERR_FAILED);
         }, ""},
        {"chuck the last", {S("a"), S("b")}, [](t_atomarray *x) { atomarray_chuckindex(x, 1); }, "a"},
        {"chuck a negative index", {S("a"), S("b")}, [](t_atomarray *x) { atomarray_chuckindex(x, -1); }, "a b"},
        {"dispose beyond the count", {S("a")}, [](t_atomarray *x) { atomarray_disposeindex(x, 1); }, "a"},
        {"shift toward the front", {S("a"), S("b"), S("c"), S("d")}, [](t_atomarray *x) { EXPECT_EQ(atomarray_shift(x, 1, -1), ERR_NONE); }, "a c d d"},
        {"shift toward the back", {S("a"), S("b"), S("c"), S("d")}, [](t_atomarray *x) { EXPECT_EQ(atomarray_shift(x, 1, 1), ERR_NONE); }, "a b b c"},
        {"shift by 0", {S("a"), S("b"), S("c")}, [](t_atomarray *x) { EXPECT_EQ(atomarray_shift(x, 0, 0), ERR_NONE); }, "a b c"},
        {"shift from beyond the count", {S("a"), S("b")}, [](t_atomarray *x) { EXPECT_EQ(atomarray_shift(x, 5, 1), ERR_NONE); }, "a b"},
        {"shift from the last", {S("a"), S("b")}, [](t_atomarray *x) { EXPECT_EQ(atomarray_shift(x, 1, -1), ERR_NONE); }, "a b"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_atomarray *x = make(r.before);
        // Inserting may enlarge the storage, so the later check asks only that the capacity is not
        // smaller than it was.
        t_atom_long capacity = x->size;
        r.op(x);
        EXPECT_EQ(content(x), r.after);
        EXPECT_GE(x->size, capacity) << "removal never shrinks the storage";
    }
}

TEST_F(AtomarrayTest, shrink_and_realloc_size_the_storage)
{
    t_atomarray *x = make({L(1), L(2)});
    // Grows the capacity from 2 through 4 and 8 to 16, giving shrink something to cut back to the
    // count of 2.
    atomarray_reserve(x, 10);
    EXPECT_EQ(atomarray_shrink(x), ERR_NONE);
    EXPECT_EQ(x->size, 2);
    EXPECT_EQ(content(x), "1 2");
    atomarray_clear(x);
    EXPECT_EQ(x->size, 2) << "clear keeps the capacity";
    EXPECT_EQ(x->av[0].a_type, ATOM_NONE);
    // With a count of 0 there is nothing to hold, so shrinking releases the block altogether
    // instead of keeping an empty one.
    EXPECT_EQ(atomarray_shrink(x), ERR_NONE);
    EXPECT_EQ(x->av, nullptr);
    EXPECT_EQ(x->size, 0);

    struct row {
        const char *name;
        t_atom_long n;
        long setcount;
        long keep;
        std::string after;
        t_atom_long capacity;
    } rows[] = {
        {"keep, grow", 5, 0, 1, "1 2 3", 6},
        {"keep, set the count", 4, 1, 1, "1 2 3 none", 6},
        {"keep, below the count", 2, 0, 1, "1 2", 3},
        {"clear first", 2, 0, 0, "", 3},
        {"clear first, set the count", 2, 1, 0, "none none", 3},
    };
    // Each row starts with three atoms and a capacity of 3, so asking for 5 or 4 doubles it to 6
    // and asking for 2 leaves it at 3. Setting the count exposes slots beyond the old content,
    // which read as "none". Without that argument the count only ever goes down.
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        t_atomarray *y = make({L(1), L(2), L(3)});
        EXPECT_EQ(atomarray_realloc_nolock(y, r.n, r.setcount, r.keep), ERR_NONE);
        EXPECT_EQ(content(y), r.after);
        EXPECT_EQ(y->size, r.capacity);
    }
    t_atomarray *y = make({L(1)});
    // The failure comes before the count is set, so the array keeps its single atom although a new
    // count was asked for.
    EXPECT_EQ(atomarray_realloc_nolock(y, INT64_MAX / 8, 1, 1), ERR_NO_MEMORY);
    EXPECT_EQ(content(y), "1");
}

// Visits each atom; appends while the array is short, and reads its size
// through a locking call while the walk runs.
struct walk {
    t_atomarray *array;
    std::vector<std::string> seen;
    std::vector<t_atom_long> sizes;
};

// Called by atomarray_funall for each atom, with the walk as its argument. Starting from "1 2",
// the visit to 1 sees size 2 and appends 11, the visit to 2 sees 3 and appends 12, and the visits
// to 11 and 12 see 4 and append nothing, so the walk ends.
void walk_visit(t_atom *a, walk *w)
{
    w->seen.push_back(describe(1, a));
    w->sizes.push_back(atomarray_getsize(w->array));
    if (atomarray_getsize(w->array) < 4) {
        // The value is read from the atom before the append, which may move the array's storage.
        t_atom more = L(atom_getlong(a) + 10);
        atomarray_appendatom(w->array, &more);
    }
}

// The visitor calls back into an array that has a lock, and its append needs to write. That works
// only if the walk does not hold the lock during a visit. The appended atoms are visited as well,
// so the end of the walk is not fixed at the start.
TEST_F(AtomarrayTest, funall_releases_the_lock_and_rereads_the_count)
{
    t_atomarray *x = make({L(1), L(2)}, ATOMARRAY_FLAG_LOCKED);
    walk w{x, {}, {}};
    EXPECT_EQ(atomarray_funall(x, fn_cast<method>(walk_visit), &w), ERR_NONE);
    EXPECT_EQ(w.seen, (std::vector<std::string>{"1", "2", "11", "12"}));
    EXPECT_EQ(w.sizes, (std::vector<t_atom_long>{2, 3, 4, 4}));
    EXPECT_EQ(atomarray_funall(x, nullptr, nullptr), ERR_FAILED);
    EXPECT_EQ(atomarray_funall(nullptr, fn_cast<method>(walk_visit), &w), ERR_FAILED);
}

TEST_F(AtomarrayTest, locked_array_takes_appends_from_several_threads)
{
    t_atomarray *x = make({}, ATOMARRAY_FLAG_LOCKED);
    // As constants these can be used inside the thread function without being captured.
    constexpr int threads = 4, each = 2000;
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back([x, t] {
            for (int i = 0; i < each; ++i) {
                t_atom a = L(t);
                atomarray_appendatom(x, &a);
                // Mixes reads of the count with the appends, so both kinds of locking are
                // exercised at once.
                atomarray_getsize(x);
            }
        });
    for (std::thread &t : pool)
        t.join();
    // An assertion that stops the test: a wrong total of anything but 8000 makes the tally below
    // pointless. All threads have been joined by now, so the fields can be read without the lock.
    ASSERT_EQ(atomarray_getsize(x), threads * each);
    std::vector<int> per(threads);
    // Each thread appended its own number, 0 to 3, which serves as the index here. Equal tallies
    // of 2000 show that no append was lost or overwritten, which the total alone would not.
    for (t_atom_long i = 0; i < x->ac; ++i)
        ++per[x->av[i].a_w.w_long];
    EXPECT_EQ(per, std::vector<int>(threads, each));
}

TEST_F(AtomarrayTest, value_methods_are_reached_by_name)
{
    t_atomarray *x = make({L(1), L(2)});
    long ac = 0;
    t_atom *av = nullptr;
    // A count of 0 and a null pointer ask for a new block, which the caller then frees.
    EXPECT_EQ(object_getvalueof(x, &ac, &av), ERR_NONE);
    EXPECT_EQ(describe(ac, av), "1 2");
    EXPECT_NE(av, x->av) << "getvalueof copies";
    sysmem_freeptr(av);

    t_atom ab[] = {S("a"), S("b"), S("c")};
    EXPECT_EQ(object_setvalueof(x, 3, ab), ERR_NONE);
    EXPECT_EQ(content(x), "a b c");

    auto *y = reinterpret_cast<t_atomarray *>(object_clone(&x->ob));
    ASSERT_NE(y, nullptr);
    keep(y);
    EXPECT_EQ(content(y), "a b c");
    EXPECT_NE(y->av, x->av);

    // Sends a message by name with up to two arguments, the other places being null. Small
    // integers travel as pointer values, and the result comes back as an integer that holds either
    // a number or a pointer.
    auto call = [&](const char *name, void *p1 = nullptr, void *p2 = nullptr) {
        return reinterpret_cast<intptr_t>(object_method_imp(x, gensym(name), p1, p2, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr));
    };
    EXPECT_EQ(call("getsize"), 3);
    t_atom z = S("z");
    call("append", &z);
    // The atom appended just before makes the content "a b c z"; removing index 0 leaves "b c z",
    // so z is then found at index 2.
    call("chuckindex", reinterpret_cast<void *>(0));
    EXPECT_EQ(content(x), "b c z");
    t_atom got;
    EXPECT_EQ(call("getindex", reinterpret_cast<void *>(2), &got), ERR_NONE);
    EXPECT_EQ(got.a_w.w_sym, gensym("z"));
    call("reserve", reinterpret_cast<void *>(40));
    // Setting three atoms took the capacity from 2 to 4, and the append filled the fourth slot. A
    // request of 40 then doubles it through 8, 16 and 32 to 64.
    EXPECT_EQ(x->size, 64);
    call("shrink");
    EXPECT_EQ(x->size, 3);
    auto *d = reinterpret_cast<t_atomarray *>(call("duplicate"));
    keep(d);
    EXPECT_EQ(content(d), "b c z");
    call("clear");
    EXPECT_EQ(atomarray_getsize(x), 0);
    EXPECT_TRUE(class_clonable(object_class(x)));
}

// Both calls give the same zero-terminated text in different kinds of memory, so the block is
// freed with sysmem_freeptr and the handle with sysmem_freehandle. The characters of "[ 1, "a" ]"
// add up to the length of 10.
TEST_F(AtomarrayTest, text_and_blob_are_the_json_array)
{
    t_atomarray *x = make({L(1), S("a")});
    long len = 0;
    char *text = nullptr;
    EXPECT_EQ(atomarray_getvaluetext(x, &len, &text), ERR_NONE);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "[ 1, \"a\" ]");
    EXPECT_EQ(len, 10) << "the length without the terminator";
    sysmem_freeptr(text);

    t_handle h = nullptr;
    EXPECT_EQ(atomarray_serializeblob(x, &h), ERR_NONE);
    ASSERT_NE(h, nullptr);
    EXPECT_STREQ(*h, "[ 1, \"a\" ]");
    sysmem_freehandle(h);

    EXPECT_EQ(atomarray_getvaluetext(x, nullptr, &text), ERR_FAILED);
    EXPECT_EQ(atomarray_serializeblob(x, nullptr), ERR_FAILED);
    EXPECT_EQ(atomarray_serializeblob(nullptr, &h), ERR_FAILED);
}

TEST_F(AtomarrayTest, deserializeblob_takes_the_content_of_a_json_array)
{
    t_atomarray *x = make({O(make_probe(plain_class(), 1))}, ATOMARRAY_FLAG_OWNED);
    EXPECT_EQ(atomarray_deserializeblob(x, 0, "[ 7, \"x\", \"y z\" ]"), ERR_NONE);
    EXPECT_EQ(content(x), "7 x y z") << "strings become symbols";
    // The third atom is one symbol with a space in it, so the description looks like four atoms;
    // the count settles that there are three.
    EXPECT_EQ(atomarray_getsize(x), 3);
    EXPECT_EQ(g_freed, std::vector<long>{1}) << "the old owned content is freed";

    struct row {
        const char *text;
        t_zov_err result;
    };
    // None of these texts changes the content. The result code alone does not tell whether
    // anything was loaded: a text that is an object, cut off or empty still gives ERR_NONE, and
    // only the wrong closing bracket gives ERR_FAILED.
    const row unchanged[] = {
        {"{ \"a\" : 1 }", ERR_NONE}, // an object, not an array
        {"[ 1,", ERR_NONE},          // cut off
        {"[ 1 }", ERR_FAILED},
        {"", ERR_NONE},
    };
    for (const row &r : unchanged) {
        EXPECT_EQ(atomarray_deserializeblob(x, 5, r.text), r.result) << r.text;
        EXPECT_EQ(content(x), "7 x y z") << r.text;
    }
    EXPECT_EQ(atomarray_deserializeblob(x, 0, nullptr), ERR_FAILED);
}

// Calls with an error result answer ERR_FAILED for a null array, except shift, which reports
// ERR_NONE. Getters give 0 and the lock functions null. The calls without a result have nothing to
// compare, so for them the test is that they return at all.
TEST_F(AtomarrayTest, null_arrays_are_refused_quietly)
{
    t_atom a = L(1);
    long ac = 0;
    t_atom *av = nullptr;
    std::vector<std::function<t_zov_err()>> calls = {
        [&] { return atomarray_setatoms(nullptr, 1, &a); },
        [&] { return atomarray_setatoms_clone(nullptr, 1, &a); },
        [&] { return atomarray_setatoms_gimme(nullptr, gensym("s"), 1, &a); },
        [&] { return atomarray_setatoms_nolock(nullptr, 1, &a); },
        [&] { return atomarray_copyatoms_alloc(nullptr, &ac, &av, nullptr); },
        [&] { return atomarray_cloneatoms(nullptr, &ac, &av); },
        [&] { return atomarray_reserve(nullptr, 1); },
        [&] { return atomarray_shrink(nullptr); },
        [&] { return atomarray_realloc_nolock(nullptr, 1, 1, 1); },
        [&] { return atomarray_getindex(nullptr, 0, &a); },
        [&] { return atomarray_setindex(nullptr, 0, &a); },
        [&] { return atomarray_appendatom(nullptr, &a); },
        [&] { return atomarray_appendatoms_nolock(nullptr, 1, &a); },
        [&] { return atomarray_prependatom(nullptr, &a); },
        [&] { return atomarray_prependatoms_nolock(nullptr, 1, &a); },
        [&] { return atomarray_insertatom_atindex(nullptr, 0, &a); },
        [&] { return atomarray_deserializeblob(nullptr, 3, "[ ]"); },
    };
    // The calls are told apart only by their position in the list, so that number is printed when
    // one fails.
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i](), ERR_FAILED) << "call " << i;
    EXPECT_EQ(atomarray_shift(nullptr, 0, 1), ERR_NONE);
    EXPECT_EQ(atomarray_getsize(nullptr), 0);
    EXPECT_EQ(atomarray_getflags(nullptr), 0);
    EXPECT_EQ(atomarray_rdlock(nullptr), nullptr);
    EXPECT_EQ(atomarray_wrlock(nullptr), nullptr);
    atomarray_flags(nullptr, ATOMARRAY_FLAG_LOCKED);
    atomarray_clear(nullptr);
    atomarray_dispose(nullptr);
    atomarray_dispose_nolock_free(nullptr);
    atomarray_chuckindex(nullptr, 0);
    atomarray_disposeindex(nullptr, 0);
    atomarray_rdunlock(nullptr);
    atomarray_wrunlock(nullptr);
    atomarray_free(nullptr);
}

}
