/*
 * Feeds short texts to the two translation readers, one for quoted pairs and one for
 * comma-separated lines, and compares the hashtab they fill with an expected map. The readers add
 * to the table they are given, so cases that share a table clear it before each reading. Both
 * leave out a pair whose format conversions differ between source and translation, because the
 * translation is later used as a format in place of the source.
 */
#include "zov/hashtab.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/translation_file.h"

#include "support/kernel_fixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using entries = std::map<std::string, std::string>;

// Each test gets its own table and frees it afterwards; the kernel is started once for the whole
// suite.
class translation_file : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }

    void SetUp() override { table_ = hashtab_new(0); }
    void TearDown() override { object_free(table_); }

    // Runs one reader and copies the whole table into a sorted map, so the order of the hash keys
    // does not matter and unexpected entries fail the comparison too. Entries from an earlier call
    // stay in the table unless the caller clears it.
    entries read(void (*reader)(const char *, hashtab *), const std::string &text)
    {
        reader(text.c_str(), table_);
        entries out;
        long count = 0;
        t_symbol **keys = nullptr;
        hashtab_getkeys(table_, &count, &keys);
        for (long i = 0; i < count; ++i) {
            t_symbol *value = nullptr;
            hashtab_lookupsym(table_, keys[i], &value);
            // A key stored without a value shows up as "<null>", which keeps it apart from one
            // translated to an empty text.
            out[keys[i]->s_name] = value ? value->s_name : "<null>";
        }
        // The key array belongs to the caller once hashtab_getkeys has filled it in; the pointer
        // stays null if no array was given.
        if (keys)
            sysmem_freeptr(keys);
        return out;
    }

    hashtab *table_ = nullptr;
};

struct file_case {
    const char *name;
    const char *text;
    entries expected;
};

// The spacing rule round a percent sign changes sources as well as translations: "%d" is stored
// under the key " %d". In "x% s" a space goes in before the sign and the one after it is dropped,
// giving "x %s".
TEST_F(translation_file, quoted_pairs_read_as_sources_and_translations)
{
    const file_case cases[] = {
        {"equals and semicolon between", "\"Open\" = \"Ouvrir\";\n", {{"Open", "Ouvrir"}}},
        {"two pairs, later wins", "\"a\"=\"b\";\"c\"=\"d\";\n\"a\"=\"e\";", {{"a", "e"}, {"c", "d"}}},
        {"escaped quote kept", "\"say\" = \"he said \\\"hi\\\"\";", {{"say", "he said \"hi\""}}},
        {"backslash before a letter dropped", "\"x\" = \"a\\nb\";", {{"x", "anb"}}},
        {"percent gets a space in front, spaces after it go", "\"n %s\" = \"x% s\";", {{"n %s", "x %s"}}},
        {"leading percent gets a space", "\"%d\" = \"%d\";", {{" %d", " %d"}}},
        {"no space after a space or before the end", "\"a %\" = \"b%\";", {{"a %", "b%"}}},
        {"text after an unfinished source is dropped", "\"k\" = \"v\"; \"dangling\"", {{"k", "v"}}},
        {"text ending inside a string keeps what came before", "\"k\" = \"v\"; \"a\" = \"b", {{"k", "v"}}},
        {"characters outside ASCII", "\"Fenêtre\" = \"窗口\";", {{"Fenêtre", "窗口"}}},
    };
    for (const auto &c : cases) {
        hashtab_clear(table_);
        EXPECT_EQ(read(translation_processfile, c.text), c.expected) << c.name;
    }
}

// The first field is the source, and each later field replaces the translation, so "a,b,c" ends
// with "c". A comma completes even an empty field, so "a,b,," ends empty, whereas the line feed
// after "a,b," adds no field and "b" stays.
TEST_F(translation_file, csv_lines_read_as_sources_and_translations)
{
    const file_case cases[] = {
        {"two fields", "hello,bonjour\n", {{"hello", "bonjour"}}},
        {"one field maps to the empty text", "hello\n", {{"hello", ""}}},
        {"empty line maps the empty text to itself", "\n\na,b\n", {{"", ""}, {"a", "b"}}},
        {"quoted comma kept", "\"a,b\",c\n", {{"a,b", "c"}}},
        {"doubled quotes give one", "\"say \"\"hi\"\"\",x\n", {{"say \"hi\"", "x"}}},
        {"carriage return kept", "one,un\r\n", {{"one", "un\r"}}},
        {"later fields replace the translation", "a,b,c\n", {{"a", "c"}}},
        {"an empty last field does not", "a,b,\n", {{"a", "b"}}},
        {"an empty field ended by a comma does", "a,b,,\n", {{"a", ""}}},
        {"last line without a line feed read whole", "a,b\nc,de", {{"a", "b"}, {"c", "de"}}},
        {"unclosed quote keeps fields before it", "a,\"b\n", {{"a", ""}}},
        {"escaped quote inside quotes", "\"a\\\"b\",c\n", {{"a\"b", "c"}}},
    };
    for (const auto &c : cases) {
        hashtab_clear(table_);
        EXPECT_EQ(read(translation_processcsvfile, c.text), c.expected) << c.name;
    }
}

// Kind, length and number of conversions have to match, while flags, width and precision may
// change: "%5.1f" and "%-8.3f" both take one double. "%ld" against "%d" fails on length, and "%*s"
// fails because the star takes an argument of its own.
TEST_F(translation_file, a_translation_whose_conversions_differ_from_its_sources_is_left_out)
{
    // Callers use a translation as the format its source is.
    const file_case cases[] = {
        {"same conversions, other words", "\"Step %ld / %ld\" = \"Schritt %ld von %ld\";",
         {{"Step %ld / %ld", "Schritt %ld von %ld"}}},
        {"flags and widths may differ", "\"%5.1f done\" = \"%-8.3f fertig\";", {{" %5.1f done", " %-8.3f fertig"}}},
        {"a conversion of another kind", "\"%s Conflicts\" = \"%d Konflikte\";", {}},
        {"a conversion more", "\"Open %s\" = \"%s %s öffnen\";", {}},
        {"a conversion less", "\"%s of %s\" = \"%s\";", {}},
        {"a length that differs", "\"%ld KB\" = \"%d KB\";", {}},
        {"a width from the arguments", "\"%s\" = \"%*s\";", {}},
        {"a conversion where the source has none", "\"Open\" = \"%n%s\";", {}},
        {"a text that ends inside a conversion", "\"%d\" = \"%\";", {}},
    };
    // An empty expected map means that the pair is dropped altogether, not stored with its source
    // as the translation.
    for (const auto &c : cases) {
        hashtab_clear(table_);
        EXPECT_EQ(read(translation_processfile, c.text), c.expected) << c.name;
    }
    hashtab_clear(table_);
    // A dropped line does not stop the reading of the next one. The kept key is "%s folders"
    // without a leading space, so this reader does not apply the spacing rule of the quoted form.
    EXPECT_EQ(read(translation_processcsvfile, "%s files,%d Dateien\n%s folders,%s Ordner\n"),
              (entries{{"%s folders", "%s Ordner"}}));
}

TEST_F(translation_file, entries_are_stored_so_the_table_never_frees_them)
{
    translation_processfile("\"a\" = \"b\";", table_);
    // The values are symbols, which gensym shares across the whole program. Bit 1 of the key's
    // flags keeps them from being freed when TearDown frees the table.
    EXPECT_NE(hashtab_getkeyflags(table_, gensym("a")) & 1, 0);
}

} // namespace
