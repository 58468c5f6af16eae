/*
 * Runs the readers that turn text into atoms, and the writers that turn atoms back into text,
 * mostly from tables of input and expected result. Atoms are compared as tagged strings from
 * describe, so a table can tell the number 12 from the symbol 12. read_all loops one reader over a
 * text and check_cases applies it to a table. Tests of the whole-text calls go through the reader
 * chosen by cmdlex_setoldreadatom, a setting that outlives a single call, so tests that need the
 * old reader hold an old_reader_switch for the rest of their scope.
 */
#include "core/symbols/text/tokenizer.h"

#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/fake_object.h"
#include "support/kernel_fixture.h"

#include "zov/atom.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using zov_test::fake_object;
using zov_test::L;
using zov_test::F;
using zov_test::S;
using zov_test::O;
using zov_test::T;
using zov_test::DS;
using zov_test::bad_object_text;

constexpr size_t k_token_buffer = 32768;
// One byte of the buffer is kept for the terminator, so the longest token is 32,767 bytes.
constexpr size_t k_token_max = k_token_buffer - 1;

// The prefix carries the type: a long 12 gives L:12 and a symbol 12 gives S:12. Floats are printed
// with 17 significant digits, enough to tell any two different doubles apart, while 0.5 still
// prints as F:0.5.
std::string describe(const atom &a)
{
    char buf[64];
    auto name = [](const symbol *s) { return std::string(s && s->s_name ? s->s_name : "<null>"); };
    switch (a.a_type) {
    case ATOM_LONG:
        return "L:" + std::to_string(a.a_w.w_long);
    case ATOM_FLOAT:
        std::snprintf(buf, sizeof buf, "F:%.17g", a.a_w.w_float);
        return buf;
    case ATOM_SYMBOL:
        return "S:" + name(a.a_w.w_sym);
    case ATOM_DOLLAR:
        return "$:" + std::to_string(a.a_w.w_long);
    case ATOM_DOLLAR_SYMBOL:
        return "$S:" + name(a.a_w.w_sym);
    case ATOM_SEMICOLON:
        return ";";
    case ATOM_COMMA:
        return ",";
    case ATOM_OBJECT:
        return "O";
    default:
        // An unexpected tag shows its number, so a failed comparison tells which type came back.
        return "?" + std::to_string(a.a_type);
    }
}

std::vector<std::string> describe_all(const atom *av, long ac)
{
    std::vector<std::string> out;
    for (long i = 0; i < ac; ++i)
        out.push_back(describe(av[i]));
    return out;
}

enum class which { current, old };

// Every atom one reader finds in the bytes of the text, read with a token
// buffer of exactly 32,768 bytes so that a write past it is caught.
std::vector<std::string> read_all(std::string_view text, int flags = 0, which r = which::current)
{
    std::unique_ptr<char[]> buf(new char[k_token_buffer]);
    // The copy has the exact size of the text plus a terminator, and the length is passed on
    // separately, so zero bytes inside the text reach the reader unchanged.
    std::unique_ptr<char[]> bytes(new char[text.size() + 1]);
    std::memcpy(bytes.get(), text.data(), text.size());
    bytes[text.size()] = '\0';
    char *p = bytes.get();
    t_ptr_int pos = 0;
    const t_ptr_int len = static_cast<t_ptr_int>(text.size());
    std::vector<std::string> out;
    atom a;
    // An atom uses up at least one byte of text, so more atoms than bytes means that the reader
    // stands still. The bound ends such a loop and lets the comparison fail instead of hanging the
    // test. An empty text still gets one call.
    while (out.size() <= text.size()) {
        short got = r == which::old ? readatom_old(buf.get(), &p, &pos, len, &a)
                                    : readatom_new_flags(buf.get(), &p, &pos, len, &a, flags);
        if (!got)
            break;
        out.push_back(describe(a));
    }
    // The readers take the address of the text pointer but report progress through pos alone, so
    // the pointer must come back unchanged.
    EXPECT_EQ(p, bytes.get());
    return out;
}

struct read_case {
    std::string text;
    std::vector<std::string> atoms;
};

void check_cases(const std::vector<read_case> &cases, int flags, which r = which::current)
{
    for (const read_case &c : cases)
        EXPECT_EQ(read_all(c.text, flags, r), c.atoms) << "text: " << c.text << " flags: " << flags;
}

// The setter returns the value it replaces, and the destructor puts that value back. This also
// happens when a failed ASSERT leaves the test early, so the old reader does not leak into the
// next test.
struct old_reader_switch {
    long previous;
    old_reader_switch() : previous(cmdlex_setoldreadatom(1)) {}
    ~old_reader_switch() { cmdlex_setoldreadatom(previous); }
};

class TokenizerTest : public ::testing::Test {
protected:
    void SetUp() override { zov_test::kernel_init(); }
};

TEST_F(TokenizerTest, numbers_and_words)
{
    // A word is a number only if its whole text has the right shape: 1. is a float, but 1e5, +3
    // and 1.2.3 stay symbols, and so do hex digits behind a sign or a capital X. Decimal integers
    // out of range are clamped to the 64-bit limits, while 0xFFFFFFFFFFFFFFFF keeps its bits and
    // reads as -1. The byte 0xA0 does not separate words; its literal is split so that the b after
    // it is not taken as another hex digit.
    check_cases(
        {
            {"1 2.5 -3 .5 1. 0x1F", {"L:1", "F:2.5", "L:-3", "F:0.5", "F:1", "L:31"}},
            {"-1.5 -.5 -5. 007 -0 0x0 0xff 0xAbC", {"F:-1.5", "F:-0.5", "F:-5", "L:7", "L:0", "L:0", "L:255", "L:2748"}},
            {"1e5 +3 1.2.3 - 0x", {"S:1e5", "S:+3", "S:1.2.3", "S:-", "S:0x"}},
            {". -. -0x1F 0X1F 0x1G 1x --1 1-", {"S:.", "S:-.", "S:-0x1F", "S:0X1F", "S:0x1G", "S:1x", "S:--1", "S:1-"}},
            {"1.000000e+20", {"S:1.000000e+20"}},
            {"99999999999999999999 -99999999999999999999", {"L:9223372036854775807", "L:-9223372036854775808"}},
            {"0xFFFFFFFFFFFFFFFF 0x7fffffffffffffff", {"L:-1", "L:9223372036854775807"}},
            {"foo bar-baz 3rd", {"S:foo", "S:bar-baz", "S:3rd"}},
            {"", {}},
            {" \t\n\v\f\r ", {}},
            {"a\tb\vc\fd\re\nf", {"S:a", "S:b", "S:c", "S:d", "S:e", "S:f"}},
            {"a\xA0" "b \xC3\xA9t\xC3\xA9", {"S:a\xA0" "b", "S:\xC3\xA9t\xC3\xA9"}},
        },
        0);
}

TEST_F(TokenizerTest, separators)
{
    // A semicolon or comma ends the word before it without needing a blank and is an atom of its
    // own, so two semicolons and a comma in a row give three atoms.
    check_cases(
        {
            {"a;b", {"S:a", ";", "S:b"}},
            {"a,b", {"S:a", ",", "S:b"}},
            {"1;2,3", {"L:1", ";", "L:2", ",", "L:3"}},
            {"foo 1 2, bar 3; baz", {"S:foo", "L:1", "L:2", ",", "S:bar", "L:3", ";", "S:baz"}},
            {";;,", {";", ";", ","}},
            {" ; , ", {";", ","}},
            {"$1;", {"$:1", ";"}},
        },
        0);
}

TEST_F(TokenizerTest, dollar_arguments)
{
    // A lone digit behind the dollar gives an argument number, and a digit followed by other text
    // gives a dollar symbol stored without its dollar, as $1-foo does. The second digit matters:
    // $10 is a dollar symbol 10, but $12 and $05 are plain symbols that keep the dollar. An
    // escaped or quoted dollar is ordinary text.
    check_cases(
        {
            {"$1 $9 $0", {"$:1", "$:9", "$:0"}},
            {"$1-foo $0-x $10 $1.5", {"$S:1-foo", "$S:0-x", "$S:10", "$S:1.5"}},
            {"$12 $05 $19x $ $a $-1", {"S:$12", "S:$05", "S:$19x", "S:$", "S:$a", "S:$-1"}},
            {"\\$1 \\$1-foo \"$1\" $\"1\"", {"S:$1", "S:$1-foo", "S:$1", "S:$1"}},
        },
        0);
}

TEST_F(TokenizerTest, quotes_and_escapes)
{
    // A closed pair of quotes forces a symbol, even an empty one, and may start inside a word. An
    // unclosed quote forces nothing: "12 is the long 12, and a quote with nothing behind it yields
    // no atom. A backslash at the very end of the text is dropped.
    check_cases(
        {
            {"\"12\" \"\" \"12", {"S:12", "S:", "L:12"}},
            {"\"a b\" \"1.5\" \"$1\" \"a;b,c\"", {"S:a b", "S:1.5", "S:$1", "S:a;b,c"}},
            {"ab\"c d\"e", {"S:abc de"}},
            {"\"abc def", {"S:abc def"}},
            {"\"", {}},
            {"a \"", {"S:a"}},
            {"a\\ b a\\,b a\\;b a\\\\b a\\\"b", {"S:a b", "S:a,b", "S:a;b", "S:a\\b", "S:a\"b"}},
            {"\"q\\\"uote\" \\1", {"S:q\"uote", "L:1"}}, // an escape does not keep digits from being a number
            {"a\\", {"S:a"}},
            {"\\", {}},
        },
        0);
}

TEST_F(TokenizerTest, reader_flags)
{
    struct flag_case {
        int flags;
        read_case c;
    };
    // With READFLAG_NEWLINE_ENDS_TOKEN the line ends directly behind a word stay in its text,
    // which turns 1 plus a newline into a symbol; a newline behind a blank is skipped, so 2 stays
    // a number. Kept quotes are part of the symbol's text. The rows with raw 3 and 19 hold the
    // flag values in place, since callers may pass the numbers.
    const std::vector<flag_case> cases = {
        {READFLAG_SEMICOLON_IS_TEXT, {"a;b", {"S:a;b"}}},
        {READFLAG_SEMICOLON_IS_TEXT, {"a;b,c ;", {"S:a;b", ",", "S:c", "S:;"}}},
        {READFLAG_COMMA_IS_TEXT, {"a,b;c , x", {"S:a,b", ";", "S:c", "S:,", "S:x"}}},
        {READFLAG_COMMA_IS_TEXT | READFLAG_SEMICOLON_IS_TEXT, {"a,b;c 1,5", {"S:a,b;c", "S:1,5"}}},
        {READFLAG_NEWLINE_ENDS_TOKEN, {"a\nb", {"S:a\n", "S:b"}}},
        {READFLAG_NEWLINE_ENDS_TOKEN, {"a\r\n\nb\n", {"S:a\r\n\n", "S:b\n"}}},
        {READFLAG_NEWLINE_ENDS_TOKEN, {"1\n2 \n3", {"S:1\n", "L:2", "L:3"}}},
        {READFLAG_NEWLINE_ENDS_TOKEN, {"\"a\nb\" c", {"S:a\nb", "S:c"}}},
        {0, {"a\nb", {"S:a", "S:b"}}},
        {READFLAG_KEEP_QUOTES, {"\"12\" \"a b\" ab\"c d\"e", {"S:\"12\"", "S:\"a b\"", "S:ab\"c d\"e"}}},
        {READFLAG_KEEP_QUOTES, {"\"\" \"$1\"", {"S:\"\"", "S:\"$1\""}}},
        // The literal words external callers pass: 3, and 19 with quotes kept.
        {3, {"a,b;c", {"S:a,b;c"}}},
        {19, {"\"x, y;\"", {"S:\"x, y;\""}}},
    };
    for (const flag_case &fc : cases)
        EXPECT_EQ(read_all(fc.c.text, fc.flags), fc.c.atoms) << "text: " << fc.c.text << " flags: " << fc.flags;
}

TEST_F(TokenizerTest, string_object_flag_keeps_numbers_and_dollars_and_long_words_whole)
{
    check_cases({{"12 -0.5 0x10 $1 $1-x", {"L:12", "F:-0.5", "L:16", "$:1", "$S:1-x"}}},
                READFLAG_STRING_OBJECTS);

    const std::string word(40000, 'w');
    std::unique_ptr<char[]> buf(new char[k_token_buffer]);
    std::string text = word + " 7";
    char *p = text.data();
    t_ptr_int pos = 0;
    atom a;
    // One call takes all 40,000 bytes of the word, as pos shows, although the token buffer
    // receives just the first 32,767 of them.
    ASSERT_EQ(readatom_new_flags(buf.get(), &p, &pos, static_cast<t_ptr_int>(text.size()), &a,
                                 READFLAG_STRING_OBJECTS),
              1);
    EXPECT_EQ(pos, 40000);
    EXPECT_EQ(std::string(buf.get()), std::string(k_token_max, 'w'));
    ASSERT_EQ(atom_gettype(&a), ATOM_OBJECT); // a long word becomes one string object
    // The atom hands over a new object, which the test has to free.
    object_free(atom_getobj(&a));
    // Starts at the blank behind the long word, so reading 7 proves that no rest of the word was
    // left to be read as a second token.
    ASSERT_EQ(readatom_new_flags(buf.get(), &p, &pos, static_cast<t_ptr_int>(text.size()), &a,
                                 READFLAG_STRING_OBJECTS),
              1);
    EXPECT_EQ(describe(a), "L:7");
}

TEST_F(TokenizerTest, long_tokens_split_at_the_token_buffer)
{
    const std::string x_max(k_token_max, 'x');
    const std::string s_max = "S:" + x_max;
    struct long_case {
        std::string text;
        int flags;
        which r;
        std::vector<std::string> atoms;
    };
    // A full buffer ends the token and the next call goes on at the next unread byte, so 40,000
    // digits become 32,767 and 7,233 digits, each clamped to the largest long. A closing quote or
    // line end right behind a full token is swallowed without an extra atom. A kept opening quote
    // takes one place, leaving room for 32,766 of the x's. The old reader forgets at the split
    // that it was inside quotes, so the blank then separates x from b.
    const std::vector<long_case> cases = {
        {x_max + " b", 0, which::current, {s_max, "S:b"}},
        {x_max + "yz", 0, which::current, {s_max, "S:yz"}},
        {x_max + "\\;y", 0, which::current, {s_max, "S:;y"}},
        {"\"" + x_max + "\" b", 0, which::current, {s_max, "S:b"}},
        {x_max + "\"c d\"", 0, which::current, {s_max, "S:c d"}},
        {"\"" + x_max + "\"", READFLAG_KEEP_QUOTES, which::current, {"S:\"" + x_max.substr(1), "S:x\""}},
        {x_max + "\n\n", READFLAG_NEWLINE_ENDS_TOKEN, which::current, {s_max}},
        {x_max + "yz", 0, which::old, {s_max, "S:yz"}},
        {"\"" + x_max + " b\"", 0, which::old, {"S:\"" + x_max.substr(1), "S:x", "S:b\""}},
        {std::string(40000, '1'), 0, which::current, {"L:9223372036854775807", "L:9223372036854775807"}},
    };
    for (const long_case &c : cases)
        EXPECT_EQ(read_all(c.text, c.flags, c.r), c.atoms) << "text of " << c.text.size() << " bytes";
}

TEST_F(TokenizerTest, old_reader_rules)
{
    // The old reader drops quote marks only where a blank follows inside them: "a b" loses its
    // quotes and "abc" keeps them. Commas and semicolons split even quoted text, and a separator
    // directly behind an opening quote leaves a blank after that quote, so x"; starts with a
    // symbol of three characters.
    check_cases(
        {
            {"\"abc\"", {"S:\"abc\""}},
            {"\"a b\"", {"S:a b"}},
            {"\"12\" \"\"", {"S:\"12\"", "S:\"\""}},
            {"\"a,b\"", {"S:\"a", ",", "S:b\""}},
            {"\"a;b c\"", {"S:\"a", ";", "S:b", "S:c\""}},
            {"\",b", {"S:\" ", ",", "S:b"}},
            {"x\";", {"S:x\" ", ";"}},
            {"\"a b", {"S:a b"}},
            {"\"ab", {"S:\"ab"}},
            {"ab\"c d\"e", {"S:abc de"}},
            {"a\\,b \\\"c\\\"", {"S:a,b", "S:\"c\""}},
            {"1 2.5 -3 0x1F 1e5 $1 $1-x $12 \\$1", {"L:1", "F:2.5", "L:-3", "L:31", "S:1e5", "$:1", "$S:1-x", "S:$12", "S:$1"}},
            {"a;b,c", {"S:a", ";", "S:b", ",", "S:c"}},
        },
        0, which::old);
}

TEST_F(TokenizerTest, switch_selects_the_reader)
{
    // The setter returns the former value as it was given, so 5 comes back as 5 and not as 1.
    // Expecting 0 first relies on earlier tests having restored the setting, and the last call
    // leaves it at 0 for the checks below.
    EXPECT_EQ(cmdlex_setoldreadatom(1), 0);
    EXPECT_EQ(cmdlex_setoldreadatom(5), 1);
    EXPECT_EQ(cmdlex_setoldreadatom(0), 5);

    std::unique_ptr<char[]> buf(new char[k_token_buffer]);
    // Reads just the first atom of a text through the entry points that obey the switch. The cast
    // is there for the parameter type; string literals are passed in, so it relies on the readers
    // not writing to the text.
    auto first = [&](const char *text, bool with_flags, int flags) {
        char *p = const_cast<char *>(text);
        t_ptr_int pos = 0;
        atom a;
        short got = with_flags ? readatom_flags(buf.get(), &p, &pos, static_cast<t_ptr_int>(std::strlen(text)), &a, flags)
                               : readatom(buf.get(), &p, &pos, static_cast<t_ptr_int>(std::strlen(text)), &a);
        return got ? describe(a) : std::string("none");
    };
    EXPECT_EQ(first("\"abc\"", false, 0), "S:abc");
    EXPECT_EQ(first("a;b", true, READFLAG_SEMICOLON_IS_TEXT), "S:a;b");
    {
        old_reader_switch on;
        EXPECT_EQ(first("\"abc\"", false, 0), "S:\"abc\"");
        EXPECT_EQ(first("a;b", true, READFLAG_SEMICOLON_IS_TEXT), "S:a"); // flags are ignored
    }
    EXPECT_EQ(first("\"abc\"", false, 0), "S:abc");
}

TEST_F(TokenizerTest, position_advances_past_what_was_consumed)
{
    std::unique_ptr<char[]> buf(new char[k_token_buffer]);
    char text[] = "  ab ;cd  ";
    char *p = text;
    t_ptr_int pos = 0;
    const t_ptr_int len = static_cast<t_ptr_int>(std::strlen(text));
    atom a;
    struct step {
        short got;
        t_ptr_int pos;
        const char *atom;
    };
    // The position stops directly behind the token: 4 after ab, then the blank at 4 is skipped and
    // the semicolon at 5 leaves it at 6. The call that finds nothing still uses up the trailing
    // blanks and moves to 10, and repeating it changes nothing.
    const step steps[] = {{1, 4, "S:ab"}, {1, 6, ";"}, {1, 8, "S:cd"}, {0, 10, nullptr}, {0, 10, nullptr}};
    for (const step &s : steps) {
        EXPECT_EQ(readatom_new_flags(buf.get(), &p, &pos, len, &a, 0), s.got);
        EXPECT_EQ(pos, s.pos);
        if (s.atom) {
            EXPECT_EQ(describe(a), s.atom);
        }
    }

    // The reader does not look back for the start of a word, so from index 3 it sees just the b.
    pos = 3; // in the middle of a word
    ASSERT_EQ(readatom_new_flags(buf.get(), &p, &pos, len, &a, 0), 1);
    EXPECT_EQ(describe(a), "S:b");
}

TEST_F(TokenizerTest, length_and_zero_byte_end_the_text)
{
    using namespace std::string_literals;
    // The s suffix keeps the zero byte inside the string, so the length passed on covers the text
    // behind it. The reader stops at the zero nevertheless, and a backslash in front does not
    // escape it.
    EXPECT_EQ(read_all("ab\0cd"s), (std::vector<std::string>{"S:ab"}));
    EXPECT_EQ(read_all("ab \0 cd"s), (std::vector<std::string>{"S:ab"}));
    EXPECT_EQ(read_all("a\\\0b"s), (std::vector<std::string>{"S:a"}));

    std::unique_ptr<char[]> buf(new char[k_token_buffer]);
    char text[] = "ab cd";
    char *p = text;
    t_ptr_int pos = 0;
    atom a;
    // The length wins over the terminator: with 2 the reader stops behind ab and the second call
    // finds nothing, though cd follows.
    ASSERT_EQ(readatom_new_flags(buf.get(), &p, &pos, 2, &a, 0), 1);
    EXPECT_EQ(describe(a), "S:ab");
    EXPECT_EQ(readatom_new_flags(buf.get(), &p, &pos, 2, &a, 0), 0);

    // A text without terminator, ending in a token, a quote and a backslash.
    for (const char *body : {"x 12", "x \"ab", "x a\\"}) {
        size_t n = std::strlen(body);
        // The block has exactly n bytes and no terminator, so a reader that looks at byte n before
        // checking the length reads outside the block. Each body holds two atoms, the x and the
        // unfinished token behind it.
        std::unique_ptr<char[]> bytes(new char[n]);
        std::memcpy(bytes.get(), body, n);
        char *q = bytes.get();
        t_ptr_int at = 0;
        int count = 0;
        while (readatom_new_flags(buf.get(), &q, &at, static_cast<t_ptr_int>(n), &a, 0))
            ++count;
        EXPECT_EQ(count, 2) << body;
        EXPECT_EQ(at, static_cast<t_ptr_int>(n)) << body;
        // The position stands at the end after the first loop and has to go back to 0 before the
        // old reader can read the same bytes.
        at = 0;
        count = 0;
        while (readatom_old(buf.get(), &q, &at, static_cast<t_ptr_int>(n), &a))
            ++count;
        EXPECT_EQ(count, 2) << body;
    }
}

TEST_F(TokenizerTest, bad_arguments_yield_no_atom_and_keep_the_position)
{
    std::unique_ptr<char[]> buf(new char[k_token_buffer]);
    char text[] = "abc";
    char *p = text;
    char *null_text = nullptr;
    atom a = L(5);
    struct bad_case {
        const char *name;
        char *outstr;
        char **text;
        t_ptr_int start;
        t_ptr_int len;
        atom *ap;
    };
    // Each row spoils one argument and keeps the others usable, so a failure points at a single
    // check.
    const bad_case cases[] = {
        {"null token buffer", nullptr, &p, 0, 3, &a},
        {"null text address", buf.get(), nullptr, 0, 3, &a},
        {"null text", buf.get(), &null_text, 0, 3, &a},
        {"null atom", buf.get(), &p, 0, 3, nullptr},
        {"negative position", buf.get(), &p, -1, 3, &a},
        {"position at the end", buf.get(), &p, 3, 3, &a},
        {"position past the end", buf.get(), &p, 7, 3, &a},
        {"negative length", buf.get(), &p, 0, -5, &a},
    };
    for (const bad_case &c : cases) {
        // Both readers share this position. That works because the first one must leave it as it
        // was, which is checked before the second call.
        t_ptr_int pos = c.start;
        EXPECT_EQ(readatom_new_flags(c.outstr, c.text, &pos, c.len, c.ap, 0), 0) << c.name;
        EXPECT_EQ(pos, c.start) << c.name;
        EXPECT_EQ(readatom_old(c.outstr, c.text, &pos, c.len, c.ap), 0) << c.name;
        EXPECT_EQ(pos, c.start) << c.name;
    }
    EXPECT_EQ(readatom_new_flags(buf.get(), &p, nullptr, 3, &a, 0), 0);
    EXPECT_EQ(readatom_old(buf.get(), &p, nullptr, 3, &a), 0);
    // The atom still holds the 5 it started with, so none of the refused calls wrote to it.
    EXPECT_EQ(describe(a), "L:5");
}

TEST_F(TokenizerTest, whole_text_count_and_read)
{
    EXPECT_EQ(text_toatomcount("foo 1, bar 2.5; $1"), 7);
    EXPECT_EQ(text_toatomcount(""), 0);
    EXPECT_EQ(text_toatomcount(nullptr), 0);

    atom av[8];
    // Starting from -1 shows that the count is really written, since a call that left it alone
    // would not give 0.
    short ac = -1;
    text_toatoms("foo 1, bar 2.5; $1", &ac, av);
    EXPECT_EQ(describe_all(av, ac), (std::vector<std::string>{"S:foo", "L:1", ",", "S:bar", "F:2.5", ";", "$:1"}));
    ac = -1;
    text_toatoms(nullptr, &ac, av);
    EXPECT_EQ(ac, 0);
    ac = -1;
    text_toatoms("a b", &ac, nullptr);
    EXPECT_EQ(ac, 0);
    text_toatoms("a b", nullptr, av);

    // From here to the end of the test the old reader is in force. It splits the quoted a,b into
    // three atoms at the comma, where the current reader would give one symbol.
    old_reader_switch on;
    EXPECT_EQ(text_toatomcount("\"a,b\""), 3);
    text_toatoms("\"abc\"", &ac, av);
    EXPECT_EQ(describe_all(av, ac), (std::vector<std::string>{"S:\"abc\""}));
}

TEST_F(TokenizerTest, text_toatoms_stops_at_what_its_count_can_hold)
{
    std::string text;
    // The text holds ten atoms more than a short can count. text_toatomcount returns a wider type
    // and reports all 32,777, while text_toatoms has to stop at 32,767, which is also the exact
    // size of the array.
    for (int i = 0; i < SHRT_MAX + 10; ++i)
        text += "1 ";
    EXPECT_EQ(text_toatomcount(text.c_str()), SHRT_MAX + 10);
    std::vector<atom> av(SHRT_MAX);
    short ac = 0;
    text_toatoms(text.c_str(), &ac, av.data());
    EXPECT_EQ(ac, SHRT_MAX);
}

TEST_F(TokenizerTest, setparse_allocates_or_fills_the_callers_array)
{
    long ac = 0;
    atom *av = nullptr;
    // A zero count with a null array asks for an allocation. The block is sized for exactly the
    // five atoms found and belongs to the caller, who frees it with sysmem_freeptr.
    EXPECT_EQ(atom_setparse(&ac, &av, "foo 1 2.5; $1-x"), ERR_NONE);
    ASSERT_NE(av, nullptr);
    EXPECT_EQ(describe_all(av, ac), (std::vector<std::string>{"S:foo", "L:1", "F:2.5", ";", "$S:1-x"}));
    EXPECT_EQ(sysmem_ptrsize(av), static_cast<t_ptr_size>(5 * sizeof(atom)));
    sysmem_freeptr(av);

    atom mine[4] = {L(-1), L(-1), L(-1), L(-1)};
    av = mine;
    // With an array of the caller's, the count is its capacity going in and the number of atoms
    // coming out. The third word has no room and is dropped without an error, and the -1 entries
    // show that nothing is written beyond the capacity.
    ac = 2;
    EXPECT_EQ(atom_setparse(&ac, &av, "a b c"), ERR_NONE);
    EXPECT_EQ(av, mine);
    EXPECT_EQ(describe_all(mine, 4), (std::vector<std::string>{"S:a", "S:b", "L:-1", "L:-1"}));
    EXPECT_EQ(ac, 2);

    // The last call replaced the count with its result, so the capacity has to be set again.
    ac = 4;
    EXPECT_EQ(atom_setparse_flags(&ac, &av, "a;b c", READFLAG_SEMICOLON_IS_TEXT), ERR_NONE);
    EXPECT_EQ(describe_all(av, ac), (std::vector<std::string>{"S:a;b", "S:c"}));

    old_reader_switch on;
    ac = 4;
    // The old reader ignores the flag, so a;b falls into three atoms and, with "abc" before it,
    // fills the array of four.
    EXPECT_EQ(atom_setparse_flags(&ac, &av, "\"abc\" a;b", READFLAG_SEMICOLON_IS_TEXT), ERR_NONE);
    EXPECT_EQ(describe_all(av, ac), (std::vector<std::string>{"S:\"abc\"", "S:a", ";", "S:b"}));
}

TEST_F(TokenizerTest, setparse_of_one_number_reads_as_the_same_text_among_blanks)
{
    // A text that is one integer is read without the tokenizer; it must
    // answer what the tokenizer answers for it (the blank forces that way).
    const char *const texts[] = {"0",    "1",      "7",     "-1",    "42",      "-0",  "00",   "007",
                                 "-07",  "+5",     "-",     "1-",    "1.",      "1.5", "1e3",  "12a",
                                 "0x10", "999999999999999999", "-999999999999999999", "1000000000000000000",
                                 "9223372036854775807", "9223372036854775808", "-9223372036854775809"};
    // Integers stand next to near misses such as +5, 1- and 1., and the list runs past the 64-bit
    // range on both sides, where the result must be clamped just as the tokenizer does it.
    for (const char *text : texts) {
        long ac = 0;
        atom *av = nullptr;
        ASSERT_EQ(atom_setparse(&ac, &av, text), ERR_NONE) << text;
        long bac = 0;
        atom *bav = nullptr;
        ASSERT_EQ(atom_setparse(&bac, &bav, (std::string(text) + " ").c_str()), ERR_NONE) << text;
        EXPECT_EQ(describe_all(av, ac), describe_all(bav, bac)) << text;
        EXPECT_EQ(sysmem_ptrsize(av), sysmem_ptrsize(bav)) << text;
        sysmem_freeptr(av);

        // The second slot keeps its -5 only if a single atom is written, although the array has
        // room for two.
        atom mine[2] = {L(-5), L(-5)};
        atom *into = mine;
        ac = 2;
        ASSERT_EQ(atom_setparse(&ac, &into, text), ERR_NONE) << text;
        EXPECT_EQ(into, mine) << text;
        EXPECT_EQ(describe_all(mine, ac), describe_all(bav, bac)) << text;
        EXPECT_EQ(describe(mine[1]), "L:-5") << text;
        // The tokenizer's result is freed last because the caller-array check above still compares
        // against it.
        sysmem_freeptr(bav);
    }
}

TEST_F(TokenizerTest, setparse_of_nothing)
{
    struct empty_case {
        const char *name;
        const char *text;
        bool own_array;
    };
    const empty_case cases[] = {
        {"null text, allocating", nullptr, false},
        {"empty text, allocating", "", false},
        {"blank text, allocating", "  \n ", false},
        {"null text, caller array", nullptr, true},
        {"empty text, caller array", "", true},
        {"blank text, caller array", " \t", true},
    };
    // Text without atoms is no error: the count becomes 0, a null array pointer stays null so
    // there is nothing to free, and an array of the caller's keeps its contents.
    for (const empty_case &c : cases) {
        atom mine[2] = {L(7), L(7)};
        long ac = c.own_array ? 2 : 0;
        atom *av = c.own_array ? mine : nullptr;
        EXPECT_EQ(atom_setparse(&ac, &av, c.text), ERR_NONE) << c.name;
        EXPECT_EQ(ac, 0) << c.name;
        EXPECT_EQ(av, c.own_array ? mine : nullptr) << c.name;
        EXPECT_EQ(describe(mine[0]), "L:7") << c.name;
    }

    // A missing count or array pointer makes the call do nothing and still return ERR_NONE, so the
    // argument that was given keeps its value.
    long ac = 3;
    atom *av = nullptr;
    EXPECT_EQ(atom_setparse(nullptr, &av, "a"), ERR_NONE);
    EXPECT_EQ(atom_setparse(&ac, nullptr, "a"), ERR_NONE);
    EXPECT_EQ(ac, 3);
    EXPECT_EQ(av, nullptr);
}

TEST_F(TokenizerTest, setparse_allocates_at_most_1048576_atoms)
{
    std::string text;
    text.reserve(2 * 1048577);
    // Writes one atom more than the limit. The extra one is dropped without an error, and the
    // block is sized for the limit rather than for the text.
    for (int i = 0; i < 1048577; ++i)
        text += "1 ";
    long ac = 0;
    atom *av = nullptr;
    EXPECT_EQ(atom_setparse(&ac, &av, text.c_str()), ERR_NONE);
    EXPECT_EQ(ac, 1048576);
    EXPECT_EQ(sysmem_ptrsize(av), static_cast<t_ptr_size>(1048576 * sizeof(atom)));
    sysmem_freeptr(av);
}

TEST_F(TokenizerTest, quoted_atom_text_reads_back_to_the_same_atoms)
{
    // Most of these would read back as something else if written bare: the symbol 12 as a long,
    // a,b as three atoms, the empty symbol as nothing. The float -1e20 needs a form without an
    // exponent, because the reader takes words like 1e5 as symbols.
    const std::vector<atom> atoms = {S("12"), S("a b"), S("$1"),  S("a,b"),  S(""),   DS("1-x"), S("a\"b"),
                                     S("-"),  L(-5),    F(2.5),   F(1.0),    F(-1e20), T(ATOM_SEMICOLON),
                                     S("x;y"), T(ATOM_COMMA), T(ATOM_DOLLAR, 3), S("1e5")};
    // Size 0 and a null pointer let atom_gettext allocate the text, which the test frees at the
    // end.
    long size = 0;
    char *text = nullptr;
    ASSERT_EQ(atom_gettext(static_cast<long>(atoms.size()), atoms.data(), &size, &text, TEXTFLAG_QUOTE_NUMERIC),
              ERR_NONE);
    ASSERT_NE(text, nullptr);
    long ac = 0;
    atom *av = nullptr;
    atom_setparse(&ac, &av, text);
    EXPECT_EQ(describe_all(av, ac), describe_all(atoms.data(), static_cast<long>(atoms.size()))) << text;
    sysmem_freeptr(av);
    sysmem_freeptr(text);
}

TEST_F(TokenizerTest, concurrent_whole_text_reads_keep_their_own_buffers)
{
    // Each thread parses its own text 500 times, so a token buffer shared between threads could
    // show up as another thread's word. The count is tested before the atom is read, as the array
    // may be null. A thread writes only its own flag, and the flags are read after the joins.
    auto work = [](const char *text, const char *expected, bool *ok) {
        for (int i = 0; i < 500 && *ok; ++i) {
            long ac = 0;
            atom *av = nullptr;
            atom_setparse(&ac, &av, text);
            *ok = ac == 1 && describe(av[0]) == expected;
            sysmem_freeptr(av);
        }
    };
    bool ok[4] = {true, true, true, true};
    const char *texts[4] = {"alpha", "\"beta gamma\"", "delta\\ epsilon", "zeta"};
    const char *expected[4] = {"S:alpha", "S:beta gamma", "S:delta epsilon", "S:zeta"};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(work, texts[t], expected[t], &ok[t]);
    for (std::thread &t : threads)
        t.join();
    for (int t = 0; t < 4; ++t)
        EXPECT_TRUE(ok[t]) << texts[t];
}

TEST_F(TokenizerTest, attostr_per_tag)
{
    fake_object obj("myclass");
    fake_object classless("x");
    // Takes the name symbol away, so this object has no name to print.
    classless.entries[0].m_sym = nullptr;
    struct tag_case {
        long type;
        word value;
        const char *text;
    };
    word v{};
    auto with_long = [](t_atom_long n) { word w{}; w.w_long = n; return w; };
    auto with_sym = [](const char *s) { word w{}; w.w_sym = gensym(s); return w; };
    auto with_obj = [](void *o) { word w{}; w.w_obj = o; return w; };
    auto with_float = [](double f) { word w{}; w.w_float = f; return w; };
    // Tags without a text form give a question mark, and here that includes floats, which
    // atoms_totext does print. An object without a name, or a null one, gives an empty text.
    const tag_case cases[] = {
        {ATOM_NONE, v, "(end)"},
        {ATOM_LONG, with_long(-7), "-7"},
        {ATOM_FLOAT, with_float(2.5), "?"},
        {ATOM_SYMBOL, with_sym("foo"), "foo"},
        {ATOM_OBJECT, with_obj(obj.ptr()), "myclass"},
        {ATOM_OBJECT, with_obj(classless.ptr()), ""},
        {ATOM_OBJECT, with_obj(nullptr), ""},
        {ATOM_SEMICOLON, v, ";"},
        {ATOM_COMMA, v, ","},
        {ATOM_DOLLAR, with_long(3), "$3"},
        {ATOM_DOLLAR_SYMBOL, with_sym("1-x"), "$1-x"},
        {ATOM_DEFAULT_LONG, with_long(1), "?"},
        {ATOM_VARARGS_RESULT, v, "?"},
        {99, v, "?"},
    };
    zov_test::console_capture console;
    for (const tag_case &c : cases)
        EXPECT_STREQ(attostr(c.type, &c.value), c.text) << "type " << c.type;
    // Null and nameless objects must not be reported; the only message expected in this test comes
    // from the broken object below.
    EXPECT_EQ(console.size(), 0u);

    // A null value matters only for tags that need one: a long cannot be printed, but a semicolon
    // has a fixed text.
    EXPECT_STREQ(attostr(ATOM_LONG, nullptr), "?");
    EXPECT_STREQ(attostr(ATOM_SEMICOLON, nullptr), ";");

    fake_object broken("myclass");
    // A wrong magic number marks the object as invalid, so its name is not used: the text is empty
    // and one console row names the object.
    broken.ob.o_magic = 0x12345678;
    word w = with_obj(broken.ptr());
    EXPECT_STREQ(attostr(ATOM_OBJECT, &w), "");
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console.rows()[0].kind, 1);
    EXPECT_EQ(console.rows()[0].text, bad_object_text(broken.ptr()));
}

TEST_F(TokenizerTest, atoms_totext_and_appendatom)
{
    fake_object obj("myclass");
    struct text_case {
        std::vector<atom> atoms;
        const char *text;
    };
    // Atoms are joined by single blanks with none at the end, and floats get six decimals.
    // Semicolons and commas add neither text nor blank.
    const std::vector<text_case> cases = {
        {{L(1), F(0.5)}, "1 0.500000"},
        {{S("foo"), T(ATOM_DOLLAR, 2), DS("1-x"), T(ATOM_SEMICOLON), T(ATOM_COMMA), O(obj.ptr())},
         "foo $2 $1-x myclass"},
        {{S("a b"), F(-1.25), L(-3), O(nullptr)}, "a b -1.250000 -3 "}, // a null object adds its empty name
        {{T(ATOM_SEMICOLON)}, ""},
        {{}, ""},
    };
    char text[256];
    for (const text_case &c : cases) {
        // Filling the array with z makes a missing terminator or leftover text visible in the
        // comparison.
        std::memset(text, 'z', sizeof text);
        atoms_totext(text, static_cast<short>(c.atoms.size()), c.atoms.data());
        EXPECT_STREQ(text, c.text);
    }

    std::strcpy(text, "x");
    atom five = L(5);
    // Unlike atoms_totext, a single append leaves a blank behind the atom, ready for the next one.
    // A semicolon adds nothing, not even that blank.
    appendatom(&five, text);
    EXPECT_STREQ(text, "x5 ");
    atom semi = T(ATOM_SEMICOLON);
    appendatom(&semi, text);
    EXPECT_STREQ(text, "x5 ");

    // A negative count or a null atom array still clears the text, so old contents are not
    // mistaken for a result.
    atoms_totext(text, -1, &five);
    EXPECT_STREQ(text, "");
    atoms_totext(text, 2, nullptr);
    EXPECT_STREQ(text, "");
    atoms_totext(nullptr, 1, &five);
    appendatom(nullptr, text);
    appendatom(&five, nullptr);
}

TEST_F(TokenizerTest, atom_text_stays_within_256_bytes)
{
    const std::string long_name(300, 'n');
    std::vector<atom> many(100, L(12345));
    struct bound_case {
        const char *name;
        std::vector<atom> atoms;
        std::string text;
    };
    const std::vector<bound_case> cases = {
        {"one long symbol", {S(long_name.c_str())}, std::string(255, 'n')},
        {"many integers", many, [] {
             std::string s;
             // The limit of 256 includes the terminator, which leaves 255 characters. Each number
             // takes 6 with its blank, so 42 of them fill 252 and the last one is cut to 123.
             while (s.size() + 6 <= 255)
                 s += "12345 ";
             return s + std::string("12345 ").substr(0, 255 - s.size());
         }()},
    };
    for (const bound_case &c : cases) {
        std::unique_ptr<char[]> text(new char[256]);
        atoms_totext(text.get(), static_cast<short>(c.atoms.size()), c.atoms.data());
        EXPECT_EQ(std::string(text.get()), c.text) << c.name;
    }

    // A text that already fills the bound, with or without its terminator, is left alone.
    std::unique_ptr<char[]> full(new char[256]);
    std::memset(full.get(), 'f', 255);
    full[255] = '\0';
    atom five = L(5);
    appendatom(&five, full.get());
    EXPECT_EQ(std::string(full.get()), std::string(255, 'f'));
    // Without a terminator, looking for the end of the text must stop after 256 bytes, the exact
    // size of this block.
    full[255] = 'f';
    appendatom(&five, full.get());
    EXPECT_EQ(full[255], 'f');

    char big[2048];
    // The _size variants take the capacity from the caller, so the 300-character name that was cut
    // above fits here whole, together with its blank.
    atoms_totext_size(big, sizeof big, 1, many.data());
    EXPECT_STREQ(big, "12345");
    atom long_sym = S(long_name.c_str());
    big[0] = '\0';
    appendatom_size(&long_sym, big, sizeof big);
    EXPECT_EQ(std::string(big), long_name + " ");
}

TEST_F(TokenizerTest, appendatom_reports_broken_objects)
{
    fake_object broken("myclass");
    broken.ob.o_magic = 0x12345678;
    atom a = O(broken.ptr());
    zov_test::console_capture console;
    char text[256] = "";
    appendatom(&a, text);
    // The broken object adds an empty name, but the blank behind it is still written.
    EXPECT_STREQ(text, " ");
    ASSERT_EQ(console.size(), 1u);
    EXPECT_EQ(console.rows()[0].kind, 1);
    EXPECT_EQ(console.rows()[0].text, bad_object_text(broken.ptr()));
}

TEST_F(TokenizerTest, mayquote_rules)
{
    const char *plain = "ab";
    const char *quoted = "\"a b\"";
    const char *empty = "";
    // Compares pointers, not contents: text that has no blank or is already in quotes comes back
    // as the caller's own string, without a copy.
    EXPECT_EQ(mayquote(plain), plain);
    EXPECT_EQ(mayquote(quoted), quoted);
    EXPECT_EQ(mayquote(empty), empty);
    EXPECT_STREQ(mayquote("a b"), "\"a b\"");
    // A quote at the front alone does not count as quoted, so the text is wrapped once more with
    // its own quote kept inside. A tab does not call for quotes, only the blank does in these
    // cases.
    EXPECT_STREQ(mayquote("\"a b"), "\"\"a b\"");
    EXPECT_STREQ(mayquote("a\tb"), "a\tb");
    EXPECT_STREQ(mayquote(nullptr), "");

    std::string huge(40000, 'h');
    // The blank forces quoting. The result is cut to 32,767 characters, of which two are quotes
    // and 32,765 come from the text, and the closing quote must survive the cut.
    huge[10] = ' ';
    std::string result = mayquote(huge.c_str());
    ASSERT_EQ(result.size(), 32767u);
    EXPECT_EQ(result.front(), '"');
    EXPECT_EQ(result.back(), '"');
    EXPECT_EQ(result.substr(1, 32765), huge.substr(0, 32765));
}

TEST_F(TokenizerTest, text_is_numeric_rules)
{
    struct numeric_case {
        const char *text;
        long numeric;
    };
    // These rules are not the tokenizer's: 1e3 and +7 count as numeric here, though the reader
    // makes symbols of such words. Empty text is numeric and null is not, and a trailing blank is
    // enough to refuse a number.
    const numeric_case cases[] = {
        {"1e3", 1}, {"1x", 0}, {"", 1},   {"12", 1},   {"-3.5", 1}, {".5", 1},
        {"abc", 0}, {"1 ", 0}, {"1.2.3", 0}, {"+7", 1}, {nullptr, 0},
    };
    for (const numeric_case &c : cases)
        EXPECT_EQ(text_is_numeric(c.text), c.numeric) << (c.text ? c.text : "(null)");
}

} // namespace
