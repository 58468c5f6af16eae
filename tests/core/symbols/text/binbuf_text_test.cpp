/*
 * Loads text into atoms and writes atoms back as text, checking how separators, quotes and
 * encodings are read and what the writer escapes. Atoms enter through binbuf_text and
 * binbuf_addtext or, by way of stored, straight from an array without parsing. The central rule is
 * the round trip: written text has to load back as the same atoms, so symbols that would read as
 * something else are quoted or escaped.
 */
#include "support/atom_builders.h"
#include "support/binbuf_helpers.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/binbuf.h"
#include "zov/charset.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zov_test;

namespace {

using zov_test::T;
using zov_test::S;
using zov_test::DS;
using zov_test::F;

class binbuf_text_form : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        kernel_init();
        charset_init();
    }
};

// Goes through binbuf_insq, which leaves symbols unconverted, so one spelled $1 stays a symbol and
// the writer has to escape it.
binbuf_ptr stored(const std::vector<t_atom> &atoms)
{
    binbuf_ptr b = new_binbuf();
    EXPECT_EQ(binbuf_insq(b.get(), static_cast<short>(atoms.size()), atoms.data(), 1, 0), 0);
    return b;
}

TEST_F(binbuf_text_form, text_splits_messages_at_commas_and_semicolons)
{
    binbuf_ptr b = binbuf_from_text("foo 1 2, bar 3; baz");
    EXPECT_EQ(contents(b.get()), "s:foo i1 i2 , s:bar i3 ; s:baz");
    EXPECT_EQ(text_of(b.get()), "foo 1 2, bar 3;\rbaz");
}

// A comma or semicolon added this way is a symbol, not a separator, so it is written with a
// backslash, has a space before it and starts no new line.
TEST_F(binbuf_text_form, addtext_keeps_commas_and_semicolons_as_symbols)
{
    binbuf_ptr b = binbuf_from_text("x");
    const std::string text = "foo 1 2, bar 3; baz";
    text_handle h(text);
    EXPECT_EQ(binbuf_addtext(b.get(), h.get(), static_cast<long>(text.size())), 0);
    EXPECT_EQ(contents(b.get()), "s:x s:foo i1 i2 s:, s:bar i3 s:; s:baz");
    EXPECT_EQ(text_of(b.get()), "x foo 1 2 \\, bar 3 \\; baz");
}

TEST_F(binbuf_text_form, text_replaces_what_was_there)
{
    binbuf_ptr b = binbuf_from_text("a b c");
    const std::string text = "d";
    text_handle h(text);
    EXPECT_EQ(binbuf_text(b.get(), h.get(), 1), 0);
    EXPECT_EQ(contents(b.get()), "s:d");
}

TEST_F(binbuf_text_form, a_negative_length_reads_to_the_zero_byte)
{
    // The explicit 7 keeps the embedded 0 and the bytes after it; without it the string would end
    // at b, and the stop at the 0 would go untested.
    const std::string text("a b\0c d", 7);
    text_handle h(text);
    binbuf_ptr b = new_binbuf();
    EXPECT_EQ(binbuf_text(b.get(), h.get(), -1), 0);
    EXPECT_EQ(contents(b.get()), "s:a s:b");
    EXPECT_EQ(binbuf_text(b.get(), h.get(), 3), 0);
    EXPECT_EQ(contents(b.get()), "s:a s:b");
}

TEST_F(binbuf_text_form, an_empty_buffer_writes_an_empty_text)
{
    binbuf_ptr b = new_binbuf();
    text_handle h("something");
    long size = -1;
    EXPECT_EQ(binbuf_totext(b.get(), h.get(), &size), 0);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(sysmem_handlesize(h.get()), 0);
}

TEST_F(binbuf_text_form, writes_each_kind_of_atom)
{
    binbuf_ptr other = new_binbuf();
    t_atom obj;
    atom_setobj(&obj, other.get());
    struct row {
        const char *what;
        std::vector<t_atom> atoms;
        const char *text;
    };
    const row rows[] = {
        {"integers", {T(ATOM_LONG, 42), T(ATOM_LONG, -7)}, "42 -7"},
        {"floats lose their trailing zeros", {F(2.5), F(1.0), F(-0.5), F(100.0)}, "2.5 1. -0.5 100."},
        {"float text is corrected after five digits", {F(12.129990)}, "12.13"},
        {"a symbol with a space is quoted", {S("a b")}, "\"a b\""},
        {"a symbol that reads as a number is quoted", {S("12"), S("-3.5")}, "\"12\" \"-3.5\""},
        {"separators in symbols are escaped", {S("a;b"), S("x,y")}, "a\\;b x\\,y"},
        {"quotes and backslashes are escaped", {S("q\"q"), S("b\\s")}, "q\\\"q b\\\\s"},
        {"quoting drops the escapes it does not need", {S("a;b c")}, "\"a;b c\""},
        {"a symbol that looks like an argument", {S("$1")}, "\\$1"},
        {"an argument", {T(ATOM_DOLLAR, 3)}, "$3"},
        {"a name made with an argument", {DS("1-x"), DS("2,y")}, "$1-x $2\\,y"},
        {"an object by its class", {obj}, "(binbuf)"},
        {"no space before a comma", {S("a"), T(ATOM_COMMA), S("b")}, "a, b"},
        {"a line break after a semicolon", {S("a"), T(ATOM_SEMICOLON), S("b")}, "a;\rb"},
        {"a leading semicolon", {T(ATOM_SEMICOLON), T(ATOM_SEMICOLON)}, ";\r;\r"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.what);
        binbuf_ptr b = stored(r.atoms);
        EXPECT_EQ(text_of(b.get()), r.text);
    }
}

// The list favours symbols that could be mistaken for something else: "12" has to come back as a
// symbol, and -7.0 as a float rather than an integer.
TEST_F(binbuf_text_form, text_reads_back_to_the_same_atoms)
{
    const std::vector<t_atom> atoms = {
        S("foo"),      T(ATOM_LONG, -12), F(0.25),          S("a;b"),       S("a b"),
        S("12"),       S("-3.5"),           S("x,y"),         S("\"q\""),     S("back\\slash"),
        S("$1"),       T(ATOM_DOLLAR, 2), DS("2-x"),  T(ATOM_COMMA), S("bar"),
        T(ATOM_SEMICOLON), S("baz"),      F(-7.0),
    };
    binbuf_ptr b = stored(atoms);
    const std::string text = text_of(b.get());
    binbuf_ptr back = binbuf_from_text(text);
    EXPECT_EQ(contents(back.get()), contents(b.get())) << text;
}

// An index that leaves 6 when divided by 7 gives a word with a semicolon, which is an atom of its
// own. That adds 10000 / 7 = 1428, for 11428 atoms in all.
TEST_F(binbuf_text_form, long_texts_load_in_batches_and_write_back_whole)
{
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += (i % 7 == 6 ? "sym" + std::to_string(i) + ";" : std::to_string(i)) + " ";
    binbuf_ptr b = binbuf_from_text(text);
    EXPECT_EQ(binbuf_countatoms(b.get()), 10000 + 10000 / 7);
    EXPECT_GE(sysmem_handlesize(b->b_storage), b->b_size);
    const std::string written = text_of(b.get());
    binbuf_ptr back = binbuf_from_text(written);
    EXPECT_EQ(contents(back.get()), contents(b.get()));
}

// In Mac Roman 0xD4 and 0xD5 are the curly single quotes. Around "a b" they act as quote marks and
// give one symbol; inside a word they vanish, so it's becomes its. The last row is valid UTF-8
// already and keeps its bytes.
TEST_F(binbuf_text_form, text_that_is_not_utf8_loads_as_mac_roman)
{
    struct row {
        std::string text;
        const char *atoms;
    };
    const row rows[] = {
        {"caf\x8E \x8A", "s:caf\xC3\xA9 s:\xC3\xA4"},
        {"\xD4" "a b\xD5", "s:a b"},
        {"it\xD5s\xD5 1", "s:its i1"},
        {"caf\xC3\xA9", "s:caf\xC3\xA9"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        binbuf_ptr b = binbuf_from_text(r.text);
        EXPECT_EQ(contents(b.get()), r.atoms);
    }
    // The old reader keeps the quotes of a quoted word without spaces.
    binbuf_ptr b = new_binbuf();
    const std::string text = "\xD4" "ab\xD5";
    text_handle h(text);
    // The reader mode is global state, so the previous value is kept and restored right after the
    // load, before a failed check could matter to later tests.
    long previous = cmdlex_setoldreadatom(1);
    EXPECT_EQ(binbuf_text(b.get(), h.get(), static_cast<long>(text.size())), 0);
    cmdlex_setoldreadatom(previous);
    EXPECT_EQ(contents(b.get()), "s:\"ab\"");
}

// A null text still empties the buffer and counts as success, whatever length comes with it.
TEST_F(binbuf_text_form, a_null_or_empty_text_leaves_an_empty_buffer)
{
    binbuf_ptr b = binbuf_from_text("a b");
    EXPECT_EQ(binbuf_text(b.get(), nullptr, 3), 0);
    EXPECT_EQ(binbuf_countatoms(b.get()), 0);
    text_handle empty;
    EXPECT_EQ(binbuf_addtext(b.get(), empty.get(), 0), 0);
    EXPECT_EQ(binbuf_countatoms(b.get()), 0);
}

} // namespace
