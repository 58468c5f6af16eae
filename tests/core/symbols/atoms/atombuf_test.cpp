/*
 * Checks the atom buffer calls by building small buffers, running one call and comparing the
 * result as a line of text. In that text "i1" is a long, "d2.5" a float, "s:foo" a symbol, while a
 * bare "$1", "," or ";" is a typed atom, so "s:$1" and "$1" are different results. The first group
 * covers making, editing, reading and writing buffers. The second evaluates them as messages:
 * receivers bound to a name log what reaches them in the shared g_received, and a console capture
 * holds what was posted. A receiver must therefore be constructed before the evaluation that looks
 * up its name.
 */
#include "core/symbols/text/binbuf.h"
#include "support/atom_builders.h"
#include "support/binbuf_helpers.h"
#include "support/console_capture.h"
#include "support/message_receiver.h"
#include "zov/atom.h"
#include "zov/atombuf.h"
#include "zov/binbuf.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/tokenizer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace zov_test;

namespace {

using zov_test::S;
using zov_test::L;
using zov_test::T;
using zov_test::DS;

// Lets a unique_ptr release a buffer through atombuf_free, so a test that stops at a failed ASSERT
// still gives it back.
struct atombuf_deleter {
    void operator()(t_atombuf *x) const { atombuf_free(x); }
};
using atombuf_ptr = std::unique_ptr<t_atombuf, atombuf_deleter>;

// The holder's variable that the replacing calls write through.
struct held {
    // The replacing calls get the address of this pointer and may store another buffer in it. The
    // destructor frees whichever one is there last, so the pointer must not also be given to an
    // atombuf_ptr, and a held is passed by reference because a copy would free the same buffer
    // twice.
    t_atombuf *x = nullptr;
    ~held() { atombuf_free(x); }
};

// A null buffer gives "(null)" and an empty one gives "", so a comparison can tell the two apart.
std::string contents(const t_atombuf *x)
{
    return x ? atoms_text_of(static_cast<long>(x->a_argc), x->a_argv) : "(null)";
}

// A buffer read from text by the tokenizer, separators kept.
void from_text(held &h, const std::string &text, long flags = 0)
{
    // The length passed is that of the string without its terminator. Whatever buffer h.x already
    // holds is the one being replaced.
    text_handle t(text);
    atombuf_text_flags(&h.x, t.get(), static_cast<long>(text.size()), flags);
}

std::string to_text(t_atombuf *x, long flags = 0)
{
    text_handle h;
    // Starts at -1, which no text length equals, so a call that forgets to store the size fails
    // the comparison below.
    long size = -1;
    EXPECT_EQ(atombuf_totext_flags(x, h.get(), &size, flags), 0);
    std::string out = h.bytes();
    EXPECT_EQ(size, static_cast<long>(out.size()));
    return out;
}

class atom_buffers : public evaluation_fixture {};

TEST_F(atom_buffers, new_copies_the_atoms_and_always_has_room_for_one)
{
    atombuf_ptr empty(atombuf_new(0, nullptr));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(atombuf_count(empty.get()), 0);
    // Even with no atoms the allocation covers the whole struct.
    EXPECT_GE(sysmem_ptrsize(empty.get()), static_cast<t_ptr_size>(sizeof(t_atombuf)));
    t_atom a;
    // The return value is an error flag: 1 when there is no first atom to give, 0 when one was
    // stored.
    EXPECT_EQ(atombuf_firstatom(empty.get(), &a), 1);

    // A count below zero makes an empty buffer instead of failing.
    atombuf_ptr negative(atombuf_new(-3, nullptr));
    EXPECT_EQ(atombuf_count(negative.get()), 0);

    const t_atom atoms[] = {S("foo"), L(1), L(2)};
    atombuf_ptr x(atombuf_new(3, atoms));
    EXPECT_EQ(contents(x.get()), "s:foo i1 i2");
    EXPECT_EQ(atombuf_firstatom(x.get(), &a), 0);
    EXPECT_EQ(atom_text_of(a), "s:foo");

    // A count without a source array still sets the count. Only the count is checked here, not
    // what the two atoms hold.
    atombuf_ptr unset(atombuf_new(2, nullptr));
    EXPECT_EQ(atombuf_count(unset.get()), 2);
}

TEST_F(atom_buffers, next_walks_every_atom_once)
{
    const t_atom atoms[] = {S("a"), L(7), T(ATOM_COMMA)};
    atombuf_ptr x(atombuf_new(3, atoms));
    // The index is the caller's cursor. A successful call gives the atom there and moves the index
    // on; the fourth call, which ends the loop, returns 1 and leaves it at 3.
    long index = 0;
    t_atom a;
    std::vector<std::string> seen;
    while (atombuf_next(x.get(), &index, &a) == 0)
        seen.push_back(atom_text_of(a));
    EXPECT_EQ(seen, (std::vector<std::string>{"s:a", "i7", ","}));
    EXPECT_EQ(index, 3);
    EXPECT_EQ(atombuf_next(x.get(), &index, &a), 1);
    // A negative index is refused like one past the end.
    index = -1;
    EXPECT_EQ(atombuf_next(x.get(), &index, &a), 1);
}

TEST_F(atom_buffers, subst_replaces_only_inside_the_buffer)
{
    const t_atom atoms[] = {S("a"), S("b")};
    atombuf_ptr x(atombuf_new(2, atoms));
    const t_atom nine = L(9);
    // The order matters: -1 and 2 lie outside a buffer of two and must change nothing, then 1
    // replaces "b". A write by either of the first two would show up in the single comparison.
    for (long index : {-1L, 2L, 1L})
        atombuf_subst(x.get(), &nine, index);
    EXPECT_EQ(contents(x.get()), "s:a i9");
}

TEST_F(atom_buffers, frombinbuf_takes_the_atoms_after_a_cursor)
{
    binbuf_ptr b = binbuf_from_text("foo 1; bar 2, baz");
    // These two values are the binbuf's read position. Three reads step over "foo", "1" and ";",
    // so the conversion below starts at "bar".
    long ti = 0, vo = 0;
    t_atom a;
    for (int i = 0; i < 3; ++i)
        binbuf_getatom(b.get(), &ti, &vo, &a);
    // The final 3 does not cap the result: four atoms come back, counting the comma.
    atombuf_ptr x(atombuf_frombinbuf(b.get(), ti, vo, 3));
    EXPECT_EQ(contents(x.get()), "s:bar i2 , s:baz");
    // A position of 0, 0 takes the binbuf from its first atom to its last.
    atombuf_ptr all(atombuf_frombinbuf(b.get(), 0, 0, 0));
    EXPECT_EQ(contents(all.get()), "s:foo i1 ; s:bar i2 , s:baz");
    EXPECT_EQ(atombuf_frombinbuf(nullptr, 0, 0, 0), nullptr);
}

TEST_F(atom_buffers, misc_tells_subpatchers_and_inner_separators)
{
    struct row {
        const char *text;
        // A sum of two bits: 1 when the first atom is "p" or "patcher", 2 when a comma or
        // semicolon has something after it. "p a; b" has both and gives 3, while the semicolon in
        // "foo 1;" ends the text and adds nothing. Quoting the "p" makes no difference, and "pp"
        // shows that the whole symbol must match.
        long misc;
    };
    const row rows[] = {{"p sub", 1}, {"patcher x", 1}, {"foo 1, bar", 2}, {"foo 1;", 0},
                        {"p a; b", 3}, {"", 0},         {"pp", 0},         {"\"p\" x", 1}};
    for (const row &r : rows) {
        held h;
        from_text(h, r.text);
        EXPECT_EQ(atombuf_misc(h.x), r.misc) << r.text;
    }
}

TEST_F(atom_buffers, changing_calls_convert_symbols_as_message_buffers_do)
{
    // All four are plain symbols. The replacing call turns "$1" and "," into typed atoms, drops
    // the backslash from the third to leave the symbol "a;b", and makes "$2-x" a dollar symbol.
    t_atom fresh[] = {S("$1"), S(","), S("a\\;b"), S("$2-x")};
    held h;
    atombuf_replace(&h.x, nullptr, 4, fresh);
    EXPECT_EQ(contents(h.x), "$1 , s:a;b $s:2-x");
    EXPECT_EQ(atom_text_of(fresh[0]), "s:$1") << "copies are converted, not the caller's atoms";

    t_atom comma = S(",");
    // The call returns the address it was given, not the buffer, which may have been replaced.
    EXPECT_EQ(atombuf_append(&h.x, nullptr, 1, &comma), &h.x);
    EXPECT_EQ(contents(h.x), "$1 , s:a;b $s:2-x ,");

    t_atom front[] = {S("p"), S(";")};
    atombuf_prepend(&h.x, nullptr, 2, front);
    EXPECT_EQ(contents(h.x), "s:p ; $1 , s:a;b $s:2-x ,");
}

TEST_F(atom_buffers, prepend_leaves_the_old_atoms_unconverted)
{
    const t_atom raw[] = {S("$1"), S(";")};
    held h;
    // atombuf_new copies atoms as they are, so this buffer starts with "$1" and ";" as ordinary
    // symbols. That is what makes a later conversion of the old part visible.
    h.x = atombuf_new(2, raw);
    // Prepending nothing must not touch the buffer either; a conversion of all its atoms would
    // give "$1 ;" here.
    atombuf_prepend(&h.x, nullptr, 0, nullptr);
    EXPECT_EQ(contents(h.x), "s:$1 s:;");
    t_atom front = S("$3");
    atombuf_prepend(&h.x, nullptr, 1, &front);
    EXPECT_EQ(contents(h.x), "$3 s:$1 s:;");
}

TEST_F(atom_buffers, set_converts_a_range_in_place)
{
    // A count of 0 at index 0 converts all three atoms. A count that runs too far stops at the
    // end: from 1 with count 5, atoms 1 and 2 are converted. A start of 3, just past the end, or
    // of -1 changes nothing, even though -1 with count 2 would reach atom 0.
    struct row {
        long first, n;
        const char *after;
    };
    const row rows[] = {
        {0, 0, "$1 , ;"}, {1, 1, "s:$1 , s:;"}, {1, 5, "s:$1 , ;"}, {3, 1, "s:$1 s:, s:;"}, {-1, 2, "s:$1 s:, s:;"}};
    for (const row &r : rows) {
        const t_atom raw[] = {S("$1"), S(","), S(";")};
        atombuf_ptr x(atombuf_new(3, raw));
        atombuf_set(x.get(), r.first, r.n);
        EXPECT_EQ(contents(x.get()), r.after) << r.first << " " << r.n;
    }
}

TEST_F(atom_buffers, replacepoundargs_gives_old_box_arguments_their_values)
{
    const t_atom raw[] = {S("#1"), S("#2"), S("foo"), S("#1-x"), S("#3")};
    atombuf_ptr x(atombuf_new(5, raw));
    // The number after the sign indexes this array directly, so "#1" takes args[1], "bar", and the
    // 5 in args[0] is not used. "#2" and "#3" have no value here and become the long 0.
    const t_atom args[] = {L(5), S("bar")};
    EXPECT_EQ(atombuf_replacepoundargs(x.get(), 2, const_cast<t_atom *>(args)), 1);
    EXPECT_EQ(contents(x.get()), "s:bar i0 s:foo s:bar-x i0");
    // The result tells whether anything was replaced. The first pass left no "#" arguments behind,
    // so the second returns 0.
    EXPECT_EQ(atombuf_replacepoundargs(x.get(), 2, const_cast<t_atom *>(args)), 0);

    // With '$' as the sign, typed dollar atoms are replaced and the symbol "#1" is left alone. A
    // number with no value becomes a symbol here, "#4", not the long 0 of the call above.
    const t_atom dollars[] = {T(ATOM_DOLLAR, 1), S("#1"), T(ATOM_DOLLAR, 4)};
    atombuf_ptr y(atombuf_new(3, dollars));
    EXPECT_EQ(atombuf_replaceargs(y.get(), 2, const_cast<t_atom *>(args), '$', 1), 1);
    EXPECT_EQ(contents(y.get()), "s:bar s:#1 s:#4");
}

TEST_F(atom_buffers, text_reads_tokens_with_the_callers_flags)
{
    struct row {
        const char *text;
        long flags;
        const char *atoms;
    };
    // A flag makes its separator part of the word, so "a;b" stays one symbol where it would
    // otherwise be split in three.
    const row rows[] = {
        {"foo 1 2.5, bar;", 0, "s:foo i1 d2.5 , s:bar ;"},
        {"a;b", READFLAG_SEMICOLON_IS_TEXT, "s:a;b"},
        {"a,b", READFLAG_COMMA_IS_TEXT, "s:a,b"},
        {"$1 $1-x", 0, "$1 $s:1-x"},
        {"", 0, ""},
    };
    for (const row &r : rows) {
        held h;
        from_text(h, r.text, r.flags);
        EXPECT_EQ(contents(h.x), r.atoms) << r.text;
    }
    held old;
    // This switch applies to reading in general, so the earlier value is kept and put back
    // straight after the read, before the check. With it on, the quotes stay in the symbol.
    long previous = cmdlex_setoldreadatom(1);
    from_text(old, "\"abc\" x");
    cmdlex_setoldreadatom(previous);
    EXPECT_EQ(contents(old.x), "s:\"abc\" s:x");
}

TEST_F(atom_buffers, text_grows_its_temporary_array_for_long_texts)
{
    std::string text;
    for (int i = 0; i < 9000; ++i)
        text += std::to_string(i) + " ";
    held h;
    // Starting from a buffer with one atom also makes the call replace it with a far larger one.
    h.x = atombuf_new(1, nullptr);
    from_text(h, text);
    // An ASSERT, because the next line reads element 8999 directly and must not run on a shorter
    // buffer.
    ASSERT_EQ(atombuf_count(h.x), 9000);
    EXPECT_EQ(h.x->a_argv[8999].a_w.w_long, 8999);
}

TEST_F(atom_buffers, text_read_again_replaces_every_atom_the_buffer_held)
{
    // Each text read into the buffer the last one left: fewer atoms, more,
    // none, one into an empty buffer.
    const char *const texts[][2] = {
        {"a b c", "s:a s:b s:c"}, {"x", "s:x"}, {"1 2 3 4", "i1 i2 i3 i4"}, {"", ""}, {"y", "s:y"},
    };
    // One holder serves the whole loop, so every text meets the leftovers of the one before it. A
    // fresh holder per text would hide atoms that were not cleared.
    held h;
    h.x = atombuf_new(0, nullptr);
    for (const auto &t : texts) {
        from_text(h, t[0]);
        EXPECT_EQ(contents(h.x), t[1]) << t[0];
    }
    // The room past the atoms read holds nothing, as in a new buffer.
    from_text(h, "p q r");
    // The longer read just before made the room for three atoms; slots 1 and 2 can be looked at
    // only because that room is still there after the shorter read.
    from_text(h, "z");
    EXPECT_EQ(h.x->a_argv[1].a_type, ATOM_NONE);
    EXPECT_EQ(h.x->a_argv[2].a_type, ATOM_NONE);
}

TEST_F(atom_buffers, totext_writes_message_text_with_the_chosen_escapes)
{
    struct row {
        std::vector<t_atom> atoms;
        long flags;
        const char *text;
    };
    // Gives the object atom a real object to point at, as the writer prints its class name:
    // "(binbuf)". The holder has to outlive the rows.
    binbuf_ptr obj_holder = new_binbuf();
    t_atom obj;
    atom_setobj(&obj, obj_holder.get());
    t_atom half;
    atom_setfloat(&half, 0.5);
    // Longer than the room for one symbol's text: written up to that room.
    const std::string huge(40000, 'x'), cut = std::string(32767, 'x') + " y";
    // Flag 1 leaves commas unescaped and flag 2 semicolons. A symbol with a space, or one that
    // looks like a number, is quoted so that it can be told from two words or a long. A semicolon
    // atom is followed by a return instead of a space. In the first row the symbol is cut at 32767
    // characters, and the atom after it is still written.
    const row rows[] = {
        {{S(huge.c_str()), S("y")}, 0, cut.c_str()},
        {{S("foo"), L(1), half, T(ATOM_COMMA), S("bar"), T(ATOM_SEMICOLON), S("baz")}, 0,
         "foo 1 0.5, bar;\rbaz"},
        {{S("a,b"), S("c;d")}, 0, "a\\,b c\\;d"},
        {{S("a,b"), S("c;d")}, 1, "a,b c\\;d"},
        {{S("a,b"), S("c;d")}, 2, "a\\,b c;d"},
        {{S("a b"), S("7")}, 0, "\"a b\" \"7\""},
        {{T(ATOM_DOLLAR, 2), DS("1-x"), S("$1")}, 0, "$2 $1-x \\$1"},
        {{obj, T(ATOM_NONE)}, 0, "(binbuf) ???"},
    };
    for (const row &r : rows) {
        atombuf_ptr x(atombuf_new(static_cast<long>(r.atoms.size()), r.atoms.data()));
        EXPECT_EQ(to_text(x.get(), r.flags), r.text);
    }
    atombuf_ptr empty(atombuf_new(0, nullptr));
    EXPECT_EQ(to_text(empty.get()), "");
}

// The check that spares writing box text again says yes only where the
// writer gives back exactly that text.
TEST_F(atom_buffers, text_matches_only_what_totext_writes)
{
    struct row {
        std::vector<t_atom> atoms;
        const char *text;
        // False does not mean that the writer would give other text. The float 0.5 is written as
        // "0.5" and an empty buffer as "", yet both are refused. Only true is a promise.
        bool matches;
    };
    t_atom half;
    atom_setfloat(&half, 0.5);
    const std::string huge(40000, 'x');
    const row rows[] = {
        {{S("metro"), L(100), S("@active"), L(1)}, "metro 100 @active 1", true},
        {{S("pack"), L(-12), L(0), S("caf\xc3\xa9")}, "pack -12 0 caf\xc3\xa9", true},
        {{S("x"), L(7)}, "x 007", false},
        {{S("x"), L(0)}, "x -0", false},
        {{S("x"), L(7)}, "x +7", false},
        {{S("x"), L(8)}, "x 7", false},
        {{S("x"), half}, "x 0.5", false},
        {{S("7")}, "7", false},
        {{S("1.5")}, "1.5", false},
        {{S("a,b")}, "a,b", false},
        {{S("a\"b")}, "a\"b", false},
        {{S("a b")}, "a b", false},
        {{S("$1x")}, "$1x", false},
        {{S("a"), S("b")}, "a  b", false},
        {{S("a"), S("b")}, " a b", false},
        {{S("a"), S("b")}, "a b ", false},
        {{S("a"), S("b")}, "a b c", false},
        {{S("a"), S("b"), S("c")}, "a b", false},
        {{S("ab")}, "a", false},
        {{S("a")}, "ab", false},
        {{S(huge.c_str())}, huge.c_str(), false},
        {{T(ATOM_COMMA)}, ",", false},
        {{}, "", false},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        long n = static_cast<long>(r.atoms.size());
        EXPECT_EQ(message_text_matches(n, r.atoms.data(), r.text, std::strlen(r.text)), r.matches);
        if (r.matches) {
            atombuf_ptr x(atombuf_new(n, r.atoms.data()));
            // Flags 3 turns off both the comma and the semicolon escape. A match must hold under
            // either setting, since the check is not told which flags the writer will get.
            for (long flags : {0L, 3L})
                EXPECT_EQ(to_text(x.get(), flags), r.text);
        }
    }
}

TEST_F(atom_buffers, totext_restores_the_handles_lock)
{
    const t_atom atoms[] = {S("foo"), L(1)};
    atombuf_ptr x(atombuf_new(2, atoms));
    text_handle h;
    // Locked beforehand, so the call has to write into a handle whose lock is already on.
    sysmem_lockhandle(h.get(), 1);
    long size = 0;
    EXPECT_EQ(atombuf_totext(x.get(), h.get(), &size), 0);
    EXPECT_EQ(h.bytes(), "foo 1");
    // sysmem_lockhandle returns the earlier state, so this one call both proves that the lock was
    // put back and releases it.
    EXPECT_EQ(sysmem_lockhandle(h.get(), 0), 1) << "still locked";
}

TEST_F(atom_buffers, save_writes_the_saved_form_of_each_atom)
{
    // Only lends an address for the object atom; an int is not an object, so saving must not look
    // inside it.
    int tag;
    t_atom obj;
    atom_setobj(&obj, &tag);
    t_atom f;
    atom_setfloat(&f, 1.5);
    const t_atom atoms[] = {L(3), f, S("plain"), S("a;b"), T(ATOM_SEMICOLON), T(ATOM_COMMA),
                            T(ATOM_DOLLAR, 4), DS("1,x"), obj};
    atombuf_ptr x(atombuf_new(9, atoms));
    // Filled with -1 to show which slots were written. Nine atoms go in, but the object has no
    // saved form, so slots 8 and 9 both keep their -1. Separators and dollar atoms come out as
    // plain symbols, and a separator inside a symbol gains a backslash.
    std::vector<t_atom> out(10, L(-1));
    atombuf_save(x.get(), out.data(), 10);
    EXPECT_EQ(atoms_text_of(10, out.data()), "i3 d1.5 s:plain s:a\\;b s:; s:, s:$4 s:$1\\,x i-1 i-1");
    EXPECT_EQ(out[2].a_w.w_sym, gensym("plain"));

    // One slot more than the room announced below: the third must still be -1 afterwards.
    std::vector<t_atom> two(3, L(-1));
    atombuf_save(x.get(), two.data(), 2);
    EXPECT_EQ(atoms_text_of(3, two.data()), "i3 d1.5 i-1");
}

TEST_F(atom_buffers, gethandle_copies_the_longs_after_the_key)
{
    t_symbol *key = gensym("table");
    // Reading starts after the key and stops at the first atom that is not a long. Here 1 and 2
    // are taken, "foo" causes the console message, and the 3 behind it is not counted.
    const t_atom table[] = {S("table"), L(1), L(2), S("foo"), L(3)};
    console_capture cap;
    t_handle h = nullptr;
    long count = 0;
    EXPECT_EQ(atombuf_gethandle(5, table, &h, &count, key), 0);
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"extra baggage after table"}));
    ASSERT_EQ(count, 2);
    int64_t v[2];
    // The count is in longs, not bytes: two values of eight bytes each make 16. The ASSERT above
    // keeps this copy within the data.
    std::memcpy(v, *h, 16);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[1], 2);
    sysmem_freehandle(h);

    const t_atom other[] = {S("foo"), L(1)};
    // A list that starts with another symbol, or has no atoms, returns 1.
    EXPECT_EQ(atombuf_gethandle(2, other, &h, &count, key), 1);
    EXPECT_EQ(atombuf_gethandle(0, table, &h, &count, key), 1);
}

class atom_buffer_evaluation : public evaluation_fixture {};

TEST_F(atom_buffer_evaluation, sends_box_text_to_the_object_it_names)
{
    named_receiver rec("h2_ab_rec");
    console_capture cap;
    held h;
    // The first word names the receiver. A comma starts another message to the same one, and a
    // semicolon makes the next word a name again. A message that is only a number arrives as
    // "int".
    from_text(h, "h2_ab_rec set 1 2.5, bang; h2_ab_rec 7");
    EXPECT_EQ(atombuf_eval(h.x, 0, nullptr, nullptr), rec.ptr());
    EXPECT_EQ(g_received,
              (std::vector<std::string>{"h2_ab_rec set i1 d2.5", "h2_ab_rec bang", "h2_ab_rec int i7"}));
    EXPECT_TRUE(cap.texts().empty());
}

TEST_F(atom_buffer_evaluation, an_unbound_name_is_no_such_object)
{
    console_capture cap;
    held h;
    from_text(h, "h2_ab_nobody bar");
    // With no receiver found the call returns null.
    EXPECT_EQ(atombuf_eval(h.x, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(cap.rows(), (std::vector<console_row>{{1, 7, nullptr, "", "h2_ab_nobody: no such object"}}));
}

TEST_F(atom_buffer_evaluation, arguments_fill_dollar_atoms_and_missing_ones_are_reported)
{
    named_receiver rec("h2_ab_args");
    t_atom args[] = {L(5), S("two")};
    struct row {
        const char *text;
        long argc;
        std::vector<std::string> received;
        std::vector<std::string> posts;
    };
    // "$1" is args[0] here, so "$3" with two arguments is missing: it is posted and sent on as the
    // symbol "$3", while "$3-x" loses its sign and becomes "3-x". "#i1" and "#f2" turn into zeros
    // without a post. If the receiver itself is bad, its message is dropped; after a comma the
    // next word is then tried as a name, which is why "h2_ab_unbound" is reported in the last row.
    const row rows[] = {
        {"h2_ab_args set $1 $2 $3", 2, {"h2_ab_args set i5 s:two s:$3"}, {"\"$\" variable out of range (3)"}},
        {"h2_ab_args set $2-x $3-x", 2, {"h2_ab_args set s:two-x s:3-x"}, {"\"$\" symbol variable out of range"}},
        {"h2_ab_args $1", 0, {"h2_ab_args $1"}, {"\"$\" variable out of range (1)"}},
        {"h2_ab_args #i1 #f2 #i0 #x1", 0, {"h2_ab_args list i0 d0 s:#i0 s:#x1"}, {}},
        {"$1 x; h2_ab_args y", 0, {"h2_ab_args y"}, {"$1: argument out of range"}},
        {"$1 x", 1, {}, {"5: not a symbol"}},
        {"$1-x y", 0, {}, {"$1-x: argument out of range"}},
        {"7 x, h2_ab_unbound; h2_ab_args z", 0, {"h2_ab_args z"}, {"7: not a symbol", "h2_ab_unbound: no such object"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        // The log is shared by the rows, so it is emptied for each; the capture is made new each
        // time and needs no clearing.
        g_received.clear();
        held h;
        from_text(h, r.text);
        console_capture cap;
        atombuf_eval(h.x, r.argc, args, nullptr);
        EXPECT_EQ(g_received, r.received);
        EXPECT_EQ(cap.texts(), r.posts);
    }
}

TEST_F(atom_buffer_evaluation, arguments_name_the_receiver)
{
    named_receiver rec("h2_ab_target");
    // Bound under the name that "$1x" expands to, which shows that the argument is joined to the
    // rest of the word before the lookup.
    named_receiver made("h2_ab_targetx");
    t_atom args[] = {S("h2_ab_target"), L(3)};
    held h;
    from_text(h, "$1 a; $1x b; $2 c");
    console_capture cap;
    atombuf_eval(h.x, 2, args, nullptr);
    EXPECT_EQ(g_received, (std::vector<std::string>{"h2_ab_target a", "h2_ab_targetx b"}));
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"3: not a symbol"}));
}

TEST_F(atom_buffer_evaluation, objects_inside_a_message_drop_it)
{
    named_receiver rec("h2_ab_obj");
    int tag;
    t_atom obj;
    atom_setobj(&obj, &tag);
    // The object spoils only the message it stands in. After the comma, "b" still goes to the
    // receiver already found, and that receiver is returned.
    const t_atom atoms[] = {S("h2_ab_obj"), S("a"), obj, T(ATOM_COMMA), S("b")};
    console_capture cap;
    EXPECT_EQ(aeval(5, const_cast<t_atom *>(atoms), 0, nullptr, nullptr), rec.ptr());
    EXPECT_EQ(g_received, (std::vector<std::string>{"h2_ab_obj b"}));
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"bad argument (4)"}));
}

TEST_F(atom_buffer_evaluation, long_messages_get_a_stack_of_their_own)
{
    named_receiver rec("h2_ab_long");
    std::vector<t_atom> atoms = {S("h2_ab_long"), S("many")};
    // Together with the name and the selector this makes 602 atoms. Only the start of the logged
    // line is compared below.
    for (int i = 0; i < 600; ++i)
        atoms.push_back(L(i));
    EXPECT_EQ(aeval(static_cast<long>(atoms.size()), atoms.data(), 0, nullptr, nullptr), rec.ptr());
    ASSERT_EQ(g_received.size(), 1u);
    EXPECT_EQ(g_received[0].substr(0, 26), "h2_ab_long many i0 i1 i2 i");
    // A count of zero returns null although the array holds atoms.
    EXPECT_EQ(aeval(0, atoms.data(), 0, nullptr, nullptr), nullptr);
}

TEST_F(atom_buffer_evaluation, at_most_nineteen_arguments_are_kept)
{
    named_receiver rec("h2_ab_many");
    std::vector<t_atom> args;
    // More arguments than are kept; "$1" and "$9" must still give the first and the ninth.
    for (int i = 1; i <= 25; ++i)
        args.push_back(L(i));
    held h;
    from_text(h, "h2_ab_many $1 $9");
    atombuf_eval(h.x, 25, args.data(), nullptr);
    EXPECT_EQ(g_received, (std::vector<std::string>{"h2_ab_many list i1 i9"}));
}

TEST_F(atom_buffer_evaluation, a_receiver_given_takes_the_first_message)
{
    named_receiver rec("h2_ab_given");
    named_receiver strict("h2_ab_strict", false);
    held h;
    // With a receiver passed in, the text starts with a message and not a name. It holds up to the
    // semicolon, so "bogus" goes to the strict receiver as well and is refused with a post. Then
    // "h2_ab_given" is looked up, and the call returns this last receiver.
    from_text(h, "1 2, bogus; h2_ab_given 3");
    console_capture cap;
    EXPECT_EQ(atombuf_eval(h.x, 0, nullptr, strict.ptr()), rec.ptr());
    EXPECT_EQ(g_received, (std::vector<std::string>{"h2_ab_strict list i1 i2", "h2_ab_given int i3"}));
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{"doesn't understand \"bogus\""}));
}

} // namespace
