/*
 * Checks how dictionary values are stored, converted, read, compared, copied and cloned. A typical
 * test builds a dictionary, appends values under symbol keys, then calls one family of functions
 * and checks the error code, the output parameters and what the dictionary holds afterwards. Lists
 * of atoms are compared as short text, where "i1" is a long, "s:x" a symbol and "o" an object.
 * Ownership is followed through the global list g_item_frees, which is emptied before each test,
 * and messages through a console capture or a log session that must be open before the call under
 * test.
 */
#include "core/containers/dictionary.h"

#include "core/object/interfaces/logging_support.h"
#include "support/console_capture.h"
#include "support/dictionary_helpers.h"
#include "support/log_files.h"
#include "support/message_receiver.h"
#include "zov/common_symbols.h"
#include "zov/post.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace zov_test;

class DictionaryValuesTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the tests share one initialised kernel. The
    // log can be shut down only after kernel_init has run, hence the order.
    static void SetUpTestSuite()
    {
        kernel_init();
        logging_shutdown(); // the kernel's own log gives way to the ones the tests read
    }
    // Tests compare the whole list of freed ids with an exact vector, so ids left over from an
    // earlier test would make them fail.
    void SetUp() override { g_item_frees.clear(); }
};

// Returns a bare pointer because callers put the result into a parent dictionary, directly or
// inside an atom array, and do not free it themselves.
t_dictionary *sub_dict()
{
    return dictionary_new();
}

// Stores a list under a key. The vector is taken by value because the append call is given a
// writable pointer to its atoms. An empty vector is accepted too and must still store with
// ERR_NONE. The fatal assertion leaves this helper only; the calling test goes on.
void put_list(t_dictionary *d, const char *k, std::vector<t_atom> atoms)
{
    ASSERT_EQ(dictionary_appendatoms(d, key(k), static_cast<long>(atoms.size()), atoms.data()), ERR_NONE);
}

// Reads through the converting getter, so a string inside the value shows up as a symbol ("s:x")
// and the stored value itself is changed by the look. The atoms stay with the dictionary and are
// not freed here. A failed read gives the word "missing".
std::string atoms_of(t_dictionary *d, const char *k)
{
    long ac = 0;
    t_atom *av = nullptr;
    if (dictionary_getatoms(d, key(k), &ac, &av) != ERR_NONE)
        return "missing";
    return atoms_text_of(ac, av);
}

TEST_F(DictionaryValuesTest, converting_getters_turn_a_string_value_into_a_symbol)
{
    auto d = new_dict();
    dictionary_appendstring(d.get(), key("s"), "text");
    const char *text = nullptr;
    ASSERT_EQ(dictionary_getstring(d.get(), key("s"), &text), ERR_NONE);
    EXPECT_STREQ(text, "text");
    EXPECT_EQ(dictionary_entryisstring(d.get(), key("s")), 1) << "getstring converts nothing";

    // Asking for a symbol rewrites the entry: entryisstring goes from 1 before this call to 0
    // after it. Code that still needs the string object has to fetch it before calling getsym.
    t_symbol *s = nullptr;
    EXPECT_EQ(dictionary_getsym(d.get(), key("s"), &s), ERR_NONE);
    EXPECT_EQ(s, gensym("text"));
    EXPECT_EQ(dictionary_entryisstring(d.get(), key("s")), 0);
    t_atom a;
    // Reads the entry without converting it, so the symbol type found here was left by getsym and
    // not produced by this read.
    dictionary_getatom_unchanged(d.get(), key("s"), &a);
    EXPECT_EQ(a.a_type, ATOM_SYMBOL);

    // getobject converts first, so a string value is no object any more.
    dictionary_appendstring(d.get(), key("o"), "x");
    // Starts from a non-null pointer that is never followed, so that the null check below proves
    // the failing getter wrote to it.
    t_object *o = reinterpret_cast<t_object *>(&a);
    EXPECT_EQ(dictionary_getobject(d.get(), key("o"), &o), ERR_FAILED);
    EXPECT_EQ(o, nullptr);
    // Passing 0 turns conversion off, but getsym has already made "s" a symbol, so there is no
    // object left to return.
    EXPECT_EQ(dictionary_getobject_ext(d.get(), key("s"), 0, &o), ERR_FAILED);
}

TEST_F(DictionaryValuesTest, conversion_leaves_unowned_string_objects_alive)
{
    auto d = new_dict();
    t_string *owned_elsewhere = string_new("kept");
    // With CONTAINER_FLAG_REF the dictionary refers to the string without owning it. Conversion
    // may then replace the entry but must not free the string, which is read again after getsym.
    dictionary_appendobject_flags(d.get(), key("s"), &owned_elsewhere->s_obj, CONTAINER_FLAG_REF);
    t_symbol *s = nullptr;
    EXPECT_EQ(dictionary_getsym(d.get(), key("s"), &s), ERR_NONE);
    EXPECT_EQ(s, gensym("kept"));
    EXPECT_STREQ(string_getptr(owned_elsewhere), "kept");
    // The test is the owner, so it frees the string itself; the entry has become a symbol by then.
    object_free(owned_elsewhere);
}

TEST_F(DictionaryValuesTest, conversion_reaches_the_strings_inside_an_atom_array)
{
    auto d = new_dict();
    t_atom atoms[] = {obj_atom(string_new("one")), long_atom(2)};
    dictionary_appendatoms(d.get(), key("list"), 2, atoms);

    long ac = 0;
    t_atom *av = nullptr;
    // The 0 asks for the atoms as stored, so the first one is still a string object. This is the
    // baseline for the two converting reads that follow.
    ASSERT_EQ(dictionary_getatoms_ext(d.get(), key("list"), 0, &ac, &av), ERR_NONE);
    EXPECT_EQ(av[0].a_type, ATOM_OBJECT);
    // copyatoms fills the caller's array when it is given one. Without this reset it would be
    // handed the array's own atoms from the read above as the destination instead of allocating a
    // block.
    ac = 0;
    av = nullptr;
    ASSERT_EQ(dictionary_copyatoms(d.get(), key("list"), &ac, &av), ERR_NONE);
    EXPECT_EQ(atoms_text_of(ac, av), "s:one i2");
    sysmem_freeptr(av);
    ASSERT_EQ(dictionary_getatoms_ext(d.get(), key("list"), 0, &ac, &av), ERR_NONE);
    EXPECT_EQ(av[0].a_type, ATOM_OBJECT) << "a copy converts only itself";

    // Unlike the copy, this getter converts in place: the stored string becomes a symbol, and the
    // pointer returned is the array's own storage, as the comparison with its av field shows. Such
    // a pointer must not be freed by the caller.
    ASSERT_EQ(dictionary_getatoms(d.get(), key("list"), &ac, &av), ERR_NONE);
    EXPECT_EQ(atoms_text_of(ac, av), "s:one i2");
    t_object *aa = nullptr;
    dictionary_getatomarray(d.get(), key("list"), &aa);
    EXPECT_EQ(av, reinterpret_cast<t_atomarray *>(aa)->av) << "the array's own atoms";
}

TEST_F(DictionaryValuesTest, numbers_are_read_from_any_value)
{
    // One stored value with the results expected from both numeric getters and the console
    // messages that the two calls post together.
    struct Row {
        const char *name;
        t_atom value;
        t_atom_long as_long;
        double as_float;
        std::vector<std::string> warnings;
    };
    // Floats are cut towards zero when read as a long: -2.9 gives -2, where rounding down would
    // give -3. A symbol is parsed as a number, so "2.5" gives 2 and 2.5. A word gives 0 and one
    // warning for each getter, hence the same text twice.
    const Row rows[] = {
        {"long", long_atom(5), 5, 5.0, {}},
        {"float", float_atom(2.9), 2, 2.9, {}},
        {"negative float", float_atom(-2.9), -2, -2.9, {}},
        {"number symbol", sym_atom("12"), 12, 12.0, {}},
        {"fraction symbol", sym_atom("2.5"), 2, 2.5, {}},
        {"word symbol", sym_atom("ab"), 0, 0.0, {"ab: bad number", "ab: bad number"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        auto d = new_dict();
        dictionary_appendatom(d.get(), key("n"), &r.value);
        console_capture console;
        // Both results start at -1, so an expected 0 can only come from the getter having written
        // it.
        t_atom_long n = -1;
        double x = -1;
        EXPECT_EQ(dictionary_getlong(d.get(), key("n"), &n), ERR_NONE);
        EXPECT_EQ(dictionary_getfloat(d.get(), key("n"), &x), ERR_NONE);
        EXPECT_EQ(n, r.as_long);
        EXPECT_DOUBLE_EQ(x, r.as_float);
        // The exact match also shows that numeric symbols are converted without posting anything.
        EXPECT_EQ(console.texts(), r.warnings);
        for (const console_row &row : console.rows())
            EXPECT_EQ(row.kind, POST_KIND_WARNING);
    }
    // The error code tells whether the key exists, not whether its value is a number: an object
    // reads as 0 with ERR_NONE, while a missing key fails.
    auto d = new_dict();
    dictionary_appendobject(d.get(), key("o"), &new_item(1)->ob);
    t_atom_long n = -1;
    EXPECT_EQ(dictionary_getlong(d.get(), key("o"), &n), ERR_NONE);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(dictionary_getlong(d.get(), key("missing"), &n), ERR_FAILED);
}

TEST_F(DictionaryValuesTest, object_getters_check_the_class)
{
    auto d = new_dict();
    t_dictionary *sub = sub_dict();
    dictionary_appenddictionary(d.get(), key("d"), &sub->d_obj);
    put_list(d.get(), "a", {long_atom(1), long_atom(2)});
    dictionary_appendsym(d.get(), key("s"), gensym("x"));

    // Tells which of the two object getters must accept the value under the key; a symbol and a
    // missing key are refused by both.
    struct Row {
        const char *key;
        bool dictionary;
        bool array;
    };
    const Row rows[] = {{"d", true, false}, {"a", false, true}, {"s", false, false}, {"missing", false, false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.key);
        t_object *o = nullptr;
        EXPECT_EQ(dictionary_getdictionary(d.get(), key(r.key), &o), r.dictionary ? ERR_NONE : ERR_FAILED);
        EXPECT_EQ(o != nullptr, r.dictionary);
        EXPECT_EQ(dictionary_entryisdictionary(d.get(), key(r.key)), r.dictionary ? 1 : 0);
        // The same pointer is used again on purpose. For key "d" it still holds the sub-dictionary
        // at this point, so the null check below proves that a refused getter clears it.
        EXPECT_EQ(dictionary_getatomarray(d.get(), key(r.key), &o), r.array ? ERR_NONE : ERR_FAILED);
        EXPECT_EQ(o != nullptr, r.array);
    }
    // An array has no symbol form. The getter fails and also overwrites the output with the empty
    // symbol, so the earlier content of s is lost.
    t_symbol *s = gensym("unset");
    EXPECT_EQ(dictionary_getsym(d.get(), key("a"), &s), ERR_FAILED);
    EXPECT_EQ(s, gensym(""));
}

TEST_F(DictionaryValuesTest, getstring_gives_the_text_of_every_kind)
{
    auto d = new_dict();
    t_atom semicolon{ATOM_SEMICOLON, {0}};
    t_atom comma{ATOM_COMMA, {0}};
    t_atom dollar{ATOM_DOLLAR, {3}};
    t_atom big_dollar{ATOM_DOLLAR, {12}};
    t_atom dollar_sym;
    dollar_sym.a_type = ATOM_DOLLAR_SYMBOL;
    dollar_sym.a_w.w_sym = gensym("1-x");
    t_atom number = long_atom(42);
    dictionary_appendatom(d.get(), key("semicolon"), &semicolon);
    dictionary_appendatom(d.get(), key("comma"), &comma);
    dictionary_appendatom(d.get(), key("dollar"), &dollar);
    dictionary_appendatom(d.get(), key("big_dollar"), &big_dollar);
    dictionary_appendatom(d.get(), key("dollar_sym"), &dollar_sym);
    dictionary_appendatom(d.get(), key("number"), &number);
    dictionary_appendsym(d.get(), key("sym"), gensym("word"));
    dictionary_appendstring(d.get(), key("string"), "a string");

    struct Row {
        const char *key;
        const char *text;
    };
    // A dollar atom prints its number for 3, but 12 comes out as "$0". A long gives empty text
    // rather than "42", and still with ERR_NONE, so success does not mean that there is text to
    // use.
    const Row rows[] = {{"semicolon", ";"},   {"comma", ","},        {"dollar", "$3"},    {"big_dollar", "$0"},
                        {"dollar_sym", "$1-x"}, {"number", ""},        {"sym", "word"},     {"string", "a string"}};
    for (const Row &r : rows) {
        const char *text = nullptr;
        EXPECT_EQ(dictionary_getstring(d.get(), key(r.key), &text), ERR_NONE) << r.key;
        EXPECT_STREQ(text, r.text) << r.key;
    }
    // For a missing key the pointer is left as it was, so a caller that ignores the error code
    // must have initialised it.
    const char *text = "untouched";
    EXPECT_EQ(dictionary_getstring(d.get(), key("missing"), &text), ERR_FAILED);
    EXPECT_STREQ(text, "untouched");
}

TEST_F(DictionaryValuesTest, defaults_replace_what_the_plain_form_cannot_give)
{
    auto d = new_dict();
    dictionary_appendlong(d.get(), key("n"), 3);
    dictionary_appendfloat(d.get(), key("x"), 1.5);
    dictionary_appendsym(d.get(), key("s"), gensym("here"));
    dictionary_appendstring(d.get(), key("t"), "text");

    t_atom_long n = 0;
    EXPECT_EQ(dictionary_getdeflong(d.get(), key("n"), &n, 9), ERR_NONE);
    EXPECT_EQ(n, 3);
    // The default is written and the result is still ERR_FAILED. The code therefore says where the
    // value came from, not whether the output can be used.
    EXPECT_EQ(dictionary_getdeflong(d.get(), key("missing"), &n, 9), ERR_FAILED);
    EXPECT_EQ(n, 9);

    double x = 0;
    EXPECT_EQ(dictionary_getdeffloat(d.get(), key("x"), &x, 7.5), ERR_NONE);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(dictionary_getdeffloat(d.get(), key("missing"), &x, 7.5), ERR_FAILED);
    EXPECT_EQ(x, 7.5);

    t_symbol *s = nullptr;
    EXPECT_EQ(dictionary_getdefsym(d.get(), key("s"), &s, gensym("def")), ERR_NONE);
    EXPECT_EQ(s, gensym("here"));
    // The key exists but holds a long, so the default also covers a value of the wrong kind, not
    // just a missing key.
    EXPECT_EQ(dictionary_getdefsym(d.get(), key("n"), &s, gensym("def")), ERR_FAILED) << "no symbol";
    EXPECT_EQ(s, gensym("def"));

    t_atom def = sym_atom("default");
    t_atom a;
    EXPECT_EQ(dictionary_getdefatom(d.get(), key("missing"), &a, &def), ERR_FAILED);
    EXPECT_EQ(a.a_w.w_sym, gensym("default"));

    const char *text = nullptr;
    EXPECT_EQ(dictionary_getdefstring(d.get(), key("t"), &text, "def"), ERR_NONE);
    EXPECT_STREQ(text, "text");
    EXPECT_EQ(dictionary_getdefstring(d.get(), key("missing"), &text, "def"), ERR_FAILED);
    EXPECT_STREQ(text, "def");

    // Both atom forms hand out the stored atoms, or the default pointer
    // with the count left alone.
    for (auto fn : {dictionary_getdefatoms, dictionary_copydefatoms}) {
        // The odd start value shows that the count is not written when the default is handed out.
        // A caller must set the count to the length of its default before the call, or it will
        // read past the end.
        long ac = 77;
        t_atom *av = nullptr;
        EXPECT_EQ(fn(d.get(), key("missing"), &ac, &av, &def), ERR_FAILED);
        EXPECT_EQ(ac, 77);
        EXPECT_EQ(av, &def);
        EXPECT_EQ(fn(d.get(), key("n"), &ac, &av, &def), ERR_NONE);
        EXPECT_EQ(ac, 1);
        EXPECT_EQ(atoms_text_of(ac, av), "i3");
    }
}

TEST_F(DictionaryValuesTest, copies_go_into_a_new_block_or_the_callers_array)
{
    auto d = new_dict();
    put_list(d.get(), "list", {long_atom(1), long_atom(2), long_atom(3)});
    put_list(d.get(), "empty", {});
    dictionary_appendlong(d.get(), key("one"), 4);

    // A zero count with a null pointer asks for a new block. It is sized exactly, three atoms for
    // three values, and the caller frees it.
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictionary_copyatoms(d.get(), key("list"), &ac, &av), ERR_NONE);
    EXPECT_EQ(atoms_text_of(ac, av), "i1 i2 i3");
    EXPECT_EQ(sysmem_ptrsize(av), 3 * static_cast<t_ptr_size>(sizeof(t_atom)));
    sysmem_freeptr(av);

    // With an array supplied, the count going in is its capacity. Two places for three stored
    // atoms give the first two with ERR_NONE, so the cut is not reported.
    t_atom room[2];
    ac = 2;
    av = room;
    ASSERT_EQ(dictionary_copyatoms(d.get(), key("list"), &ac, &av), ERR_NONE);
    EXPECT_EQ(av, room);
    EXPECT_EQ(atoms_text_of(ac, av), "i1 i2");

    // An empty list counts as a failure, like a missing key, and allocates nothing. The reset
    // matters because av still points at the local array.
    ac = 0;
    av = nullptr;
    EXPECT_EQ(dictionary_copyatoms(d.get(), key("empty"), &ac, &av), ERR_FAILED);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(av, nullptr);
    EXPECT_EQ(dictionary_copyatoms(d.get(), key("missing"), &ac, &av), ERR_FAILED);

    // Without expansion an atom array stays one object atom.
    ASSERT_EQ(dictionary_copyatoms_ext2(d.get(), key("list"), 1, &ac, &av, 0), ERR_NONE);
    EXPECT_EQ(atoms_text_of(ac, av), "o");
    sysmem_freeptr(av);
    // The get form lends the dictionary's atoms, so unlike the copy before it nothing is freed
    // afterwards.
    ASSERT_EQ(dictionary_getatoms_ext2(d.get(), key("list"), 1, &ac, &av, 0), ERR_NONE);
    EXPECT_EQ(atoms_text_of(ac, av), "o");
    // Expansion changes nothing for a value that is not an array: the single long comes back as
    // one atom.
    ASSERT_EQ(dictionary_getatoms_ext2(d.get(), key("one"), 1, &ac, &av, 1), ERR_NONE);
    EXPECT_EQ(atoms_text_of(ac, av), "i4");
}

TEST_F(DictionaryValuesTest, key_paths_reach_into_nested_dictionaries_and_arrays)
{
    // Builds the tree that the paths walk: "a" holds "b", a list made of an empty dictionary, a
    // dictionary with c = 42, and the long 9. Beside it lie the plain list "k" and the long "n".
    auto d = new_dict();
    t_dictionary *a = sub_dict();
    t_dictionary *inner = sub_dict();
    dictionary_appendlong(inner, key("c"), 42);
    t_dictionary *first = sub_dict();
    t_atom elements[] = {obj_atom(first), obj_atom(inner), long_atom(9)};
    dictionary_appendatoms(a, key("b"), 3, elements);
    dictionary_appenddictionary(d.get(), key("a"), &a->d_obj);
    put_list(d.get(), "k", {long_atom(10), long_atom(20), long_atom(30)});
    dictionary_appendlong(d.get(), key("n"), 5);

    struct Row {
        const char *path;
        t_zov_err result;
        std::string atoms;
        std::string error;
    };
    // "a::b[1]::c" enters a, takes the second element of b and reads its c, 42. Negative indexes
    // count from the end, so k[-1] of three values is 30. An index out of range at the end of a
    // path succeeds with no atoms (k[5]), but on the way to a further key it fails (b[7]). A
    // missing last key fails without any message, while a broken step before it names the step.
    const Row rows[] = {
        {"a::b[1]::c", ERR_NONE, "i42", ""},
        {"k[-1]", ERR_NONE, "i30", ""},
        {"k[0]", ERR_NONE, "i10", ""},
        {"k[5]", ERR_NONE, "", ""},
        {"k", ERR_NONE, "o", ""},
        {"n", ERR_NONE, "i5", ""},
        {"missing::c", ERR_FAILED, "", "no dictionary named missing, cannot get value"},
        {"n::c", ERR_FAILED, "", "no dictionary named n, cannot get value"},
        {"a::x[0]::c", ERR_FAILED, "", "no dictionary named x[0], cannot get value"},
        {"a::b[7]::c", ERR_FAILED, "", "index 7 out of range for dictionary named b"},
        {"a::b[2]::c", ERR_FAILED, "", "index 2 for dictionary named b is not itself a dictionary"},
        {"a::b[1]::missing", ERR_FAILED, "", ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.path);
        char errtext[2048] = "";
        long ac = -1;
        t_atom *av = nullptr;
        EXPECT_EQ(dictionary_get_ex(d.get(), gensym(r.path), &ac, &av, errtext), r.result);
        // The atoms are checked on success only; after a failure just the code and the error text
        // are compared.
        if (r.result == ERR_NONE) {
            EXPECT_EQ(atoms_text_of(ac, av), r.atoms);
        }
        EXPECT_EQ(std::string(errtext), r.error);
    }
    long ac = -1;
    // Points somewhere non-null so that the checks below prove an out-of-range index resets both
    // count and pointer. The error buffer may be null, on success and on failure alike.
    t_atom *av = reinterpret_cast<t_atom *>(&ac);
    EXPECT_EQ(dictionary_get_ex(d.get(), gensym("k[5]"), &ac, &av, nullptr), ERR_NONE);
    EXPECT_EQ(ac, 0);
    EXPECT_EQ(av, nullptr);
    EXPECT_EQ(dictionary_get_ex(d.get(), gensym("missing::c"), &ac, &av, nullptr), ERR_FAILED);
}

TEST_F(DictionaryValuesTest, key_paths_with_copies_and_expansion)
{
    auto d = new_dict();
    put_list(d.get(), "k", {long_atom(10), long_atom(20), long_atom(30)});

    struct Row {
        const char *path;
        long expand;
        std::string atoms;
    };
    // Expansion matters only when the path ends on a whole array: "k" gives three atoms with it
    // and one object without it. An indexed element is the same either way. For three values, -4
    // lies before the start and gives no atoms.
    const Row rows[] = {
        {"k[1]", 0, "i20"}, {"k[1]", 1, "i20"}, {"k", 1, "i10 i20 i30"}, {"k", 0, "o"}, {"k[-4]", 0, ""},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(r.path) + " " + std::to_string(r.expand));
        long ac = 0;
        t_atom *av = nullptr;
        ASSERT_EQ(dictionary_getatoms_direct(d.get(), gensym(r.path), &ac, &av, nullptr, r.expand, 1), ERR_NONE);
        EXPECT_EQ(atoms_text_of(ac, av), r.atoms);
        // The out-of-range row succeeds with a null pointer, so there is no block to measure or
        // free.
        if (av) {
            EXPECT_GE(sysmem_ptrsize(av), static_cast<t_ptr_size>(sizeof(t_atom))) << "a block of our own";
            sysmem_freeptr(av);
        }

        // Four places hold the longest row, three atoms, so nothing is cut off here.
        t_atom room[4];
        ac = 4;
        av = room;
        ASSERT_EQ(dictionary_getatoms_direct(d.get(), gensym(r.path), &ac, &av, nullptr, r.expand, 1), ERR_NONE);
        EXPECT_EQ(atoms_text_of(ac, av), r.atoms);
        // Even with a caller's array the pointer comes back null when there are no atoms. Callers
        // should go by the returned pointer and not assume that it is still their array.
        EXPECT_TRUE(av == room || av == nullptr);
    }
}

TEST_F(DictionaryValuesTest, comparison_of_values)
{
    auto make = [](std::vector<t_atom> atoms) {
        t_dictionary *d = dictionary_new();
        dictionary_appendatoms(d, key("v"), static_cast<long>(atoms.size()), atoms.data());
        return dict_ptr(d);
    };
    t_atom none{ATOM_NONE, {0}};
    // Two lists with the result expected for each comparison mode, where 0 means alike and 1
    // different.
    struct Row {
        const char *what;
        std::vector<t_atom> left;
        std::vector<t_atom> right;
        long ordered;
        long unordered;
    };
    // Unordered comparison still counts repeats: {1,1,2} and {1,2,2} have equal length and the
    // same members, yet differ. Floats 1e-7 apart at 1.0 are alike and 1e-5 apart are not, but 0
    // and 1e-300 differ, so the tolerance is not a fixed distance. A long 1 never equals a float
    // 1.0, since the atom types must match.
    const Row rows[] = {
        {"equal lists", {long_atom(1), sym_atom("a")}, {long_atom(1), sym_atom("a")}, 0, 0},
        {"reordered", {long_atom(1), long_atom(2)}, {long_atom(2), long_atom(1)}, 1, 0},
        {"repeated members", {long_atom(1), long_atom(1), long_atom(2)},
         {long_atom(1), long_atom(2), long_atom(2)}, 1, 1},
        {"close floats", {float_atom(1.0)}, {float_atom(1.0000001)}, 0, 0},
        {"distant floats", {float_atom(1.0)}, {float_atom(1.00001)}, 1, 1},
        {"zero and tiny", {float_atom(0.0)}, {float_atom(1e-300)}, 1, 1},
        {"long and float", {long_atom(1)}, {float_atom(1.0)}, 1, 1},
        {"lengths", {long_atom(1)}, {long_atom(1), long_atom(1)}, 1, 1},
        {"symbols", {sym_atom("a")}, {sym_atom("b")}, 1, 1},
        {"nulls", {none}, {none}, 0, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        auto a = make(r.left);
        auto b = make(r.right);
        EXPECT_EQ(dictionary_compare(a.get(), b.get(), 0), r.ordered);
        EXPECT_EQ(dictionary_compare(a.get(), b.get(), 1), r.unordered);
    }
}

TEST_F(DictionaryValuesTest, comparison_of_object_values)
{
    auto string_dict = [](const char *text) {
        t_dictionary *d = dictionary_new();
        dictionary_appendstring(d, key("v"), text);
        return dict_ptr(d);
    };
    // The temporary dictionaries live until the end of the full expression, so the bare pointers
    // stay valid during the comparison.
    EXPECT_EQ(dictionary_compare(string_dict("x").get(), string_dict("x").get(), 0), 0);
    EXPECT_EQ(dictionary_compare(string_dict("x").get(), string_dict("y").get(), 0), 1);

    auto item_dict = [](int id) {
        t_dictionary *d = dictionary_new();
        dictionary_appendobject(d, key("v"), &new_item(id)->ob);
        return dict_ptr(d);
    };
    // Strings and dictionaries are compared by content, but these items with ids 1 and 2 count as
    // equal. A result of 0 is thus no proof that such objects are the same.
    EXPECT_EQ(dictionary_compare(item_dict(1).get(), item_dict(2).get(), 0), 0) << "other classes are alike";

    auto nested = [](t_atom_long v) {
        t_dictionary *d = dictionary_new();
        t_dictionary *sub = dictionary_new();
        dictionary_appendlong(sub, key("n"), v);
        dictionary_appenddictionary(d, key("v"), &sub->d_obj);
        return dict_ptr(d);
    };
    EXPECT_EQ(dictionary_compare(nested(1).get(), nested(1).get(), 0), 0);
    EXPECT_EQ(dictionary_compare(nested(1).get(), nested(2).get(), 0), 1);

    // Gives each key the value 0, so that only the sets of keys can make two dictionaries differ.
    // In the last case one set is part of the other, which must still count as a difference.
    auto with_keys = [](std::vector<const char *> keys) {
        t_dictionary *d = dictionary_new();
        for (const char *k : keys)
            dictionary_appendlong(d, key(k), 0);
        return dict_ptr(d);
    };
    EXPECT_EQ(dictionary_compare(with_keys({"p", "q"}).get(), with_keys({"p", "q"}).get(), 0), 0);
    EXPECT_EQ(dictionary_compare(with_keys({"p", "q"}).get(), with_keys({"p", "r"}).get(), 0), 1);
    EXPECT_EQ(dictionary_compare(with_keys({"p"}).get(), with_keys({"p", "q"}).get(), 0), 1);

    // A null object matches a symbol, while a real object matches neither a symbol nor a null
    // object. The held item never enters a dictionary, so the test frees it.
    t_atom obj = obj_atom(nullptr);
    t_atom sym = sym_atom("a");
    t_atom held = obj_atom(new_item(3));
    EXPECT_EQ(dictionary_atoms_compare_objatom(&obj, &sym, 0), 0) << "no object against a non-object";
    EXPECT_EQ(dictionary_atoms_compare_objatom(&held, &sym, 0), 1);
    EXPECT_EQ(dictionary_atoms_compare_objatom(&held, &obj, 0), 1);
    EXPECT_EQ(dictionary_atoms_compare_objatom(&held, &held, 0), 0);
    object_free(held.a_w.w_obj);
    EXPECT_EQ(dictionary_atoms_compare_unordered(0, nullptr, 0, nullptr), 0);
}

TEST_F(DictionaryValuesTest, strings_read_through_a_converting_comparison_become_symbols)
{
    auto a = new_dict();
    auto b = new_dict();
    dictionary_appendstring(a.get(), key("v"), "same");
    dictionary_appendsym(b.get(), key("v"), gensym("same"));
    // Comparing is not a pure read: to match a string with a symbol it converts the string, and
    // the entry in the first dictionary stays a symbol afterwards.
    EXPECT_EQ(dictionary_compare(a.get(), b.get(), 0), 0);
    EXPECT_EQ(dictionary_entryisstring(a.get(), key("v")), 0);
}

TEST_F(DictionaryValuesTest, copy_operations_choose_their_keys)
{
    auto src = new_dict();
    dictionary_appendlong(src.get(), key("shared"), 1);
    dictionary_appendlong(src.get(), key("new1"), 2);
    dictionary_appendlong(src.get(), key("new2"), 3);

    // Each operation changes its destination, so each row starts from a new one. The key "shared"
    // exists on both sides with different values, 1 in the source and 20 here, which shows who
    // wins.
    auto fresh_dst = [] {
        t_dictionary *d = dictionary_new();
        dictionary_appendlong(d, key("own"), 10);
        dictionary_appendlong(d, key("shared"), 20);
        return dict_ptr(d);
    };
    // Writes the long values as "key=value" in the order of the dictionary's keys, so the results
    // check order as well as content. The key array belongs to the caller and goes back through
    // dictionary_freekeys with its count.
    auto dump = [](t_dictionary *d) {
        std::string out;
        long n = 0;
        t_symbol **keys = nullptr;
        dictionary_getkeys_ordered(d, &n, &keys);
        for (long i = 0; i < n; ++i) {
            t_atom_long v = 0;
            dictionary_getlong(d, keys[i], &v);
            out += (i ? " " : "") + std::string(keys[i]->s_name) + "=" + std::to_string(v);
        }
        dictionary_freekeys(d, n, keys);
        return out;
    };
    // The list of keys ends with a null pointer; there is no count. Only the "entries" row uses
    // it.
    t_symbol *listed[] = {key("new2"), key("shared"), nullptr};
    struct Row {
        const char *what;
        t_zov_err (*run)(t_dictionary *src, t_dictionary *dst, t_symbol **keys);
        std::string result;
    };
    // An overwritten key keeps its place, so "shared" stays second. "nonunique" touches just the
    // keys found on both sides, "unique" just those the destination lacks, and "clone" drops "own"
    // because it empties the destination first. Note that dictionary_copyunique takes the
    // destination first, unlike the others.
    const Row rows[] = {
        {"copy", [](t_dictionary *s, t_dictionary *d, t_symbol **) { return dictionary_copy_to_existing(s, d); },
         "own=10 shared=1 new1=2 new2=3"},
        {"merge", [](t_dictionary *s, t_dictionary *d, t_symbol **) { return dictionary_merge_to_existing(s, d); },
         "own=10 shared=1 new1=2 new2=3"},
        {"nonunique",
         [](t_dictionary *s, t_dictionary *d, t_symbol **) { return dictionary_copy_nonunique_to_existing(s, d); },
         "own=10 shared=1"},
        {"unique", [](t_dictionary *s, t_dictionary *d, t_symbol **) { return dictionary_copyunique(d, s); },
         "own=10 shared=20 new1=2 new2=3"},
        {"entries", [](t_dictionary *s, t_dictionary *d, t_symbol **k) { return dictionary_copyentries(s, d, k); },
         "own=10 shared=1 new2=3"},
        {"clone", [](t_dictionary *s, t_dictionary *d, t_symbol **) { return dictionary_clone_to_existing(s, d); },
         "shared=1 new1=2 new2=3"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        auto dst = fresh_dst();
        EXPECT_EQ(r.run(src.get(), dst.get(), listed), ERR_NONE);
        EXPECT_EQ(dump(dst.get()), r.result);
    }
    // Using one dictionary as both source and destination is refused, as is a null source.
    auto same = fresh_dst();
    EXPECT_EQ(dictionary_copy_to_existing(same.get(), same.get()), ERR_FAILED);
    EXPECT_EQ(dictionary_clone_to_existing(same.get(), same.get()), ERR_FAILED);
    EXPECT_EQ(dictionary_copy_nonunique_to_existing(nullptr, same.get()), ERR_FAILED);
    EXPECT_EQ(dictionary_clone(nullptr), nullptr);
}

TEST_F(DictionaryValuesTest, clones_clone_owned_objects_and_share_unowned_ones)
{
    // Opened before the clone is made, so that the line logged for the object that cannot be
    // cloned is caught.
    log_session log;
    auto d = new_dict(389);
    item *shared = new_item(1);
    dictionary_appendobject_flags(d.get(), key("shared"), &shared->ob, CONTAINER_FLAG_REF);
    dictionary_appendobject(d.get(), key("owned"), &new_item(2)->ob);
    dictionary_appendobject(d.get(), key("plain"), &new_item(3, false)->ob);
    dictionary_appendsym(d.get(), key("sym"), gensym("s"));

    dict_ptr c(dictionary_clone(d.get()));
    ASSERT_NE(c, nullptr);
    // A plain clone does not take over the source's 389 slots, in contrast to
    // dictionary_clone_to_existing.
    EXPECT_EQ(slot_count(c.get()), 59);
    EXPECT_EQ(ordered_keys(c.get()), "shared owned plain sym");
    t_object *o = nullptr;
    dictionary_getobject(c.get(), key("shared"), &o);
    EXPECT_EQ(o, &shared->ob);
    dictionary_getobject(c.get(), key("owned"), &o);
    ASSERT_NE(o, nullptr);
    // A cloned item carries its source's id plus 1000, so 1002 shows that this is a new object
    // made from item 2 and not the original.
    EXPECT_EQ(reinterpret_cast<item *>(o)->id, 1002);
    // The item that cannot be cloned keeps its key in the clone, but with a null object. ERR_NONE
    // therefore does not guarantee a usable pointer.
    EXPECT_EQ(dictionary_getobject(c.get(), key("plain"), &o), ERR_NONE);
    EXPECT_EQ(o, nullptr);

    // The clone goes first, so the list shows that it frees its own copy and leaves the originals
    // alone. The source then frees items 2 and 3, and the shared item is left for the test to
    // free.
    c.reset();
    EXPECT_EQ(g_item_frees, std::vector<int>{1002}) << "the shared object survives the clone";
    d.reset();
    EXPECT_EQ(g_item_frees, (std::vector<int>{1002, 2, 3}));
    object_free(shared);
    const log_line expected{"info",
                            "dictionary_clone_cb: non-clonable entity for key plain; class is zovtest_dictplain"};
    EXPECT_EQ(log.finish(), std::vector<log_line>{expected});
}

TEST_F(DictionaryValuesTest, copyunique_names_its_own_log_line)
{
    log_session log;
    auto src = new_dict();
    dictionary_appendobject(src.get(), key("plain"), &new_item(1, false)->ob);
    auto dst = new_dict();
    // An object that cannot be cloned does not make the copy fail; the log line is what reports
    // it.
    EXPECT_EQ(dictionary_copyunique(dst.get(), src.get()), ERR_NONE);
    const log_line expected{"info",
                            "dictionary_copyunique_cb: non-clonable entity for key plain; class is zovtest_dictplain"};
    EXPECT_EQ(log.finish(), std::vector<log_line>{expected});
}

TEST_F(DictionaryValuesTest, clone_to_existing_takes_the_source_slot_count)
{
    auto src = new_dict(389);
    dictionary_appendlong(src.get(), key("a"), 1);
    auto dst = new_dict();
    // Gives the destination an owned object, so that its id in the free list proves the old
    // content was released and not just hidden.
    dictionary_appendobject(dst.get(), key("gone"), &new_item(5)->ob);
    EXPECT_EQ(dictionary_clone_to_existing(src.get(), dst.get()), ERR_NONE);
    EXPECT_EQ(slot_count(dst.get()), 389);
    EXPECT_EQ(g_item_frees, std::vector<int>{5});
    EXPECT_EQ(ordered_keys(dst.get()), "a");
    EXPECT_EQ(dictionary_compare(src.get(), dst.get(), 0), 0);
}

TEST_F(DictionaryValuesTest, replaceargs_fills_placeholders_and_reports_the_old_atoms)
{
    // Placeholders index this array from zero: "#0" becomes 7 and "#1" becomes the symbol name.
    // "#2" lies past the end and becomes the long 0.
    t_atom args[] = {long_atom(7), sym_atom("name")};
    struct Row {
        std::vector<t_atom> stored;
        long changed;
        std::string now;
        std::string old;
    };
    // The return value is a flag and not a count: the last row replaces two placeholders and still
    // gives 1. Without any placeholder the result is 0 and no old atoms are handed out.
    const Row rows[] = {
        {{sym_atom("#1"), long_atom(3)}, 1, "s:name i3", "s:#1 i3"},
        {{sym_atom("#0")}, 1, "i7", "s:#0"},
        {{sym_atom("#2")}, 1, "i0", "s:#2"},
        {{long_atom(3), sym_atom("plain")}, 0, "i3 s:plain", ""},
        // The old atoms hold what stood before the first replacement too,
        // strings (kept and replaced) as their symbols.
        {{long_atom(3), sym_atom("#1")}, 1, "i3 s:name", "i3 s:#1"},
        {{obj_atom(string_new("x")), sym_atom("#1"), obj_atom(string_new("#2"))},
         1,
         "s:x s:name i0",
         "s:x s:#1 s:#2"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.now);
        auto d = new_dict();
        put_list(d.get(), "v", r.stored);
        long oldc = -1;
        // Starts non-null so that the row without a replacement proves the pointer is set to null.
        // When there are old atoms, they come in a separate block that the caller frees.
        t_atom *oldv = reinterpret_cast<t_atom *>(&oldc);
        EXPECT_EQ(dictionary_replaceargs(d.get(), key("v"), 2, args, '#', 0, &oldc, &oldv), r.changed);
        EXPECT_EQ(atoms_of(d.get(), "v"), r.now);
        EXPECT_EQ(atoms_text_of(oldc, oldv), r.old);
        EXPECT_EQ(oldv == nullptr, r.old.empty());
        sysmem_freeptr(oldv);
    }
    auto d = new_dict();
    // A missing key counts as nothing changed. Callers that do not want the old atoms may pass
    // null for both outputs.
    EXPECT_EQ(dictionary_replaceargs(d.get(), key("missing"), 2, args, '#', 0, nullptr, nullptr), 0);
    dictionary_appendsym(d.get(), key("one"), gensym("#1"));
    EXPECT_EQ(dictionary_replaceargs(d.get(), key("one"), 2, args, '#', 0, nullptr, nullptr), 1);
    EXPECT_EQ(atoms_of(d.get(), "one"), "s:name");

    // A string value's text is the old atom; the dictionary frees the string
    // it owns and leaves one it only refers to to its owner.
    dictionary_appendstring(d.get(), key("owned"), "#1");
    long oldc = 0;
    t_atom *oldv = nullptr;
    EXPECT_EQ(dictionary_replaceargs(d.get(), key("owned"), 2, args, '#', 0, &oldc, &oldv), 1);
    EXPECT_EQ(atoms_of(d.get(), "owned"), "s:name");
    EXPECT_EQ(atoms_text_of(oldc, oldv), "s:#1");
    sysmem_freeptr(oldv);
    t_string *held = string_new("#0");
    dictionary_appendobject_flags(d.get(), key("held"), reinterpret_cast<t_object *>(held), CONTAINER_FLAG_REF);
    EXPECT_EQ(dictionary_replaceargs(d.get(), key("held"), 2, args, '#', 0, nullptr, nullptr), 1);
    EXPECT_EQ(atoms_of(d.get(), "held"), "i7");
    // Replacement changes the dictionary's entry and never the string object, so its text is still
    // the placeholder.
    EXPECT_STREQ(string_getptr(held), "#0");
    object_free(held);
}

TEST_F(DictionaryValuesTest, getattribute_sets_the_attribute_from_the_value_or_the_prototype)
{
    auto d = new_dict();
    dictionary_appendlong(d.get(), key("v"), 7);
    t_atom pair[] = {long_atom(8), long_atom(9)};
    dictionary_appendatoms(d.get(), key("p"), 2, pair);
    attr_owner *x = new_attr_owner();

    // Looks up the value under the key and sets the named attribute of the object from it. Key and
    // attribute name are separate, and a list can fill an array attribute, as "pair" shows.
    EXPECT_EQ(dictionary_getattribute(d.get(), key("v"), gensym("size"), &x->ob), ERR_NONE);
    EXPECT_EQ(x->size, 7);
    EXPECT_EQ(dictionary_getattribute(d.get(), key("p"), gensym("pair"), &x->ob), ERR_NONE);
    EXPECT_EQ(x->pair[0], 8);
    EXPECT_EQ(x->pair[1], 9);

    // With the key missing from the dictionary, the prototype of the object's class is asked next.
    // This check must come before the prototype receives its "size" below, or it would succeed.
    EXPECT_EQ(dictionary_getattribute(d.get(), key("size"), gensym("size"), &x->ob), ERR_FAILED)
        << "no prototype holds it either";
    dictionary_appendlong(dictionary_prototypefromclass(attr_owner_class()), key("size"), 11);
    EXPECT_EQ(dictionary_getattribute(d.get(), key("size"), gensym("size"), &x->ob), ERR_NONE);
    EXPECT_EQ(x->size, 11);
    // A null dictionary goes straight to the prototype, while a null object is an error, there
    // being nothing to set.
    EXPECT_EQ(dictionary_getattribute(nullptr, key("size"), gensym("size"), &x->ob), ERR_NONE);
    EXPECT_EQ(dictionary_getattribute(d.get(), key("v"), gensym("size"), nullptr), ERR_FAILED);
    object_free(x);
}

}
