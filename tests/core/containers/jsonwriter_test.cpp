/*
 * Pins down, character for character, the text the JSON writer gives for dictionaries, arrays,
 * atoms and strings, along with the result codes and console rows that accompany it. Small makers
 * build atoms and containers, and a test hands them to a writer through helpers that copy the
 * output before the writer is freed. Ownership runs through all of it: containers built by the
 * makers are freed through their outermost object, and some helpers free the dictionary they are
 * given. Later tests cover the writer's own state (depth, format, detached output), access by
 * name, and a round trip through the reader.
 */
#include "core/containers/jsonwriter.h"

#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/json_describe.h"
#include "support/kernel_fixture.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

using zov_test::console_capture;
using zov_test::console_row;
using zov_test::describe;

t_atom L(t_atom_long n)
{
    t_atom a;
    atom_setlong(&a, n);
    return a;
}

t_atom F(double f)
{
    t_atom a;
    atom_setfloat(&a, f);
    return a;
}

// Makes a symbol atom that may hold a null symbol. A null s never reaches gensym, and the pointer
// is then stored again directly, so the atom holds null whatever the setter did with it.
t_atom S(const char *s)
{
    t_atom a;
    atom_setsym(&a, s ? gensym(s) : nullptr);
    if (!s)
        a.a_w.w_sym = nullptr;
    return a;
}

t_atom O(void *o)
{
    t_atom a;
    atom_setobj(&a, o);
    return a;
}

// Sets type and payload by hand, for atoms that are nothing but a type, such as a semicolon, or
// that carry a number, such as a dollar argument: typed(ATOM_DOLLAR, 3) is written as "$3".
t_atom typed(short type, t_atom_long n = 0)
{
    t_atom a;
    a.a_type = type;
    a.a_w.w_long = n;
    return a;
}

// The text is given without its dollar sign, which the writer puts in front: "1x" is written as
// "$1x". A null s gives an atom of this type with no symbol.
t_atom dollar_symbol(const char *s)
{
    t_atom a;
    a.a_type = ATOM_DOLLAR_SYMBOL;
    a.a_w.w_sym = s ? gensym(s) : nullptr;
    return a;
}

// Entries are appended in the order listed, and the expected texts depend on that order. Callers
// keep no pointer to nested objects and free only the outermost dictionary.
t_dictionary *dict(std::vector<std::pair<const char *, t_atom>> entries)
{
    t_dictionary *d = dictionary_new();
    for (auto &e : entries)
        dictionary_appendatom(d, gensym(e.first), &e.second);
    return d;
}

// The owned flag ties the objects in the atoms to the array, so a nested tree goes with its
// outermost container. An object placed here must not be freed by the caller as well.
t_atomarray *array(std::vector<t_atom> atoms)
{
    return atomarray_newflags(static_cast<long>(atoms.size()), atoms.data(), ATOMARRAY_FLAG_OWNED);
}

std::string output_of(t_jsonwriter *w)
{
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    return h && *h ? std::string(*h) : std::string("<none>");
}

// The text one writer gives for what write puts into it.
std::string written(const std::function<void(t_jsonwriter *)> &write, long format = 1)
{
    // Each call uses a new writer, so no depth or separator state carries over from one
    // expectation to the next. The copy has to be taken before object_free, because the output
    // belongs to the writer unless it was detached.
    t_jsonwriter *w = jsonwriter_new();
    w->format = format;
    write(w);
    std::string s = output_of(w);
    object_free(w);
    return s;
}

// Takes over the dictionary and frees it after writing. A caller that needs it again must go
// through written with jsonwriter_writedictionary instead.
std::string written_dictionary(t_dictionary *d, long format = 1)
{
    std::string s = written([d](t_jsonwriter *w) { jsonwriter_writedictionary(w, d); }, format);
    object_free(d);
    return s;
}

class JsonWriterTest : public ::testing::Test {
protected:
    // Runs before each test, since the tests create symbols and objects straight away.
    void SetUp() override { zov_test::kernel_init(); }
};

TEST_F(JsonWriterTest, dictionaries_are_laid_out_as_saved_documents)
{
    struct row {
        const char *name;
        // A function rather than a dictionary, because each row is written twice and
        // written_dictionary frees what it gets.
        std::function<t_dictionary *()> make;
        std::string indented;
        std::string one_line;
    };
    // The two layouts correspond piece by piece: a newline becomes one space and indentation
    // disappears. A nested object ends with its own newline, so a following comma stands on a line
    // of its own, and an object in last place leaves a blank line before the outer brace. An array
    // stays on its line but counts as a level: a dictionary in an array under a top-level key is
    // indented by two tabs, not one.
    const row rows[] = {
        {"empty", [] { return dict({}); }, "{\n\n}\n", "{  } "},
        {"one entry", [] { return dict({{"a", L(1)}}); }, "{\n\t\"a\" : 1\n}\n", "{ \"a\" : 1 } "},
        {"two entries", [] { return dict({{"a", L(1)}, {"b", S("x")}}); }, "{\n\t\"a\" : 1,\n\t\"b\" : \"x\"\n}\n",
         "{ \"a\" : 1, \"b\" : \"x\" } "},
        {"nested object, then an entry",
         [] { return dict({{"a", O(dict({{"b", L(1)}}))}, {"c", L(2)}}); },
         "{\n\t\"a\" : \t{\n\t\t\"b\" : 1\n\t}\n,\n\t\"c\" : 2\n}\n", "{ \"a\" : { \"b\" : 1 } , \"c\" : 2 } "},
        {"nested object last", [] { return dict({{"a", O(dict({{"b", L(1)}}))}}); },
         "{\n\t\"a\" : \t{\n\t\t\"b\" : 1\n\t}\n\n}\n", "{ \"a\" : { \"b\" : 1 }  } "},
        {"empty nested object", [] { return dict({{"a", O(dict({}))}}); }, "{\n\t\"a\" : \t{\n\n\t}\n\n}\n",
         "{ \"a\" : {  }  } "},
        {"empty nested object, then an entry", [] { return dict({{"a", O(dict({}))}, {"b", L(1)}}); },
         "{\n\t\"a\" : \t{\n\n\t}\n,\n\t\"b\" : 1\n}\n", "{ \"a\" : {  } , \"b\" : 1 } "},
        {"arrays", [] { return dict({{"list", O(array({L(1), F(2.5), S("a")}))}, {"none", O(array({}))}}); },
         "{\n\t\"list\" : [ 1, 2.5, \"a\" ],\n\t\"none\" : [  ]\n}\n",
         "{ \"list\" : [ 1, 2.5, \"a\" ], \"none\" : [  ] } "},
        {"dictionaries in an array",
         [] { return dict({{"a", O(array({O(dict({{"b", L(1)}})), O(dict({{"c", L(2)}}))}))}}); },
         "{\n\t\"a\" : [ \t\t{\n\t\t\t\"b\" : 1\n\t\t}\n, \t\t{\n\t\t\t\"c\" : 2\n\t\t}\n ]\n}\n",
         "{ \"a\" : [ { \"b\" : 1 } , { \"c\" : 2 }  ] } "},
        {"a dictionary after a number in an array",
         [] { return dict({{"a", O(array({L(1), O(dict({{"b", L(2)}}))}))}}); },
         "{\n\t\"a\" : [ 1, \t\t{\n\t\t\t\"b\" : 2\n\t\t}\n ]\n}\n", "{ \"a\" : [ 1, { \"b\" : 2 }  ] } "},
        {"patcher",
         [] {
             // Mixes the value kinds in one document: string objects, floats, an empty array, and
             // a dictionary that is the only entry of another inside an array. The whole float 10
             // must come out as 10.0, so that it still reads as a float.
             t_dictionary *box = dict({{"id", O(string_new("obj-1"))}, {"patching_rect", O(array({F(10), F(20.5)}))}});
             t_dictionary *patcher =
                 dict({{"fileversion", L(1)}, {"boxes", O(array({O(dict({{"box", O(box)}}))}))}, {"lines", O(array({}))}});
             return dict({{"patcher", O(patcher)}});
         },
         "{\n"
         "\t\"patcher\" : \t{\n"
         "\t\t\"fileversion\" : 1,\n"
         "\t\t\"boxes\" : [ \t\t\t{\n"
         "\t\t\t\t\"box\" : \t\t\t\t{\n"
         "\t\t\t\t\t\"id\" : \"obj-1\",\n"
         "\t\t\t\t\t\"patching_rect\" : [ 10.0, 20.5 ]\n"
         "\t\t\t\t}\n"
         "\n"
         "\t\t\t}\n"
         " ],\n"
         "\t\t\"lines\" : [  ]\n"
         "\t}\n"
         "\n"
         "}\n",
         "{ \"patcher\" : { \"fileversion\" : 1, \"boxes\" : [ { \"box\" : { \"id\" : \"obj-1\", "
         "\"patching_rect\" : [ 10.0, 20.5 ] }  }  ], \"lines\" : [  ] }  } "},
    };
    for (const row &r : rows) {
        EXPECT_EQ(written_dictionary(r.make(), 1), r.indented) << r.name;
        EXPECT_EQ(written_dictionary(r.make(), 0), r.one_line) << r.name;
    }
}

TEST_F(JsonWriterTest, atoms_are_written_by_type)
{
    // These objects are made outside the table because the atoms only point to them and writing
    // does not free them. They are released once, after the last row.
    t_string *quoted = string_new("a\tb\"c");
    t_string *textless = string_new(nullptr);
    t_linklist *other = linklist_new();
    struct row {
        const char *name;
        t_atom atom;
        std::string text;
        // A result of -1 does not mean that nothing was written: the rows with -1 still expect a
        // replacement or plain text.
        t_zov_err result;
    };
    const row rows[] = {
        {"null", typed(ATOM_NONE), "null", 0},
        {"integer", L(3), "3", 0},
        {"negative integer", L(-9223372036854775807LL - 1), "-9223372036854775808", 0},
        {"float 1", F(1), "1.0", 0},
        {"float 0.25", F(0.25), "0.25", 0},
        {"float 1e20", F(1e20), "100000000000000000000.0", 0},
        {"float -0.5", F(-0.5), "-0.5", 0},
        {"float 0.1", F(0.1), "0.1", 0},
        {"float a third", F(1.0 / 3), "0.333333333333333", 0},
        {"float beyond 15 digits", F(123.456), "123.456000000000003", 0},
        {"float below 15 digits", F(1e-20), "0.0", 0},
        {"negative float below 15 digits", F(-1e-20), "-0.0", 0},
        {"float 2.5e-7", F(2.5e-7), "0.00000025", 0},
        {"float with a half", F(1e15 + 0.5), "1000000000000000.5", 0},
        {"float of ten binary fraction digits", F(-700.0 - 1.0 / 1024), "-700.0009765625", 0},
        {"negative zero", F(-0.0), "-0.0", 0},
        {"symbol", S("abc"), "\"abc\"", 0},
        {"symbol semicolon", S(";"), "\"\\u003b\"", 0},
        {"symbol comma", S(","), "\"\\u002c\"", 0},
        {"symbol dollar", S("$"), "\"\\u0024\"", 0},
        {"symbol of two semicolons", S(";;"), "\";;\"", 0},
        {"symbol escaped", S("a\"b"), "\"a\\\"b\"", 0},
        {"null symbol", S(nullptr), "\"\"", 0},
        {"string object", O(quoted), "\"a\\tb\\\"c\"", 0},
        {"string object without text", O(textless), "\"\"", 0},
        {"other object", O(other), "\"linklist\"", -1},
        {"null object", O(nullptr), "\"\"", -1},
        {"semicolon", typed(ATOM_SEMICOLON), "\";\"", -1},
        {"comma", typed(ATOM_COMMA), "\",\"", -1},
        {"dollar", typed(ATOM_DOLLAR, 3), "\"$3\"", -1},
        {"dollar symbol", dollar_symbol("1x"), "\"$1x\"", -1},
        {"dollar symbol escaped", dollar_symbol("1\"x"), "\"$1\\\"x\"", -1},
        {"dollar null symbol", dollar_symbol(nullptr), "\"\"", -1},
    };
    for (const row &r : rows) {
        // 99 is a result no row expects, so a callback that never stored one would fail the
        // comparison.
        t_zov_err result = 99;
        std::string text = written([&](t_jsonwriter *w) { result = jsonwriter_writeatom(w, &r.atom); });
        EXPECT_EQ(text, r.text) << r.name;
        EXPECT_EQ(result, r.result) << r.name;
    }
    object_free(quoted);
    object_free(textless);
    object_free(other);
}

TEST_F(JsonWriterTest, unwritable_values_are_reported_and_replaced)
{
    struct row {
        t_atom atom;
        std::string text;
        t_zov_err result;
        console_row posted;
    };
    const std::string warning =
        "detected out-of-range float value (inf or nan) when writing JSON file, replacing with 0";
    // NaN and infinity have no JSON form: they become 0.0 with a warning and still return 0. An
    // unsupported atom type writes null, returns -1 and posts its type number.
    const row rows[] = {
        {F(std::numeric_limits<double>::quiet_NaN()), "0.0", 0, {2, 7, nullptr, "", warning}},
        {F(-std::numeric_limits<double>::infinity()), "0.0", 0, {2, 7, nullptr, "", warning}},
        {typed(ATOM_VARARGS), "null", -1, {1, 7, nullptr, "", "jsonwriter_writeatom: unsupported atom type: 8"}},
    };
    for (const row &r : rows) {
        // The capture lives for one row, and comparing the whole list requires exactly one post,
        // not merely a matching one among several.
        console_capture cap;
        t_zov_err result = 99;
        EXPECT_EQ(written([&](t_jsonwriter *w) { result = jsonwriter_writeatom(w, &r.atom); }), r.text);
        EXPECT_EQ(result, r.result);
        EXPECT_EQ(cap.rows(), std::vector<console_row>{r.posted});
    }
}

TEST_F(JsonWriterTest, strings_escape_six_characters_and_the_other_control_bytes)
{
    struct row {
        std::string text;
        std::string json;
    };
    // Each quote doubles when escaped, so 5000 bytes grow to 10000 plus the two enclosing quotes.
    // This checks long output whose size cannot be taken from the input length.
    const std::string quotes(5000, '"');
    std::string escaped_quotes;
    for (size_t i = 0; i < quotes.size(); ++i)
        escaped_quotes += "\\\"";
    const row rows[] = {
        {"", "\"\""},
        {"a\bb\tc\nd\re\"f\\g", "\"a\\bb\\tc\\nd\\re\\\"f\\\\g\""},
        {"/ \x01 \x0c \x1f \x7f \xC3\xA9", "\"/ \\u0001 \\u000c \\u001f \x7f \xC3\xA9\""},
        {quotes, "\"" + escaped_quotes + "\""},
    };
    for (const row &r : rows)
        EXPECT_EQ(written([&](t_jsonwriter *w) { jsonwriter_writestring(w, r.text.c_str()); }), r.json)
            << r.text.substr(0, 20);
    // A null text is written as an empty string, quotes included, so the output stays a value.
    EXPECT_EQ(written([](t_jsonwriter *w) { jsonwriter_writestring(w, nullptr); }), "\"\"");
}

// Text is scanned a word at a time, the last word overlapping the one
// before: an escape must come out where it stands whatever the length of
// the text and its place in it.
TEST_F(JsonWriterTest, escapes_come_out_where_they_stand_at_every_length)
{
    struct mark {
        char byte;
        std::string json;
    };
    // 0x1f and the space sit on either side of the limit below which a byte is escaped. 0x7f and
    // 0xC3 must not be taken for control bytes; the latter is negative where char is signed.
    const mark marks[] = {{'"', "\\\""}, {'\\', "\\\\"}, {'\n', "\\n"}, {'\x01', "\\u0001"}, {'\x1f', "\\u001f"},
                          {'\x7f', "\x7f"}, {'\xC3', "\xC3"}, {' ', " "}};
    // Lengths from 1 to 25 cover texts shorter than 8 bytes, exact multiples of 8, and three such
    // groups with one byte left over.
    for (size_t length = 1; length <= 25; ++length) {
        for (const mark &m : marks) {
            for (size_t at = 0; at < length; ++at) {
                std::string text(length, 'a');
                text[at] = m.byte;
                // Only the marked byte changes: for length 4, a quote at 2 gives "aa\"a".
                std::string json = "\"" + std::string(at, 'a') + m.json + std::string(length - at - 1, 'a') + "\"";
                EXPECT_EQ(written([&](t_jsonwriter *w) { jsonwriter_writestring(w, text.c_str()); }), json)
                    << "length " << length << ", byte " << static_cast<int>(m.byte) << " at " << at;
                // Keys take the same path.
                t_symbol *key = gensym(text.c_str());
                t_dictionary *d = dictionary_new();
                dictionary_appendlong(d, key, 1);
                EXPECT_EQ(written_dictionary(d, 0), "{ " + json + " : 1 } ") << "key of length " << length;
            }
        }
    }
}

// Entries are read in batches and arrays in place: the order holds past a
// batch, a locked array writes as an unlocked one, and a dictionary whose
// lock the caller holds, or whose list a walk is running over, is written
// all the same.
TEST_F(JsonWriterTest, entries_and_atoms_keep_their_order_however_they_are_held)
{
    // Written several times below, so it goes through written, which leaves it alive, and is freed
    // only after the walk.
    t_dictionary *many = dictionary_new();
    std::string expected = "{ ";
    for (int i = 0; i < 40; ++i) {
        std::string key = "k" + std::to_string(i);
        dictionary_appendlong(many, gensym(key.c_str()), i);
        expected += (i ? ", \"" : "\"") + key + "\" : " + std::to_string(i);
    }
    expected += " } ";
    EXPECT_EQ(written([&](t_jsonwriter *w) { jsonwriter_writedictionary(w, many); }, 0), expected);

    // Nothing after this point would mean much without the lock, hence the assertion that ends the
    // test on failure.
    ASSERT_EQ(dictionary_transaction_lock(many), ERR_NONE);
    EXPECT_EQ(written([&](t_jsonwriter *w) { jsonwriter_writedictionary(w, many); }, 0), expected);
    dictionary_transaction_unlock(many);

    // Carries the dictionary in and the text out through the single pointer argument of the
    // callback.
    struct walk {
        t_dictionary *d;
        std::string text;
    } during{many, {}};
    // The callback runs for each entry but writes only while text is still empty, which is at the
    // first one. Written output holds at least the braces, so later entries skip it. The unary
    // plus turns the lambda into a plain function pointer for the cast.
    dictionary_funall(
        many,
        fn_cast<method>(+[](void *, void *arg) -> void * {
            auto *w = static_cast<walk *>(arg);
            if (w->text.empty())
                w->text = written([&](t_jsonwriter *jw) { jsonwriter_writedictionary(jw, w->d); }, 0);
            return nullptr;
        }),
        &during);
    EXPECT_EQ(during.text, expected);
    object_free(many);

    // Even positions hold dictionaries and odd ones integers, so separators are checked after both
    // kinds. The prefix compared below is 32 characters long and ends at the second comma that
    // follows a dictionary.
    std::vector<t_atom> atoms;
    for (int i = 0; i < 20; ++i)
        atoms.push_back(i % 2 ? L(i) : O(dict({{"n", L(i)}})));
    // Neither array has the owned flag, because both refer to the same dictionaries. Owning them
    // would free each one twice; instead the loop at the end frees them once, after both arrays
    // are gone.
    t_atomarray *plain = atomarray_newflags(static_cast<long>(atoms.size()), atoms.data(), 0);
    t_atomarray *locked = atomarray_newflags(static_cast<long>(atoms.size()), atoms.data(), ATOMARRAY_FLAG_LOCKED);
    std::string text = written([&](t_jsonwriter *w) { jsonwriter_writeatomarray(w, plain); }, 0);
    EXPECT_EQ(text.substr(0, 32), "[ { \"n\" : 0 } , 1, { \"n\" : 2 } ,");
    EXPECT_EQ(written([&](t_jsonwriter *w) { jsonwriter_writeatomarray(w, locked); }, 0), text);
    object_free(plain);
    object_free(locked);
    for (const t_atom &a : atoms)
        if (a.a_type == ATOM_OBJECT)
            object_free(a.a_w.w_obj);
}

// Keys are remembered as written text: a key written again, one too long
// to remember and many keys crowding each other out all come out as the
// first time.
TEST_F(JsonWriterTest, keys_written_again_come_out_the_same)
{
    const std::string long_key(70, 'k');
    t_dictionary *d = dictionary_new();
    std::string expected = "{ ";
    // The tab in most keys makes their written text differ from the symbol, so a key repeated from
    // its raw name would show. The 70-byte key sits in the middle so that ordinary keys come
    // before and after it.
    for (int i = 0; i < 700; ++i) {
        std::string key = i == 350 ? long_key : "key\t" + std::to_string(i);
        dictionary_appendlong(d, gensym(key.c_str()), i);
        std::string quoted = i == 350 ? "\"" + long_key + "\"" : "\"key\\t" + std::to_string(i) + "\"";
        expected += (i ? ", " : "") + quoted + " : " + std::to_string(i);
    }
    expected += " } ";
    // Each pass has a writer of its own, so the text must agree between writers as well as within
    // one.
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(written([&](t_jsonwriter *w) { jsonwriter_writedictionary(w, d); }, 0), expected) << pass;
    object_free(d);

    // Keys without a name, each written twice, between named ones.
    t_atom one = L(1);
    // A null key and an empty key both come out as "". These entries belong to no dictionary and
    // are freed one by one.
    t_dictionary_entry *entries[] = {dictionary_entry_new(gensym("a"), &one), dictionary_entry_new(nullptr, &one),
                                     dictionary_entry_new(gensym(""), &one)};
    // The writer itself places the comma: none before the first entry, one before each later
    // entry, including where the second pass starts.
    auto all = [&](t_jsonwriter *w) {
        for (int pass = 0; pass < 2; ++pass)
            for (t_dictionary_entry *e : entries)
                jsonwriter_writeentry(e, w);
    };
    EXPECT_EQ(written(all, 0), "\"a\" : 1, \"\" : 1, \"\" : 1, \"a\" : 1, \"\" : 1, \"\" : 1");
    for (t_dictionary_entry *e : entries)
        object_free(e);
}

TEST_F(JsonWriterTest, indentation_stops_at_511_tabs)
{
    // Built from the inside out: each round wraps the previous dictionary, giving 600 levels
    // around an empty one, which is well past the limit. Freeing the outermost one releases the
    // chain.
    t_dictionary *inner = dict({});
    for (int i = 0; i < 600; ++i) {
        t_dictionary *outer = dictionary_new();
        dictionary_appenddictionary(outer, gensym("k"), reinterpret_cast<t_object *>(inner));
        inner = outer;
    }
    std::string text = written_dictionary(inner);
    size_t most = 0;
    bool saw_510 = false;
    // Counts only the tabs at the start of a line; those between a key and its brace are not seen.
    // A blank line counts as 0. Having met 510 as well as the maximum of 511 shows that the depth
    // climbs to the limit instead of jumping there.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        size_t tabs = text.find_first_not_of('\t', start) - start;
        most = std::max(most, tabs);
        saw_510 = saw_510 || tabs == 510;
        start = end == std::string::npos ? text.size() : end + 1;
    }
    EXPECT_EQ(most, 511u);
    EXPECT_TRUE(saw_510);
}

TEST_F(JsonWriterTest, output_accumulates_and_can_be_handed_over)
{
    t_jsonwriter *w = jsonwriter_new();
    EXPECT_EQ(w->format, 1);
    EXPECT_EQ(output_of(w), "");
    t_atom one = L(1), two = L(2);
    // Values written one after another at the top level get no separator: 1 and 2 give "12".
    jsonwriter_writeatom(w, &one);
    jsonwriter_writeatom(w, &two);
    t_atomarray *empty = array({});
    jsonwriter_writeatomarray(w, empty);
    object_free(empty);
    t_handle h = nullptr;
    EXPECT_EQ(jsonwriter_getoutput(w, &h), 0);
    EXPECT_STREQ(*h, "12[  ]");
    // The text "12[  ]" has six characters, and the terminator makes seven.
    EXPECT_EQ(sysmem_handlesize(h), 7) << "trimmed to the text and its terminator";

    // Writing goes on after the output was fetched and trimmed, and is appended to the same text.
    jsonwriter_write(w, "x");
    jsonwriter_writenewline(w);
    // Depth is set by hand because no container is open. It affects writeline, which puts two tabs
    // before "y", while write and writenewline add no indentation.
    w->w_depth = 2;
    jsonwriter_writeline(w, "y");
    // In the one-line format both line ends turn into a space, which gives " z " after the last
    // real newline.
    w->format = 0;
    w->w_depth = 0;
    jsonwriter_writenewline(w);
    jsonwriter_writeline(w, "z");
    EXPECT_EQ(output_of(w), "12[  ]x\n\t\ty\n z ");

    // Detaching has to happen before the writer is freed. The handle is fetched again after the
    // last write, and from then on it is the caller's to free.
    EXPECT_EQ(jsonwriter_detachoutput(w, 1), 0);
    jsonwriter_getoutput(w, &h);
    object_free(w);
    EXPECT_STREQ(*h, "12[  ]x\n\t\ty\n z ") << "a detached output outlives its writer";
    sysmem_freehandle(h);

    // Detaching can be taken back: the writer frees the output again.
    t_jsonwriter *again = jsonwriter_new();
    jsonwriter_detachoutput(again, 1);
    jsonwriter_detachoutput(again, 0);
    object_free(again);

    // A null writer is answered with -1, even when the dictionary is null too.
    EXPECT_EQ(jsonwriter_getoutput(nullptr, &h), -1);
    EXPECT_EQ(jsonwriter_writedictionary(nullptr, nullptr), -1);
    EXPECT_EQ(jsonwriter_writeatom(nullptr, &one), -1);
}

TEST_F(JsonWriterTest, postdictionary_posts_the_whole_text_as_one_row)
{
    std::string long_text(3000, 'v');
    t_dictionary *d = dictionary_new();
    // The key contains a printf directive that must appear unchanged, and the 3000-character value
    // must be neither cut nor split into several rows.
    dictionary_appendstring(d, gensym("100%d"), long_text.c_str());
    const std::string expected = "{\n\t\"100%d\" : \"" + long_text + "\"\n}\n";
    // Opened only after the dictionary is built, so the captured rows come from postdictionary
    // alone.
    console_capture cap;
    postdictionary(d);
    const std::vector<console_row> rows = {{0, 23, nullptr, "", expected}};
    EXPECT_EQ(cap.rows(), rows);
    object_free(d);
}

TEST_F(JsonWriterTest, classes_and_methods_are_reached_by_name)
{
    t_symbol *nobox = gensym("nobox");
    // Creates the writer through its registered class name instead of jsonwriter_new. The calls
    // below likewise go by message name, and their results come back as pointers, hence the casts
    // to an integer.
    auto *w = static_cast<t_object *>(object_new(nobox, gensym("jsonwriter")));
    ASSERT_NE(w, nullptr);
    t_atom semicolon = typed(ATOM_SEMICOLON);
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(w, gensym("writeatom"), &semicolon)), -1);
    t_dictionary *d = dict({{"a", L(1)}});
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(w, gensym("writedictionary"), d)), 0);
    t_atomarray *aa = array({L(2)});
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(w, gensym("writeatomarray"), aa)), 0);
    EXPECT_EQ(object_attr_getlong(w, gensym("format")), 1);
    // Changing the format between two writes of the same dictionary puts both layouts into one
    // output, which shows that the attribute reaches the field the writer uses.
    EXPECT_EQ(object_attr_setlong(w, gensym("format"), 0), ERR_NONE);
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(w, gensym("writedictionary"), d)), 0);
    t_handle h = nullptr;
    // The order matters: the handle is fetched and detached while the writer still exists, and
    // only then is the writer freed.
    object_method(w, gensym("getoutput"), &h);
    object_method(w, gensym("detachoutput"), reinterpret_cast<void *>(1));
    object_free(w);
    EXPECT_STREQ(*h, "\";\"{\n\t\"a\" : 1\n}\n[ 2 ]{ \"a\" : 1 } ");
    sysmem_freehandle(h);
    object_free(d);
    object_free(aa);
}

// Written and read back by the reader.
std::string round_trip(t_dictionary *d)
{
    // Takes over the dictionary. The reader parses straight from the writer's buffer, so the
    // writer is freed only after parsing, and the parsed object only after it has been described.
    t_jsonwriter *w = jsonwriter_new();
    jsonwriter_writedictionary(w, d);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    t_jsonreader *r = jsonreader_new();
    t_atom a;
    std::string s = jsonreader_parse(r, *h, &a) == 0 ? describe(a) : "<failed>";
    if (a.a_type == ATOM_OBJECT)
        object_free(a.a_w.w_obj);
    object_free(r);
    object_free(w);
    object_free(d);
    return s;
}

TEST_F(JsonWriterTest, message_text_survives_a_round_trip)
{
    std::vector<t_atom> message = {S("set"), typed(ATOM_SEMICOLON), typed(ATOM_COMMA)};
    std::string expected = "{msg:['set', ;, ,";
    for (int n = 1; n <= 9; ++n) {
        message.push_back(typed(ATOM_DOLLAR, n));
        expected += ", $" + std::to_string(n);
    }
    for (t_atom a : {dollar_symbol("1x"), dollar_symbol("2-0"), S(";"), S(","), S("$"), L(3), F(0.5), O(string_new("a b"))})
        message.push_back(a);
    // The f: prefix marks a float: -2 is written as -2.0 and so returns as a float, while 3 stays
    // an integer. A string object comes back as quoted text like a symbol.
    expected += ", $sym:1x, $sym:2-0, ';', ',', '$', 3, f:0.5, 'a b'], sub:{k:null, f:f:-2}}";
    t_dictionary *d = dict({{"msg", O(array(message))}, {"sub", O(dict({{"k", typed(ATOM_NONE)}, {"f", F(-2)}}))}});
    EXPECT_EQ(round_trip(d), expected);

    // "$0" is no argument to the reader: it comes back as text.
    EXPECT_EQ(round_trip(dict({{"zero", typed(ATOM_DOLLAR, 0)}})), "{zero:'$0'}");
}

// Found by fuzzing: the reader skips raw control bytes, so the writer escapes
// every control byte; the named escapes keep their short form.
TEST_F(JsonWriterTest, control_bytes_survive_a_round_trip)
{
    EXPECT_EQ(round_trip(dict({{"s", O(string_new("\b\t\n\r"))}})), "{s:'\b\t\n\r'}");
    // The literals are split because a hex escape takes all the hex digits that follow: without
    // the break, "\x1bb" would be read as one escape.
    EXPECT_EQ(round_trip(dict({{"s", O(string_new("a\x1b" "b\x0c" "c\x01"))}})), "{s:'a\x1b" "b\x0c" "c\x01'}");

    // Looks at the written text itself, since a round trip shows only that the byte returns, not
    // in which form it was written.
    t_dictionary *d = dict({{"s", O(string_new("a\x1b" "b"))}});
    t_jsonwriter *w = jsonwriter_new();
    jsonwriter_writedictionary(w, d);
    t_handle h = nullptr;
    jsonwriter_getoutput(w, &h);
    EXPECT_NE(std::string(*h).find("\"a\\u001bb\""), std::string::npos) << *h;
    object_free(w);
    object_free(d);
}

}
