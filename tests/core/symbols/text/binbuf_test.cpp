/*
 * Drives a buffer that packs atoms into one resizable handle: a type byte per atom and a closing 0
 * in front, eight-byte values behind. The first group of tests fills, replaces, trims and empties
 * buffers, then reads them back and checks count, capacity and size against the raw storage. The
 * second group walks buffers with two cursors, a type index and a value offset, which have to move
 * together because separators own no value.
 */
#include "support/atom_builders.h"
#include "support/binbuf_helpers.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/binbuf.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using namespace zov_test;

namespace {

using zov_test::L;
using zov_test::S;
using zov_test::T;

class binbuf_building : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_init(); }
};

std::vector<t_atom> longs(long n, t_atom_long first = 0)
{
    std::vector<t_atom> out;
    for (long i = 0; i < n; ++i)
        out.push_back(L(first + i));
    return out;
}

// The storage is a handle, so the block's address is read through it at call time. Fetch the
// pointer again after a change to the buffer, since resizing may put the block elsewhere.
const unsigned char *storage(t_binbuf *b)
{
    return reinterpret_cast<const unsigned char *>(*b->b_storage);
}

// Size, handle and ending byte agree with count, capacity and values.
void expect_consistent(t_binbuf *b, t_atom_long values)
{
    // Strictly greater, because the type area also holds the ending 0: 7 atoms fill an area of 8,
    // and an eighth needs a larger one.
    EXPECT_GT(b->b_capacity, b->b_count);
    // Here values counts the atoms that carry a value: 8 atoms with 6 values and a capacity of 16
    // give 16 + 8 * 6 = 64 bytes.
    EXPECT_EQ(b->b_size, b->b_capacity + 8 * values);
    EXPECT_EQ(storage(b)[b->b_count], 0);
}

// The value offset at type index `index`.
long value_offset(t_binbuf *b, long index)
{
    long ti = 0;
    long vo = 0;
    t_atom a;
    // Reads from the start, so vo grows just for atoms with a value. In "a 1; b 2, c" indexes 2
    // and 3 both give 16, as the semicolon between them adds nothing.
    while (ti < index && binbuf_getatom(b, &ti, &vo, &a) == 0) {
    }
    return vo;
}

TEST_F(binbuf_building, new_buffer_is_empty_with_eight_type_bytes)
{
    binbuf_ptr b = new_binbuf();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(object_classname(b.get()), gensym("binbuf"));
    EXPECT_EQ(b->b_capacity, 8);
    EXPECT_EQ(b->b_count, 0);
    EXPECT_EQ(b->b_size, 8);
    EXPECT_EQ(sysmem_handlesize(b->b_storage), 8);
    EXPECT_EQ(storage(b.get())[0], 0);
    EXPECT_EQ(binbuf_countatoms(b.get()), 0);
}

// Capacity is the type area alone. 32 atoms need 33 bytes with the ending 0, which rounds up to
// 40; with headroom it becomes 48. Seven atoms use exactly the first 8 bytes, so headroom adds
// nothing there.
TEST_F(binbuf_building, appends_grow_the_type_area_to_multiples_of_eight)
{
    struct row {
        const char *what;
        std::vector<short> batches;
        long headroom;
        t_atom_long capacity;
    };
    const row rows[] = {
        {"8 atoms with headroom", {8}, 1, 16},
        {"32 atoms with headroom", {32}, 1, 48},
        {"100 atoms with headroom", {100}, 1, 128},
        {"7 atoms fit the first area", {7}, 1, 8},
        {"8 atoms without headroom", {8}, 0, 16},
        {"32 atoms without headroom", {32}, 0, 40},
        {"a second append beyond the area", {8, 8}, 1, 24},
        {"a second append inside the headroom", {40, 1}, 1, 56},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        binbuf_ptr b = new_binbuf();
        long total = 0;
        for (short n : r.batches) {
            std::vector<t_atom> atoms = longs(n, total);
            EXPECT_EQ(binbuf_insq(b.get(), n, atoms.data(), r.headroom, 0), 0);
            total += n;
        }
        EXPECT_EQ(b->b_capacity, r.capacity);
        EXPECT_EQ(b->b_count, total);
        expect_consistent(b.get(), total);
        EXPECT_EQ(sysmem_handlesize(b->b_storage), b->b_size);
        // Values sit behind the type area, so growing that area means shifting them. In the {8, 8}
        // row it grows from 16 to 24 bytes, and the first eight values have to survive the move.
        std::vector<t_atom> back = atoms_of(b.get());
        ASSERT_EQ(static_cast<long>(back.size()), total);
        for (long i = 0; i < total; ++i)
            EXPECT_EQ(back[i].a_w.w_long, i) << "the value area moved intact";
    }
}

// The semicolon and comma get a type byte but no value, so eight atoms leave six values.
TEST_F(binbuf_building, stores_type_bytes_then_eight_byte_values)
{
    binbuf_ptr b = new_binbuf();
    int tag;
    t_atom obj;
    atom_setobj(&obj, &tag);
    t_atom dollar_symbol;
    dollar_symbol.a_type = ATOM_DOLLAR_SYMBOL;
    dollar_symbol.a_w.w_sym = gensym("1-x");
    t_atom f;
    atom_setfloat(&f, 2.5);
    const t_atom atoms[] = {S("foo"), L(7), f, T(ATOM_SEMICOLON), T(ATOM_DOLLAR, 3),
                            dollar_symbol, obj, T(ATOM_COMMA)};
    ASSERT_EQ(binbuf_insq(b.get(), 8, atoms, 1, 0), 0);

    const unsigned char *st = storage(b.get());
    EXPECT_EQ(std::vector<int>(st, st + 9), (std::vector<int>{3, 1, 2, 10, 12, 13, 4, 11, 0}));
    expect_consistent(b.get(), 6);
    // Values start at the capacity, not at the count: here byte 16, with bytes 9 to 15 of the type
    // area unused.
    const unsigned char *v = st + b->b_capacity;
    t_symbol *s;
    // Copied out with memcpy because the value area need not be aligned: a delete can leave a
    // capacity such as 6.
    std::memcpy(&s, v, 8);
    EXPECT_EQ(s, gensym("foo"));
    int64_t l;
    std::memcpy(&l, v + 8, 8);
    EXPECT_EQ(l, 7);
    double d;
    std::memcpy(&d, v + 16, 8);
    EXPECT_EQ(d, 2.5);
    std::memcpy(&l, v + 24, 8);
    EXPECT_EQ(l, 3);
    std::memcpy(&s, v + 32, 8);
    EXPECT_EQ(s, gensym("1-x"));
    void *o;
    std::memcpy(&o, v + 40, 8);
    EXPECT_EQ(o, &tag);
}

// Atoms without a storable type are dropped and the call still succeeds, so the count passed in
// may exceed the count stored. A count of 0 accepts a null array.
TEST_F(binbuf_building, insq_leaves_out_atoms_of_no_storable_type)
{
    binbuf_ptr b = new_binbuf();
    const t_atom atoms[] = {L(1), T(ATOM_NONE), T(ATOM_VARARGS), L(2)};
    EXPECT_EQ(binbuf_insq(b.get(), 4, atoms, 0, 0), 0);
    EXPECT_EQ(contents(b.get()), "i1 i2");
    expect_consistent(b.get(), 2);
    EXPECT_EQ(binbuf_insq(b.get(), 0, nullptr, 0, 0), 0);
    EXPECT_EQ(binbuf_countatoms(b.get()), 2);
}

// Old text leaves an inlet's comment bound for the next inlet or outlet box;
// whatever frees that buffer must not leave the binding behind.
TEST_F(binbuf_building, a_freed_inlet_comment_leaves_its_binding)
{
    t_symbol *binlet = gensym("g_inout_binlet");
    // The binding lives on a shared symbol, so it is saved here and put back at the end for
    // whatever runs next.
    void *before = binlet->s_thing;
    t_binbuf *comment = binbuf_new();
    t_binbuf *other = binbuf_new();
    binlet->s_thing = comment;
    object_free(other);
    EXPECT_EQ(binlet->s_thing, comment);
    object_free(comment);
    EXPECT_EQ(binlet->s_thing, nullptr);
    binlet->s_thing = before;
}

// A $ with one digit such as 1 or 9 becomes an argument, and further characters can make it a name
// built from one; $0 stays a plain symbol. A backslash is removed and takes the special meaning
// from the character after it. A symbol that starts with a comma or semicolon is cut down to that
// separator.
TEST_F(binbuf_building, set_converts_symbols_in_place)
{
    struct row {
        const char *symbol;
        const char *stored;
    };
    const row rows[] = {
        {"$1", "$1"},
        {"$9", "$9"},
        {"$1-name", "$s:1-name"},
        {"$10", "$s:10"},
        {"$1\\,x", "$s:1,x"},
        {"$12", "s:$12"},
        {"$0", "s:$0"},
        {"$a", "s:$a"},
        {"$", "s:$"},
        {"$a\\;", "s:$a;"},
        {",", ","},
        {";", ";"},
        {";rest", ";"},
        {",rest", ","},
        {"a\\,b", "s:a,b"},
        {"a\\\\b", "s:a\\b"},
        {"\\$1", "s:$1"},
        {"trailing\\", "s:trailing"},
        {"plain", "s:plain"},
    };
    binbuf_ptr b = new_binbuf();
    for (const row &r : rows) {
        SCOPED_TRACE(r.symbol);
        t_atom a = S(r.symbol);
        binbuf_set(b.get(), nullptr, 1, &a);
        EXPECT_EQ(contents(b.get()), r.stored);
        // The conversion writes into the array passed in, so a caller that still needs the
        // original symbols has to keep a copy.
        EXPECT_EQ(atom_text_of(a), r.stored) << "converted in the caller's array";
    }
    t_atom numbers[] = {L(5), L(-2)};
    binbuf_set(b.get(), nullptr, 2, numbers);
    EXPECT_EQ(contents(b.get()), "i5 i-2");
}

// Set drops back to the smallest area before it appends: the earlier 24 bytes do not survive, and
// eight atoms plus the ending 0 land in 16.
TEST_F(binbuf_building, set_empties_first_and_appends_without_headroom)
{
    binbuf_ptr b = new_binbuf();
    std::vector<t_atom> many = longs(20);
    binbuf_append(b.get(), nullptr, 20, many.data());
    EXPECT_EQ(b->b_capacity, 24);
    std::vector<t_atom> eight = longs(8, 100);
    binbuf_set(b.get(), nullptr, 8, eight.data());
    EXPECT_EQ(b->b_count, 8);
    EXPECT_EQ(b->b_capacity, 16);
    EXPECT_EQ(contents(b.get()), "i100 i101 i102 i103 i104 i105 i106 i107");
    binbuf_set(b.get(), nullptr, 0, nullptr);
    EXPECT_EQ(contents(b.get()), "");
    EXPECT_EQ(b->b_capacity, 8);
}

// Appending converts as set does, so a lone semicolon becomes a separator while an escaped one
// stays a symbol.
TEST_F(binbuf_building, append_converts_and_keeps_what_is_there)
{
    binbuf_ptr b = new_binbuf();
    t_atom first[] = {S("foo"), S("$2")};
    binbuf_append(b.get(), nullptr, 2, first);
    t_atom second[] = {S(";"), S("bar"), S("\\;")};
    binbuf_append(b.get(), nullptr, 3, second);
    EXPECT_EQ(contents(b.get()), "s:foo $2 ; s:bar s:;");
}

// Insert has its own conversion: # with a digit becomes the $ form, and here 0 counts too. Dollar
// signs, commas and backslashes stay as they are, unlike in set and append.
TEST_F(binbuf_building, insert_turns_pound_arguments_into_placeholders_and_ends_with_a_semicolon)
{
    struct row {
        const char *symbol;
        const char *stored;
    };
    const row rows[] = {
        {"#1", "$1 ;"},       {"#0", "$0 ;"},     {"#1x", "$s:1x ;"}, {"#0-name", "$s:0-name ;"},
        {"#12", "s:#12 ;"},   {"#", "s:# ;"},     {"#a", "s:#a ;"},   {"$1", "s:$1 ;"},
        {",", "s:, ;"},       {"a\\b", "s:a\\b ;"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.symbol);
        binbuf_ptr b = new_binbuf();
        t_atom a = S(r.symbol);
        binbuf_insert(b.get(), nullptr, 1, &a);
        EXPECT_EQ(contents(b.get()), r.stored);
    }
    binbuf_ptr b = new_binbuf();
    t_atom a = S("#1");
    binbuf_insert(b.get(), nullptr, 0, &a);
    EXPECT_EQ(contents(b.get()), "") << "nothing for a count of 0, not even the semicolon";
}

// The x yields no atom and takes no argument, so 9 belongs to the final l, and six letters give
// five atoms and the closing semicolon.
TEST_F(binbuf_building, vinsert_builds_atoms_from_format_letters)
{
    binbuf_ptr b = new_binbuf();
    int tag;
    binbuf_vinsert(b.get(), "lfsoxl", -5, 0.1, gensym("sym"), &tag, 9);
    std::vector<t_atom> atoms = atoms_of(b.get());
    EXPECT_EQ(atoms_text_of(static_cast<long>(atoms.size()), atoms.data()), "i-5 d0.1 s:sym o i9 ;");
    ASSERT_EQ(atoms.size(), 6u);
    EXPECT_EQ(atoms[0].a_w.w_long, -5);
    EXPECT_EQ(atoms[1].a_w.w_float, static_cast<double>(0.1f)) << "kept at single precision";
    EXPECT_EQ(atoms[3].a_w.w_obj, &tag);

    binbuf_ptr many = new_binbuf();
    std::string fmt(40, 'l');
    binbuf_vinsert(many.get(), fmt.c_str(), 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
                   21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39);
    EXPECT_EQ(binbuf_countatoms(many.get()), 33) << "32 atoms and the semicolon";
}

// 300 integers go in as 128, 128 and 44. The last append needs 301 type bytes, which rounds up to
// 304. The handle is used twice and freed by the test, so it stays the caller's.
TEST_F(binbuf_building, inshandle_appends_the_handles_integers_as_longs)
{
    binbuf_ptr b = new_binbuf();
    t_handle h = sysmem_newhandle(300 * 8);
    for (int64_t i = 0; i < 300; ++i) {
        int64_t v = i * 3 - 7;
        std::memcpy(*h + i * 8, &v, 8);
    }
    binbuf_inshandle(b.get(), h, 300);
    EXPECT_EQ(b->b_count, 300);
    EXPECT_EQ(b->b_capacity, 304) << "batches of 128 without headroom";
    std::vector<t_atom> atoms = atoms_of(b.get());
    ASSERT_EQ(atoms.size(), 300u);
    for (int64_t i = 0; i < 300; ++i)
        ASSERT_EQ(atoms[i].a_w.w_long, i * 3 - 7);

    binbuf_ptr short_one = new_binbuf();
    binbuf_inshandle(short_one.get(), h, 1000);
    EXPECT_EQ(binbuf_countatoms(short_one.get()), 300) << "never past the handle's end";
    sysmem_freehandle(h);
}

// Capacity shrinks by the number of removed atoms rounded down to an even number: removing 1
// leaves 8, removing 3 gives 6, removing 7 gives 2. Values go by their own range, so removing the
// lone semicolon keeps all five.
TEST_F(binbuf_building, delete_removes_atoms_between_matching_cursors)
{
    struct row {
        long from;
        long to;
        const char *left;
        t_atom_long capacity;
        t_atom_long values;
    };
    const row rows[] = {
        {2, 3, "s:a i1 s:b i2 , s:c", 8, 5},
        {0, 2, "; s:b i2 , s:c", 6, 3},
        {3, 6, "s:a i1 ; s:c", 6, 3},
        {0, 7, "", 2, 0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.left);
        binbuf_ptr b = binbuf_from_text("a 1; b 2, c");
        ASSERT_EQ(b->b_capacity, 8);
        binbuf_delete(b.get(), r.from, r.to, value_offset(b.get(), r.from), value_offset(b.get(), r.to));
        EXPECT_EQ(contents(b.get()), r.left);
        EXPECT_EQ(b->b_capacity, r.capacity);
        expect_consistent(b.get(), r.values);
        // The handle keeps at least 8 bytes even when the layout needs less, as in the last row
        // with a size of 2.
        EXPECT_EQ(sysmem_handlesize(b->b_storage), b->b_size > 8 ? b->b_size : 8);
        t_atom more[] = {S("d"), L(4), T(ATOM_SEMICOLON)};
        binbuf_append(b.get(), nullptr, 3, more);
        EXPECT_EQ(contents(b.get()), std::string(r.left) + (*r.left ? " " : "") + "s:d i4 ;");
    }
}

// The type range and the value range have to describe the same atoms. Index 1 belongs to offset 8,
// so the first row with 0 is refused; others run backwards, pass the seventh atom or start below
// 0. In the last row the cursors agree but span nothing.
TEST_F(binbuf_building, delete_with_cursors_that_do_not_match_changes_nothing)
{
    struct row {
        long from, to, fromdata, todata;
    };
    const row rows[] = {{1, 2, 0, 8}, {2, 3, 16, 8}, {0, 9, 0, 40}, {-1, 1, 0, 8}, {3, 3, 16, 16}};
    for (const row &r : rows) {
        binbuf_ptr b = binbuf_from_text("a 1; b 2, c");
        binbuf_delete(b.get(), r.from, r.to, r.fromdata, r.todata);
        EXPECT_EQ(contents(b.get()), "s:a i1 ; s:b i2 , s:c");
    }
}

TEST_F(binbuf_building, clear_returns_to_the_empty_layout)
{
    binbuf_ptr b = binbuf_from_text("a b c d e f g h i j k");
    binbuf_clear(b.get());
    EXPECT_EQ(b->b_capacity, 8);
    EXPECT_EQ(b->b_count, 0);
    EXPECT_EQ(b->b_size, 8);
    EXPECT_EQ(sysmem_handlesize(b->b_storage), 8);
    EXPECT_EQ(storage(b.get())[0], 0);
}

TEST_F(binbuf_building, answers_set_and_append_as_messages)
{
    binbuf_ptr b = new_binbuf();
    t_atom set[] = {S("$1"), L(5)};
    typedmess(b.get(), gensym("set"), 2, set);
    EXPECT_EQ(contents(b.get()), "$1 i5");
    t_atom append[] = {S(";"), S("x")};
    typedmess(b.get(), gensym("append"), 2, append);
    EXPECT_EQ(contents(b.get()), "$1 i5 ; s:x");
}

// Each call has to notice a null pointer or a wrong b_magic and answer with its own failure value:
// -1 from insq, 1 from getatom and the text calls, 0 from countatoms and chkload.
TEST_F(binbuf_building, bad_buffers_are_refused_without_harm)
{
    t_binbuf broken{};
    broken.b_magic = 0x1234;
    broken.b_storage = sysmem_newhandle(8);
    broken.b_capacity = 8;
    broken.b_size = 8;
    t_atom a = S("x");
    for (t_binbuf *b : {static_cast<t_binbuf *>(nullptr), &broken}) {
        EXPECT_EQ(binbuf_countatoms(b), 0);
        EXPECT_EQ(binbuf_insq(b, 1, &a, 1, 0), -1);
        binbuf_set(b, nullptr, 1, &a);
        binbuf_append(b, nullptr, 1, &a);
        binbuf_insert(b, nullptr, 1, &a);
        binbuf_clear(b);
        binbuf_delete(b, 0, 1, 0, 8);
        long ti = 0, vo = 0;
        t_atom out;
        EXPECT_EQ(binbuf_getatom(b, &ti, &vo, &out), 1);
        EXPECT_EQ(out.a_type, ATOM_NONE);
        EXPECT_EQ(binbuf_chkload(b), 0);
        text_handle h("abc");
        // A start value other than 0 shows that totext resets the size even when it fails.
        long size = 7;
        EXPECT_EQ(binbuf_totext(b, h.get(), &size), 1);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(binbuf_text(b, h.get(), 3), 1);
        EXPECT_EQ(binbuf_eval(b, 0, nullptr, nullptr), nullptr);
    }
    EXPECT_EQ(broken.b_count, 0);
    sysmem_freehandle(broken.b_storage);
}

// Deriving from the other fixture reuses its suite setup, so kernel_init runs for this suite as
// well.
class binbuf_reading : public binbuf_building {};

// The type cursor moves by one for each atom, the value cursor by 8 if the atom has a value: the
// semicolon leaves it at 16 and the comma at 24.
TEST_F(binbuf_reading, getatom_walks_both_cursors_and_stops_at_the_end)
{
    binbuf_ptr b = binbuf_from_text("foo 1; 2.5, $1");
    long ti = 0;
    long vo = 0;
    t_atom a;
    const std::vector<std::pair<std::string, std::pair<long, long>>> steps = {
        {"s:foo", {1, 8}}, {"i1", {2, 16}}, {";", {3, 16}}, {"d2.5", {4, 24}}, {",", {5, 24}}, {"$1", {6, 32}}};
    for (const auto &step : steps) {
        ASSERT_EQ(binbuf_getatom(b.get(), &ti, &vo, &a), 0);
        EXPECT_EQ(atom_text_of(a), step.first);
        EXPECT_EQ(std::make_pair(ti, vo), step.second);
    }
    a.a_type = ATOM_LONG;
    EXPECT_EQ(binbuf_getatom(b.get(), &ti, &vo, &a), 1);
    EXPECT_EQ(a.a_type, ATOM_NONE);
    EXPECT_EQ(std::make_pair(ti, vo), std::make_pair(6L, 32L));
}

// A result of 1 covers both an atom of the wrong kind, which is still consumed, and the end of the
// buffer, where the cursors stay put. A caller that must tell them apart compares the cursors
// before and after.
TEST_F(binbuf_reading, getint32_and_getsemi_step_over_what_they_do_not_want)
{
    binbuf_ptr b = new_binbuf();
    const t_atom atoms[] = {L(0x100000005LL), S("x"), T(ATOM_SEMICOLON), L(-1)};
    binbuf_insq(b.get(), 4, atoms, 0, 0);
    long ti = 0;
    long vo = 0;
    int32_t v = 0;
    EXPECT_EQ(binbuf_getint32(b.get(), &ti, &vo, &v), 0);
    EXPECT_EQ(v, 5) << "the low 32 bits";
    EXPECT_EQ(binbuf_getint32(b.get(), &ti, &vo, &v), 1);
    EXPECT_EQ(ti, 2) << "the symbol was stepped over";
    EXPECT_EQ(binbuf_getsemi(b.get(), &ti, &vo), 0);
    EXPECT_EQ(binbuf_getsemi(b.get(), &ti, &vo), 1);
    EXPECT_EQ(ti, 4) << "the long was stepped over";
    EXPECT_EQ(binbuf_getsemi(b.get(), &ti, &vo), 1);
    EXPECT_EQ(binbuf_getint32(b.get(), &ti, &vo, &v), 1);
    EXPECT_EQ(std::make_pair(ti, vo), std::make_pair(4L, 24L)) << "no move at the end";
}

// The first atom has to be the key. Longs after it are copied until something else appears, so
// "table 4 foo 5" yields just 4 and one warning. A match with no longs still returns a handle, of
// size 0, which the caller has to free.
TEST_F(binbuf_reading, gethandle_copies_the_longs_after_the_key)
{
    struct row {
        const char *text;
        short result;
        std::vector<int64_t> values;
        std::vector<std::string> posts;
    };
    const row rows[] = {
        {"table 1 2 3", 0, {1, 2, 3}, {}},
        {"table 4 foo 5", 0, {4}, {"extra baggage after table"}},
        {"table; 4", 0, {}, {"extra baggage after table"}},
        {"table", 0, {}, {}},
        {"foo 1 2", 1, {}, {}},
        {"", 1, {}, {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        binbuf_ptr b = binbuf_from_text(r.text);
        console_capture cap;
        t_handle h = nullptr;
        long count = -1;
        EXPECT_EQ(binbuf_gethandle(b.get(), &h, &count, gensym("table")), r.result);
        ASSERT_EQ(cap.texts(), r.posts);
        if (r.result != 0) {
            EXPECT_EQ(h, nullptr);
            continue;
        }
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(count, static_cast<long>(r.values.size()));
        EXPECT_EQ(sysmem_handlesize(h), count * 8);
        for (long i = 0; i < count; ++i) {
            int64_t v;
            std::memcpy(&v, *h + i * 8, 8);
            EXPECT_EQ(v, r.values[i]);
        }
        if (!r.posts.empty()) {
            EXPECT_EQ(cap.rows()[0].kind, 2) << "a warning";
        }
        sysmem_freehandle(h);
    }
}

// The first atom decides: "1 zov" fails although the word is there. A quoted #N counts like a bare
// one.
TEST_F(binbuf_reading, chkload_recognises_patchers_and_tables)
{
    struct row {
        const char *text;
        short loads;
    };
    const row rows[] = {{"zov 1", 1}, {"new", 1}, {"#N vpatcher 1 2", 1}, {"table 1 2", 1},
                        {"foo", 0},   {"", 0},    {"1 zov", 0},         {"\"#N\"", 1}};
    for (const row &r : rows) {
        binbuf_ptr b = binbuf_from_text(r.text);
        EXPECT_EQ(binbuf_chkload(b.get()), r.loads) << r.text;
    }
}

TEST_F(binbuf_reading, ispound_takes_a_pound_and_a_digit)
{
    struct row {
        t_atom a;
        short pound;
    };
    const row rows[] = {{S("#0"), 1}, {S("#9x"), 1}, {S("#"), 0},
                        {S("#a"), 0}, {S("1"), 0},   {L(1), 0}};
    for (const row &r : rows)
        EXPECT_EQ(ispound(&r.a), r.pound) << atom_text_of(r.a);
    EXPECT_EQ(ispound(nullptr), 0);
}

} // namespace
