/*
 * Checks conversion between C values and atom lists in both directions: atom_setformat and
 * atom_getformat, driven by a string of letters, and the typed array functions such as
 * atom_setlong_array. Most tests walk a table of calls and compare the result with the compact
 * text of describe_atoms, where i marks an integer, d a float, s: a symbol and o an object. Small
 * object classes answer "getvalueof" so that the letter v has something to fetch, including one
 * that calls atom_setformat again from inside the outer call. A null pointer with a count of 0
 * asks atom_setformat for a new block, which the test then frees, while a non-null pointer with a
 * count offers an array of that capacity.
 */
#include "core/symbols/text/atom_format.h"

#include "support/dispatch_recorder.h"

#include "zov/binbuf.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

class AtomFormatTest : public dispatch_fixture {
};

// The text of a result block, which is then freed.
std::string taken(long ac, t_atom *av)
{
    // The text is built before the block goes, because describe_atoms reads the atoms. Use this
    // only on a block that atom_setformat made, not on a caller's array.
    std::string s = describe_atoms(ac, av);
    sysmem_freeptr(av);
    return s;
}

struct value_object {
    // The header comes first so that the pointer from object_alloc serves both as an object and as
    // a value_object. The other two fields are set by new_value_object after allocation.
    t_object ob;
    long count;    // atoms answered
    bool own_block; // answer with a block of its own instead of the offered array
};

// Answers the integers 1 to count. On entry *ac is the capacity of the offered array, on return
// the number of atoms answered, and *av tells the caller whether its own array or a new block was
// used.
t_zov_err value_getvalueof(value_object *x, long *ac, t_atom **av)
{
    t_atom *out = *av;
    // A new block is made on request, when nothing was offered, or when the offer is too small: a
    // count of 3000 against room for 2047 takes this path. The offered array is left untouched
    // then, since it belongs to the caller.
    if (x->own_block || !*av || *ac < x->count)
        out = static_cast<t_atom *>(sysmem_newptr(x->count * static_cast<t_ptr_size>(sizeof(t_atom))));
    for (long i = 0; i < x->count; ++i)
        atom_setlong(out + i, i + 1);
    *ac = x->count;
    *av = out;
    return ERR_NONE;
}

// Makes an object that answers count atoms. The test that asks for it frees it with object_free.
value_object *new_value_object(long count, bool own_block)
{
    // The static local is initialised on the first call only, so later calls reuse the class
    // instead of registering the same name twice.
    static t_class *c = [] {
        t_class *k = class_new("atom_format_test_value", nullptr, nullptr, sizeof(value_object), nullptr, 0);
        class_addmethod(k, fn_cast<method>(&value_getvalueof), "getvalueof", ATOM_PRIVATE, 0);
        return registered(k);
    }();
    auto *x = static_cast<value_object *>(object_alloc(c));
    x->count = count;
    x->own_block = own_block;
    return x;
}

// Answers "getvalueof" with a list built by a format call of its own, which
// reads the value of another object: into the array offered, or into a block.
struct nesting_object {
    t_object ob;
    // Borrowed: the test that makes the inner object frees it itself, after the last nesting
    // object that points to it.
    value_object *inner;
    bool in_place;
};

// With an inner object of three values the answer is 100 1 2 3 200. Both branches fetch the inner
// value through a second atom_setformat that runs while the outer one is still at work.
t_zov_err nesting_getvalueof(nesting_object *x, long *ac, t_atom **av)
{
    // The caller's count and pointer are passed straight on, so the nested call is bound by the
    // room that the outer call offered.
    if (x->in_place)
        return atom_setformat(ac, av, "lvl", 100, x->inner, 200);
    // A zero count and a null pointer make the nested call allocate. The block is then handed on
    // through *av, and freeing it falls to whoever asked for the value.
    long n = 0;
    t_atom *block = nullptr;
    t_zov_err r = atom_setformat(&n, &block, "lvl", 100, x->inner, 200);
    *ac = n;
    *av = block;
    return r;
}

nesting_object *new_nesting_object(value_object *inner, bool in_place)
{
    // Built once and kept, as in new_value_object.
    static t_class *c = [] {
        t_class *k = class_new("atom_format_test_nesting", nullptr, nullptr, sizeof(nesting_object), nullptr, 0);
        class_addmethod(k, fn_cast<method>(&nesting_getvalueof), "getvalueof", ATOM_PRIVATE, 0);
        return registered(k);
    }();
    auto *x = static_cast<nesting_object *>(object_alloc(c));
    x->inner = inner;
    x->in_place = in_place;
    return x;
}

// A live object of a class without the obex method list: it has no
// "getvalueof" and no default one.
struct legacy_object {
    // The object points into its own members, so it must not be copied or moved. It lives on the
    // stack and is never passed to object_free.
    zovclass cls{};
    messlist entries[2]{};
    t_object ob{};
    legacy_object()
    {
        cls.c_sym = gensym("format_legacy");
        // The class pointer sits in the m_sym slot of the entry just before the one that
        // o_messlist points to. The second entry stays zeroed, so the object offers no methods at
        // all.
        entries[0].m_sym = reinterpret_cast<t_symbol *>(&cls);
        ob.o_messlist = &entries[1];
        // The magic value marks the object as live, so that the call is refused for lack of a
        // method and not for a bad object.
        ob.o_magic = OB_MAGIC;
    }
};

// Each row asks for a new block, so nothing is cut here; limits are tested separately below.
TEST_F(AtomFormatTest, setformat_letters)
{
    t_atom one = along(9);
    const t_atom two[] = {asym("p"), afloat(1.5)};
    // 255 tells unsigned from signed reading: it has to come out as 255, not -1.
    const unsigned char bytes[] = {0, 255};
    // 1LL << 40 is 1099511627776, which would be lost if only 32 bits were kept.
    const t_atom_long longs[] = {-2, 1LL << 40};
    const double doubles[] = {0.5, -3};
    // 0.25 is exact in a float, so widening it to a double leaves the printed value unchanged.
    const float floats[] = {0.25f};
    t_symbol *const syms[] = {gensym("a"), gensym("b")};
    const char *const strings[] = {"q", nullptr};
    t_object marker{};
    void *const objs[] = {&marker};
    value_object *v = new_value_object(2, false);
    // An object whose class defines no "getvalueof" of its own. It still answers v, with a default
    // symbol made of the word object and its class name in parentheses.
    t_object *plain = static_cast<t_object *>(object_alloc(registered(make_class("format_plain"))));
    legacy_object legacy;

    using call = std::function<t_zov_err(long *, t_atom **)>;
    struct row {
        const char *what;
        call fill;
        std::string expected;
    };
    // The argument types matter, because the callee learns them only from the letters: c and l
    // read an int, x reads 64 bits, and a float such as 1.5f arrives as a double. Null pointers
    // are cast where a run expects an array.
    const row rows[] = {
        {"l f s", [](long *ac, t_atom **av) { return atom_setformat(ac, av, "lfs", 3, 0.5, gensym("x")); },
         "i3 d0.5 s:x"},
        {"c and l sign-extend 32 bits",
         [](long *ac, t_atom **av) { return atom_setformat(ac, av, "cl", -5, -1); }, "i-5 i-1"},
        {"x takes 64 bits", [](long *ac, t_atom **av) { return atom_setformat(ac, av, "x", 1LL << 40); },
         "i1099511627776"},
        {"d and f take doubles", [](long *ac, t_atom **av) { return atom_setformat(ac, av, "df", 2.25, 1.5f); },
         "d2.25 d1.5"},
        {"z interns", [](long *ac, t_atom **av) { return atom_setformat(ac, av, "zz", "bar", (char *)nullptr); },
         "s:bar s:<NULL>"},
        {"o", [&](long *ac, t_atom **av) { return atom_setformat(ac, av, "o", &marker); }, "o"},
        {"a copies, null is 0", [&](long *ac, t_atom **av) { return atom_setformat(ac, av, "aa", &one, nullptr); },
         "i9 i0"},
        {"A", [&](long *ac, t_atom **av) { return atom_setformat(ac, av, "A", 2, two); }, "s:p d1.5"},
        {"C", [&](long *ac, t_atom **av) { return atom_setformat(ac, av, "C", 2, bytes); }, "i0 i255"},
        {"X", [&](long *ac, t_atom **av) { return atom_setformat(ac, av, "X", 2, longs); },
         "i-2 i1099511627776"},
        {"D", [&](long *ac, t_atom **av) { return atom_setformat(ac, av, "D", 2, doubles); }, "d0.5 d-3"},
        {"F widens", [&](long *ac, t_atom **av) { return atom_setformat(ac, av, "F", 1, floats); }, "d0.25"},
        {"S", [&](long *ac, t_atom **av) { return atom_setformat(ac, av, "S", 2, syms); }, "s:a s:b"},
        {"O", [&](long *ac, t_atom **av) { return atom_setformat(ac, av, "O", 1, objs); }, "o"},
        {"Z", [&](long *ac, t_atom **av) { return atom_setformat(ac, av, "Z", 2, strings); }, "s:q s:<NULL>"},
        {"Z without an array",
         [](long *ac, t_atom **av) { return atom_setformat(ac, av, "Z", 2, (char **)nullptr); },
         "s:<NULL> s:<NULL>"},
        {"runs without an array or with a negative count are empty",
         [&](long *ac, t_atom **av) {
             // Every empty run must still use up its count and its pointer, or the next letter
             // would read the wrong argument. Here l gives 1, X takes 3 and null, A takes -2 and
             // two, D takes 2 and null, l gives 2, C takes 4 and null, and the last l gives 3.
             return atom_setformat(ac, av, "lXADlCl", 1, 3, (t_atom_long *)nullptr, -2, two, 2, (double *)nullptr,
                                   2, 4, (unsigned char *)nullptr, 3);
         },
         "i1 i2 i3"},
        {"unknown letters take no argument",
         [](long *ac, t_atom **av) { return atom_setformat(ac, av, "q l-?l", 7, 8); }, "i7 i8"},
        {"p parses text", [](long *ac, t_atom **av) { return atom_setformat(ac, av, "lp", 0, "1 2.5 foo"); },
         "i0 i1 d2.5 s:foo"},
        {"v takes the object's value", [&](long *ac, t_atom **av) { return atom_setformat(ac, av, "vl", v, 7); },
         "i1 i2 i7"},
        {"v of an object without one of its own",
         [&](long *ac, t_atom **av) { return atom_setformat(ac, av, "v", plain); },
         "s:object (" + std::string(object_classname(plain)->s_name) + ")"},
        {"v of an object that cannot answer",
         [&](long *ac, t_atom **av) { return atom_setformat(ac, av, "vvl", &legacy.ob, nullptr, 4); }, "i4"},
        {"@ without attributes gives nothing",
         [&](long *ac, t_atom **av) { return atom_setformat(ac, av, "l@l", 1, gensym("size"), v, 2); }, "i1 i2"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // Reset for every row: a count or pointer left from the row before would be read as an
        // offered array.
        long ac = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(r.fill(&ac, &av), ERR_NONE);
        ASSERT_NE(av, nullptr);
        EXPECT_EQ(taken(ac, av), r.expected);
    }
    // The objects are freed only after the loop, because the rows hold references to them.
    object_free(v);
    object_free(plain);
}

// The letter b inserts the whole contents of a message buffer between the atoms of its neighbours.
// A null buffer adds nothing and is no error, yet still uses up its argument, so the l after it
// gives 1.
TEST_F(AtomFormatTest, setformat_reads_message_buffers)
{
    t_binbuf *b = binbuf_new();
    t_atom in[] = {asym("set"), along(4), afloat(0.5)};
    binbuf_set(b, nullptr, 3, in);
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(atom_setformat(&ac, &av, "bl", b, 1), ERR_NONE);
    EXPECT_EQ(taken(ac, av), "s:set i4 d0.5 i1");
    ac = 0;
    av = nullptr;
    ASSERT_EQ(atom_setformat(&ac, &av, "bl", (t_binbuf *)nullptr, 1), ERR_NONE);
    EXPECT_EQ(taken(ac, av), "i1");
    freeobject(reinterpret_cast<t_object *>(b));
}

// When an array is offered, the count passed in is its capacity and the count handed back is the
// number of atoms written. Running out of room is not reported: the call still returns ERR_NONE.
TEST_F(AtomFormatTest, setformat_into_the_callers_array_stops_at_its_capacity)
{
    const t_atom_long longs[] = {10, 11, 12, 13};
    struct row {
        const char *what;
        long capacity;
        std::function<t_zov_err(long *, t_atom **)> fill;
        std::string expected;
    };
    // In the second row l writes 1, the run of four has room for two and writes 10 and 11, and the
    // final l finds no room. In the last row the count has to fall from 8 to 1.
    const row rows[] = {
        {"single letters", 2, [](long *ac, t_atom **av) { return atom_setformat(ac, av, "lll", 1, 2, 3); },
         "i1 i2"},
        {"a run is cut to the room left", 3,
         [&](long *ac, t_atom **av) { return atom_setformat(ac, av, "lXl", 1, 4, longs, 2); }, "i1 i10 i11"},
        {"a fetched list is cut to the room left", 2,
         [](long *ac, t_atom **av) { return atom_setformat(ac, av, "lp", 1, "a b c"); }, "i1 s:a"},
        {"room to spare", 8, [](long *ac, t_atom **av) { return atom_setformat(ac, av, "l", 5); }, "i5"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // The array is filled with -1 so that a count reaching past the written atoms would show
        // up in the text.
        std::vector<t_atom> mine(static_cast<size_t>(r.capacity), along(-1));
        long ac = r.capacity;
        t_atom *av = mine.data();
        ASSERT_EQ(r.fill(&ac, &av), ERR_NONE);
        // The pointer must still be the caller's array, which is vector memory and not a block to
        // free.
        EXPECT_EQ(av, mine.data());
        EXPECT_EQ(describe_atoms(ac, av), r.expected);
    }

    t_atom mine[2];
    // A negative capacity counts as no room. The count comes back as 0 and no block is made in
    // place of the array.
    long ac = -3;
    t_atom *av = mine;
    EXPECT_EQ(atom_setformat(&ac, &av, "l", 1), ERR_NONE);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(av, mine);
}

// The limit holds for a long run, for parsed text and for a fetched value alike, and going over it
// returns ERR_NONE.
TEST_F(AtomFormatTest, setformat_makes_a_block_of_at_most_2048_atoms)
{
    std::vector<t_atom_long> many(3000);
    for (size_t i = 0; i < many.size(); ++i)
        many[i] = static_cast<t_atom_long>(i);
    long ac = 0;
    t_atom *av = nullptr;
    // The first l takes one atom, which leaves 2047 for the run: the values 0 to 2046. The last
    // atom is therefore 2046, and the closing 8 is dropped.
    ASSERT_EQ(atom_setformat(&ac, &av, "lXl", 7, 3000, many.data(), 8), ERR_NONE);
    ASSERT_EQ(ac, 2048);
    // The block is exactly as large as the atoms returned.
    EXPECT_EQ(sysmem_ptrsize(av), static_cast<t_ptr_size>(2048 * sizeof(t_atom)));
    EXPECT_EQ(atom_getlong(av), 7);
    EXPECT_EQ(atom_getlong(av + 2047), 2046);
    sysmem_freeptr(av);

    std::string text;
    // 2100 words, 52 more than fit.
    for (int i = 0; i < 2100; ++i)
        text += "w ";
    ac = 0;
    av = nullptr;
    ASSERT_EQ(atom_setformat(&ac, &av, "p", text.c_str()), ERR_NONE);
    EXPECT_EQ(ac, 2048);
    sysmem_freeptr(av);

    // A value longer than the room offered, answered in a block of the
    // object's own: what fits is copied and the block is freed.
    value_object *v = new_value_object(3000, true);
    // The leading 0 takes the first place, so the object's values 1 to 2047 fill the rest and the
    // last atom is 2047.
    ac = 0;
    av = nullptr;
    ASSERT_EQ(atom_setformat(&ac, &av, "lv", 0, v), ERR_NONE);
    ASSERT_EQ(ac, 2048);
    EXPECT_EQ(atom_getlong(av + 2047), 2047);
    sysmem_freeptr(av);
    object_free(v);
}

// The nested call must not disturb the atoms that the outer call has already gathered. The outer
// list is 1, then 100 1 2 3 200 from the nested call, then 2: seven atoms in all.
TEST_F(AtomFormatTest, setformat_inside_a_value_fetched_by_setformat_keeps_both_lists)
{
    value_object *inner = new_value_object(3, false);
    for (bool in_place : {true, false}) {
        SCOPED_TRACE(in_place ? "into the offered array" : "into a block of its own");
        nesting_object *x = new_nesting_object(inner, in_place);
        long ac = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(atom_setformat(&ac, &av, "lvl", 1, x, 2), ERR_NONE);
        EXPECT_EQ(taken(ac, av), "i1 i100 i1 i2 i3 i200 i2");

        // With room for four, 1 is followed by the first three atoms of the fetched value, and the
        // closing 2 is dropped.
        t_atom mine[4];
        ac = 4;
        av = mine;
        ASSERT_EQ(atom_setformat(&ac, &av, "lvl", 1, x, 2), ERR_NONE);
        EXPECT_EQ(describe_atoms(ac, av), "i1 i100 i1 i2");
        object_free(x);
    }
    object_free(inner);
}

// An empty or null format succeeds without allocating, so a caller must not take the pointer for a
// new block. A null count or a null pointer argument is refused with ERR_BAD_POINTER.
TEST_F(AtomFormatTest, setformat_without_atoms_leaves_the_pointer_alone)
{
    t_atom mine;
    long ac = 0;
    t_atom *av = &mine;
    EXPECT_EQ(atom_setformat(&ac, &av, ""), ERR_NONE);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(av, &mine);
    av = nullptr;
    EXPECT_EQ(atom_setformat(&ac, &av, nullptr), ERR_NONE);
    EXPECT_EQ(av, nullptr);
    EXPECT_EQ(atom_setformat(nullptr, &av, "l", 1), ERR_BAD_POINTER);
    EXPECT_EQ(atom_setformat(&ac, nullptr, "l", 1), ERR_BAD_POINTER);
}

// Both functions treat L as a run of 64-bit integers and post a warning. The conversion itself
// succeeds.
TEST_F(AtomFormatTest, L_is_ambiguous_in_both_directions)
{
    const t_atom_long longs[] = {5, 6};
    // The capture has to exist before the calls whose warnings it collects.
    console_capture cap;
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(atom_setformat(&ac, &av, "L", 2, longs), ERR_NONE);
    // Described without freeing, because atom_getformat reads the same block next.
    EXPECT_EQ(describe_atoms(ac, av), "i5 i6");
    t_atom_long back[2] = {0, 0};
    EXPECT_EQ(atom_getformat(ac, av, "L", 2, back), ERR_NONE);
    EXPECT_EQ(back[0], 5);
    EXPECT_EQ(back[1], 6);
    sysmem_freeptr(av);
    // The whole list is compared, so one warning for each call, in call order, is all that may be
    // posted.
    EXPECT_EQ(posts(cap), (std::vector<posted>{{POST_KIND_WARNING, nullptr, "atom_setformat: warning! 'L' is ambiguous!"},
                                                {POST_KIND_WARNING, nullptr, "atom_getformat: warning! 'L' is ambiguous!"}}));
}

TEST_F(AtomFormatTest, getformat_single_letters)
{
    t_object marker{};
    // Eight letters read the first eight atoms in turn, mostly across types: l cuts 2.9 to 2, f
    // turns 3 into 3.0, s gives the empty symbol for an integer, and o gives null for one. The
    // ninth atom is kept for the letter a below.
    t_atom in[] = {along(300), afloat(2.9), along(3), afloat(0.1), along(1), asym("name"), aobj(&marker), along(2),
                   asym("copy")};
    char c = 0;
    t_atom_long l = 0;
    double d = 0;
    float f = 0;
    // This symbol and the two object pointers start with values that differ from the expected
    // results, so that the empty symbol and the null count as written.
    t_symbol *s = gensym("unset");
    const char *z = nullptr;
    void *o = &c;
    void *o2 = &c;
    t_atom a = along(0);
    ASSERT_EQ(atom_getformat(9, in, "clfdszoo", &c, &l, &f, &d, &s, &z, &o, &o2), ERR_NONE);
    EXPECT_EQ(c, 44); // 300 in 8 bits
    EXPECT_EQ(l, 2);
    EXPECT_EQ(f, 3.0f);
    EXPECT_EQ(d, 0.1);
    EXPECT_EQ(s, gensym(""));
    EXPECT_STREQ(z, "name");
    EXPECT_EQ(o, &marker);
    EXPECT_EQ(o2, nullptr);
    ASSERT_EQ(atom_getformat(1, in + 8, "a", &a), ERR_NONE);
    EXPECT_EQ(describe_atoms(1, &a), "s:copy");

    // "l" fills all 64 bits; "f" narrows.
    t_atom big[] = {along(1LL << 40), afloat(0.1)};
    // Set to -1 so that all the upper bits are set, and a write of only the lower 32 bits would
    // not give 1LL << 40.
    l = -1;
    ASSERT_EQ(atom_getformat(2, big, "lf", &l, &f), ERR_NONE);
    EXPECT_EQ(l, 1LL << 40);
    EXPECT_EQ(f, 0.1f);
}

// Letters and atoms advance together, but not always one for one. These rows fix what each letter
// uses up when its pointer is null, its count is negative or the atoms run out.
TEST_F(AtomFormatTest, getformat_consumes_atoms_in_order)
{
    t_atom in[] = {along(1), along(2), along(3)};
    struct row {
        const char *what;
        std::function<void()> get;
        std::vector<t_atom_long> expected;
    };
    // -1 is not among the atoms 1, 2 and 3, so a slot that still holds it was not written.
    t_atom_long v[4];
    auto reset_v = [&] {
        for (t_atom_long &x : v)
            x = -1;
    };
    // In "lXl" with a count of 5, l takes 1, the run takes the remaining 2 and 3, and the last l
    // finds nothing, so v[3] stays -1. With a count of 2 the run takes 1 and 2, and l puts 3 into
    // v[3].
    const row rows[] = {
        {"a null pointer still takes its atom", [&] { atom_getformat(3, in, "lll", nullptr, &v[0], &v[1]); },
         {2, 3, -1, -1}},
        {"unknown letters take nothing", [&] { atom_getformat(3, in, "l?-l", &v[0], &v[1]); }, {1, 2, -1, -1}},
        {"letters past the atoms are not read", [&] { atom_getformat(2, in, "lll", &v[0], &v[1], &v[2]); },
         {1, 2, -1, -1}},
        {"a run takes what is left", [&] { atom_getformat(3, in, "lXl", &v[0], 5, &v[1], &v[3]); }, {1, 2, 3, -1}},
        {"a run takes no more than its count", [&] { atom_getformat(3, in, "Xl", 2, &v[0], &v[3]); }, {1, 2, -1, 3}},
        {"a run without an array still takes its atoms",
         [&] { atom_getformat(3, in, "Xl", 2, (t_atom_long *)nullptr, &v[0]); }, {3, -1, -1, -1}},
        {"a negative count takes nothing", [&] { atom_getformat(3, in, "Xl", -2, &v[1], &v[0]); }, {1, -1, -1, -1}},
        {"no atoms", [&] { atom_getformat(0, in, "l", &v[0]); }, {-1, -1, -1, -1}},
        {"a null array", [&] { atom_getformat(3, nullptr, "l", &v[0]); }, {-1, -1, -1, -1}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // The rows share v by reference, so it is cleared before each one.
        reset_v();
        r.get();
        EXPECT_EQ(std::vector<t_atom_long>(v, v + 4), r.expected);
    }
}

TEST_F(AtomFormatTest, getformat_runs)
{
    t_object marker{};
    // Each run letter reads these same four atoms, one of each type, so a line of results shows
    // how one target type treats all sources.
    t_atom in[] = {along(300), afloat(-1.75), asym("w"), aobj(&marker)};
    char chars[4] = {};
    t_atom_long longs[4] = {};
    double doubles[4] = {};
    float floats[4] = {};
    t_symbol *syms[4] = {};
    const char *names[4] = {};
    void *objs[4] = {};
    t_atom atoms[4] = {};
    ASSERT_EQ(atom_getformat(4, in, "C", 4, chars), ERR_NONE);
    ASSERT_EQ(atom_getformat(4, in, "X", 4, longs), ERR_NONE);
    ASSERT_EQ(atom_getformat(4, in, "D", 4, doubles), ERR_NONE);
    ASSERT_EQ(atom_getformat(4, in, "F", 4, floats), ERR_NONE);
    ASSERT_EQ(atom_getformat(4, in, "S", 4, syms), ERR_NONE);
    ASSERT_EQ(atom_getformat(4, in, "Z", 4, names), ERR_NONE);
    ASSERT_EQ(atom_getformat(4, in, "O", 4, objs), ERR_NONE);
    ASSERT_EQ(atom_getformat(4, in, "A", 4, atoms), ERR_NONE);
    // 300 keeps its low 8 bits, 300 - 256 = 44, and -1.75 is cut towards zero to -1. The
    // comparison stops before the object atom.
    EXPECT_EQ(std::vector<int>(chars, chars + 3), (std::vector<int>{44, -1, 0}));
    EXPECT_EQ(std::vector<t_atom_long>(longs, longs + 3), (std::vector<t_atom_long>{300, -1, 0}));
    EXPECT_EQ(std::vector<double>(doubles, doubles + 3), (std::vector<double>{300, -1.75, 0}));
    EXPECT_EQ(std::vector<float>(floats, floats + 2), (std::vector<float>{300, -1.75f}));
    EXPECT_EQ(std::vector<t_symbol *>(syms, syms + 4),
              (std::vector<t_symbol *>{gensym(""), gensym(""), gensym("w"), gensym("")}));
    EXPECT_STREQ(names[2], "w");
    EXPECT_STREQ(names[0], "");
    EXPECT_EQ(std::vector<void *>(objs, objs + 4), (std::vector<void *>{nullptr, nullptr, nullptr, &marker}));
    EXPECT_EQ(describe_atoms(4, atoms), "i300 d-1.75 s:w o");
}

// A symbol is read as a number from its leading digits: "12abc" gives 12 silently, while "abc" has
// none, gives 0 and posts a warning.
TEST_F(AtomFormatTest, getformat_reads_symbols_as_numbers)
{
    console_capture cap;
    t_atom in[] = {asym("12abc"), asym("abc")};
    t_atom_long a = -1;
    t_atom_long b = -1;
    ASSERT_EQ(atom_getformat(2, in, "ll", &a, &b), ERR_NONE);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(posts(cap), (std::vector<posted>{{POST_KIND_WARNING, nullptr, "abc: bad number"}}));
}

// Lets getter compare t_atom values with the same == as the plain types. It has to be declared
// ahead of that template to be found there. The payloads are compared through w_long whatever the
// type.
bool operator==(const t_atom &a, const t_atom &b)
{
    return a.a_type == b.a_type && a.a_w.w_long == b.a_w.w_long;
}

// Each typed run through one signature: (atom count, atoms, value count) ->
// result; values are filled with 1, 2, 3 and atoms with 7, 8, 9 first.
struct typed_run {
    const char *name;
    // Chooses which expected result of a shape applies, since setters and getters report opposite
    // shortages.
    bool setter;
    std::function<t_zov_err(long, t_atom *, long, long *converted)> run;
};

// Wraps one atom_set..._array function. T must be named by the caller, because a lambda passed as
// make does not let the compiler deduce it.
template <typename T, typename F>
typed_run setter(const char *name, F f, std::function<T(int)> make)
{
    // f and make are captured by value, since the returned function outlives this call.
    return {name, true, [f, make](long ac, t_atom *av, long count, long *converted) {
                std::vector<T> vals;
                for (int i = 0; i < 3; ++i)
                    vals.push_back(make(i + 1));
                // Atoms start as the integer 0 and the values start at 1, so any atom that was
                // written differs from its start in type or in payload.
                for (long i = 0; i < 3; ++i)
                    atom_setlong(av + i, 0);
                // A count of 0 goes with a null array, so the functions must accept that pair.
                // Both buffers hold three elements, which no shape may exceed.
                t_zov_err r = f(ac, ac ? av : nullptr, count, count ? vals.data() : nullptr);
                *converted = 0;
                for (long i = 0; i < 3; ++i)
                    if (av[i].a_type != ATOM_LONG || av[i].a_w.w_long != 0)
                        ++*converted;
                return r;
            }};
}

// The counterpart for atom_get..._array functions: the atoms are filled and the values start out
// as T{}.
template <typename T, typename F>
typed_run getter(const char *name, F f)
{
    return {name, false, [f](long ac, t_atom *av, long count, long *converted) {
                for (long i = 0; i < 3; ++i)
                    atom_setlong(av + i, i + 7);
                std::vector<T> vals(3, T{});
                t_zov_err r = f(ac, ac ? av : nullptr, count, count ? vals.data() : nullptr);
                *converted = 0;
                // A value counts as converted when it is no longer T{}. This works for symbols
                // too, because an integer atom read as a symbol gives the empty symbol, not null.
                for (const T &v : vals)
                    if (!(v == T{}))
                        ++*converted;
                return r;
            }};
}

TEST_F(AtomFormatTest, typed_runs_convert_the_shorter_count_and_report_truncation)
{
    static t_object objects[3];
    // atom_getobj_array is absent because integer atoms read as objects give null, which equals
    // T{} and could not be counted. It is checked on its own in the next test.
    const typed_run runs[] = {
        setter<unsigned char>("atom_setchar_array", atom_setchar_array, [](int i) { return (unsigned char)i; }),
        setter<t_atom_long>("atom_setlong_array", atom_setlong_array, [](int i) { return (t_atom_long)i; }),
        setter<float>("atom_setfloat_array", atom_setfloat_array, [](int i) { return (float)i; }),
        setter<double>("atom_setdouble_array", atom_setdouble_array, [](int i) { return (double)i; }),
        setter<t_symbol *>("atom_setsym_array", atom_setsym_array, [](int i) { return gensym(std::to_string(i).c_str()); }),
        setter<void *>("atom_setobj_array", atom_setobj_array, [](int i) { return (void *)&objects[i - 1]; }),
        setter<t_atom>("atom_setatom_array", atom_setatom_array, [](int i) { return afloat(i); }),
        getter<unsigned char>("atom_getchar_array", atom_getchar_array),
        getter<t_atom_long>("atom_getlong_array", atom_getlong_array),
        getter<float>("atom_getfloat_array", atom_getfloat_array),
        getter<double>("atom_getdouble_array", atom_getdouble_array),
        getter<t_symbol *>("atom_getsym_array", atom_getsym_array),
        getter<t_atom>("atom_getatom_array", atom_getatom_array),
    };
    struct shape {
        long ac;
        long count;
        long converted;
        t_zov_err set_result; // fewer atoms than values
        t_zov_err get_result; // fewer values than atoms
    };
    // In {2, 3} two elements are converted; the setter fails because one value found no atom, and
    // the getter succeeds because every atom was read. A count of -1 converts nothing and is still
    // less than 2, so the setter fails there as well.
    const shape shapes[] = {
        {3, 2, 2, ERR_NONE, ERR_FAILED},
        {2, 3, 2, ERR_FAILED, ERR_NONE},
        {3, 3, 3, ERR_NONE, ERR_NONE},
        {0, 2, 0, ERR_FAILED, ERR_NONE}, // checked even when nothing is converted
        {2, 0, 0, ERR_NONE, ERR_FAILED},
        {-1, 2, 0, ERR_FAILED, ERR_NONE},
    };
    for (const typed_run &run : runs)
        for (const shape &s : shapes) {
            SCOPED_TRACE(std::string(run.name) + " ac " + std::to_string(s.ac) + " count " + std::to_string(s.count));
            t_atom atoms[3];
            long converted = -1;
            EXPECT_EQ(run.run(s.ac, atoms, s.count, &converted), run.setter ? s.set_result : s.get_result);
            EXPECT_EQ(converted, s.converted);
        }
}

TEST_F(AtomFormatTest, typed_runs_convert_each_type)
{
    t_object marker{};
    t_atom atoms[3];
    const unsigned char bytes[] = {255, 0};
    ASSERT_EQ(atom_setchar_array(2, atoms, 2, bytes), ERR_NONE);
    EXPECT_EQ(describe_atoms(2, atoms), "i255 i0");
    const float floats[] = {0.1f};
    ASSERT_EQ(atom_setfloat_array(1, atoms, 1, floats), ERR_NONE);
    EXPECT_EQ(atoms[0].a_type, ATOM_FLOAT);
    // 0.1f widened to a double is not the double 0.1, so the expected value has to be widened the
    // same way.
    EXPECT_EQ(atoms[0].a_w.w_float, static_cast<double>(0.1f));
    void *const objs[] = {&marker};
    ASSERT_EQ(atom_setobj_array(1, atoms, 1, objs), ERR_NONE);
    EXPECT_EQ(atoms[0].a_type, ATOM_OBJECT);
    EXPECT_EQ(atoms[0].a_w.w_obj, &marker);

    const t_atom in[] = {along(300), afloat(2.9), aobj(&marker)};
    unsigned char chars[3];
    ASSERT_EQ(atom_getchar_array(3, in, 3, chars), ERR_NONE);
    EXPECT_EQ(std::vector<int>(chars, chars + 2), (std::vector<int>{44, 2}));
    float narrowed[3];
    t_atom tenth = afloat(0.1);
    ASSERT_EQ(atom_getfloat_array(1, &tenth, 1, narrowed), ERR_NONE);
    EXPECT_EQ(narrowed[0], 0.1f);
    // Starting from a non-null address shows that the nulls for the two number atoms were really
    // written.
    void *got[3] = {&chars, &chars, &chars};
    ASSERT_EQ(atom_getobj_array(3, in, 3, got), ERR_NONE);
    EXPECT_EQ(std::vector<void *>(got, got + 3), (std::vector<void *>{nullptr, nullptr, &marker}));
    t_symbol *syms[3];
    const t_atom named[] = {asym("n"), along(1)};
    ASSERT_EQ(atom_getsym_array(2, named, 2, syms), ERR_NONE);
    EXPECT_EQ(syms[0], gensym("n"));
    EXPECT_EQ(syms[1], gensym(""));
    // getobj takes part in the truncation rule like the others.
    EXPECT_EQ(atom_getobj_array(3, in, 2, got), ERR_FAILED);
}

} // namespace
