/*
 * Checks how strings, arrays and dictionaries turn into atoms and how atoms holding them compare,
 * by calling the library functions directly with no outlet involved. A string can be found by name
 * once it is registered, so the tests register first and unregister before freeing. Both fixtures
 * start the kernel and then the object registry before their first test.
 */
#include "zov/dataobj.h"

#include "core/object/instances/registration.h"
#include "support/atom_builders.h"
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

// Text is not split at spaces: "1 2 3" comes back as one symbol, not three numbers, and "" as the
// empty symbol, not as zero atoms.
TEST_F(DataObjectsTest, string_gives_its_text_as_one_symbol)
{
    for (const char *text : {"", "hello world", "1 2 3"}) {
        SCOPED_TRACE(std::string("text '") + text + "'");
        t_object *s = &string_new(text)->s_obj;
        // A null name asks for a generated one, which the registration writes back for the lookup
        // below.
        t_symbol *name = nullptr;
        ASSERT_EQ(stringobj_register(s, &name), s);
        // The count and the found flag start at values the test does not expect, so the call has
        // to write them.
        long ac = -1;
        t_atom *av = nullptr;
        long found = 0;
        ASSERT_EQ(stringobj_toatomlist(name, &ac, &av, &found), ERR_NONE);
        EXPECT_EQ(found, 1);
        ASSERT_EQ(ac, 1);
        ASSERT_NE(av, nullptr);
        EXPECT_EQ(atom_gettype(av), ATOM_SYMBOL);
        EXPECT_EQ(atom_getsym(av), gensym(text));
        // The atoms were allocated for the caller; the string itself is separate and is freed
        // below.
        sysmem_freeptr(av);
        stringobj_unregister(s);
        object_free(s);
    }
}

TEST_F(DataObjectsTest, unregistered_string_name_is_not_found)
{
    long ac = 0;
    t_atom *av = nullptr;
    // Starts at 1 so that the 0 expected below must come from the call.
    long found = 1;
    EXPECT_EQ(stringobj_toatomlist(gensym("data_objects_test_nosuch"), &ac, &av, &found), ERR_FAILED);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(av, nullptr);
}

} // namespace

namespace {

class ValueSafetyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // With both suites in one process these calls run a second time, so both have to tolerate
        // being repeated.
        zov_test::kernel_init();
        reg_object_init();
    }
};

// Wraps the bare pointer; the caller keeps ownership and frees the object itself.
t_atom obj(void *o)
{
    t_atom a;
    atom_setobj(&a, o);
    return a;
}

TEST_F(ValueSafetyTest, value_objects_become_their_single_symbols)
{
    t_atomarray *unnamed = atomarray_new(0, nullptr);
    t_atom a = obj(unnamed);
    EXPECT_EQ(dictobj_atom_safety(&a), 0);
    EXPECT_EQ(atom_getsym(&a), gensym("atomarray_object")) << "flags 0 registers nothing";
    EXPECT_EQ(arrayobj_namefromptr(&unnamed->ob), nullptr);
    // The call before replaced the atom in place with a symbol, so the object is put back for the
    // second try.
    a = obj(unnamed);
    EXPECT_EQ(dictobj_atom_safety_flags(&a, 1), 0);
    t_symbol *name = arrayobj_namefromptr(&unnamed->ob);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(atom_getsym(&a)->s_name), std::string("obj:array:") + name->s_name);
    object_release(&unnamed->ob);

    t_object *other = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jsonreader"), 0, nullptr));
    a = obj(other);
    // The result is 1 for an object that is not a value type, and 0 for a value object or a plain
    // atom, which stays as it is.
    EXPECT_EQ(dictobj_atom_safety(&a), 1);
    EXPECT_EQ(atom_getsym(&a), gensym("<other-object>"));
    object_free(other);
    a = zov_test::L(3);
    EXPECT_EQ(dictobj_atom_safety(&a), 0);
    EXPECT_EQ(a.a_w.w_long, 3);
    object_free(unnamed);
}

// A string equals the symbol of its text, both as an object and as a single symbol built from
// class and name. Floats have a tolerance: 1.0 equals 1.0000001 but not 1.1. The integer 1 and the
// float 1.0 differ, and emptyarray and emptydict equal empty containers.
TEST_F(ValueSafetyTest, atoms_compare_by_equivalence)
{
    t_string *s = string_new("hello");
    t_symbol *sname = nullptr;
    stringobj_register(&s->s_obj, &sname);
    t_atom single;
    // Needs the registration above, which supplies the name that goes into the symbol.
    atom_setsym(&single, reg_object_singlesym(gensym("string"), sname));
    t_atomarray *empty = atomarray_new(0, nullptr);
    t_dictionary *d = dictionary_new();
    const struct {
        t_atom a;
        t_atom b;
        long equivalent;
    } cases[] = {
        {single, zov_test::S("hello"), 1},
        {single, zov_test::S("other"), 0},
        {zov_test::F(1.0), zov_test::F(1.0000001), 1},
        {zov_test::F(1.0), zov_test::F(1.1), 0},
        {zov_test::L(1), zov_test::F(1.0), 0},
        {obj(empty), zov_test::S("emptyarray"), 1},
        {obj(d), zov_test::S("emptydict"), 1},
        {obj(s), zov_test::S("hello"), 1},
        {zov_test::S("a"), zov_test::S("a"), 1},
    };
    for (const auto &c : cases) {
        // Copied because the table is const and the comparison takes pointers to writable atoms.
        t_atom a = c.a;
        t_atom b = c.b;
        EXPECT_EQ(arrayobj_compare_atoms_complex(&a, &b) == 0, c.equivalent != 0);
    }
    object_free(empty);
    object_free(d);
    stringobj_unregister(&s->s_obj);
    object_free(s);
}

}
