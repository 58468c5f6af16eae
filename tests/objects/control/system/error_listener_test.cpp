/*
 * Checks an error object and the dispatch calls beneath it by comparing the rows they send,
 * written as text. The control_box tests raise errors through error() or error_dispatch() and
 * collect the output with control_box::take(). The ordering test subscribes plain objects instead
 * and reads g_received directly, which SetUp empties before each test.
 */
#include "objects/control/system/error_listener.h"

#include "support/control_box.h"
#include "support/listening_console.h"
#include "zov/post.h"

#include <gtest/gtest.h>

namespace {

using namespace zov_test;

class ErrorListenerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        error_initclass();
    }
    void SetUp() override { g_received.clear(); }
};

TEST_F(ErrorListenerTest, a_listening_error_object_sends_every_error_row)
{
    listening_console table;
    control_box listener("error", {L(1)});
    // Made without the argument 1, so it has to stay silent: the one row expected below belongs to
    // the listener.
    control_box quiet("error", {}, "q");
    error("bad thing %d", 7);
    post("not an error");
    object_warn(nullptr, "nor a warning");
    // The formatted text "bad thing 7" is split at its spaces into atoms, and the 7 arrives as an
    // int. The post and the warning leave no row.
    EXPECT_EQ(control_box::take(), lines{"o0 error s:bad s:thing i7"});
    listener.send("int", {L(0)});
    error("again");
    EXPECT_EQ(control_box::take(), lines{});
    // A nonzero float switches listening back on. The error "again", raised while it was off, is
    // not delivered late.
    listener.send("float", {F(2.5)});
    error("back");
    EXPECT_EQ(control_box::take(), lines{"o0 error s:back"});
}

TEST_F(ErrorListenerTest, a_row_of_an_object_starts_with_its_name)
{
    control_box listener("error", {L(1)});
    control_box source("error");
    // The name and a colon form one symbol, "thing:", and 2.5 in the text becomes a float atom.
    // With a null object the name "ignored" is left out of the row.
    error_dispatch(source.get(), "thing", "went 2.5 wrong");
    error_dispatch(nullptr, "ignored", "no object");
    EXPECT_EQ(control_box::take(), (lines{"o0 error s:thing: s:went d2.5 s:wrong", "o0 error s:no s:object"}));
}

TEST_F(ErrorListenerTest, the_error_message_passes_through_unchanged)
{
    control_box listener("error");
    // The message goes out with its own selector and atoms although no argument turned listening
    // on.
    listener.send("error", {S("foo"), L(1)});
    EXPECT_EQ(control_box::take(), lines{"o0 error s:foo i1"});
}

struct subscriber {
    t_object ob;
    const char *name;
};

void *subscriber_error(subscriber *x, t_symbol *, long ac, t_atom *av)
{
    g_received.push_back(std::string(x->name) + " " + atoms_text_of(ac, av));
    if (g_hook)
        g_hook();
    return nullptr;
}

TEST_F(ErrorListenerTest, subscribers_hear_in_the_order_added_and_may_leave_during_a_dispatch)
{
    static t_class *c = [] {
        t_class *made = class_new("el_subscriber", nullptr, nullptr, sizeof(subscriber), nullptr, 0);
        class_addmethod(made, as_method(subscriber_error), "error", ATOM_VARARGS, 0);
        class_register(gensym("nobox"), made);
        return made;
    }();
    auto *a = static_cast<subscriber *>(object_alloc(c));
    auto *b = static_cast<subscriber *>(object_alloc(c));
    a->name = "a";
    b->name = "b";
    error_subscribe(&a->ob);
    error_subscribe(&b->ob);
    // The hook runs inside the dispatch, after each row is recorded, so a leaves during its own
    // turn. b must still hear "first", and only b hears "after".
    g_hook = [&] { error_unsubscribe(&a->ob); };
    error_dispatch(nullptr, "", "first");
    g_hook = nullptr;
    error_dispatch(nullptr, "", "after");
    error_unsubscribe(&b->ob);
    error_dispatch(nullptr, "", "gone");
    EXPECT_EQ(g_received, (lines{"a s:first", "b s:first", "b s:after"}));
    object_free(a);
    object_free(b);
}

TEST_F(ErrorListenerTest, a_long_name_is_cut)
{
    control_box listener("error", {L(1)});
    control_box source("error");
    // Of the 600 characters 510 are kept; the colon and the whole error text still follow them.
    const std::string name(600, 'n');
    error_dispatch(source.get(), name.c_str(), "x");
    const lines got = control_box::take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], "o0 error s:" + std::string(510, 'n') + ": s:x");
}

}
