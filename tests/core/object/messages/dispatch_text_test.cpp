/*
 * Checks that message arguments given as text or as a binbuf reach their target as ordinary atoms.
 * The same kinds of input take three routes: a message to an object, a direct call of a method
 * pointer, and the creation of an object. The receiving functions write what they got into shared
 * strings or a shared list, and the tests compare that record right after the call, before the
 * next call replaces it.
 */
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

#include <string>
#include <vector>

using namespace zov_test;

namespace {

using strings = std::vector<std::string>;

// Last call seen by direct_method, as "name selector atoms"; a new call overwrites it.
std::string s_direct;

// Returns 7 and puts the argument count in rv, so a test can tell the method's own result from its
// return atom: "a 2" must give 7 and 2.
t_zov_err direct_method(void *x, t_symbol *s, long ac, t_atom *av, t_atom *rv)
{
    s_direct = std::string(static_cast<receiver_ob *>(x)->name) + " " + s->s_name + " " + atoms_text_of(ac, av);
    atom_setlong(rv, ac);
    return 7;
}

// What the constructor of the test class received.
std::string s_made_with;

void *new_with_atoms(t_symbol *, long ac, t_atom *av)
{
    s_made_with = atoms_text_of(ac, av);
    // Made on the first call and kept, so later constructions reuse one class. It is not
    // registered; object_alloc gets the class pointer itself.
    static t_class *c = nullptr;
    if (!c)
        c = class_new("h2_dt_made_instance", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    return object_alloc(c);
}

class text_calls : public evaluation_fixture {};

TEST_F(text_calls, object_method_parse_and_binbuf_send_the_atoms_as_a_message)
{
    named_receiver r("h2_dt_rec");
    binbuf_ptr b = binbuf_from_text("1 foo; 2.5");
    struct row {
        const char *what;
        std::function<t_zov_err(t_atom *)> call;
        const char *received;
    };
    // Without a selector the first word of the text takes that place: "bar 3" arrives as bar with
    // the one atom i3. A semicolon in the buffer is an atom of its own, which is why the binbuf
    // row shows one more atom than the parse row.
    const row rows[] = {
        {"parse", [&](t_atom *rv) { return object_method_parse(r.ptr(), gensym("set"), "1 foo 2.5", rv); },
         "h2_dt_rec set i1 s:foo d2.5"},
        {"parse without a selector", [&](t_atom *rv) { return object_method_parse(r.ptr(), nullptr, "bar 3", rv); },
         "h2_dt_rec bar i3"},
        {"parse of nothing", [&](t_atom *rv) { return object_method_parse(r.ptr(), gensym("set"), nullptr, rv); },
         "h2_dt_rec set"},
        {"binbuf", [&](t_atom *rv) { return object_method_binbuf(r.ptr(), gensym("set"), b.get(), rv); },
         "h2_dt_rec set i1 s:foo ; d2.5"},
        {"binbuf of nothing", [&](t_atom *rv) { return object_method_binbuf(r.ptr(), gensym("set"), nullptr, rv); },
         "h2_dt_rec set"},
    };
    for (const row &x : rows) {
        SCOPED_TRACE(x.what);
        g_received.clear();
        t_atom rv;
        EXPECT_EQ(x.call(&rv), ERR_NONE);
        EXPECT_EQ(g_received, strings{x.received});
    }
    console_capture cap;
    EXPECT_EQ(object_method_parse(nullptr, gensym("set"), "1", nullptr), ERR_FAILED);
    EXPECT_EQ(cap.texts(), strings{"method set called on invalid object"});
}

TEST_F(text_calls, call_method_forms_call_the_function_directly)
{
    named_receiver r("h2_dt_direct");
    // Neither $1 nor the comma is replaced or dropped, so $1, x, the comma and 4 make the count of
    // 4 found in rv below.
    binbuf_ptr b = binbuf_from_text("$1 x, 4");
    t_atom rv;
    EXPECT_EQ(call_method_parse(as_method(direct_method), r.ptr(), gensym("go"), "a 2", &rv), 7);
    EXPECT_EQ(s_direct, "h2_dt_direct go s:a i2");
    EXPECT_EQ(atom_getlong(&rv), 2);
    EXPECT_EQ(call_method_binbuf(as_method(direct_method), r.ptr(), gensym("go"), b.get(), &rv), 7);
    EXPECT_EQ(s_direct, "h2_dt_direct go $1 s:x , i4");
    EXPECT_EQ(atom_getlong(&rv), 4);
    EXPECT_EQ(call_method_parse(nullptr, r.ptr(), gensym("go"), "a", &rv), ERR_BAD_POINTER);
    EXPECT_EQ(call_method_binbuf(nullptr, r.ptr(), gensym("go"), b.get(), &rv), ERR_BAD_POINTER);
}

TEST_F(text_calls, objects_are_made_with_arguments_from_text_or_a_buffer)
{
    // The constructor returns an instance of a second class, h2_dt_made_instance, so the proof
    // that the arguments arrived is s_made_with and not the object.
    t_class *c = class_new("h2_dt_made", as_method(new_with_atoms), nullptr, sizeof(t_object), nullptr,
                           ATOM_VARARGS, 0);
    ASSERT_EQ(class_register(gensym("nobox"), c), ERR_NONE);
    t_symbol *nobox = gensym("nobox");

    void *x = object_new_parse(nobox, gensym("h2_dt_made"), "1 two 3.5");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(s_made_with, "i1 s:two d3.5");
    // x is reused for the next object, so this one has to be freed before the pointer is
    // overwritten.
    object_free(x);

    binbuf_ptr b = binbuf_from_text("4 five; 6");
    x = object_new_binbuf(nobox, gensym("h2_dt_made"), b.get());
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(s_made_with, "i4 s:five ; i6");
    object_free(x);

    x = object_new_parse(nobox, gensym("h2_dt_made"), "");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(s_made_with, "");
    object_free(x);

    EXPECT_EQ(object_new_parse(nobox, gensym("h2_dt_no_such_class"), "1"), nullptr);
}

} // namespace
