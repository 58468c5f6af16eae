#include "zov/dataobj.h"

#include "core/object/instances/registration.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class DataObjectsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        reg_object_init();
    }
};

TEST_F(DataObjectsTest, string_gives_its_text_as_one_symbol)
{
    for (const char *text : {"", "hello world", "1 2 3"}) {
        SCOPED_TRACE(std::string("text '") + text + "'");
        t_object *s = &string_new(text)->s_obj;
        t_symbol *name = nullptr;
        ASSERT_EQ(stringobj_register(s, &name), s);
        long ac = -1;
        t_atom *av = nullptr;
        long found = 0;
        ASSERT_EQ(stringobj_toatomlist(name, &ac, &av, &found), ERR_NONE);
        EXPECT_EQ(found, 1);
        ASSERT_EQ(ac, 1);
        ASSERT_NE(av, nullptr);
        EXPECT_EQ(atom_gettype(av), ATOM_SYMBOL);
        EXPECT_EQ(atom_getsym(av), gensym(text));
        sysmem_freeptr(av);
        stringobj_unregister(s);
        object_free(s);
    }
}

TEST_F(DataObjectsTest, unregistered_string_name_is_not_found)
{
    long ac = 0;
    t_atom *av = nullptr;
    long found = 1;
    EXPECT_EQ(stringobj_toatomlist(gensym("data_objects_test_nosuch"), &ac, &av, &found), ERR_FAILED);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(av, nullptr);
}

} // namespace
