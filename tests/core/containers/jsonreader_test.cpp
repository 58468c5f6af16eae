#include "core/containers/jsonreader.h"

#include "core/containers/dictionary.h"
#include "support/console_capture.h"
#include "support/json_describe.h"
#include "support/kernel_fixture.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using zov_test::describe;

struct outcome {
    t_zov_err code;
    std::string value;
    std::string error;
};

// One parse with a fresh reader; the result is described, then freed.
outcome parse_text(const std::string &text)
{
    t_jsonreader *r = jsonreader_new();
    t_atom a;
    atom_setlong(&a, 99); // the reader must reset it
    outcome o;
    o.code = jsonreader_parse_len(r, text.data(), static_cast<long>(text.size()), &a);
    o.value = describe(a);
    char buf[300];
    std::memset(buf, 'x', sizeof buf);
    jsonreader_errorstring(r, text.c_str(), buf);
    o.error = buf;
    if (a.a_type == ATOM_OBJECT)
        object_free(a.a_w.w_obj);
    object_free(r);
    return o;
}

std::string repeat(const std::string &s, size_t n)
{
    std::string r;
    for (size_t i = 0; i < n; ++i)
        r += s;
    return r;
}

class JsonReaderTest : public ::testing::Test {
protected:
    void SetUp() override { zov_test::kernel_init(); }
};

TEST_F(JsonReaderTest, documents_become_containers_and_atoms)
{
    struct row {
        const char *name;
        std::string text;
        std::string expected;
    };
    const row rows[] = {
        {"empty object", "{}", "{}"},
        {"empty array", "[]", "[]"},
        {"scalars", R"([1, 2.5, "a", true, false, null])", "[1, f:2.5, 'a', 1, 0, null]"},
        {"message text", R"([";", ",", "$1", "$9", "$1x", "$10", "$12", "$0", "$", "$a", "$1 b", "\u003b"])",
         "[;, ,, $1, $9, $sym:1x, $sym:10, '$12', '$0', '$', '$a', $sym:1 b, ';']"},
        {"message text as values", R"({"a": ";", "b": "$2", "c": ","})", "{a:;, b:$2, c:,}"},
        {"repeated key keeps its first place", R"({"a": 1, "b": 2, "a": 3})", "{a:3, b:2}"},
        {"keys are symbols of any text", R"({"\u003b": 1, "": 2, "a b": 3, "\u00e9": 4})",
         "{;:1, :2, a b:3, \xC3\xA9:4}"},
        {"nested", R"({"patcher": {"boxes": [{"box": {"id": "obj-1", "rect": [10, 20.5]}}], "lines": []}})",
         "{patcher:{boxes:[{box:{id:'obj-1', rect:[10, f:20.5]}}], lines:[]}}"},
        {"arrays in arrays", "[[[]], [{}], [1, [2]]]", "[[[]], [{}], [1, [2]]]"},
        {"numbers", "[1., -0, 0, 1.e5, -1.5E+3, 2e-2, 0.5, 12, -7]",
         "[f:1, 0, 0, f:100000, f:-1500, f:0.02, f:0.5, 12, -7]"},
        {"numbers beyond 64 bits", "[9223372036854775807, 9223372036854775808, -9223372036854775809, 1e999]",
         "[9223372036854775807, 9223372036854775807, -9223372036854775808, f:inf]"},
        {"numbers end at a bracket or brace", R"({"a":0,"b":[-5,12.5]})", "{a:0, b:[-5, f:12.5]}"},
        {"two-character escapes", R"(["\"\\\/\b\f\n\r\t"])", "['\"\\/\b\f\n\r\t']"},
        {"unicode escapes", R"(["\u00e9", "\u20AC", "\ud83d\ude00", "\u0041"])",
         "['\xC3\xA9', '\xE2\x82\xAC', '\xED\xA0\xBD\xED\xB8\x80', 'A']"},
        {"an escaped NUL ends the text", R"(["a\u0000b"])", "['a']"},
        {"control bytes are ignored", "[1,\x01 2, \"a\x02" "b\", \x1ftrue]", "[1, 2, 'ab', 1]"},
        {"white space", "\r\n\t {\r\n\"a\"\t:\n1\r}\n ", "{a:1}"},
        {"trailing white space and control bytes", "[1]  \n\x01", "[1]"},
        {"lone 0xA0 separates", "[1\xA0,\xA0" "2]", "[1, 2]"},
        {"0xA0 around a colon", "{\"a\"\xA0:\xA0" "1}", "{a:1}"},
        {"0xA0 inside UTF-8 characters",
         "[\"\xC3\xA0\", \"\xE0\xA0\x80\", \"\xE2\x82\xA0\", \"\xF0\x9F\x98\xA0\"]",
         "['\xC3\xA0', '\xE0\xA0\x80', '\xE2\x82\xA0', '\xF0\x9F\x98\xA0']"},
        {"DEL and high bytes are text", "[\"\x7f\xff\"]", "['\x7f\xff']"},
    };
    for (const row &r : rows) {
        outcome o = parse_text(r.text);
        EXPECT_EQ(o.code, 0) << r.name;
        EXPECT_EQ(o.value, r.expected) << r.name;
        EXPECT_EQ(o.error, "error: none") << r.name;
    }
}

// The reader passes each string the length it measured: a wrong one would
// leave the stored length and the text apart.
TEST_F(JsonReaderTest, a_string_value_holds_its_text_and_its_length)
{
    struct row {
        const char *name;
        std::string json;
        std::string text;
    };
    const row rows[] = {
        {"plain", "abc", "abc"},
        {"empty", "", ""},
        {"ignored control bytes", "a\x02\x1f" "b", "ab"},
        {"two-character escapes", R"(a\n\"b)", "a\n\"b"},
        {"unicode escape", R"(\u00e9x)", "\xC3\xA9x"},
        {"an escaped NUL ends the text", R"(a\u0000b)", "a"},
        {"UTF-8 holding 0xA0", "\xC3\xA0", "\xC3\xA0"},
        {"long", repeat("q", 8200), repeat("q", 8200)},
    };
    for (const row &r : rows) {
        t_jsonreader *reader = jsonreader_new();
        t_atom a;
        std::string text = "[\"" + r.json + "\"]";
        ASSERT_EQ(jsonreader_parse_len(reader, text.data(), static_cast<long>(text.size()), &a), 0) << r.name;
        ASSERT_EQ(atom_gettype(&a), ATOM_OBJECT) << r.name;
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(static_cast<t_atomarray *>(a.a_w.w_obj), &ac, &av);
        ASSERT_EQ(ac, 1) << r.name;
        ASSERT_EQ(atom_gettype(av), ATOM_OBJECT) << r.name;
        auto *str = static_cast<t_string *>(av->a_w.w_obj);
        EXPECT_EQ(std::string(string_getptr(str)), r.text) << r.name;
        EXPECT_EQ(str->s_len, static_cast<t_atom_long>(r.text.size())) << r.name;
        object_free(a.a_w.w_obj);
        object_free(reader);
    }
}

TEST_F(JsonReaderTest, malformed_text_fails_with_its_explanation)
{
    struct row {
        std::string text;
        std::string error;
    };
    const std::string thirty = "[" + repeat("1, ", 30) + "x]";
    const row rows[] = {
        // A byte the grammar does not take: the state's message.
        {"x", "parsing object, possible missing initial '{' character: line=1, char=2, text='...x'"},
        {"{x}", "parsing object: line=1, char=3, text='...{x'"},
        {"[x]", "parsing array: line=1, char=3, text='...[x'"},
        {"[\"a\tb\"]", "parsing string, possible missing quote: line=1, char=5, text='...[\"a '"},
        {"{\"a\tb\": 1}", "parsing key, possible missing quote: line=1, char=5, text='...{\"a '"},
        {"[\"a\xA0" "b\"]", "parsing string, possible missing quote: line=1, char=5, text='...[\"a\xA0'"},
        {R"(["\x"])", "parsing string, possible missing quote: line=1, char=5, text='...[\"\\x'"},
        {R"(["\u12g4"])", "parsing unicode escape: line=1, char=8, text='...[\"\\u12g'"},
        {"[tru]", "parsing boolean: line=1, char=6, text='...[tru]'"},
        {"[fals e]", "parsing boolean: line=1, char=7, text='...[fals '"},
        {"[nul]", "parsing null: line=1, char=6, text='...[nul]'"},
        {"[0e1]", "parsing number: line=1, char=4, text='...[0e'"},
        {"[-]", "parsing number: line=1, char=4, text='...[-]'"},
        {"[1e]", "parsing number: line=1, char=5, text='...[1e]'"},
        {"[1 2]", "',' or ']' character expected in array: line=1, char=5, text='...[1 2'"},
        {R"({"a":1 "b":2})",
         "',' or '}' character expected after value for key 'a': line=1, char=9, text='...{\"a\":1 \"'"},
        {R"({"a" 1})", "':' character expected after key: line=1, char=7, text='...{\"a\" 1'"},
        {R"({"a": })", "value expected for key 'a': line=1, char=8, text='...{\"a\": }'"},
        {"[1,]", "value expected in array, possible extra comma or missing ']': line=1, char=5, text='...[1,]'"},
        {R"({"a":1,})", "key expected, possible extra comma or missing '}': line=1, char=9, text='...{\"a\":1,}'"},
        // A character closing or separating the wrong thing: the action's message.
        {"[1}", "'}' character unexpected: line=1, char=4, text='...[1}'"},
        {R"({"a":[1})", "'}' character unexpected: line=1, char=9, text='...{\"a\":[1}'"},
        {R"({"a":1])", "']' character unexpected: line=1, char=8, text='...{\"a\":1]'"},
        {"{}}", "'}' character unexpected: line=1, char=4, text='...{}}'"},
        {"[]]", "']' character unexpected: line=1, char=4, text='...[]]'"},
        {"[],", "',' character unexpected: line=1, char=4, text='...[],'"},
        // Text after the complete top-level value.
        {"{} x", "syntax error in done: line=1, char=5, text='...{} x'"},
        {"[1] [2]", "syntax error in done: line=1, char=6, text='...[1] ['"},
        // Lines and columns: CR LF counts once, the first byte of a line is column 2.
        {"{\r\n\"a\": 1,\r\n]", "key expected, possible extra comma or missing '}': line=3, char=2, text='...{ \"a\": 1, ]'"},
        {"[1,\n\n2 x]", "',' or ']' character expected in array: line=3, char=4, text='...[1, 2 x'"},
        {"[1,\r\r2 x]", "',' or ']' character expected in array: line=3, char=4, text='...[1, 2 x'"},
        {"[1,  \t\r\n  x]", "value expected in array, possible extra comma or missing ']': line=2, char=4, text='...[1, x'"},
        // The context starts 64 bytes before the failing byte.
        {thirty, "value expected in array, possible extra comma or missing ']': line=1, char=93, text='... " +
                     repeat("1, ", 21) + "x'"},
    };
    for (const row &r : rows) {
        outcome o = parse_text(r.text);
        EXPECT_EQ(o.code, -1) << r.text;
        EXPECT_EQ(o.value, "null") << r.text;
        EXPECT_EQ(o.error, r.error) << r.text;
    }
}

// A check reads as a parse does and makes nothing: it passes exactly the
// texts whose parse gives a dictionary, and after a failure the reader
// explains the text as after the parse.
TEST_F(JsonReaderTest, a_check_passes_what_parses_to_a_dictionary_and_makes_nothing)
{
    const std::string texts[] = {
        R"({"box":{"id":"obj-1","zovclass":"newobj","numinlets":2,"outlettype":["int",""],)"
        R"("patching_rect":[10.0,-2.5e3,32,22],"text":"+ 1"}})",
        R"({ "a" : [ ";", ",", "$1", "$1x", "\u00e9\n", [ [ ], { } ], { "b" : { } } ], "t" : true, "n" : null })",
        "{}",
        "{\"a\": " + repeat("[", 20) + repeat("]", 20) + "}",
        R"(["a", {"b": 1}])",
        "17",
        R"("text")",
        "{\"a\": 1",
        "{\"a\": [1, 2}",
        "{\"a\": \"b\"} x",
        "{\"a\":1,}",
        "{\"a\": " + repeat("[", 300) + repeat("]", 300) + "}",
        "",
    };
    t_jsonreader *r = jsonreader_new();
    for (const std::string &text : texts) {
        outcome parsed = parse_text(text);
        const bool dictionary = parsed.code == ERR_NONE && parsed.value.rfind("{", 0) == 0;
        const t_atom_long made = dictionary_cumulative_instance_count();
        EXPECT_EQ(jsonreader_check_len(r, text.data(), static_cast<long>(text.size())),
                  dictionary ? ERR_NONE : ERR_FAILED)
            << text;
        EXPECT_EQ(dictionary_cumulative_instance_count(), made) << text;
        if (parsed.code != ERR_NONE) {
            char buf[300];
            jsonreader_errorstring(r, text.c_str(), buf);
            EXPECT_EQ(buf, parsed.error) << text;
        }
    }
    EXPECT_EQ(jsonreader_check_len(nullptr, "{}", 2), ERR_FAILED);
    EXPECT_EQ(jsonreader_check_len(r, nullptr, 2), ERR_FAILED);
    // The reader parses as before after a check.
    const std::string after = R"({"k":["v"]})";
    t_atom a;
    ASSERT_EQ(jsonreader_parse_len(r, after.data(), static_cast<long>(after.size()), &a), ERR_NONE);
    EXPECT_EQ(describe(a), parse_text(after).value);
    object_free(a.a_w.w_obj);
    object_free(r);
}

// Long strings, blanks and digits are taken many bytes at a time: whatever
// byte ends such a run, at whatever place, the parse is the one the byte
// by byte reading gives.
TEST_F(JsonReaderTest, runs_end_at_the_same_byte_wherever_it_falls)
{
    struct stop {
        const char *name;
        std::string text;     // the byte or bytes that end the run
        std::string value;    // what they become in the string
    };
    const stop stops[] = {
        {"escaped quote", "\\\"", "\""},
        {"escaped backslash", "\\\\", "\\"},
        {"unicode escape", "\\u00e9", "\xC3\xA9"},
        {"UTF-8 character", "\xC3\xA9", "\xC3\xA9"},
        {"UTF-8 character with 0xA0", "\xC3\xA0", "\xC3\xA0"},
        {"ignored control byte", "\x01", ""},
        {"DEL", "\x7f", "\x7f"},
    };
    for (size_t n = 0; n < 40; ++n) {
        const std::string before(n, 'a'), after(20, 'b');
        for (const stop &st : stops) {
            outcome o = parse_text("[\"" + before + st.text + after + "\"]" + std::string(20, ' '));
            EXPECT_EQ(o.value, "['" + before + st.value + after + "']") << st.name << " after " << n;
            outcome k = parse_text("{\"" + before + st.text + after + "\": 1}");
            EXPECT_EQ(k.value, "{" + before + st.value + after + ":1}") << st.name << " in a key after " << n;
        }
        // A line end inside a string is an error at its own column.
        outcome bad = parse_text("[\"" + before + "\n" + after + "\"]" + std::string(20, ' '));
        EXPECT_EQ(bad.error.substr(0, bad.error.find(", text=")),
                  "parsing string, possible missing quote: line=2, char=1")
            << n;
        outcome tab = parse_text("[\"" + before + "\t" + after + "\"]" + std::string(20, ' '));
        EXPECT_EQ(tab.error.substr(0, tab.error.find(", text=")),
                  "parsing string, possible missing quote: line=1, char=" + std::to_string(n + 4))
            << n;
        // Blanks, line ends and digits before a failing byte: its line and column.
        const std::string blanks = repeat(" \t", n / 2) + std::string(n % 2, ' ');
        outcome white = parse_text("[1," + blanks + "\r\n" + blanks + "x]");
        EXPECT_EQ(white.error.substr(0, white.error.find(", text=")),
                  "value expected in array, possible extra comma or missing ']': line=2, char=" +
                      std::to_string(blanks.size() + 2))
            << n;
        const std::string digits = "1" + std::string(n, '0');
        outcome number = parse_text("[" + digits + "." + digits + "e" + digits + " x]");
        EXPECT_EQ(number.error.substr(0, number.error.find(", text=")),
                  "',' or ']' character expected in array: line=1, char=" + std::to_string(3 * digits.size() + 6))
            << n;
        if (digits.size() <= 18) {
            outcome exact = parse_text("[" + digits + ", " + std::string(n, ' ') + "-" + digits + "]");
            EXPECT_EQ(exact.value, "[" + digits + ", -" + digits + "]") << n;
        }
    }
}

// The writer puts " : " after each key and a line feed and tabs before
// each line: the steps that take them whole give the same values, lines
// and columns as the byte by byte steps, for these spacings and the ones
// around them.
TEST_F(JsonReaderTest, the_writers_spacing_reads_as_any_other)
{
    struct row {
        std::string text;
        std::string value;
        std::string error;
    };
    const std::string tabs13(13, '\t'), tabs15(15, '\t'), tabs16(16, '\t'), tabs20(20, '\t');
    const row rows[] = {
        // Around a key's colon.
        {R"({"a" : 1})", "{a:1}", "error: none"},
        {R"({"a" : "x"})", "{a:'x'}", "error: none"},
        {R"({"a" : ""})", "{a:''}", "error: none"},
        {R"({"a" : -1})", "{a:-1}", "error: none"},
        {R"({"a" : [1]})", "{a:[1]}", "error: none"},
        {R"({"a" :  1})", "{a:1}", "error: none"},
        {"{\"a\" : \t1}", "{a:1}", "error: none"},
        {R"({"a"  : 1})", "{a:1}", "error: none"},
        {R"({"a" :1})", "{a:1}", "error: none"},
        {"{\"a\" :\n1}", "{a:1}", "error: none"},
        {R"({"a" : 1, "b" : "c", "d" : 2.5})", "{a:1, b:'c', d:f:2.5}", "error: none"},
        {R"({"a\u0062" : 1})", "{ab:1}", "error: none"},
        {R"({"a" : })", "null", "value expected for key 'a': line=1, char=9, text='...{\"a\" : }'"},
        {R"({"a" : x})", "null", "value expected for key 'a': line=1, char=9, text='...{\"a\" : x'"},
        {R"({"a" ::1})", "null", "value expected for key 'a': line=1, char=8, text='...{\"a\" ::'"},
        // Cut short: where it stopped.
        {R"({"a" : )", "null", "value expected for key 'a': line=1, char=8, text='...{\"a\" : '"},
        {R"({"a" : 1)", "null", "parsing number: line=1, char=9, text='...{\"a\" : 1'"},
        // A line feed and the blanks after it.
        {"[1,\n\t\t2 x]", "null", "',' or ']' character expected in array: line=2, char=6, text='...[1, 2 x'"},
        {"[1,\n" + tabs15 + "2 x]", "null", "',' or ']' character expected in array: line=2, char=19, text='...[1, 2 x'"},
        {"[1,\n" + tabs16 + "2 x]", "null", "',' or ']' character expected in array: line=2, char=20, text='...[1, 2 x'"},
        {"[1,\n" + tabs20 + "x]", "null",
         "value expected in array, possible extra comma or missing ']': line=2, char=22, text='...[1, x'"},
        {"[1,\n\n\t2 x]", "null", "',' or ']' character expected in array: line=3, char=5, text='...[1, 2 x'"},
        {"[1,\r\n\t2 x]", "null", "',' or ']' character expected in array: line=2, char=5, text='...[1, 2 x'"},
        {"[1,\n\t\r\t2 x]", "null", "',' or ']' character expected in array: line=3, char=5, text='...[1, 2 x'"},
        {"[1,\n\t2 x]", "null", "',' or ']' character expected in array: line=2, char=5, text='...[1, 2 x'"},
        {"{\n\t\"a\" : 1\n}", "{a:1}", "error: none"},
        {"[1,\n" + tabs13, "null", "value expected in array, possible extra comma or missing ']': line=2, char=14, text='...[1, '"},
        {"[1,\n " + std::string(20, ' ') + "\n\t x]", "null",
         "value expected in array, possible extra comma or missing ']': line=3, char=4, text='...[1, x'"},
        {"[1,\n\t\x01 x]", "null",
         "value expected in array, possible extra comma or missing ']': line=2, char=5, text='...[1, \x01 x'"},
        {"[1,\n\t\xA0x]", "null",
         "value expected in array, possible extra comma or missing ']': line=2, char=4, text='...[1, \xA0x'"},
    };
    for (const row &r : rows) {
        outcome o = parse_text(r.text);
        EXPECT_EQ(o.value, r.value) << r.text;
        EXPECT_EQ(o.error, r.error) << r.text;
    }
}

// Every number is the double or integer the correctly rounded conversion
// gives, on both sides of the limits where a short cut stops being exact:
// 18 and 19 digits, mantissas around 2 to the 53rd, 22 decimals and beyond.
TEST_F(JsonReaderTest, numbers_are_converted_exactly_at_every_length)
{
    const char *const floats[] = {
        "0.1", "0.3", "29.5", "-22.0", "-0.0", "0.0", "1.", "4.35", "123456.789", "-0.25", "-7.5", "10.0",
        "9007199254740992.0", "9007199254740993.0", "9007199254740995.0", "-9007199254740993.0",
        "0.9007199254740993", "0.1234567890123456", "0.12345678901234567", "12345678901234567.8",
        "0.0000000000000000000001", "0.00000000000000000000001", "1.0000000000000000001",
        "123456789012345678.5", "0.30000000000000004", "2.2250738585072014e-308", "1.5e-3", "1e22", "1E23",
        "179769313486231570000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "00000000000.0",
    };
    const char *const integers[] = {
        "0", "-0", "7", "-7", "999999999999999999", "-999999999999999999", "1000000000000000000",
        "-1000000000000000000", "9223372036854775807", "-9223372036854775808", "9223372036854775808",
        "-9223372036854775809", "123456789012345678901234567890",
    };
    for (const char *f : floats) {
        const std::string text = std::string("[") + f + ", " + f + "]";
        t_jsonreader *r = jsonreader_new();
        t_atom a;
        ASSERT_EQ(jsonreader_parse(r, text.c_str(), &a), 0) << f;
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(a.a_w.w_obj), &ac, &av);
        ASSERT_EQ(ac, 2) << f;
        const double expected = std::strtod(f, nullptr);
        for (long i = 0; i < ac; ++i) {
            EXPECT_EQ(av[i].a_type, ATOM_FLOAT) << f;
            EXPECT_EQ(std::memcmp(&av[i].a_w.w_float, &expected, sizeof expected), 0)
                << f << " read as " << av[i].a_w.w_float;
        }
        object_free(a.a_w.w_obj);
        object_free(r);
    }
    // Ended by the brace and by a comma, which the byte loop reads apart.
    for (const char *n : integers) {
        for (const char *after : {"}", ", \"k\": 0}"}) {
            const std::string text = std::string("{\"n\": ") + n + after;
            t_jsonreader *r = jsonreader_new();
            t_atom a;
            ASSERT_EQ(jsonreader_parse(r, text.c_str(), &a), 0) << text;
            t_atom_long v = 0;
            EXPECT_EQ(dictionary_getlong(reinterpret_cast<t_dictionary *>(a.a_w.w_obj), gensym("n"), &v), ERR_NONE);
            EXPECT_EQ(v, std::strtoll(n, nullptr, 10)) << text; // strtoll clamps as the reader does
            object_free(a.a_w.w_obj);
            object_free(r);
        }
    }
}

TEST_F(JsonReaderTest, nesting_is_limited_so_freeing_stays_shallow)
{
    const size_t limit = JSONREADER_MAX_DEPTH;
    outcome deepest = parse_text(repeat("[", limit) + repeat("]", limit));
    EXPECT_EQ(deepest.code, 0);
    EXPECT_EQ(deepest.value.substr(0, 4), "[[[[");

    outcome arrays = parse_text(repeat("[", limit + 1) + repeat("]", limit + 1));
    EXPECT_EQ(arrays.code, -1);
    EXPECT_EQ(arrays.error, "syntax error in array: line=1, char=" + std::to_string(limit + 2) + ", text='..." +
                                repeat("[", 65) + "'");

    outcome objects = parse_text(repeat("{\"a\":", limit + 1));
    EXPECT_EQ(objects.code, -1);
    EXPECT_EQ(objects.error.substr(0, 40), "syntax error in value for key 'a': line=");
}

// A text cut short gives no value but is not read as whole: its error text
// says where it stopped and what was being read, so a reader learns why.
TEST_F(JsonReaderTest, empty_and_cut_off_text_gives_nothing_and_leaks_nothing)
{
    const std::string complete = R"({"a":1})";
    const std::string empty_top = "parsing object, possible missing initial '{' character";
    struct row {
        std::string text;
        long length; // -1: the whole text
        std::string error;
    };
    const row rows[] = {
        {"", -1, empty_top + ": line=1, char=1, text='...'"},
        {"   \n\t", -1, empty_top + ": line=2, char=2, text='... '"},
        {"\x01\x02", -1, empty_top + ": line=1, char=3, text='...\x01\x02'"},
        {"[1, 2", -1, "parsing number: line=1, char=6, text='...[1, 2'"},
        {"[1, 2 ", -1, "',' or ']' character expected in array: line=1, char=7, text='...[1, 2 '"},
        {"[\"abc", -1, "parsing string, possible missing quote: line=1, char=6, text='...[\"abc'"},
        {"[tru", -1, "parsing boolean: line=1, char=5, text='...[tru'"},
        {R"({"a": [1, {"b": "c)", -1,
         R"(parsing string, possible missing quote: line=1, char=19, text='...{"a": [1, {"b": "c')"},
        {R"({"a": {})", -1, R"(',' or '}' character expected after value for key 'a': line=1, char=9, text='...{"a": {}')"},
        // The context ends where the given length does.
        {complete, 6, R"(parsing number: line=1, char=7, text='...{"a":1')"},
        {std::string("[1\0]", 4), -1, "parsing number: line=1, char=4, text='...[1'"},
        {"[1]", -5, empty_top + ": line=1, char=1, text='...'"},
    };
    const t_atom_long before = dictionary_instance_count();
    for (const row &r : rows) {
        t_jsonreader *reader = jsonreader_new();
        t_atom a;
        atom_setlong(&a, 5);
        long length = r.length == -1 ? static_cast<long>(r.text.size()) : r.length;
        EXPECT_EQ(jsonreader_parse_len(reader, r.text.data(), length, &a), 0) << r.text;
        EXPECT_EQ(a.a_type, ATOM_NONE) << r.text;
        char buf[256];
        jsonreader_errorstring(reader, r.text.c_str(), buf);
        EXPECT_EQ(std::string(buf), r.error) << r.text;
        object_free(reader);
    }
    EXPECT_EQ(dictionary_instance_count(), before);
}

TEST_F(JsonReaderTest, failures_free_everything_built_so_far)
{
    const std::string texts[] = {
        R"([{"a": [1, {"b": "s"}]}, x])",
        R"({"a": {"b": {}}, "c": [1, 2]} x)",
        R"({"a": {"b": [1, "s"]}])",
        R"({"a": {"b": [1, "s"})",
    };
    const t_atom_long before = dictionary_instance_count();
    for (const std::string &t : texts)
        EXPECT_EQ(parse_text(t).code, -1) << t;
    EXPECT_EQ(dictionary_instance_count(), before);
}

TEST_F(JsonReaderTest, length_and_nul_bound_the_text)
{
    t_jsonreader *r = jsonreader_new();
    t_atom a;
    EXPECT_EQ(jsonreader_parse_len(r, "[1]\0garbage", 11, &a), 0);
    EXPECT_EQ(describe(a), "[1]");
    object_free(a.a_w.w_obj);
    EXPECT_EQ(jsonreader_parse_len(r, "[2] garbage", 3, &a), 0);
    EXPECT_EQ(describe(a), "[2]");
    object_free(a.a_w.w_obj);
    EXPECT_EQ(jsonreader_parse(r, "{\"k\": [3]}", &a), 0);
    EXPECT_EQ(describe(a), "{k:[3]}");
    object_free(a.a_w.w_obj);
    object_free(r);
}

TEST_F(JsonReaderTest, one_reader_parses_text_after_text)
{
    t_jsonreader *r = jsonreader_new();
    t_atom a;
    char buf[256];
    EXPECT_EQ(jsonreader_parse(r, "[1 2]", &a), -1);
    jsonreader_errorstring(r, "[1 2]", buf);
    EXPECT_STREQ(buf, "',' or ']' character expected in array: line=1, char=5, text='...[1 2'");
    EXPECT_EQ(jsonreader_parse(r, "{\"a\": [true]}", &a), 0);
    EXPECT_EQ(describe(a), "{a:[1]}");
    object_free(a.a_w.w_obj);
    jsonreader_errorstring(r, "", buf);
    EXPECT_STREQ(buf, "error: none");
    EXPECT_EQ(jsonreader_parse(r, "{\"b\": }", &a), -1);
    jsonreader_errorstring(r, "{\"b\": }", buf);
    EXPECT_STREQ(buf, "value expected for key 'b': line=1, char=8, text='...{\"b\": }'");
    object_free(r);
}

// A reader keeps its room from parse to parse: whatever the text before
// left in it (a failure, a text cut off, nesting deeper than its first
// room, a token or an array past theirs), the next reads as with a fresh
// reader.
TEST_F(JsonReaderTest, a_reader_reads_each_text_as_a_fresh_one_whatever_came_before)
{
    const std::vector<std::string> texts = {
        "{\"a\": [1, 2.5, \"s\", {\"b\": null}], \"c\": -0.5e3}",
        "[1 2]",
        repeat("[", 100) + "1" + repeat("]", 100),
        "{\"long\": \"" + std::string(20000, 'x') + "\\n\"}",
        "[" + repeat("1, ", 300) + "\"end\"]",
        "{\"a\": [1, {\"b\": 2",
        "{\"k\": \"\\u00e9\\\"\", \"n\": 12345678901234567890}",
        "{\"b\": }",
        "{\"patcher\": {\"boxes\": [{\"box\": {\"id\": \"obj-1\", \"rect\": [10.0, 20.0]}}]}}",
    };
    std::vector<outcome> fresh;
    for (const std::string &t : texts)
        fresh.push_back(parse_text(t));
    t_jsonreader *r = jsonreader_new();
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t k = 0; k < texts.size(); ++k) {
            const size_t i = pass == 0 ? k : texts.size() - 1 - k;
            t_atom a;
            atom_setlong(&a, 99);
            const t_zov_err code = jsonreader_parse_len(r, texts[i].data(), static_cast<long>(texts[i].size()), &a);
            char buf[300];
            jsonreader_errorstring(r, texts[i].c_str(), buf);
            EXPECT_EQ(code, fresh[i].code) << "text " << i << ", pass " << pass;
            EXPECT_EQ(describe(a), fresh[i].value) << "text " << i << ", pass " << pass;
            EXPECT_EQ(buf, fresh[i].error) << "text " << i << ", pass " << pass;
            if (a.a_type == ATOM_OBJECT)
                object_free(a.a_w.w_obj);
        }
    }
    object_free(r);
}

// Keys are the symbols gensym gives their names, whichever names one reader
// has read before: names that share their first eight or sixteen bytes,
// names on both sides of the word lengths, and names that take the message
// context's prefix, which changes between parses.
TEST_F(JsonReaderTest, keys_are_the_symbols_of_their_names_text_after_text)
{
    const std::string names[] = {"a",        "b",         "abcdefg",          "abcdefh",          "abcdefgh",
                                 "abcdefgi", "abcdefghi", "abcdefghj",        "abcdefghijklmno",  "abcdefghijklmnp",
                                 "abcdefghijklmnop",      "abcdefghijklmnoq", "abcdefghijklmnopq", "abcdefghijklmnopr",
                                 "id",       "text",      "patching_rect",    "Ã©tÃ©"};
    std::string text = "{";
    for (size_t i = 0; i < std::size(names); ++i)
        text += (i ? ", \"" : "\"") + names[i] + "\": " + std::to_string(i);
    text += ", \"---k\": 99, \"z\\u0000y\": 98}";
    t_jsonreader *r = jsonreader_new();
    for (int context = 1; context <= 3; ++context) {
        utils_setcontext(nullptr, context);
        const short before = utils_usecontext(1);
        t_atom a;
        ASSERT_EQ(jsonreader_parse_len(r, text.data(), static_cast<long>(text.size()), &a), 0);
        auto *d = static_cast<t_dictionary *>(a.a_w.w_obj);
        for (size_t i = 0; i < std::size(names); ++i) {
            t_atom_long v = -1;
            EXPECT_EQ(dictionary_getlong(d, gensym(names[i].c_str()), &v), ERR_NONE) << names[i];
            EXPECT_EQ(v, static_cast<t_atom_long>(i)) << names[i];
        }
        t_atom_long v = -1;
        EXPECT_EQ(dictionary_getlong(d, gensym("---k"), &v), ERR_NONE) << context;
        EXPECT_EQ(v, 99);
        const std::string prefixed = "00" + std::to_string(context) + "k";
        EXPECT_EQ(gensym("---k")->s_name, prefixed);
        // An escaped NUL ends the name there, as it ends the text gensym reads.
        EXPECT_EQ(dictionary_getlong(d, gensym("z"), &v), ERR_NONE);
        EXPECT_EQ(v, 98);
        utils_usecontext(before);
        object_free(d);
    }
    utils_setcontext(nullptr, 0);
    object_free(r);
}

// What follows a key up to its value, a string value up to the next key,
// the blanks before a string and the point of a decimal, read with every
// byte that may come between them: the same result, the same failure at
// the same line and column, or nothing for a cut-off text.
TEST_F(JsonReaderTest, keys_colons_separators_and_points_take_every_byte_around_them)
{
    struct row {
        const char *name;
        std::string text;
        std::string value; // the description of the result, or the failure up to its text
    };
    const row rows[] = {
        {"colon at once", R"({"a":"x"})", "{a:'x'}"},
        {"blanks around the colon", "{\"a\" \t :\t  \"x\"}", "{a:'x'}"},
        {"line end before the colon", "{\"a\"\n: 1}", "{a:1}"},
        {"line end after the colon", "{\"a\" :\r\n 1}", "{a:1}"},
        {"0xA0 before the colon", "{\"a\"\xA0: 1}", "{a:1}"},
        {"control byte before the colon", "{\"a\" \x01: 1}", "{a:1}"},
        {"value of every kind", R"({"a": -1, "b": 0, "c": 2.5, "d": true, "e": null, "f": [1], "g": {}})",
         "{a:-1, b:0, c:f:2.5, d:1, e:null, f:[1], g:{}}"},
        {"separator then line end", "{\"a\": \"x\",\n\t\t\"b\": \"y\"}", "{a:'x', b:'y'}"},
        {"separator in an array", R"(["x","y", "z"])", "['x', 'y', 'z']"},
        {"no colon", R"({"a" "x"})", "':' character expected after key: line=1, char=7"},
        {"something else than a colon", R"({"a" ,1})", "':' character expected after key: line=1, char=7"},
        {"two colons", R"({"a"::1})", "value expected for key 'a': line=1, char=7"},
        {"no value", R"({"a": })", "value expected for key 'a': line=1, char=8"},
        {"bad value", R"({"a": x})", "value expected for key 'a': line=1, char=8"},
        {"text ends after the key", R"({"a")", "null"},
        {"text ends in blanks after the key", "{\"a\"  ", "null"},
        {"text ends after the colon", R"({"a": )", "null"},
        {"NUL before the colon", std::string("{\"a\" \0: 1}", 10), "null"},
        {"two separators", R"({"a": "x",, "b": 1})", "key expected, possible extra comma or missing '}': line=1, char=12"},
        {"separator at the end of a dictionary", R"({"a": "x",})", "key expected, possible extra comma or missing '}': line=1, char=12"},
        {"separator after the last value", R"("x",)", "parsing object, possible missing initial '{' character: line=1, char=2"},
        {"text ends after a separator", R"({"a": "x",)", "null"},
        {"strings after blanks", "[ \"a\",\n\t\"b\" ,\t\"c\"]", "['a', 'b', 'c']"},
        {"string after blanks at the top", "  \"x\"", "parsing object, possible missing initial '{' character: line=1, char=4"},
        {"string after blanks after a value", "[\"a\"  \"b\"]", "',' or ']' character expected in array: line=1, char=8"},
        {"string after blanks after a key", "{\"a\"\n \"b\"}", "':' character expected after key: line=2, char=3"},
        {"decimals", "[1.5, 10.25,2.0e1, 3., 4.e2]", "[f:1.5, f:10.25, f:20, f:3, f:400]"},
        {"decimal at the end of a value", R"({"a": 12.5})", "{a:f:12.5}"},
        {"two points", "[1..2]", "parsing number: line=1, char=5"},
        {"point after a fraction", "[1.2.3]", "parsing number: line=1, char=6"},
        {"text ends at the point", "[12.", "null"},
        {"text ends in the fraction", "[12.34", "null"},
    };
    for (const row &r : rows) {
        outcome o = parse_text(r.text);
        const std::string got = o.code == 0 ? o.value : o.error.substr(0, o.error.find(", text="));
        EXPECT_EQ(got, r.value) << r.name;
    }
}

TEST_F(JsonReaderTest, bad_arguments_are_refused)
{
    t_jsonreader *r = jsonreader_new();
    t_atom a;
    char buf[256];
    EXPECT_EQ(jsonreader_parse(nullptr, "[1]", &a), -1);
    EXPECT_EQ(jsonreader_parse(r, nullptr, &a), -1);
    EXPECT_EQ(jsonreader_parse(r, "[1]", nullptr), -1);
    EXPECT_EQ(jsonreader_parse_len(nullptr, "[1]", 3, &a), -1);
    EXPECT_EQ(jsonreader_parse_len(r, nullptr, 3, &a), -1);
    EXPECT_EQ(jsonreader_errorstring(nullptr, "", buf), -1);
    EXPECT_EQ(jsonreader_errorstring(r, "", nullptr), -1);

    // Without the text the context is empty; a shorter text is never overrun.
    EXPECT_EQ(jsonreader_parse(r, "[1, 2, 3, 4 x]", &a), -1);
    EXPECT_EQ(jsonreader_errorstring(r, nullptr, buf), 0);
    EXPECT_STREQ(buf, "',' or ']' character expected in array: line=1, char=14, text='...'");
    jsonreader_errorstring(r, "[1", buf);
    EXPECT_STREQ(buf, "',' or ']' character expected in array: line=1, char=14, text='...[1'");
    object_free(r);
}

TEST_F(JsonReaderTest, error_text_is_cut_at_256_bytes)
{
    const std::string key(300, 'k');
    outcome o = parse_text("{\"" + key + "\": }");
    EXPECT_EQ(o.code, -1);
    EXPECT_EQ(o.error.size(), 255u);
    EXPECT_EQ(o.error, ("value expected for key '" + key).substr(0, 255));
}

// Slot count of the top-level dictionary, or of its "big" value.
long slots_of(const std::string &text, const char *key = nullptr)
{
    t_jsonreader *r = jsonreader_new();
    t_atom a;
    long slots = -1;
    if (jsonreader_parse_len(r, text.data(), static_cast<long>(text.size()), &a) == 0 && a.a_type == ATOM_OBJECT) {
        auto *d = static_cast<t_dictionary *>(a.a_w.w_obj);
        if (key) {
            t_object *sub = nullptr;
            dictionary_getdictionary(d, gensym(key), &sub);
            d = reinterpret_cast<t_dictionary *>(sub);
        }
        if (d)
            slots = static_cast<long>(d->d_hashtab->h_slotcount);
        object_free(a.a_w.w_obj);
    }
    object_free(r);
    return slots;
}

std::string keys(long n)
{
    std::string s;
    for (long i = 0; i < n; ++i)
        s += "\"k" + std::to_string(i) + "\": 0, ";
    return s;
}

// One key whose string holds the other colons: the count does not look at
// quotes, and a dictionary of one key never grows, so its slot count is
// the one it was made with. Padded to the length.
std::string sized_document(long colons, size_t length)
{
    std::string head = "{\"pad\": \"" + std::string(static_cast<size_t>(colons - 1), ':');
    std::string tail = "\"}";
    size_t fill = length > head.size() + tail.size() ? length - head.size() - tail.size() : 0;
    return head + std::string(fill, 'p') + tail;
}

TEST_F(JsonReaderTest, large_texts_size_their_dictionaries_from_a_colon_count)
{
    struct row {
        long colons;
        size_t length;
        long slots;
    };
    const row rows[] = {
        {600, 0, 59},         // short text: never sized
        {500, 249999, 59},    // one byte short of the threshold
        {499, 250000, 59},
        {500, 250000, 113},
        {9999, 250000, 113},
        {10000, 250000, 557},
        {49999, 250000, 557},
        {50000, 250000, 1997},
    };
    for (const row &r : rows) {
        std::string text = sized_document(r.colons, r.length);
        if (r.length) {
            ASSERT_EQ(text.size(), r.length);
        }
        EXPECT_EQ(slots_of(text), r.slots) << r.colons << " colons, " << text.size() << " bytes";
    }
    // The 500th colon among the last bytes, after the text's last whole
    // block of thirty-two.
    std::string late = sized_document(499, 250003);
    late.insert(late.size() - 1, ", \"k\": 1");
    ASSERT_EQ(late.size() % 32, 27u);
    EXPECT_EQ(slots_of(late), 113);
}

TEST_F(JsonReaderTest, sizing_gives_up_for_deep_documents)
{
    auto document = [](int levels) {
        std::string deep = "{}";
        for (int i = 0; i < levels; ++i)
            deep = "{\"d\": " + deep + "}";
        std::string text = "{\"deep\": " + deep + ", \"big\": {" + keys(600) + "\"last\": 0}, \"pad\": \"";
        return text + std::string(250000, 'p') + "\"}";
    };
    // The top level and "deep" reach depth 10: still sized.
    EXPECT_EQ(slots_of(document(8), "big"), 113);
    // Depth 11: this and every later dictionary of the parse get 59 slots.
    EXPECT_EQ(slots_of(document(9), "big"), 59);
}

// Braces inside strings count as braces, left open or not.
TEST_F(JsonReaderTest, sizing_counts_the_braces_of_strings)
{
    auto document = [](int open) {
        std::string text = "{\"text\": \"" + std::string(static_cast<size_t>(open), '{') + "\", \"big\": {" +
                           keys(600) + "\"last\": 0}, \"pad\": \"";
        return text + std::string(250000, 'p') + "\"}";
    };
    // The top level never closes for the count, and "big" is sized alone.
    EXPECT_EQ(slots_of(document(3), "big"), 113);
    // Eleven levels below the top: sizing is off before "big" is reached.
    EXPECT_EQ(slots_of(document(10), "big"), 59);
}

// A '{' in the last string leaves the top level open for the count, so its
// colons count up to the end of the text; "big", closed inside it, is
// answered first and sized too. With one key less each is one colon short.
TEST_F(JsonReaderTest, sizing_counts_a_brace_left_open_to_the_end)
{
    auto document = [](long own) {
        return "{\"big\": {" + keys(499) + "\"last\": 0}, " + keys(own - 2) + "\"pad\": \"" +
               std::string(250000, 'p') + "{\"}";
    };
    EXPECT_EQ(slots_of(document(500)), 113);
    EXPECT_EQ(slots_of(document(500), "big"), 113);
    EXPECT_EQ(slots_of(document(499)), 59);
}

// The colons after a closed brace count for the brace still open around
// it, wherever the two fall in the scan's blocks; the inner braces' own
// colons count only for them.
TEST_F(JsonReaderTest, sizing_counts_each_colon_for_its_own_brace)
{
    auto document = [](long entries) {
        std::string text = "{\"big\": {";
        for (long i = 0; i < entries; ++i)
            text += "\"k" + std::to_string(i) + "\":{\"q\":1},";
        text += "\"last\": 0}, \"pad\": \"";
        return text + std::string(250000, 'p') + "\"}";
    };
    EXPECT_EQ(slots_of(document(498), "big"), 59);  // 499 colons of its own
    EXPECT_EQ(slots_of(document(499), "big"), 113); // 500
}

// The brace of "big" at each place of the scan's 64-byte blocks, the colon
// of its key just before it: that colon is the top level's, and the count
// of "big" stays exact on both sides of the threshold.
TEST_F(JsonReaderTest, sizing_places_a_brace_anywhere_in_a_block)
{
    auto document = [](size_t place, long colons) {
        std::string head = "{\"a\": \"";
        const size_t before = head.size() + std::strlen("\", \"big\":");
        head += std::string((place + 64 - before % 64) % 64, 'p') + "\", \"big\":";
        EXPECT_EQ(head.size() % 64, place);
        std::string text = head + "{" + keys(colons - 1) + "\"last\": 0}, \"pad\": \"";
        return text + std::string(250000, 'p') + "\"}";
    };
    for (size_t place = 0; place < 64; ++place) {
        EXPECT_EQ(slots_of(document(place, 499), "big"), 59) << place;
        EXPECT_EQ(slots_of(document(place, 500), "big"), 113) << place;
    }
}

TEST_F(JsonReaderTest, skipobject_finds_the_matching_brace)
{
    struct row {
        const char *text;
        long offset; // -1: null
    };
    const row rows[] = {
        {"{}", 1},
        {R"({"a": {"b": 1}} tail)", 14},
        {R"({"}": "{"})", 9},
        {R"({"a\"}"})", 5}, // a backslash does not protect the quote
        {"x{}", -1},
        {"{", -1},
        {R"({"abc)", -1},
        {"{{}", -1},
    };
    for (const row &r : rows) {
        const char *p = json_skipobject(r.text);
        EXPECT_EQ(p ? p - r.text : -1, r.offset) << r.text;
    }
    EXPECT_EQ(json_skipobject(nullptr), nullptr);
}

TEST_F(JsonReaderTest, classes_and_methods_are_reached_by_name)
{
    t_symbol *nobox = gensym("nobox");
    t_class *entry = class_findbyname(nobox, gensym("jsonreader_stack_entry"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->c_small, 1) << "stack entries are compact";

    auto *r = static_cast<t_object *>(object_new(nobox, gensym("jsonreader")));
    ASSERT_NE(r, nullptr);
    const char *text = "[1, {\"a\": 2}]";
    t_atom a;
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(r, gensym("parse"), text, &a)), 0);
    EXPECT_EQ(describe(a), "[1, {a:2}]");
    object_free(a.a_w.w_obj);
    const char *bad = "[1 2] and more";
    EXPECT_EQ(reinterpret_cast<intptr_t>(object_method(r, gensym("parse_len"), bad, reinterpret_cast<void *>(4), &a)),
              -1);
    char buf[1024];
    object_method(r, gensym("errorstring"), bad, buf);
    EXPECT_STREQ(buf, "',' or ']' character expected in array: line=1, char=5, text='...[1 2'");
    object_free(r);
}

}
