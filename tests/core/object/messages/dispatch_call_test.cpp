/*
 * Sends messages to small test classes and checks what arrives and what comes back, for direct
 * calls, typed calls, object values and the helpers that build atom lists. The receiving methods
 * write their arguments as text into the shared g_got and return marker values such as kResult or
 * 9, so a test can tell which method ran and whether its result was passed on. g_got outlives a
 * call, so the table loops that check it call reset() first; otherwise text from an earlier row
 * could stand in for a call that never happened. Objects are freed by the test that allocated
 * them.
 */
#include "support/dispatch_recorder.h"

#include "zov/attr.h"
#include "zov/obex.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

// Adds nothing of its own: TEST_F takes the suite name from a fixture class, so this gives the
// tests here a suite name on top of dispatch_fixture.
class dispatch_call : public dispatch_fixture {
};

/* Direct calls. */

TEST_F(dispatch_call, direct_calls_pass_eight_arguments_in_order)
{
    t_class *c = make_class("direct");
    class_addmethod(c, fn_cast<method>(&eight_method), "eight", ATOM_PRIVATE, 0);
    registered(c);
    t_object *x = static_cast<t_object *>(object_alloc(c));
    // Eight different values, 11 to 18, carried as pointers. Since no two are equal, a swapped,
    // dropped or repeated argument changes the recorded text.
    void *p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = reinterpret_cast<void *>(static_cast<uintptr_t>(i + 11));
    EXPECT_EQ(object_method_imp(x, gensym("eight"), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]), kResult);
    EXPECT_EQ(g_got, "11,12,13,14,15,16,17,18,");
    EXPECT_EQ(object_method(x, gensym("eight"), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]), kResult);
    EXPECT_EQ(g_got, "11,12,13,14,15,16,17,18,");

    broken_object bad;
    console_capture cap;
    // Four refused calls but three posts: the null selector warns with x as the object, the broken
    // and the null target each warn with a null object, and the unknown selector returns nullptr
    // without a post. The expected list is in call order, so reordering these lines means
    // reordering it too.
    EXPECT_EQ(object_method_imp(x, nullptr, 0, 0, 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(object_method_imp(bad.ptr(), gensym("eight"), 0, 0, 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(object_method_imp(nullptr, gensym("eight"), 0, 0, 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(object_method_imp(x, gensym("unknown"), 0, 0, 0, 0, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(posts(cap), (std::vector<posted>{{POST_KIND_WARNING, x, "trying to call NULL method"},
                                               {POST_KIND_WARNING, nullptr, "method eight called on invalid object"},
                                               {POST_KIND_WARNING, nullptr, "method eight called on invalid object"}}));
    object_free(x);
}

/* Typed calls with a result atom. */

TEST_F(dispatch_call, typed_calls_choose_the_call_by_the_first_type)
{
    t_class *c = make_class("typed");
    // One recording method stands behind four selectors with three different first types, so a
    // difference in outcome among them comes from the type in the entry and not from the function.
    class_addmethod(c, fn_cast<method>(&varargs_result_method), "list", ATOM_VARARGS, 0);
    class_addmethod(c, fn_cast<method>(&varargs_result_method), "vres", ATOM_VARARGS_RESULT, 0);
    class_addmethod(c, fn_cast<method>(&varargs_result_method), "code65", 65, 0);
    class_addmethod(c, fn_cast<method>(&typed_method<t_atom_long>), "int", ATOM_LONG, 0);
    class_addmethod(c, fn_cast<method>(&private_method), "priv", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(&varargs_result_method), "word", ATOM_VARARGS, 0);
    registered(c);
    t_object *x = static_cast<t_object *>(object_alloc(c));

    t_atom nums[] = {along(1), along(2), along(3)};
    t_atom worded[] = {asym("word"), afloat(0.5)};
    // One call and its expected outcome. with_rv decides whether a result atom is passed; rv_type
    // is compared only when it is, so in the other rows its value has no effect.
    struct row {
        const char *what;
        t_symbol *s;
        t_atom *av;
        long ac;
        bool with_rv;
        t_zov_err result;
        std::string got;
        short rv_type;
    };
    // With a null selector the atoms choose it: numbers, or no atoms, go to list, while word 0.5
    // uses its leading symbol as the selector and passes just 0.5, recorded as word:d0.5. An
    // ATOM_VARARGS entry reports ERR_NONE instead of the method's 9, yet the result atom is
    // filled. An ATOM_VARARGS_RESULT entry does hand back 9, and without a result atom it fails
    // and the method isn't called, as the empty text shows.
    const row rows[] = {
        {"null selector with numbers is a list", nullptr, nums, 3, true, ERR_NONE, "list:i1 i2 i3", ATOM_LONG},
        {"null selector takes a leading symbol", nullptr, worded, 2, true, ERR_NONE, "word:d0.5", ATOM_LONG},
        {"null selector without atoms is a list", nullptr, nullptr, 0, false, ERR_NONE, "list:", ATOM_NONE},
        {"variable with result and a result atom", gensym("vres"), nums, 1, true, 9, "vres:i1", ATOM_LONG},
        {"variable with result, no result atom", gensym("vres"), nums, 1, false, ERR_FAILED, "", ATOM_NONE},
        {"code 65 is called like variable arguments", gensym("code65"), nums, 2, true, ERR_NONE, "code65:i1 i2",
         ATOM_LONG},
        {"typed", gensym("int"), nums, 1, true, ERR_NONE, "i1", ATOM_NONE},
        {"private", gensym("priv"), nums, 1, true, ERR_FAILED, "", ATOM_NONE},
    };
    for (const auto &r : rows) {
        // The rows that expect empty text depend on this: without it, the text of the previous row
        // would still be in g_got.
        reset();
        // Starts as a symbol so that an untouched result atom would be noticed. The typed and
        // private rows expect ATOM_NONE, so the atom has to be cleared even when the method gives
        // no result or isn't called.
        t_atom rv = asym("stale");
        EXPECT_EQ(object_method_typed(x, r.s, r.ac, r.av, r.with_rv ? &rv : nullptr), r.result) << r.what;
        EXPECT_EQ(g_got, r.got) << r.what;
        if (r.with_rv) {
            EXPECT_EQ(rv.a_type, r.rv_type) << r.what;
        }
    }

    // The same through a given entry.
    reset();
    t_atom rv;
    // Here the entry is looked up beforehand and passed in, and the call gives the same 9 and 77
    // as a send by name. A null entry is refused with ERR_FAILED.
    EXPECT_EQ(object_method_typedfun(x, class_fastmess(c, gensym("vres")), gensym("vres"), 1, nums, &rv), 9);
    EXPECT_EQ(rv.a_w.w_long, 77);
    EXPECT_EQ(object_method_typedfun(x, nullptr, gensym("vres"), 1, nums, &rv), ERR_FAILED);

    // The capture starts here, so the posts compared below come from the next two calls alone.
    console_capture cap;
    EXPECT_EQ(object_method_typed(nullptr, gensym("int"), 1, nums, &rv), ERR_FAILED);
    EXPECT_EQ(object_method_typed(x, gensym("missing"), 1, nums, &rv), ERR_FAILED);
    // rv held the long 77 after the vres call; an unknown selector must leave it empty, not with
    // an older result.
    EXPECT_EQ(rv.a_type, ATOM_NONE);
    EXPECT_EQ(posts(cap), (std::vector<posted>{{POST_KIND_WARNING, nullptr, "method int called on invalid object"},
                                               {POST_KIND_ERROR, x, "doesn't understand \"missing\""}}));
    object_free(x);
}

/* Object values. */

struct valued {
    // Has to be the first member: the object calls treat a pointer to this struct as a pointer to
    // its t_object header.
    t_object ob;
    t_atom_long value;
};

// ac and av are both input and output. A zero count or a null pointer on entry makes it allocate
// one atom, which the caller must release with sysmem_freeptr; otherwise it writes into the
// caller's buffer, which needs room for one atom.
t_zov_err valued_get(valued *x, long *ac, t_atom **av)
{
    // The incoming count has to be tested before it is set to 1 below, or a zero count with a
    // leftover pointer would be taken for a buffer the caller supplied.
    if (!*ac || !*av) {
        *av = static_cast<t_atom *>(sysmem_newptr(sizeof(t_atom)));
    }
    *ac = 1;
    atom_setlong(*av, x->value);
    return ERR_NONE;
}

// Uses the first atom and ignores the rest. An empty list fails before av is read and leaves the
// stored value as it was.
t_zov_err valued_set(valued *x, long ac, t_atom *av)
{
    if (ac < 1)
        return ERR_FAILED;
    x->value = atom_getlong(av);
    return ERR_NONE;
}

// Leaves the buffer handling to valued_get, then adds extra, an integer carried in the pointer,
// straight to the atom's long. That works because valued_get has just stored a long there.
// Returning 5 marks this getter, since the plain one returns ERR_NONE.
t_zov_err valued_get_ext(valued *x, long *ac, t_atom **av, void *extra)
{
    valued_get(x, ac, av);
    (*av)->a_w.w_long += reinterpret_cast<intptr_t>(extra);
    return 5;
}

// Stores first and multiplies afterwards: 3 with an extra of 10 becomes 30. Returning 6 marks this
// setter, as 5 marks the extended getter.
t_zov_err valued_set_ext(valued *x, long ac, t_atom *av, void *extra)
{
    valued_set(x, ac, av);
    x->value *= reinterpret_cast<intptr_t>(extra);
    return 6;
}

// Both classes have the plain getter and setter, but only ext has the extended pair, so the same
// extended calls on v and e tell falling back from extending.
TEST_F(dispatch_call, values_are_read_and_written_through_their_methods)
{
    t_class *c = class_new("dispatch_test_valued", nullptr, nullptr, sizeof(valued), nullptr, 0);
    class_addmethod(c, fn_cast<method>(&valued_get), "getvalueof", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(&valued_set), "setvalueof", ATOM_PRIVATE, 0);
    registered(c);
    t_class *ext = class_new("dispatch_test_valued_ext", nullptr, nullptr, sizeof(valued), nullptr, 0);
    class_addmethod(ext, fn_cast<method>(&valued_get), "getvalueof", ATOM_PRIVATE, 0);
    class_addmethod(ext, fn_cast<method>(&valued_set), "setvalueof", ATOM_PRIVATE, 0);
    class_addmethod(ext, fn_cast<method>(&valued_get_ext), "getvalueof_ext", ATOM_PRIVATE, 0);
    class_addmethod(ext, fn_cast<method>(&valued_set_ext), "setvalueof_ext", ATOM_PRIVATE, 0);
    registered(ext);
    auto *v = static_cast<valued *>(object_alloc(c));
    auto *e = static_cast<valued *>(object_alloc(ext));

    t_atom three = along(3);
    EXPECT_EQ(object_setvalueof(v, 1, &three), ERR_NONE);
    EXPECT_EQ(v->value, 3);
    // A zero count and a null pointer ask the getter to allocate, so the test owns av afterwards
    // and frees it once the value is read.
    long ac = 0;
    t_atom *av = nullptr;
    EXPECT_EQ(object_getvalueof(v, &ac, &av), ERR_NONE);
    ASSERT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), 3);
    sysmem_freeptr(av);

    // Without extended methods the plain ones answer.
    EXPECT_EQ(object_setvalueof_ext(v, 1, &three, (void *)10), ERR_NONE);
    // Still 3 and not 30: the plain setter has no parameter for the extra, so the 10 has no
    // effect.
    EXPECT_EQ(v->value, 3);
    t_atom mine;
    // Now av points at an atom on the stack and the count says there is room for one. The getter
    // must write there: av has to come back unchanged, and there is nothing to free.
    ac = 1;
    av = &mine;
    EXPECT_EQ(object_getvalueof_ext(v, &ac, &av, (void *)10), ERR_NONE);
    EXPECT_EQ(av, &mine);
    EXPECT_EQ(atom_getlong(&mine), 3);

    EXPECT_EQ(object_setvalueof_ext(e, 1, &three, (void *)10), 6);
    EXPECT_EQ(e->value, 30);
    // ac and av still describe mine, so the result lands there: the stored 30 plus an extra of 2
    // gives 32.
    EXPECT_EQ(object_getvalueof_ext(e, &ac, &av, (void *)2), 5);
    EXPECT_EQ(atom_getlong(&mine), 32);

    // The pointers are nulled one at a time, and each case must give ERR_BAD_POINTER: the count,
    // the atom pointer, the object, and the atoms to be set. Calling object_getvalueof_default
    // directly with a null count is refused in the same way.
    EXPECT_EQ(object_getvalueof(v, nullptr, &av), ERR_BAD_POINTER);
    EXPECT_EQ(object_getvalueof(v, &ac, nullptr), ERR_BAD_POINTER);
    EXPECT_EQ(object_getvalueof(nullptr, &ac, &av), ERR_BAD_POINTER);
    EXPECT_EQ(object_setvalueof(nullptr, 1, &three), ERR_BAD_POINTER);
    EXPECT_EQ(object_setvalueof(v, 1, nullptr), ERR_BAD_POINTER);
    EXPECT_EQ(object_getvalueof_default(v, nullptr, &av), ERR_BAD_POINTER);
    object_free(v);
    object_free(e);
}

TEST_F(dispatch_call, objects_without_a_value_answer_with_their_class_name)
{
    t_class *c = class_new("dispatch_test_plain", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    registered(c);
    // Longer than the answer may be. The expected text stops at 255 characters: 8 for the word
    // object, a space and the opening parenthesis, then 247 letters, with no closing parenthesis.
    const std::string long_name(300, 'n');
    t_class *l = class_new(long_name.c_str(), nullptr, nullptr, sizeof(t_object), nullptr, 0);
    t_object *x = static_cast<t_object *>(object_alloc(c));
    t_object *y = static_cast<t_object *>(object_alloc(l));
    struct row {
        void *x;
        bool own_buffer;
        std::string expected;
    };
    const row rows[] = {
        {x, false, "object (dispatch_test_plain)"},
        {x, true, "object (dispatch_test_plain)"},
        {y, false, ("object (" + long_name).substr(0, 255)},
    };
    for (const auto &r : rows) {
        // Starts as a long, so in the row that supplies its own buffer the symbol check also
        // proves that the atom was written.
        t_atom mine = along(0);
        long ac = r.own_buffer ? 1 : 0;
        t_atom *av = r.own_buffer ? &mine : nullptr;
        EXPECT_EQ(object_getvalueof(r.x, &ac, &av), ERR_NONE);
        ASSERT_EQ(ac, 1);
        ASSERT_EQ(av->a_type, ATOM_SYMBOL);
        EXPECT_EQ(std::string(av->a_w.w_sym->s_name), r.expected);
        // A supplied buffer must be used as it is. Without one, the atom was allocated for the
        // caller, so the test has to free it.
        if (r.own_buffer)
            EXPECT_EQ(av, &mine);
        else
            sysmem_freeptr(av);
    }
    object_free(x);
    object_free(y);
    // l was not passed to registered() as c was, so the test frees it here, after y, its instance.
    class_free(l);
}

/* Convenience calls. */

TEST_F(dispatch_call, convenience_calls_build_their_atom_lists)
{
    t_class *c = make_class("convenience");
    class_addmethod(c, fn_cast<method>(&varargs_result_method), "take", ATOM_VARARGS_RESULT, 0);
    registered(c);
    t_object *x = static_cast<t_object *>(object_alloc(c));
    t_symbol *take = gensym("take");
    // The same function is the class's take method and the bare pointer given to the call_method
    // functions, so both forms must record the same text.
    const method fn = fn_cast<method>(&varargs_result_method);
    // 200 is beyond the range of a signed char: reading the array as signed would record i-56
    // instead of i200.
    const unsigned char chars[] = {1, 200};
    const t_atom_long longs[] = {-5, 6};
    const float floats[] = {0.5f, -1.5f};
    const double doubles[] = {0.25, 2};
    t_symbol *const syms[] = {gensym("a"), gensym("b")};
    void *const objs[] = {x, x};

    // One helper in its two forms: via_object finds take through x's class, via_function is handed
    // the method pointer. The lambdas capture locals by reference, so the rows must not outlive
    // the arrays above.
    struct row {
        const char *what;
        std::function<t_zov_err(t_atom *)> via_object;
        std::function<t_zov_err(method, t_atom *)> via_function;
        std::string got;
    };
    // A null array, a negative count and a missing attribute each give an empty list, and the
    // method is still called, which records take: with nothing after it. In the formats used here
    // a lowercase letter takes one value and an uppercase letter takes a count and an array, so XS
    // with 2, longs, 1, syms passes -5, 6 and a. The objval row passes the value of x, which is
    // its class name text because the class adds no getvalueof.
    const std::vector<row> rows = {
        {"char", [&](t_atom *rv) { return object_method_char(x, take, 250, rv); },
         [&](method m, t_atom *rv) { return call_method_char(m, x, take, 250, rv); }, "take:i250"},
        {"long", [&](t_atom *rv) { return object_method_long(x, take, -9, rv); },
         [&](method m, t_atom *rv) { return call_method_long(m, x, take, -9, rv); }, "take:i-9"},
        {"float", [&](t_atom *rv) { return object_method_float(x, take, 0.5f, rv); },
         [&](method m, t_atom *rv) { return call_method_float(m, x, take, 0.5f, rv); }, "take:d0.5"},
        {"double", [&](t_atom *rv) { return object_method_double(x, take, 0.125, rv); },
         [&](method m, t_atom *rv) { return call_method_double(m, x, take, 0.125, rv); }, "take:d0.125"},
        {"sym", [&](t_atom *rv) { return object_method_sym(x, take, gensym("q"), rv); },
         [&](method m, t_atom *rv) { return call_method_sym(m, x, take, gensym("q"), rv); }, "take:s:q"},
        {"obj", [&](t_atom *rv) { return object_method_obj(x, take, x, rv); },
         [&](method m, t_atom *rv) { return call_method_obj(m, x, take, x, rv); }, "take:o"},
        {"char_array", [&](t_atom *rv) { return object_method_char_array(x, take, 2, chars, rv); },
         [&](method m, t_atom *rv) { return call_method_char_array(m, x, take, 2, chars, rv); }, "take:i1 i200"},
        {"long_array", [&](t_atom *rv) { return object_method_long_array(x, take, 2, longs, rv); },
         [&](method m, t_atom *rv) { return call_method_long_array(m, x, take, 2, longs, rv); }, "take:i-5 i6"},
        {"float_array", [&](t_atom *rv) { return object_method_float_array(x, take, 2, floats, rv); },
         [&](method m, t_atom *rv) { return call_method_float_array(m, x, take, 2, floats, rv); },
         "take:d0.5 d-1.5"},
        {"double_array", [&](t_atom *rv) { return object_method_double_array(x, take, 2, doubles, rv); },
         [&](method m, t_atom *rv) { return call_method_double_array(m, x, take, 2, doubles, rv); },
         "take:d0.25 d2"},
        {"sym_array", [&](t_atom *rv) { return object_method_sym_array(x, take, 2, syms, rv); },
         [&](method m, t_atom *rv) { return call_method_sym_array(m, x, take, 2, syms, rv); }, "take:s:a s:b"},
        {"obj_array", [&](t_atom *rv) { return object_method_obj_array(x, take, 2, objs, rv); },
         [&](method m, t_atom *rv) { return call_method_obj_array(m, x, take, 2, objs, rv); }, "take:o o"},
        {"null array", [&](t_atom *rv) { return object_method_long_array(x, take, 3, nullptr, rv); },
         [&](method m, t_atom *rv) { return call_method_long_array(m, x, take, 3, nullptr, rv); }, "take:"},
        {"negative count", [&](t_atom *rv) { return object_method_double_array(x, take, -1, doubles, rv); },
         [&](method m, t_atom *rv) { return call_method_double_array(m, x, take, -1, doubles, rv); }, "take:"},
        {"format", [&](t_atom *rv) { return object_method_format(x, take, rv, "lds", 3, 0.5, gensym("q")); },
         [&](method m, t_atom *rv) { return call_method_format(m, x, take, rv, "lds", 3, 0.5, gensym("q")); },
         "take:i3 d0.5 s:q"},
        {"format with runs",
         [&](t_atom *rv) { return object_method_format(x, take, rv, "XS", 2, longs, 1, syms); },
         [&](method m, t_atom *rv) { return call_method_format(m, x, take, rv, "XS", 2, longs, 1, syms); },
         "take:i-5 i6 s:a"},
        {"empty format", [&](t_atom *rv) { return object_method_format(x, take, rv, ""); },
         [&](method m, t_atom *rv) { return call_method_format(m, x, take, rv, ""); }, "take:"},
        {"null format", [&](t_atom *rv) { return object_method_format(x, take, rv, nullptr); },
         [&](method m, t_atom *rv) { return call_method_format(m, x, take, rv, nullptr); }, "take:"},
        {"objval", [&](t_atom *rv) { return object_method_objval(x, take, x, rv); },
         [&](method m, t_atom *rv) { return call_method_objval(m, x, take, x, rv); }, "take:s:object (" +
                                                                                         std::string(object_classname(x)->s_name) +
                                                                                         ")"},
        {"attrval without such attribute",
         [&](t_atom *rv) { return object_method_attrval(x, take, gensym("size"), x, rv); },
         [&](method m, t_atom *rv) { return call_method_attrval(m, x, take, gensym("size"), x, rv); }, "take:"},
    };
    for (const auto &r : rows) {
        t_atom rv;
        reset();
        EXPECT_EQ(r.via_object(&rv), 9) << r.what;
        EXPECT_EQ(g_got, r.got) << r.what;
        EXPECT_EQ(atom_getlong(&rv), 77) << r.what;
        // Both forms record the same text, so what the object form left behind would otherwise
        // pass for this call.
        reset();
        EXPECT_EQ(r.via_function(fn, &rv), 9) << r.what;
        EXPECT_EQ(g_got, r.got) << r.what;
        EXPECT_EQ(r.via_function(nullptr, &rv), ERR_BAD_POINTER) << r.what;
    }
    t_atom nums[] = {along(4)};
    // A null result atom is accepted here: the method still runs and its 9 comes back.
    EXPECT_EQ(call_method_typed(fn, x, take, 1, nums, nullptr), 9);
    EXPECT_EQ(g_got, "take:i4");
    EXPECT_EQ(call_method_typed(nullptr, x, take, 1, nums, nullptr), ERR_BAD_POINTER);
    object_free(x);
}

TEST_F(dispatch_call, array_calls_of_every_length_pass_every_value)
{
    t_class *c = make_class("big_arrays");
    class_addmethod(c, fn_cast<method>(&varargs_result_method), "take", ATOM_VARARGS_RESULT, 0);
    registered(c);
    t_object *x = static_cast<t_object *>(object_alloc(c));
    // 16 and 17, and 2048 and 2049, are neighbours, so a slip by one at either size would show.
    for (long n : {1L, 16L, 17L, 300L, 2048L, 2049L, 5000L}) {
        std::vector<t_atom_long> values(static_cast<size_t>(n));
        // Each value is its own index, so a missing, repeated or shifted element changes the text.
        for (long i = 0; i < n; ++i)
            values[static_cast<size_t>(i)] = i;
        std::vector<t_atom> expected_atoms;
        for (long i = 0; i < n; ++i)
            expected_atoms.push_back(along(i));
        const std::string expected = "take:" + describe_atoms(n, expected_atoms.data());
        t_atom rv;
        reset();
        EXPECT_EQ(object_method_long_array(x, gensym("take"), n, values.data(), &rv), 9) << n;
        EXPECT_TRUE(g_got == expected) << n; // not printed: thousands of atoms
        reset();
        EXPECT_EQ(call_method_long_array(fn_cast<method>(&varargs_result_method), x, gensym("take"), n, values.data(),
                                         nullptr),
                  9)
            << n;
        EXPECT_TRUE(g_got == expected) << n;
    }
    object_free(x);
}

// A method that, while holding its list, makes an array call of its own
// and then reads its list again.
struct nesting_state {
    // inner_target and inner_count are set by the test before each send, because the method's own
    // atoms are the list being tested. The three strings are filled in by the method and compared
    // after the outer call returns.
    t_object *inner_target;
    long inner_count;
    std::string outer_before;
    std::string outer_after;
    std::string inner;
};
nesting_state g_nesting;

// Describes its atoms, makes the inner call, then describes the same atoms again. The inner list
// is filled with -1 while the outer one counts up from 0, so if the two shared storage the second
// description would differ from the first.
t_zov_err nesting_method(void *, t_symbol *, long ac, t_atom *av, t_atom *)
{
    g_nesting.outer_before = describe_atoms(ac, av);
    std::vector<t_atom_long> inner(static_cast<size_t>(g_nesting.inner_count), -1);
    t_atom rv;
    object_method_long_array(g_nesting.inner_target, gensym("take"), g_nesting.inner_count, inner.data(), &rv);
    // g_got is shared by the recording methods, so the inner text is saved here for the test to
    // check later.
    g_nesting.inner = g_got;
    g_nesting.outer_after = describe_atoms(ac, av);
    return ERR_NONE;
}

TEST_F(dispatch_call, nested_array_calls_keep_their_own_lists)
{
    t_class *outer_class = make_class("nest_outer");
    class_addmethod(outer_class, fn_cast<method>(&nesting_method), "nest", ATOM_VARARGS_RESULT, 0);
    registered(outer_class);
    t_class *inner_class = make_class("nest_inner");
    class_addmethod(inner_class, fn_cast<method>(&varargs_result_method), "take", ATOM_VARARGS_RESULT, 0);
    registered(inner_class);
    t_object *outer = static_cast<t_object *>(object_alloc(outer_class));
    t_object *inner = static_cast<t_object *>(object_alloc(inner_class));

    struct row {
        long outer;
        long inner;
    };
    // The outer list is the longer one in some rows and the inner in others, with one row where
    // both have 20 atoms.
    const row rows[] = {{20, 20}, {2048, 100}, {100, 2048}, {3000, 100}, {5, 3000}};
    for (const row &r : rows) {
        SCOPED_TRACE(std::to_string(r.outer) + " around " + std::to_string(r.inner));
        // The whole state is replaced, so strings from the previous row can't satisfy the checks
        // of this one.
        g_nesting = nesting_state{inner, r.inner, {}, {}, {}};
        std::vector<t_atom_long> values(static_cast<size_t>(r.outer));
        for (long i = 0; i < r.outer; ++i)
            values[static_cast<size_t>(i)] = i;
        std::vector<t_atom> expected(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            expected[i] = along(values[i]);
        const std::string outer_text = describe_atoms(r.outer, expected.data());
        std::vector<t_atom> inner_atoms(static_cast<size_t>(r.inner), along(-1));
        const std::string inner_text = "take:" + describe_atoms(r.inner, inner_atoms.data());
        t_atom rv;
        reset();
        // ERR_NONE is what nesting_method returns, while the inner take returns 9, so an inner
        // result leaking out would show here.
        EXPECT_EQ(object_method_long_array(outer, gensym("nest"), r.outer, values.data(), &rv), ERR_NONE);
        EXPECT_TRUE(g_nesting.outer_before == outer_text);
        EXPECT_TRUE(g_nesting.inner == inner_text);
        EXPECT_TRUE(g_nesting.outer_after == outer_text); // not printed: thousands of atoms
    }
    object_free(inner);
    object_free(outer);
}


/* Selectors a class does not answer. */

t_object *g_late_target = nullptr;

// Names g_late_target as the object to use instead. Its class has eight_method under getlate, so a
// message passed on to it gives kResult.
void *late_decorator(void *, t_symbol *)
{
    return g_late_target;
}

// True when x answers "getlate" by any means: a method gives kResult, an
// attribute's getter a value.
bool answers_getlate(t_object *x)
{
    // Both start empty so that an attribute getter allocates its atoms, which are then freed here.
    // A count above zero is the sign that a getter answered.
    long ac = 0;
    t_atom *av = nullptr;
    void *r = object_method(x, gensym("getlate"), &ac, &av);
    if (av)
        sysmem_freeptr(av);
    return r == kResult || ac > 0;
}

// Each row misses twice, then adds one way of answering getlate while the object already exists,
// and expects the next two calls to find it. The attribute rows work because an attribute named
// late is read through the selector getlate.
TEST_F(dispatch_call, what_is_added_after_a_miss_answers_the_next_call)
{
    t_class *target_class = registered(make_class("late_target"));
    class_addmethod(target_class, fn_cast<method>(&eight_method), "getlate", ATOM_PRIVATE, 0);
    // Has to be set before the decorator row sends, since late_decorator returns this global.
    g_late_target = static_cast<t_object *>(object_alloc(target_class));
    struct row {
        const char *what;
        std::function<void(t_class *, t_object *)> add;
    } const rows[] = {
        {"class method",
         [](t_class *c, t_object *) { class_addmethod(c, fn_cast<method>(&eight_method), "getlate", ATOM_PRIVATE, 0); }},
        {"class attribute",
         [](t_class *c, t_object *) { class_addattr(c, attribute_new("late", gensym("long"), 0, nullptr, nullptr)); }},
        {"decorator",
         [](t_class *c, t_object *) { class_addmethod(c, fn_cast<method>(&late_decorator), "decorator", ATOM_PRIVATE, 0); }},
        {"own attribute",
         [](t_class *, t_object *x) { object_addattr(x, attribute_new("late", gensym("long"), 0, nullptr, nullptr)); }},
        {"own method",
         [](t_class *, t_object *x) { object_addmethod(x, fn_cast<method>(&eight_method), "getlate", ATOM_PRIVATE, 0); }},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        // Each row makes its own class and object, so that one row's addition doesn't answer for
        // the next.
        t_class *c = registered(make_class("late"));
        t_object *x = static_cast<t_object *>(object_alloc(c));
        // The second miss may be the class's remembered one.
        EXPECT_FALSE(answers_getlate(x));
        EXPECT_FALSE(answers_getlate(x));
        r.add(c, x);
        EXPECT_TRUE(answers_getlate(x));
        EXPECT_TRUE(answers_getlate(x));
        object_free(x);
    }
    object_free(g_late_target);
    // Keeps the global from pointing at a freed object once the test is over.
    g_late_target = nullptr;
}

}
