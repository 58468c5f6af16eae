/*
 * Calls the dictionary syntax functions directly, without a box: relaxed text and atoms to
 * dictionaries and back, key paths, references, type names and template matching. Most tests run a
 * table through one function and compare the result as short text, such as i1 for an integer or
 * str:foo for a string. With no box to own the results, the tests free what they create or
 * receive. Failures show in the return code, in the captured console or in a reason buffer,
 * depending on the function.
 */
#include "tests/objects/data/data_support.h"

#include "objects/data/dict_syntax.h"

#include <thread>

namespace {

using namespace zov_test;

class DictSyntaxTest : public data_test {};

// The value under key as atom text ("array: ..." for an array value).
std::string value_text(t_dictionary *d, const char *key)
{
    t_atom a;
    if (dictionary_getatom_unchanged(d, gensym(key), &a) != ERR_NONE)
        return "<missing>";
    if (a.a_type == ATOM_OBJECT && object_classname(a.a_w.w_obj) == gensym("atomarray")) {
        auto *arr = static_cast<t_atomarray *>(a.a_w.w_obj);
        std::string out = "array:";
        for (t_atom_long i = 0; i < arr->ac; ++i) {
            const t_atom &e = arr->av[i];
            // The str: mark keeps text apart from numbers, so a string "7" reads str:7 and the
            // integer reads i7.
            bool str = e.a_type == ATOM_OBJECT && object_classname(e.a_w.w_obj) == gensym("string");
            out += " " + (str ? std::string("str:") + string_getptr(static_cast<t_string *>(e.a_w.w_obj))
                              : atom_text_of(e));
        }
        return out;
    }
    if (a.a_type == ATOM_OBJECT && object_classname(a.a_w.w_obj) == gensym("string"))
        return std::string("str:") + string_getptr(static_cast<t_string *>(a.a_w.w_obj));
    // Contents are not shown, so a test that cares about them has to fetch the nested dictionary
    // itself.
    if (a.a_type == ATOM_OBJECT && object_classname(a.a_w.w_obj) == gensym("dictionary"))
        return "dict";
    return atom_text_of(a);
}

TEST_F(DictSyntaxTest, relaxed_text_becomes_a_dictionary)
{
    // A key followed directly by another key gets the value "*". Number forms depend on their
    // surroundings: 1.0e5 alone stays text but becomes 100000 in a list, while 1e5 without a point
    // is text in both. Quotes keep 7 a string here, let a key contain a blank and make a lone
    // colon a value. Braces around the whole text are optional.
    const struct {
        const char *text;
        const char *key;
        std::string value;
    } cases[] = {
        {"a : 1 b : 2", "a", "i1"},
        {"a : 1 b : 2", "b", "i2"},
        {"a: b:2", "a", "str:*"},
        {"k : 1.5 2.5 foo", "k", "array: d1.5 d2.5 str:foo"},
        {"k : 1e5", "k", "str:1e5"},
        {"k : 1e5 2", "k", "array: str:1e5 i2"},
        {"k : 1.0e5", "k", "str:1.0e5"},
        {"k : 1.0e5 2", "k", "array: d100000 i2"},
        {"k : \"7\"", "k", "str:7"},
        {"k : -3", "k", "i-3"},
        {"k : { n : \"7\" }", "k", "dict"},
        {"\"a b:\" 4", "a b", "i4"},
        {"k : \":\"", "k", "str::"},
        {"{ a : 1 }", "a", "i1"},
    };
    for (const auto &c : cases) {
        t_dictionary *d = dict_of(c.text);
        ASSERT_NE(d, nullptr) << c.text;
        EXPECT_EQ(value_text(d, c.key), c.value) << c.text;
        object_free(d);
    }
}

TEST_F(DictSyntaxTest, a_quoted_number_inside_braces_is_a_number_and_lists_close_cleanly)
{
    // The same quoted 7 that stays a string at the top level becomes an integer inside braces. The
    // closing brace must end both the value of c and the level, or last would land in outer.
    t_dictionary *d = dict_of("outer : { n : \"7\" c : 2 } last : x");
    ASSERT_NE(d, nullptr);
    // Belongs to d and goes with it, so it is not freed separately.
    t_object *inner = nullptr;
    ASSERT_EQ(dictionary_getdictionary(d, gensym("outer"), &inner), ERR_NONE);
    auto *in = reinterpret_cast<t_dictionary *>(inner);
    EXPECT_EQ(value_text(in, "n"), "i7");
    EXPECT_EQ(value_text(in, "c"), "i2");
    EXPECT_EQ(value_text(d, "last"), "str:x");
    object_free(d);
}

TEST_F(DictSyntaxTest, atoms_read_as_a_dictionary_array_or_string)
{
    // Entries is -1 where no count applies. Symbols without a colon give an empty dictionary and
    // not an error, whereas a lone number, no atoms at all or an unclosed quote fail and must
    // leave the object null.
    const struct {
        std::vector<t_atom> atoms;
        const char *classname; // null: fails
        long entries;
    } cases[] = {
        {{S("a"), S(":"), L(1)}, "dictionary", 1},
        {{S("a : 1")}, "dictionary", 1},
        {{S("no colon here")}, "dictionary", 0},
        {{S("no"), S("colon")}, "dictionary", 0},
        {{S("[1, 2]")}, "atomarray", -1},
        {{S("\"quoted\" text")}, "string", -1},
        {{S("\"unterminated")}, nullptr, -1},
        {{L(3)}, nullptr, -1},
        {{}, nullptr, -1},
    };
    for (const auto &c : cases) {
        t_object *o = nullptr;
        // The rows are const and the function takes a writable array, so it works on a copy.
        std::vector<t_atom> atoms = c.atoms;
        t_zov_err err = dictobj_objectfromatoms_extended(&o, nullptr, static_cast<long>(atoms.size()), atoms.data());
        const std::string what = atoms_text_of(static_cast<long>(atoms.size()), atoms.data());
        if (!c.classname) {
            EXPECT_EQ(o, nullptr) << what;
            EXPECT_NE(err, ERR_NONE) << what;
            continue;
        }
        ASSERT_NE(o, nullptr) << what;
        EXPECT_EQ(object_classname(o), gensym(c.classname)) << what;
        if (c.entries >= 0) {
            EXPECT_EQ(dictionary_getentrycount(reinterpret_cast<t_dictionary *>(o)), c.entries) << what;
        }
        if (object_classname(o) == gensym("string")) {
            // The string ends at the closing quote, and the word after it is dropped.
            EXPECT_STREQ(string_getptr(reinterpret_cast<t_string *>(o)), "quoted");
        }
        object_free(o);
    }
}

TEST_F(DictSyntaxTest, a_dictionary_written_as_atoms_reads_back)
{
    t_dictionary *d = dict_of("a : 1 colon : \":\" sub : { x : 2 } list : 3 4");
    ASSERT_NE(d, nullptr);
    // Zero and null let the function allocate the atoms, which the test later frees with
    // sysmem_freeptr.
    long ac = 0;
    t_atom *av = nullptr;
    ASSERT_EQ(dictobj_dictionarytoatoms(d, &ac, &av), ERR_NONE);
    // The value ":" is written with its quotes. Without them it would read back as the separator
    // after a key.
    EXPECT_EQ(atoms_text_of(ac, av),
              "s:a s:: i1 s:colon s:: s:\":\" s:sub s:: s:{ s:x s:: i2 s:} s:list s:: i3 i4");
    t_dictionary *back = nullptr;
    EXPECT_EQ(dictobj_dictionaryfromatoms(&back, ac, av), ERR_NONE);
    EXPECT_EQ(value_text(back, "colon"), "str::");
    EXPECT_EQ(value_text(back, "list"), "array: i3 i4");
    sysmem_freeptr(av);
    object_free(back);
    object_free(d);
    t_dictionary *empty = dictionary_new();
    // Reset first, because the pointer still refers to the array just freed.
    ac = 0;
    av = nullptr;
    // A dictionary without entries has no atoms to give, and this counts as a failure.
    EXPECT_EQ(dictobj_dictionarytoatoms(empty, &ac, &av), ERR_FAILED);
    sysmem_freeptr(av);
    object_free(empty);
}

TEST_F(DictSyntaxTest, key_paths_walk_levels_and_read_indexes)
{
    t_dictionary *d = dict_of("a : { b : { c : 1 } } arr : 5 6");
    t_dictionary *reached = nullptr;
    t_symbol *key = nullptr;
    // Indexes are read and not checked against the array: arr has two values, yet 0x10 gives 16
    // and -2 stays -2. An integer key becomes its text, 12 giving "12", and a float is refused.
    // The two x::y rows depend on their order, since the second creates the x that the first must
    // find missing.
    const struct {
        t_atom key;
        long create;
        t_zov_err result;
        const char *last;
        long index;
    } cases[] = {
        {S("a::b::c"), 0, ERR_NONE, "c", -1},
        {S("arr[1]"), 0, ERR_NONE, "arr", 1},
        {S("arr[0x10]"), 0, ERR_NONE, "arr", 16},
        {S("arr[-2]"), 0, ERR_NONE, "arr", -2},
        {S("x::y"), 0, ERR_FAILED, nullptr, -1},
        {S("x::y"), 1, ERR_NONE, "y", -1},
        {L(12), 0, ERR_NONE, "12", -1},
        {F(1.5), 0, ERR_FAILED, nullptr, -1},
    };
    for (const auto &c : cases) {
        // Preset to -1, the value expected for a key without brackets.
        long index = -1;
        t_atom k = c.key;
        console_capture console;
        EXPECT_EQ(dictobj_key_parse(nullptr, d, &k, c.create, &reached, &key, &index), c.result) << atom_text_of(k);
        if (c.result != ERR_NONE) {
            // The console is compared for symbol keys, where the missing parent is named; for the
            // float just the result code counts.
            if (k.a_type == ATOM_SYMBOL) {
                EXPECT_EQ(console.texts(), strings{"no dictionary named x, cannot access values"});
            }
            continue;
        }
        EXPECT_EQ(key, gensym(c.last));
        EXPECT_EQ(index, c.index);
    }
    EXPECT_TRUE(dictionary_hasentry(d, gensym("x"))) << "made by the create option";
    object_free(d);
}

TEST_F(DictSyntaxTest, key_errors_are_quieted_per_thread)
{
    t_dictionary *d = dictionary_new();
    console_capture console;
    {
        // Holds until the end of this block and covers the thread that made it. Both threads then
        // fail on the same key, so one message in the console must be the other thread's.
        dataobj::key_silence quiet(1);
        std::thread other([d] {
            t_atom k = S("nope::x");
            dictobj_key_parse(nullptr, d, &k, 0, nullptr, nullptr, nullptr);
        });
        // Joined before this thread uses d, so the two do not touch the dictionary at the same
        // time.
        other.join();
        t_atom k = S("nope::x");
        dictobj_key_parse(nullptr, d, &k, 0, nullptr, nullptr, nullptr);
    }
    EXPECT_EQ(console.texts(), strings{"no dictionary named nope, cannot access values"}) << "only the other thread";
    object_free(d);
}

TEST_F(DictSyntaxTest, references_become_owned_copies)
{
    t_dictionary *d = dict_of("k : 1");
    t_symbol *name = gensym("dict_syntax_test_ref");
    ASSERT_EQ(dictobj_register(d, &name), d);
    // One symbol that stands for both the class and the name, as an alternative to the two-atom
    // form.
    t_symbol *single = reg_object_singlesym(gensym("dictionary"), name);
    // With pairs set, the two atoms "dictionary name" collapse into one object; without it they
    // pass through unchanged. The single symbol and an object atom are converted without that
    // option, so the symbol followed by 2 gives "o i2". A name that is not registered is left as
    // it was.
    const struct {
        std::vector<t_atom> in;
        long pairs;
        std::string out; // "o" stands for a copy
    } cases[] = {
        {{S("dictionary"), S("dict_syntax_test_ref")}, 1, "o"},
        {{S("dictionary"), S("dict_syntax_test_ref")}, 0, "s:dictionary s:dict_syntax_test_ref"},
        {{S("dictionary"), S("dict_syntax_test_nosuch")}, 1, "s:dictionary s:dict_syntax_test_nosuch"},
        {{S(single->s_name), L(2)}, 0, "o i2"},
        {{O(d)}, 0, "o"},
    };
    for (const auto &c : cases) {
        std::vector<t_atom> in = c.in;
        // As large as the input, which is enough because a conversion here keeps or lowers the
        // number of atoms.
        std::vector<t_atom> out(in.size());
        long n = c.pairs ? dictobj_convertatoms2(static_cast<long>(in.size()), in.data(), out.data())
                         : dictobj_convertatoms(static_cast<long>(in.size()), in.data(), nullptr, out.data());
        EXPECT_EQ(atoms_text_of(n, out.data()), c.out);
        for (long i = 0; i < n; ++i)
            if (out[i].a_type == ATOM_OBJECT) {
                // A different object with equal contents is a copy, and it belongs to the caller,
                // who frees it while d stays alive.
                EXPECT_NE(out[i].a_w.w_obj, static_cast<void *>(d));
                EXPECT_EQ(dictionary_compare(static_cast<t_dictionary *>(out[i].a_w.w_obj), d, 0), 0);
                object_free(out[i].a_w.w_obj);
            }
    }
    object_free(d);
}

TEST_F(DictSyntaxTest, type_names_and_template_matching)
{
    t_atom none;
    none.a_type = ATOM_NONE;
    t_atomarray *arr = atomarray_new(0, nullptr);
    t_dictionary *sub = dictionary_new();
    const struct {
        t_atom a;
        const char *name;
    } types[] = {{none, "null"}, {L(1), "int"}, {F(1), "float"}, {S("x"), "symbol"}, {O(arr), "array"},
                 {O(sub), "dictionary"}};
    for (const auto &t : types) {
        t_atom a = t.a;
        EXPECT_EQ(dictobj_atomtotype(&a), gensym(t.name));
    }
    object_free(arr);
    object_free(sub);

    // In a template "*" accepts any value, but the key must be present. The candidate with 3 for b
    // fails, as does the one without a. In the last row b holds 2 3 against a template of 2, and
    // neither the extra value nor the extra key e prevents a match.
    t_dictionary *templ = dict_of("a : * b : 2 c : { d : x }");
    const struct {
        const char *candidate;
        long match;
    } cases[] = {
        {"a : 9 b : 2 c : { d : x }", 1},
        {"a : 9 b : 3 c : { d : x }", 0},
        {"b : 2 c : { d : x }", 0},
        {"a : q b : 2 c : { d : y }", 0},
        {"a : q b : 2 3 c : { d : x } e : 1", 1},
    };
    for (const auto &c : cases) {
        t_dictionary *d = dict_of(c.candidate);
        EXPECT_EQ(dictobj_validate(&templ->d_obj, &d->d_obj), c.match) << c.candidate;
        object_free(d);
    }
    // The reverse of the case above: a template with more values than the candidate does not
    // match.
    t_dictionary *longer = dict_of("b : 2 3");
    t_dictionary *shorter = dict_of("b : 2");
    EXPECT_EQ(dictobj_validate(&longer->d_obj, &shorter->d_obj), 0) << "nothing read past the value";
    EXPECT_EQ(dictobj_validate(&templ->d_obj, nullptr), 0);
    object_free(longer);
    object_free(shorter);
    object_free(templ);
}

}

// Every text that gives no dictionary tells why, one cut short included.
TEST_F(DictSyntaxTest, a_text_that_does_not_parse_gives_the_parsers_reason)
{
    // Texts broken in different ways: cut off after a colon, a colon left out, a bare word as
    // value, and a brace and a bracket left open.
    for (const char *text : {"{\"a\":", "{\"a\" 1}", "{ \"b\" : nope }", "{", "[1, 2"}) {
        SCOPED_TRACE(text);
        t_dictionary *d = nullptr;
        // Starts empty, so any text found in it afterwards was put there by the call.
        char why[512] = "";
        EXPECT_NE(dictobj_dictionaryfromstring(&d, text, 1, why), ERR_NONE);
        EXPECT_EQ(d, nullptr);
        EXPECT_NE(std::string(why), "");
        // A reason of "none" would explain nothing, so it fails the test just as an empty one
        // does.
        EXPECT_EQ(std::string(why).find("error: none"), std::string::npos) << why;
    }
}
