#include "zov/dataobj.h"

#include "core/object/instances/registration.h"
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
    EXPECT_EQ(dictobj_release(d), ERR_NONE);
    dict_ptr c(dictobj_findregistered_clone(name));
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c.get(), d);
    EXPECT_EQ(dictionary_compare(c.get(), d, 0), 0);
    EXPECT_EQ(dictobj_namefromptr(c.get()), nullptr);

    object_free(d);
    EXPECT_EQ(dictobj_findregistered_retain(name), nullptr);
    EXPECT_EQ(dictobj_findregistered_clone(name), nullptr);
}

TEST_F(DictobjTest, a_taken_name_gives_the_dictionary_already_there)
{
    t_dictionary *first = dictionary_new();
    t_symbol *name = gensym("dictobj_test_taken");
    ASSERT_EQ(dictobj_register(first, &name), first);
    t_dictionary *second = dictionary_new();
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
    ASSERT_EQ(object_register(gensym("dictionary"), name, aa), aa);
    EXPECT_EQ(dictobj_findregistered_retain(name), nullptr);
    EXPECT_EQ(dictobj_register(dictionary_new(), &name), nullptr);
    object_free(aa);
    EXPECT_EQ(dictobj_release(nullptr), ERR_FAILED);
}

}
