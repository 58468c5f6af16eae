/*
 * Checks that a message declared private becomes reachable by typed sends once a typed wrapper is
 * registered under its name. The test class has two private methods and a wrapper for just one of
 * them, so the wrapped name shows the working path and the bare one the refusal. Which function
 * ran is read back from the recorder state, g_got and g_calls.
 */
#include "support/dispatch_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zov_test;

class typed_wrapper : public dispatch_fixture {
};

/* Typed wrappers. */

void *wrapper_method(void *x, t_atom_long v)
{
    // The prefix tells the two routes apart: 12 sent through the wrapper records "wrapped i12",
    // while 3 passed straight to the private method records "private 3".
    record(x, "wrapped " + describe(v));
    return kResult;
}

TEST_F(typed_wrapper, private_methods_take_messages_only_through_a_typed_wrapper)
{
    t_class *c = make_class("private");
    class_addmethod(c, fn_cast<method>(&private_method), "secret", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(&private_method), "hidden", ATOM_PRIVATE, 0);
    EXPECT_EQ(class_addtypedwrapper(c, fn_cast<method>(&wrapper_method), "secret", ATOM_LONG, 0), ERR_NONE);
    registered(c);
    t_object *x = static_cast<t_object *>(object_alloc(c));
    t_atom v = along(12);

    messlist *w = class_typedwrapper_get(c, gensym("secret"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->m_sym, gensym("secret"));
    EXPECT_EQ(w->m_type[0], ATOM_LONG);
    EXPECT_EQ(w->m_type[1], ATOM_NONE);
    EXPECT_EQ(object_typedwrapper_get(x, gensym("secret")), w);
    EXPECT_EQ(class_typedwrapper_get(c, gensym("hidden")), nullptr);
    EXPECT_EQ(typedmess_lookup_quiet(x, gensym("secret"), 1), w);

    EXPECT_EQ(typedmess(x, gensym("secret"), 1, &v), kResult);
    EXPECT_EQ(g_got, "wrapped i12");
    // Starting as a long lets the ATOM_NONE check below prove that the call wrote the return atom.
    t_atom rv = along(1);
    EXPECT_EQ(object_method_typed(x, gensym("secret"), 1, &v, &rv), ERR_NONE);
    EXPECT_EQ(g_got, "wrapped i12");
    EXPECT_EQ(rv.a_type, ATOM_NONE);

    // The g_calls check below needs a count that starts from zero.
    reset();
    console_capture cap;
    EXPECT_EQ(object_method_typed(x, gensym("hidden"), 1, &v, nullptr), ERR_FAILED);
    EXPECT_EQ(typedmess(x, gensym("hidden"), 1, &v), nullptr);
    EXPECT_EQ(g_calls, 0);
    EXPECT_EQ(posts(cap), (std::vector<posted>{{POST_KIND_BUG, nullptr, "unknown message argument type"},
                                               {POST_KIND_ERROR, x, "bad arguments for message \"hidden\""}}));
    // A direct call reaches the private function itself.
    EXPECT_EQ(direct(x, gensym("secret"), (void *)3), kResult);
    EXPECT_EQ(g_got, "private 3");

    EXPECT_EQ(class_addtypedwrapper(nullptr, fn_cast<method>(&wrapper_method), "secret", ATOM_LONG, 0), ERR_BAD_POINTER);
    EXPECT_EQ(class_typedwrapper_get(nullptr, gensym("secret")), nullptr);
    object_free(x);
}

}
