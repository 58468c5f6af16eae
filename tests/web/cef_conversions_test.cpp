/*
 * Converts CEF lists and dictionaries to engine atoms and dictionaries and back, checking the
 * types, the values and who owns the results. On the way in, SetAtomsFromList allocates an atom
 * array together with the objects inside it, and FreeAtomsAndObjectsInAtoms must end its life.
 * Between the two, ReplaceObjectsWithNamedReferences can swap the objects for "dictionary NAME"
 * pairs, which keeps them registered until the atoms are freed. On the way out, the atoms and
 * engine dictionaries stay with the caller, which frees them itself.
 */
#include "web/cef_conversions.h"

#include "core/object/instances/registration.h"
#include "support/dictionary_helpers.h"
#include "zov/common_symbols.h"
#include "zov/dataobj.h"
#include "zov/registration.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

namespace {

using namespace zov_test;

class CefConversionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        reg_object_init();
    }
};

// Gives null for an atom that holds no object, so the ASSERT on the class name stops the test
// before the cast after it would use a wrong pointer.
t_symbol *classname(const t_atom &a)
{
    return a.a_type == ATOM_OBJECT ? object_classname(a.a_w.w_obj) : nullptr;
}

TEST_F(CefConversionsTest, list_values_become_atoms_by_type)
{
    CefRefPtr<CefListValue> inner = CefListValue::Create();
    inner->SetInt(0, 5);
    inner->SetString(1, "b");
    CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
    dict->SetDouble("x", 1.5);
    dict->SetBool("y", true);
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetInt(0, 1);
    list->SetDouble(1, 2.5);
    list->SetString(2, "a");
    list->SetBool(3, true);
    list->SetList(4, inner);
    list->SetDictionary(5, dict);
    list->SetNull(6);
    // A binary and a value that was never set have no atom form. Like the null in slot 6, they
    // must still take up a place, as atoms of type ATOM_NONE holding zero, so that the later
    // indexes do not shift.
    CefRefPtr<CefValue> binary = CefValue::Create();
    binary->SetBinary({1});
    list->SetValue(7, binary);
    list->SetValue(8, CefValue::Create());
    EXPECT_EQ(CefListValueToString(list), "[1, 2.500000, \"a\", true, [5, \"b\"], {\"x\" : 1.500000, \"y\" : true}, null, (binary), (invalid)]");

    long n = 0;
    t_atom *av = nullptr;
    // Allocates the array and writes both the count and the pointer; the test owns them from here
    // on.
    SetAtomsFromList(list, &n, &av);
    ASSERT_EQ(n, 9);
    EXPECT_EQ(av[0].a_type, ATOM_LONG);
    EXPECT_EQ(av[0].a_w.w_long, 1);
    EXPECT_EQ(av[1].a_type, ATOM_FLOAT);
    EXPECT_EQ(av[1].a_w.w_float, 2.5);
    EXPECT_EQ(av[2].a_type, ATOM_SYMBOL);
    EXPECT_EQ(av[2].a_w.w_sym, gensym("a"));
    EXPECT_EQ(av[3].a_type, ATOM_LONG);
    EXPECT_EQ(av[3].a_w.w_long, 1);
    // A nested list stays one element: an atom array owning its objects.
    ASSERT_EQ(classname(av[4]), gensym("atomarray"));
    auto *array = static_cast<t_atomarray *>(av[4].a_w.w_obj);
    EXPECT_EQ(atomarray_getflags(array) & ATOMARRAY_FLAG_OWNED, ATOMARRAY_FLAG_OWNED);
    long an = 0;
    t_atom *aav = nullptr;
    atomarray_getatoms(array, &an, &aav);
    ASSERT_EQ(an, 2);
    EXPECT_EQ(aav[0].a_w.w_long, 5);
    EXPECT_EQ(aav[1].a_w.w_sym, gensym("b"));
    ASSERT_EQ(classname(av[5]), _sym_dictionary);
    auto *d = static_cast<t_dictionary *>(av[5].a_w.w_obj);
    EXPECT_EQ(key_names(d), (std::vector<std::string>{"x", "y"}));
    double x = 0;
    dictionary_getfloat(d, key("x"), &x);
    EXPECT_EQ(x, 1.5);
    for (int i : {6, 7, 8}) {
        EXPECT_EQ(av[i].a_type, ATOM_NONE) << i;
        EXPECT_EQ(av[i].a_w.w_long, 0) << i;
    }
    // Frees the array and also the atom array and dictionary held in slots 4 and 5, so array, aav
    // and d must not be used after this.
    FreeAtomsAndObjectsInAtoms(n, av);

    // The offset counts elements to skip: 7 of 9 leaves the binary and the invalid value, so n is
    // 2. An offset equal to the size gives n as 0, and that result goes through the same free
    // call.
    SetAtomsFromListOffset(list, 7, &n, &av);
    EXPECT_EQ(n, 2);
    FreeAtomsAndObjectsInAtoms(n, av);
    SetAtomsFromListOffset(list, 9, &n, &av);
    EXPECT_EQ(n, 0);
    FreeAtomsAndObjectsInAtoms(n, av);
}

TEST_F(CefConversionsTest, a_value_dictionary_replaces_the_engine_dictionarys_contents)
{
    dict_ptr d = new_dict();
    // This key must be gone afterwards, which shows that the target is emptied first and not
    // merged with the new keys.
    dictionary_appendlong(d.get(), key("old"), 1);
    CefRefPtr<CefDictionaryValue> from = CefDictionaryValue::Create();
    from->SetString("b", "text");
    from->SetInt("a", 2);
    SetZovDictionaryFromDictionary(from, d.get());
    EXPECT_EQ(key_names(d.get()), (std::vector<std::string>{"a", "b"}));
    t_symbol *b = nullptr;
    dictionary_getsym(d.get(), key("b"), &b);
    EXPECT_EQ(b, gensym("text"));
}

TEST_F(CefConversionsTest, atoms_fill_a_list_from_the_first_index)
{
    t_atomarray *array = atomarray_new(0, nullptr);
    t_atom items[2];
    atom_setlong(items, 7);
    atom_setsym(items + 1, gensym("q"));
    atomarray_setatoms(array, 2, items);
    dict_ptr inner = new_dict();
    dictionary_appendfloat(inner.get(), key("f"), 0.25);
    t_string *text = string_new("words");

    t_atom av[7];
    // CEF integers have 32 bits, so only the low half of the number gets through. 2 to the power
    // of 40 is a multiple of 2 to the power of 32, which leaves 3.
    atom_setlong(av, (1LL << 40) + 3);
    atom_setfloat(av + 1, -1.5);
    atom_setsym(av + 2, gensym("s"));
    atom_setobj(av + 3, text);
    atom_setobj(av + 4, array);
    atom_setobj(av + 5, inner.get());
    // A semicolon atom has no counterpart among the list's values and arrives as null, in its own
    // place at the end.
    av[6].a_type = ATOM_SEMICOLON;
    av[6].a_w.w_long = 0;

    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetString(0, "kept");
    // Starting at index 1 leaves "kept" in slot 0 and puts the seven atoms in slots 1 to 7, which
    // makes the size 8.
    SetListFromAtoms(7, av, list, 1);
    ASSERT_EQ(list->GetSize(), 8u);
    EXPECT_EQ(CefListValueToString(list),
              "[\"kept\", 3, -1.500000, \"s\", \"words\", [7, \"q\"], {\"f\" : 0.250000}, null]");
    // A list already long enough is not cut.
    SetListFromAtoms(1, av, list, 0);
    // One atom written at index 0 replaces "kept" with 3, and the seven slots after it stay.
    EXPECT_EQ(list->GetSize(), 8u);
    EXPECT_EQ(list->GetInt(0), 3);

    // The conversion copied the contents and took no ownership, so the test frees the string and
    // the atom array here, while inner goes with its dict_ptr.
    object_free(text);
    object_free(array);
}

TEST_F(CefConversionsTest, an_engine_dictionary_becomes_a_value_dictionary)
{
    dict_ptr d = new_dict();
    // Loses its high bits in the same way as a long in an atom list: 2 to the power of 40 plus 9
    // is read back as 9.
    dictionary_appendlong(d.get(), key("big"), (1LL << 40) + 9);
    dictionary_appendsym(d.get(), key("empty"), gensym(""));
    dictionary_appendstring(d.get(), key("str"), "hello");
    t_atom pair[2];
    atom_setlong(pair, 1);
    atom_setfloat(pair + 1, 2.0);
    dictionary_appendatoms(d.get(), key("list"), 2, pair);
    dict_ptr sub = new_dict();
    dictionary_appendsym(sub.get(), key("deep"), gensym("yes"));
    // release gives up the test's hold because d owns the dictionaries stored in it. If sub kept
    // its pointer, the same dictionary would be freed twice.
    dictionary_appenddictionary(d.get(), key("sub"), reinterpret_cast<t_object *>(sub.release()));

    CefRefPtr<CefDictionaryValue> to = CefDictionaryValue::Create();
    SetDictionaryFromZovDictionary(d.get(), to);
    EXPECT_EQ(to->GetInt("big"), 9);
    // The type is checked as well as the text, since an empty symbol must arrive as a string and
    // not as null.
    EXPECT_EQ(to->GetType("empty"), VTYPE_STRING);
    EXPECT_EQ(to->GetString("empty"), "");
    EXPECT_EQ(to->GetString("str"), "hello");
    EXPECT_EQ(CefListValueToString(to->GetList("list")), "[1, 2.000000]");
    EXPECT_EQ(CefDictionaryValueToString(to->GetDictionary("sub")), "{\"deep\" : \"yes\"}");
}

TEST_F(CefConversionsTest, named_references_stay_registered_until_their_atoms_are_freed)
{
    // Atoms as a page message gives them: a dictionary and a list among plain values.
    CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
    dict->SetInt("n", 4);
    CefRefPtr<CefListValue> inner = CefListValue::Create();
    inner->SetInt(0, 8);
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetString(0, "head");
    list->SetDictionary(1, dict);
    list->SetList(2, inner);
    long n = 0;
    t_atom *av = nullptr;
    SetAtomsFromList(list, &n, &av);
    // Each object becomes two atoms, the word "dictionary" and a name, so the three atoms grow to
    // five: 1 + 2 + 2. Count and array are passed by address because both change; the old pointer
    // is not to be used afterwards.
    ReplaceObjectsWithNamedReferences(&n, &av);
    ASSERT_EQ(n, 5);
    EXPECT_EQ(av[0].a_w.w_sym, gensym("head"));
    EXPECT_EQ(av[1].a_w.w_sym, _sym_dictionary);
    EXPECT_EQ(av[3].a_w.w_sym, _sym_dictionary);
    t_symbol *dname = av[2].a_w.w_sym;
    t_symbol *aname = av[4].a_w.w_sym;
    auto *registered = static_cast<t_dictionary *>(object_findregistered(_sym_dictionary, dname));
    ASSERT_TRUE(registered);
    t_atom_long got = 0;
    dictionary_getlong(registered, key("n"), &got);
    EXPECT_EQ(got, 4);
    // A list is not a dictionary, so it is put under the key "array" in a dictionary made to hold
    // it. That is why its pair also starts with "dictionary" and the lookup by aname finds a
    // dictionary.
    auto *holder = static_cast<t_dictionary *>(object_findregistered(_sym_dictionary, aname));
    ASSERT_TRUE(holder);
    t_object *held = nullptr;
    ASSERT_EQ(dictionary_getobject(holder, key("array"), &held), ERR_NONE);
    EXPECT_EQ(object_classname(held), gensym("atomarray"));

    // Freeing the atoms also ends the registrations made for them. The two names are symbols,
    // which outlive the atoms, so they can still be looked up to show that nothing is left.
    FreeAtomsAndObjectsInAtoms(n, av);
    EXPECT_FALSE(object_findregistered(_sym_dictionary, dname));
    EXPECT_FALSE(object_findregistered(_sym_dictionary, aname));
}

TEST_F(CefConversionsTest, atoms_without_objects_pass_through_unchanged)
{
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetInt(0, 1);
    list->SetString(1, "x");
    long n = 0;
    t_atom *av = nullptr;
    SetAtomsFromList(list, &n, &av);
    // Compared by address only: with no objects to replace, the same array must come back and not
    // an equal copy.
    t_atom *before = av;
    ReplaceObjectsWithNamedReferences(&n, &av);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(av, before);
    FreeAtomsAndObjectsInAtoms(n, av);
}

TEST_F(CefConversionsTest, freeing_leaves_dictionaries_named_by_a_page_alone)
{
    // "dictionary NAME" spelled out by a page's strings names a dictionary
    // someone else registered: freeing the atoms must not release it.
    t_dictionary *theirs = dictionary_new();
    t_symbol *name = gensym("cef_conversions_test_theirs");
    // The name is passed by address because registering may change it. The result has to be theirs
    // itself, or the later comparison would be about some other dictionary.
    ASSERT_EQ(dictobj_register(theirs, &name), theirs);
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetString(0, "dictionary");
    list->SetString(1, name->s_name);
    long n = 0;
    t_atom *av = nullptr;
    SetAtomsFromList(list, &n, &av);
    ReplaceObjectsWithNamedReferences(&n, &av);
    FreeAtomsAndObjectsInAtoms(n, av);
    // The atoms looked just like a pair made by ReplaceObjectsWithNamedReferences, yet the
    // dictionary is still registered. The test made it, so the test frees it.
    EXPECT_EQ(object_findregistered(_sym_dictionary, name), theirs);
    object_free(theirs);
}

}
