/*
 * Pins down the object that wraps one method table entry: its registration, both ways of building
 * it, and reading and writing the entry inside it. The tests build an object from a function with
 * a zero-terminated code list or from an existing entry, compare its name, function and eight type
 * codes, then free it. Kernel set-up runs once ahead of them. The two stub functions serve as
 * distinct addresses and are never called.
 */
#include "core/object/classes/method_object.h"

#include "core/object/classes/class.h"
#include "core/object/messages/dispatch.h"
#include "support/kernel_fixture.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

void *fn_a(void *)
{
    return nullptr;
}

void *fn_b(void *)
{
    return nullptr;
}

class method_objects : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }

    static std::vector<int> types(const t_method_object *x)
    {
        // Takes the whole array of eight codes, zeros included, so a comparison also catches
        // leftovers behind the terminating zero.
        return std::vector<int>(x->messlist_entry.m_type, x->messlist_entry.m_type + 8);
    }
};

TEST_F(method_objects, class_is_registered_with_its_private_methods)
{
    t_class *c = method_object_class();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(class_findbyname(gensym("nobox"), gensym("method_object")), c);
    EXPECT_EQ(c->c_newmess->m_type[0], ATOM_PRIVATE);
    const char *names[] = {"object_clone", "getname", "setname", "getmesslist", "setmesslist"};
    for (const char *name : names) {
        messlist *e = class_methodtable_lookup(c, gensym(name));
        ASSERT_NE(e, nullptr) << name;
        EXPECT_EQ(e->m_type[0], ATOM_PRIVATE) << name;
    }
    EXPECT_EQ(class_methodtable_lookup(c, gensym("object_clone"))->m_fun, fn_cast<method>(object_clone_generic));
}

TEST_F(method_objects, made_from_arguments_keeps_at_most_seven_codes)
{
    struct row {
        const char *what;
        t_method_object *x;
        std::vector<int> expected;
    };
    // ATOM_LONG reads back as 1 and ATOM_SYMBOL as 3. The last row passes six 1s and two 2s: the
    // seventh code, a 2, is kept, the eighth is dropped, and its slot stays 0 as the terminator.
    const row rows[] = {
        {"none", method_object_new(fn_cast<method>(fn_a), "m0", 0), {0, 0, 0, 0, 0, 0, 0, 0}},
        {"two", method_object_new(fn_cast<method>(fn_a), "m2", ATOM_LONG, ATOM_SYMBOL, 0), {1, 3, 0, 0, 0, 0, 0, 0}},
        {"eight", method_object_new(fn_cast<method>(fn_a), "m8", 1, 1, 1, 1, 1, 1, 2, 2, 0), {1, 1, 1, 1, 1, 1, 2, 0}},
    };
    for (const row &r : rows) {
        ASSERT_NE(r.x, nullptr) << r.what;
        EXPECT_EQ(method_object_getmethod(r.x), fn_cast<method>(fn_a)) << r.what;
        EXPECT_EQ(types(r.x), r.expected) << r.what;
        object_free(r.x);
    }
}

TEST_F(method_objects, without_function_or_name_it_is_empty)
{
    // A missing function, a missing name or a null entry still yields an object. The part that was
    // given is not kept either: name, function and codes are empty together.
    t_method_object *rows[] = {method_object_new(nullptr, "x", ATOM_LONG, 0),
                               method_object_new(fn_cast<method>(fn_a), nullptr, ATOM_LONG, 0),
                               method_object_new_messlist(nullptr)};
    for (t_method_object *x : rows) {
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(method_object_getname(x), nullptr);
        EXPECT_EQ(method_object_getmethod(x), nullptr);
        EXPECT_EQ(types(x), std::vector<int>(8, 0));
        object_free(x);
    }
}

TEST_F(method_objects, accessors_read_and_write_the_embedded_entry)
{
    messlist entry = {gensym("orig"), fn_cast<method>(fn_a), {ATOM_FLOAT, 0}};
    t_method_object *x = method_object_new_messlist(&entry);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_classname(x), gensym("method_object"));
    EXPECT_EQ(method_object_getname(x), gensym("orig"));
    // The getter hands out the address of the entry inside the object, so the pointer is good only
    // until the object is freed.
    EXPECT_EQ(method_object_getmesslist(x), &x->messlist_entry);
    entry.m_sym = gensym("changed");
    EXPECT_EQ(method_object_getname(x), gensym("orig")); // a copy was taken

    method_object_setname(x, gensym("renamed"));
    EXPECT_EQ(method_object_getname(x), gensym("renamed"));
    method_object_setmethod(x, fn_cast<method>(fn_b));
    EXPECT_EQ(method_object_getmethod(x), fn_cast<method>(fn_b));
    messlist other = {gensym("whole"), fn_cast<method>(fn_a), {ATOM_LONG, ATOM_LONG, 0}};
    // Replaces name, function and codes together; the earlier ATOM_FLOAT has to be gone from the
    // first slot.
    method_object_setmesslist(x, &other);
    EXPECT_EQ(x->messlist_entry.m_sym, gensym("whole"));
    EXPECT_EQ(types(x), (std::vector<int>{1, 1, 0, 0, 0, 0, 0, 0}));

    // By message, as generic code reaches them.
    EXPECT_EQ(object_method_imp(x, gensym("getname"), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                nullptr),
              gensym("whole"));
    t_object *clone = object_clone(&x->ob);
    ASSERT_NE(clone, nullptr);
    auto *copy = reinterpret_cast<t_method_object *>(clone);
    EXPECT_EQ(copy->messlist_entry.m_sym, gensym("whole"));
    EXPECT_EQ(copy->messlist_entry.m_fun, fn_cast<method>(fn_a));
    // The clone has its own entry and is freed separately from its source.
    object_free(clone);
    object_free(x);

    // A null object makes the setters do nothing and the getters answer null. The entry passed
    // below is a real one, so that call tests the object argument alone.
    method_object_setname(nullptr, gensym("x"));
    method_object_setmethod(nullptr, nullptr);
    method_object_setmesslist(nullptr, &other);
    EXPECT_EQ(method_object_getname(nullptr), nullptr);
    EXPECT_EQ(method_object_getmethod(nullptr), nullptr);
    EXPECT_EQ(method_object_getmesslist(nullptr), nullptr);
}

}
