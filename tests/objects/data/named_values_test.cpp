/*
 * Checks how dictionaries, arrays and strings are registered under a name, found again by it,
 * cloned and unregistered. Registering takes the address of a symbol and may write a generated
 * name back, and its return value is the object that holds the name, which need not be the one
 * passed in. Each retained find is paired with a release, while a clone belongs to the caller.
 * Both fixtures start the kernel and the registration object before their first test, as the tests
 * rely on the registry.
 */
#include "zov/dataobj.h"

#include "core/object/instances/registration.h"
#include "support/console_capture.h"
#include "support/dictionary_helpers.h"
#include "zov/registration.h"

#include <gtest/gtest.h>

namespace {

using namespace zov_test;

class DictobjTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        reg_object_init();
    }
};

TEST_F(DictobjTest, registering_without_a_name_makes_a_unique_one)
{
    // A null symbol and the empty symbol both count as no name given; in either case name is
    // overwritten with a unique one.
    for (t_symbol *given : {static_cast<t_symbol *>(nullptr), gensym("")}) {
        t_dictionary *d = dictionary_new();
        t_symbol *name = given;
        ASSERT_EQ(dictobj_register(d, &name), d);
        ASSERT_NE(name, given);
        EXPECT_EQ(symbol_is_unique(name), 1);
        EXPECT_EQ(dictobj_namefromptr(d), name);
        object_free(d);
    }
}

TEST_F(DictobjTest, a_name_finds_the_dictionary_retained_or_cloned)
{
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, key("n"), 4);
    t_symbol *name = gensym("dictobj_test_found");
    ASSERT_EQ(dictobj_register(d, &name), d);

    EXPECT_EQ(dictobj_findregistered_retain(name), d);
    // Gives back the reference taken by the find above; d lives on and stays registered, as the
    // clone lookup shows.
    EXPECT_EQ(dictobj_release(d), ERR_NONE);
    dict_ptr c(dictobj_findregistered_clone(name));
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c.get(), d);
    EXPECT_EQ(dictionary_compare(c.get(), d, 0), 0);
    // The clone has equal content but no registration of its own, so no name leads back to it.
    EXPECT_EQ(dictobj_namefromptr(c.get()), nullptr);

    object_free(d);
    // Freeing the dictionary also took its name out of the registry, so both kinds of lookup now
    // give null.
    EXPECT_EQ(dictobj_findregistered_retain(name), nullptr);
    EXPECT_EQ(dictobj_findregistered_clone(name), nullptr);
}

TEST_F(DictobjTest, a_taken_name_gives_the_dictionary_already_there)
{
    t_dictionary *first = dictionary_new();
    t_symbol *name = gensym("dictobj_test_taken");
    ASSERT_EQ(dictobj_register(first, &name), first);
    t_dictionary *second = dictionary_new();
    // The call consumes second and answers with first, so the test must not touch or free second
    // afterwards. It also counts as another registration of first, making two.
    EXPECT_EQ(dictobj_register(second, &name), first) << "the second one is freed";
    // Each registration is undone by one unregistration.
    dictobj_unregister(first);
    EXPECT_EQ(dictobj_namefromptr(first), name);
    object_free(first);
}

TEST_F(DictobjTest, something_other_than_a_dictionary_is_not_found)
{
    t_atomarray *aa = atomarray_new(0, nullptr);
    t_symbol *name = gensym("dictobj_test_array");
    // Puts an array where a dictionary is expected. The lookup then gives null, and registering a
    // dictionary under the occupied name fails with null too.
    ASSERT_EQ(object_register(gensym("dictionary"), name, aa), aa);
    EXPECT_EQ(dictobj_findregistered_retain(name), nullptr);
    EXPECT_EQ(dictobj_register(dictionary_new(), &name), nullptr);
    object_free(aa);
    EXPECT_EQ(dictobj_release(nullptr), ERR_FAILED);
}

}

namespace {

using namespace zov_test;

class NamedValuesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        reg_object_init();
    }
};

TEST_F(NamedValuesTest, the_three_name_spaces_do_not_collide)
{
    t_symbol *name = gensym("named_values_test_same");
    t_atomarray *a = atomarray_new(0, nullptr);
    t_string *s = string_new("x");
    // Registration may change the symbol it is given, so each call gets its own variable.
    t_symbol *n1 = name;
    t_symbol *n2 = name;
    ASSERT_EQ(arrayobj_register(&a->ob, &n1), &a->ob);
    ASSERT_EQ(stringobj_register(&s->s_obj, &n2), &s->s_obj);
    EXPECT_EQ(arrayobj_findregistered_retain(name), a);
    arrayobj_release(a);
    EXPECT_EQ(stringobj_findregistered_retain(name), s);
    stringobj_release(s);
    // The reverse lookup is not tied to a kind: the array function also finds the name of a
    // string.
    EXPECT_EQ(arrayobj_namefromptr(&s->s_obj), name) << "any name space";
    object_free(a);
    object_free(s);
}

TEST_F(NamedValuesTest, an_array_clone_copies_the_dictionaries_it_holds)
{
    t_dictionary *inner = dictionary_new();
    dictionary_appendlong(inner, gensym("k"), 1);
    t_atom held;
    atom_setobj(&held, inner);
    // From here on inner is treated as the array's: it is read until a is freed and never freed on
    // its own.
    t_atomarray *a = atomarray_newflags(1, &held, 1);
    t_symbol *name = gensym("named_values_test_clone");
    ASSERT_EQ(arrayobj_register(&a->ob, &name), &a->ob);
    t_atomarray *copy = arrayobj_findregistered_clone(name);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->ac, 1);
    // A different pointer with equal content shows a deep copy, where a shallow one would hold
    // inner itself.
    EXPECT_NE(copy->av[0].a_w.w_obj, static_cast<void *>(inner));
    EXPECT_EQ(dictionary_compare(static_cast<t_dictionary *>(copy->av[0].a_w.w_obj), inner, 0), 0);
    object_free(copy);
    EXPECT_EQ(stringobj_findregistered_clone(name), nullptr);
    object_free(a);
}

TEST_F(NamedValuesTest, registering_again_under_the_same_name_counts)
{
    t_string *s = string_new("again");
    t_symbol *name = gensym("named_values_test_again");
    ASSERT_EQ(stringobj_register(&s->s_obj, &name), &s->s_obj);
    ASSERT_EQ(stringobj_register(&s->s_obj, &name), &s->s_obj);
    // This call reports no success, yet it does take one registration away: the next one succeeds
    // and leaves the string without a name.
    EXPECT_NE(stringobj_unregister(&s->s_obj), ERR_NONE) << "still registered once";
    EXPECT_EQ(stringobj_namefromptr(&s->s_obj), name);
    EXPECT_EQ(stringobj_unregister(&s->s_obj), ERR_NONE);
    EXPECT_EQ(stringobj_namefromptr(&s->s_obj), nullptr);
    // The second registration's reference is the last one left.
    object_release(&s->s_obj);
}

TEST_F(NamedValuesTest, a_single_symbol_name_is_refused_and_the_value_stays_unregistered)
{
    zov_test::console_capture console;
    t_atomarray *a = atomarray_new(0, nullptr);
    t_symbol *name = gensym("obj:array:named_values_test");
    // The return value alone does not show the refusal, since the array comes back as if
    // registered. Only the missing name and the one console message tell.
    EXPECT_EQ(arrayobj_register(&a->ob, &name), &a->ob);
    EXPECT_EQ(arrayobj_namefromptr(&a->ob), nullptr);
    EXPECT_EQ(console.size(), 1u);
    object_free(a);
}

}
