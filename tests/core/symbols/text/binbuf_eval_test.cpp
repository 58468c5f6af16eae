/*
 * Checks how a buffer of atoms is run as messages: which object receives each one, which selector
 * it gets, how dollar atoms are filled in from arguments, and what is posted when something
 * doesn't fit. Tests turn text into a buffer, evaluate it, and compare the shared list g_received
 * and the captured console with what is expected. Since g_received grows until it is cleared,
 * loops clear it for each row. binbuf_make takes its arguments with $0 in the first place, while
 * binbuf_eval takes them from $1 on and supplies $0 and missing zeros itself.
 */
#include "core/symbols/text/binbuf.h"
#include "support/atom_builders.h"
#include "support/binbuf_helpers.h"
#include "support/console_capture.h"
#include "support/message_receiver.h"
#include "zov/atom.h"
#include "zov/binbuf.h"
#include "zov/class.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace zov_test;

namespace {

using zov_test::S;
using zov_test::L;
using zov_test::F;

using strings = std::vector<std::string>;

class binbuf_evaluation : public evaluation_fixture {};

TEST_F(binbuf_evaluation, without_a_receiver_the_first_symbol_names_it)
{
    named_receiver foo("h2_be_foo");
    // The 5 after the semicolon stands where a receiver's name should and is reported, yet the
    // result remains that of the message before it.
    binbuf_ptr b = binbuf_from_text("h2_be_foo bar 1; 5");
    console_capture cap;
    EXPECT_EQ(binbuf_eval(b.get(), 0, nullptr, nullptr), foo.ptr());
    EXPECT_EQ(g_received, strings{"h2_be_foo bar i1"});
    EXPECT_EQ(cap.rows(), (std::vector<console_row>{{1, 7, nullptr, "", "5: not a symbol"}}));
}

TEST_F(binbuf_evaluation, the_first_atom_chooses_the_selector)
{
    named_receiver r("h2_be_sel");
    struct row {
        const char *text;
        const char *received;
    };
    // A symbol in front is the selector itself. A number in front chooses it by type and count:
    // alone it gives int or float, with more atoms behind it list, and the number stays among the
    // arguments.
    const row rows[] = {
        {"1 2 3", "h2_be_sel list i1 i2 i3"}, {"7", "h2_be_sel int i7"},       {"-3", "h2_be_sel int i-3"},
        {"2.5", "h2_be_sel float d2.5"},      {"2.5 1", "h2_be_sel list d2.5 i1"}, {"bar 1", "h2_be_sel bar i1"},
        {"bar", "h2_be_sel bar"},             {"1 foo", "h2_be_sel list i1 s:foo"},
    };
    for (const row &x : rows) {
        g_received.clear();
        binbuf_ptr b = binbuf_from_text(x.text);
        EXPECT_EQ(binbuf_eval(b.get(), 0, nullptr, r.ptr()), r.ptr()) << x.text;
        EXPECT_EQ(g_received, strings{x.received}) << x.text;
    }
}

TEST_F(binbuf_evaluation, commas_keep_the_receiver_and_semicolons_end_it)
{
    named_receiver a("h2_be_a");
    named_receiver b("h2_be_b");
    struct row {
        const char *text;
        bool given;
        strings received;
    };
    // A receiver with nothing behind it sends no message, but a comma keeps it for what follows,
    // so "h2_be_a, q" sends q. After a semicolon the next atom is a name again, even when a
    // receiver was given: in "1; h2_be_b 2" the given one gets 1 alone. Empty messages between
    // separators add nothing.
    const row rows[] = {
        {"h2_be_a x, y 2; h2_be_b z", false, {"h2_be_a x", "h2_be_a y i2", "h2_be_b z"}},
        {", , h2_be_a q", false, {"h2_be_a q"}},
        {"h2_be_a, q", false, {"h2_be_a q"}},
        {"h2_be_a; ; h2_be_b 1", false, {"h2_be_b int i1"}},
        {"1; h2_be_b 2", true, {"h2_be_a int i1", "h2_be_b int i2"}},
        {"1,, 2", true, {"h2_be_a int i1", "h2_be_a int i2"}},
    };
    for (const row &r : rows) {
        g_received.clear();
        binbuf_ptr buf = binbuf_from_text(r.text);
        binbuf_eval(buf.get(), 0, nullptr, r.given ? a.ptr() : nullptr);
        EXPECT_EQ(g_received, r.received) << r.text;
    }
}

TEST_F(binbuf_evaluation, receiver_errors_skip_to_the_next_separator)
{
    named_receiver a("h2_be_ra");
    named_receiver ab("h2_be_rab");
    // The first entry is $0, so $1 is h2_be_ra and $2 is 5, and with five entries $7 is out of
    // range.
    t_atom argv[] = {L(1234), S("h2_be_ra"), L(5), F(2.5), S("h2_be_unbound")};
    struct row {
        const char *text;
        strings received;
        strings posts;
    };
    // A comma after a failed receiver leaves none in force, so in the first row y is looked up as
    // a name and fails too, and only the name after the semicolon succeeds. $1b joins the
    // argument's text and b into h2_be_rab before the lookup. A long is quoted by value in the
    // report, a float as a question mark.
    const row rows[] = {
        {"h2_be_nobody x, y; h2_be_ra z", {"h2_be_ra z"}, {"h2_be_nobody: no such object", "y: no such object"}},
        {"$1 x", {"h2_be_ra x"}, {}},
        {"$2 x", {}, {"5: not a symbol"}},
        {"$3 x", {}, {"?: not a symbol"}},
        {"$4 x", {}, {"h2_be_unbound: no such object"}},
        {"$7 x; h2_be_ra y", {"h2_be_ra y"}, {"$7: argument out of range"}},
        {"$1b y", {"h2_be_rab y"}, {}},
        {"$9-x y", {}, {"$9-x: argument out of range"}},
        {"$4-x y", {}, {"h2_be_unbound-x: no such object"}},
        {"5 x", {}, {"5: not a symbol"}},
        {"2.5 x", {}, {"?: not a symbol"}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        g_received.clear();
        binbuf_ptr b = binbuf_from_text(r.text);
        console_capture cap;
        binbuf_make(b.get(), 5, argv, nullptr);
        EXPECT_EQ(g_received, r.received);
        EXPECT_EQ(cap.texts(), r.posts);
    }
    binbuf_ptr object_first = new_binbuf();
    t_atom atoms[] = {S("x"), S("y")};
    // This overwrites the x, so the buffer begins with an object, which cannot name a receiver.
    atom_setobj(atoms, object_first.get());
    binbuf_insq(object_first.get(), 2, atoms, 0, 0);
    console_capture cap;
    binbuf_make(object_first.get(), 0, nullptr, nullptr);
    EXPECT_EQ(cap.texts(), strings{"binbuf: not a symbol"});
}

TEST_F(binbuf_evaluation, arguments_take_the_place_of_dollar_atoms)
{
    named_receiver r("h2_be_args");
    t_atom argv[] = {L(1234), S("h2_be_args"), L(5), F(2.5)};
    struct row {
        const char *text;
        const char *received;
        strings posts;
    };
    // An argument out of range is reported but the message still goes out: $7 stays as the symbol
    // $7, while $8-x loses its dollar and becomes 8-x. Inside a symbol numbers turn into text, 5
    // as 5-x and 2.5 with two decimals as 2.50-x.
    const row rows[] = {
        {"set $2 $3 $1", "h2_be_args set i5 d2.5 s:h2_be_args", {}},
        {"$2", "h2_be_args int i5", {}},
        {"set $7", "h2_be_args set s:$7", {"\"$\" variable out of range"}},
        {"set $1-x $8-x", "h2_be_args set s:h2_be_args-x s:8-x", {"\"$\" variable out of range"}},
        {"set $2-x $3-x", "h2_be_args set s:5-x s:2.50-x", {}},
        {"set $0-x", "h2_be_args set s:1234-x", {}},
    };
    for (const row &x : rows) {
        SCOPED_TRACE(x.text);
        g_received.clear();
        binbuf_ptr b = binbuf_from_text(x.text);
        console_capture cap;
        binbuf_make(b.get(), 4, argv, r.ptr());
        EXPECT_EQ(g_received, strings{x.received});
        EXPECT_EQ(cap.texts(), x.posts);
    }
}

TEST_F(binbuf_evaluation, eval_pads_missing_arguments_with_zeros)
{
    named_receiver r("h2_be_pad");
    binbuf_ptr b = binbuf_from_text("set $1 $2 $3 $9");
    t_atom two[] = {L(7), S("foo")};
    // The two arguments become $1 and $2, while $3 and $9 read as 0 instead of being out of range.
    binbuf_eval(b.get(), 2, two, r.ptr());
    binbuf_eval(b.get(), 0, nullptr, r.ptr());
    EXPECT_EQ(g_received, (strings{"h2_be_pad set i7 s:foo i0 i0", "h2_be_pad set i0 i0 i0 i0"}));

    g_received.clear();
    binbuf_ptr lone = binbuf_from_text("$1");
    binbuf_eval(lone.get(), 0, nullptr, r.ptr());
    EXPECT_EQ(g_received, strings{"h2_be_pad int i0"});
    g_received.clear();
    // binbuf_make does no padding, so the same buffer without arguments keeps $1 as a symbol,
    // which then serves as the selector, and the missing argument is reported.
    console_capture cap;
    binbuf_make(lone.get(), 0, nullptr, r.ptr());
    EXPECT_EQ(g_received, strings{"h2_be_pad $1"});
    EXPECT_EQ(cap.texts(), strings{"\"$\" variable out of range"});
}

TEST_F(binbuf_evaluation, each_evaluation_gets_a_dollar_zero_of_its_own)
{
    named_receiver r("h2_be_zero");
    // $0 comes from a running number that goes up by one with each evaluation: if the first name
    // is 1005-x, the next is 1006-x. Names built on it thus differ from one evaluation to the
    // next.
    binbuf_ptr b = binbuf_from_text("set $0-x");
    binbuf_eval(b.get(), 0, nullptr, r.ptr());
    binbuf_eval(b.get(), 0, nullptr, r.ptr());
    ASSERT_EQ(g_received.size(), 2u);
    const std::string prefix = "h2_be_zero set s:";
    // atol stops at the dash. The comparison that rebuilds the first text from its number makes
    // sure nothing but digits and "-x" was there.
    const long first = std::atol(g_received[0].substr(prefix.size()).c_str());
    const long second = std::atol(g_received[1].substr(prefix.size()).c_str());
    EXPECT_GE(first, 1000);
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(g_received[0], prefix + std::to_string(first) + "-x");

    // argpad fills ten places, $0 and nine arguments: of twelve given the first nine are kept, and
    // a single one is followed by eight zeros. It draws on the same running number as the
    // evaluations above, hence second + 1 and second + 2; another evaluation in between would
    // shift them.
    t_atom padded[10];
    long count = 0;
    t_atom twelve[12];
    for (int i = 0; i < 12; ++i)
        twelve[i] = L(i + 1);
    argpad(12, twelve, &count, padded);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(padded[0].a_w.w_long, second + 1);
    EXPECT_EQ(atoms_text_of(9, padded + 1), "i1 i2 i3 i4 i5 i6 i7 i8 i9");
    argpad(1, twelve, &count, padded);
    EXPECT_EQ(padded[0].a_w.w_long, second + 2);
    EXPECT_EQ(atoms_text_of(9, padded + 1), "i1 i0 i0 i0 i0 i0 i0 i0 i0");
}

TEST_F(binbuf_evaluation, messages_that_cannot_be_sent_are_dropped)
{
    named_receiver r("h2_be_drop");
    binbuf_ptr with_object = new_binbuf();
    // The long 0 holds the place that atom_setobj fills next, so the buffer reads set, x, an
    // object, a comma, after. The object drops the whole first message, not just that argument,
    // and the comma lets the next one through to the same receiver.
    t_atom atoms[] = {S("set"), S("x"), L(0), S("after")};
    atom_setobj(atoms + 2, with_object.get());
    t_atom comma;
    comma.a_type = ATOM_COMMA;
    comma.a_w.w_long = 0;
    binbuf_insq(with_object.get(), 3, atoms, 0, 0);
    binbuf_insq(with_object.get(), 1, &comma, 0, 0);
    binbuf_insq(with_object.get(), 1, atoms + 3, 0, 0);
    console_capture cap;
    EXPECT_EQ(binbuf_eval(with_object.get(), 0, nullptr, r.ptr()), r.ptr());
    EXPECT_EQ(g_received, strings{"h2_be_drop after"});
    EXPECT_EQ(cap.texts(), strings{"binbuf: bad argument"});

    g_received.clear();
    cap.clear();
    // Here the object arrives through $1 in the selector's place, which is reported in other
    // words. The 3 after the comma is still sent.
    t_atom argv[] = {L(0), L(0)};
    atom_setobj(argv + 1, with_object.get());
    binbuf_ptr object_selector = binbuf_from_text("$1 2, 3");
    binbuf_make(object_selector.get(), 2, argv, r.ptr());
    EXPECT_EQ(g_received, strings{"h2_be_drop int i3"});
    EXPECT_EQ(cap.texts(), strings{"badly formed message"});
}

TEST_F(binbuf_evaluation, the_stack_bounds_each_message)
{
    named_receiver r("h2_be_stack");
    // A limit of 2 is too small for the three atoms a b c, so that message is dropped and
    // evaluation goes on after the semicolon. With the 0 passed further down, a message with 1000
    // arguments gets through.
    binbuf_ptr b = binbuf_from_text("a b c; h2_be_stack ok");
    console_capture cap;
    binbuf_eval_dynamic(b.get(), 0, nullptr, r.ptr(), 2);
    EXPECT_EQ(g_received, strings{"h2_be_stack ok"});
    EXPECT_EQ(cap.texts(), strings{"Message stack overflow"});

    g_received.clear();
    std::string text = "many";
    for (int i = 0; i < 1000; ++i)
        text += " " + std::to_string(i);
    binbuf_ptr big = binbuf_from_text(text);
    EXPECT_EQ(binbuf_eval_dynamic(big.get(), 0, nullptr, r.ptr(), 0), r.ptr());
    ASSERT_EQ(g_received.size(), 1u);
    // The last nine characters are the last two arguments, which shows that the end was not cut
    // off.
    EXPECT_EQ(g_received[0].substr(g_received[0].size() - 9), "i998 i999");
}

TEST_F(binbuf_evaluation, the_result_is_that_of_the_last_message)
{
    named_receiver strict("h2_be_strict", false);
    // Both buffers send the same two messages and only the order differs: with 1 last the result
    // is the receiver, with bogus last it is null. An empty buffer sends nothing and gives null
    // even though a receiver is passed in.
    binbuf_ptr understood_last = binbuf_from_text("bogus, 1");
    binbuf_ptr misunderstood_last = binbuf_from_text("1, bogus");
    console_capture cap;
    EXPECT_EQ(binbuf_eval(understood_last.get(), 0, nullptr, strict.ptr()), strict.ptr());
    EXPECT_EQ(binbuf_eval(misunderstood_last.get(), 0, nullptr, strict.ptr()), nullptr);
    ASSERT_EQ(cap.texts(), (strings{"doesn't understand \"bogus\"", "doesn't understand \"bogus\""}));
    EXPECT_EQ(cap.rows()[0].object, strict.ptr());
    binbuf_ptr empty = new_binbuf();
    EXPECT_EQ(binbuf_eval(empty.get(), 0, nullptr, strict.ptr()), nullptr);
}

// A method that makes an object through the new-object receiver, as box
// creation does, and one that answers another object.
t_object *s_made = nullptr;

// Plays the constructor: it makes nothing new and hands out the object the test has put in s_made.
void *make_it(t_symbol *, long, t_atom *)
{
    return s_made;
}

// Sends the constructor's message to g_zov_qnewobj instead of calling make_it directly, since
// loadeval is to tell objects made that way from other results. The method entry is static, built
// on the first call and kept for later ones.
void *maker_make(t_object *, t_symbol *, long, t_atom *)
{
    static messlist ctor = {gensym("h2_be_made"), as_method(make_it), {ATOM_VARARGS}};
    return typedmess_fun(g_zov_qnewobj, &ctor, ctor.m_sym, 0, nullptr);
}

TEST_F(binbuf_evaluation, loadeval_answers_only_an_object_made_by_a_constructor)
{
    named_receiver other("h2_be_other");
    named_receiver made("h2_be_made");
    t_class *c = class_new("h2_be_maker_class", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    class_addmethod(c, as_method(maker_make), "make", ATOM_VARARGS, 0);
    class_register(gensym("nobox"), c);
    auto *maker = static_cast<t_object *>(object_alloc(c));
    // The binding lets the text address the maker by name. It is undone before the object is
    // freed, or the symbol would point at freed memory.
    gensym("h2_be_maker")->s_thing = maker;
    s_made = static_cast<t_object *>(made.ptr());

    binbuf_ptr makes = binbuf_from_text("h2_be_other x; h2_be_maker make");
    EXPECT_EQ(binbuf_loadeval(makes.get(), 0, nullptr, nullptr), made.ptr());
    // The constructor runs first and an ordinary message last, so there is no answer although an
    // object was made. In the buffer before, the order is the other way round and the made object
    // is returned.
    binbuf_ptr made_then_other = binbuf_from_text("h2_be_maker make; h2_be_other x");
    // Cleared so that nothing left there by the first evaluation can count in the second.
    g_zov_newest = nullptr;
    EXPECT_EQ(binbuf_loadeval(made_then_other.get(), 0, nullptr, nullptr), nullptr);
    binbuf_ptr table = binbuf_from_text("table 1 2 3");
    EXPECT_EQ(binbuf_loadeval(table.get(), 0, nullptr, nullptr), nullptr) << "no table objects in this build";

    gensym("h2_be_maker")->s_thing = nullptr;
    object_free(maker);
}

// The old-format loader follows a file's records by their receivers: each
// message's, a message after a comma included.
TEST_F(binbuf_evaluation, a_watched_loadeval_tells_each_record_its_receiver)
{
    named_receiver a("h2_be_wa");
    named_receiver b("h2_be_wb");
    std::vector<void *> seen;
    // Without captures the lambda converts to a plain function pointer, so the vector travels
    // through the void pointer argument.
    auto watch = [](void *arg, void *receiver) { static_cast<std::vector<void *> *>(arg)->push_back(receiver); };
    binbuf_ptr text = binbuf_from_text("h2_be_wa x, y; h2_be_nobody z; h2_be_wb w; $1 v");
    t_atom argv[] = {L(0), S("h2_be_wa")};
    console_capture cap;
    g_received.clear();
    EXPECT_EQ(binbuf_loadeval_watched(text.get(), 2, argv, watch, &seen), nullptr);
    // The unknown h2_be_nobody is told as null, which keeps the calls in step with the records
    // although nothing is sent for it. $1 is resolved first, so the last call gets the object
    // behind h2_be_wa.
    EXPECT_EQ(seen, (std::vector<void *>{a.ptr(), a.ptr(), nullptr, b.ptr(), a.ptr()}));
    EXPECT_EQ(g_received, (strings{"h2_be_wa x", "h2_be_wa y", "h2_be_wb w", "h2_be_wa v"}));
}

TEST_F(binbuf_evaluation, a_message_may_evaluate_or_change_buffers_on_the_way)
{
    named_receiver r("h2_be_nest");
    binbuf_ptr inner = binbuf_from_text("h2_be_nest inner 1");
    binbuf_ptr outer = binbuf_from_text("h2_be_nest hook; h2_be_nest outer 2");
    // The hook runs before its own message is recorded, which is why inner comes first in the
    // list. The inner buffer sends no hook message, so the nesting ends after one level.
    g_hook = [&] { binbuf_eval(inner.get(), 0, nullptr, nullptr); };
    binbuf_eval(outer.get(), 0, nullptr, nullptr);
    EXPECT_EQ(g_received, (strings{"h2_be_nest inner i1", "h2_be_nest hook", "h2_be_nest outer i2"}));

    g_received.clear();
    binbuf_ptr self = binbuf_from_text("h2_be_nest hook; h2_be_nest never 3 4 5 6 7 8 9");
    // Emptying the buffer during its own evaluation ends that evaluation after the current
    // message, so the longer second one is not sent.
    g_hook = [&] { binbuf_clear(self.get()); };
    binbuf_eval(self.get(), 0, nullptr, nullptr);
    EXPECT_EQ(g_received, strings{"h2_be_nest hook"});
}

} // namespace
