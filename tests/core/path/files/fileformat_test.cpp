/*
 * Covers how a file gets its type: first from the table of suffix and type rows, then, where the
 * suffix is unknown or has several types, from the first bytes of its contents. The early tests
 * work on names and table rows alone. The fixture adds a temporary folder with real files, whose
 * contents are matched by built-in sniffers and by ones the tests define. Order matters
 * throughout, because the first row of a suffix and the first sniffer of a type take precedence.
 * Tests that register rows use suffixes of their own where they can, so as not to disturb the
 * lookups of others.
 */
#include "core/path/files/fileformat.h"

#include "core/path/files/locatefile.h"
#include "core/path/paths/pathobject.h"
#include "support/atom_builders.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/log_files.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using zov_test::type_code;

TEST(fileformat, strips_only_suffixes_of_the_given_types)
{
    zov_test::kernel_init();
    const uint32_t bundle[] = {FILETYPE_EXTERNAL};
    const uint32_t other[] = {0x54455854}; // 'TEXT'
    struct row {
        const char *name;
        const uint32_t *types;
        long numtypes;
        const char *expected;
    };
    // The rows with ".zvo" differ in one thing each: letter case, an earlier dot, a later suffix,
    // a character too few or too many, no base name, a foreign type, and a type count of 0. In the
    // last row the type does fit, but ".help" is held back unless stripping is forced.
    const row rows[] = {
        {"foo.zvo", bundle, 1, "foo"},
        {"foo.ZvO", bundle, 1, "foo"},
        {"a.b.zvo", bundle, 1, "a.b"},
        {"foo.zvo.txt", bundle, 1, "foo.zvo.txt"},
        {"foo.zv", bundle, 1, "foo.zv"},
        {"foo.zvox", bundle, 1, "foo.zvox"},
        {"foo", bundle, 1, "foo"},
        {".zvo", bundle, 1, ".zvo"},
        {"", bundle, 1, ""},
        {"foo.zvo", other, 1, "foo.zvo"},
        {"foo.zvo", bundle, 0, "foo.zvo"},
        {"foo.help", other, 1, "foo.help"},
    };
    for (const row &r : rows) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s", r.name);
        fileformat_stripsuffixnosub(buf, r.types, r.numtypes, 0);
        EXPECT_EQ(std::string(buf), r.expected) << r.name;
    }
}

TEST(fileformat, ignores_missing_arguments)
{
    const uint32_t bundle[] = {FILETYPE_EXTERNAL};
    // Either pointer may be null: without a name there is nothing to change, and without a type
    // list the name stays as it is even though the count says 1.
    fileformat_stripsuffixnosub(nullptr, bundle, 1, 0);
    char buf[] = "foo.zvo";
    fileformat_stripsuffixnosub(buf, nullptr, 1, 0);
    EXPECT_EQ(std::string(buf), "foo.zvo");
}

TEST(fileformat, never_stripped_suffixes_go_only_when_forced)
{
    zov_test::kernel_init();
    const uint32_t text[] = {0x54455854}; // 'TEXT'
    char buf[] = "notes.help";
    // The last argument forces the strip. With 0 in its place the same suffix and type leave the
    // name whole, as the "foo.help" row above shows.
    fileformat_stripsuffixnosub(buf, text, 1, 1);
    EXPECT_EQ(std::string(buf), "notes");
}

TEST(fileformat, types_and_suffixes_of_the_built_in_rows)
{
    zov_test::kernel_init();
    struct row {
        const char *name;
        long known;
        uint32_t type;
    };
    // Suffixes are matched without regard to case. In ".txt" the leading dot starts the name
    // rather than a suffix, so the type is unknown.
    const row rows[] = {
        {"a.txt", 1, 0x54455854},    {"a.TXT", 1, 0x54455854},  {"a.zvo", 1, FILETYPE_EXTERNAL},
        {"a.pat", 1, 0x7a6f7662},    {"a.zovpat", 1, 0x4a534f4e}, {"a.zvf", 1, 0x7a764063},
        {"a.zovsnap", 1, 0x7a764073}, {"a.doc", 0, 0},           {"noext", 0, 0},
        {".txt", 0, 0},
    };
    for (const row &r : rows) {
        uint32_t type = 0;
        EXPECT_EQ(fileformat_type(r.name, &type), r.known) << r.name;
        EXPECT_EQ(type, r.type) << r.name;
    }

    // Returns the suffixes in table order, which the expectations below rely on. The returned
    // number and the count output must agree, also when both are 0.
    auto suffixes_of = [](uint32_t type) {
        t_symbol *found[64];
        long count = -1;
        long n = fileformat_typetosuffix(type, found, &count);
        EXPECT_EQ(n, count);
        std::vector<std::string> out;
        for (long i = 0; i < n; ++i)
            out.push_back(found[i]->s_name);
        return out;
    };
    EXPECT_EQ(suffixes_of(0x7a6f7662), (std::vector<std::string>{".pat", ".zvb", ".help"}));
    EXPECT_EQ(suffixes_of(0x4a534f4e), (std::vector<std::string>{".zovpat", ".zovhelp"}));
    EXPECT_EQ(suffixes_of(0x3f3f3f3f), std::vector<std::string>{});

    // A null symbol and an unregistered suffix both give 0, the same answer as a registered suffix
    // that isn't allowed, so 0 doesn't tell these cases apart.
    EXPECT_EQ(fileformat_subok(gensym(".zovpat")), 1);
    EXPECT_EQ(fileformat_subok(gensym(".zovhelp")), 0);
    EXPECT_EQ(fileformat_subok(gensym(".unknown")), 0);
    EXPECT_EQ(fileformat_subok(nullptr), 0);
}

TEST(fileformat, a_package_is_a_folder_with_a_package_suffix)
{
    zov_test::kernel_init();
    zov_test::temp_folder tmp;
    std::filesystem::create_directories(tmp / "thing.zvo/Contents");
    std::filesystem::create_directories(tmp / "Other.ZVO");
    std::filesystem::create_directories(tmp / "plain");
    // As an unnamed temporary the stream is flushed and closed right here, before any lookup sees
    // the file.
    std::ofstream(tmp / "file.zvo") << "not a folder";
    short path = 0;
    char leaf[512];
    ASSERT_EQ(path_frompathname(tmp.path().c_str(), &path, leaf), 0);

    struct row {
        const char *name;
        long result;
        const char *suffix;
        uint32_t type;
    };
    const row rows[] = {
        {"thing.zvo", 1, ".zvo", FILETYPE_EXTERNAL},
        {"Other.ZVO", 1, ".ZVO", FILETYPE_EXTERNAL},
        {"file.zvo", 0, "", 0},
        {"plain", 0, "", 0},
        {"absent.zvo", 0, "", 0},
        {"", 0, "", 0},
    };
    for (const row &r : rows) {
        // Filled with values no row expects, so a lookup that returns 0 without clearing its
        // outputs would be caught.
        char suffix[256] = "untouched";
        uint32_t type = 1;
        EXPECT_EQ(fileformat_ispkg(r.name, path, suffix, &type), r.result) << r.name;
        EXPECT_STREQ(suffix, r.suffix) << r.name;
        EXPECT_EQ(type, r.type) << r.name;
    }
    char suffix[256];
    uint32_t type = 0;
    EXPECT_EQ(fileformat_ispkg("thing.zvo", 0, suffix, &type), 0) << "no default folder";
}


// The buffer needs five bytes: four for the characters and one for the terminator. Trailing spaces
// of a short type stay in the text.
std::string typetext(uint32_t type)
{
    char buf[5];
    fileformat_typetostring(type, buf);
    return buf;
}

// Rows for suffixes no other test uses, so that each case starts clean.
TEST(fileformat, registration_replaces_only_the_description_of_an_existing_pair)
{
    zov_test::kernel_init();
    zov_test::console_capture console;
    // ".TXT" finds the existing ".txt" row, as suffixes are compared without case. Just the
    // description is taken over: the flags of 1 passed here are dropped.
    fileformat_add(gensym(".TXT"), gensym("TEXT"), 1, gensym("Plain text"), gensym(""));
    EXPECT_EQ(fileformat_suffixtodesc(gensym(".txt"))->s_name, std::string("Plain text"));
    EXPECT_EQ(fileformat_subok(gensym(".txt")), 1) << "flags are not changed";
    t_symbol *found[64];
    // The count output may be null. The expected 4 depends on the table at this point, so a
    // further TEXT row registered earlier would change it.
    EXPECT_EQ(fileformat_typetosuffix(type_code("TEXT"), found, nullptr), 4) << ".txt .pat .help .strings, no .TXT";

    // A second type for a suffix makes every row of the suffix ambiguous.
    fileformat_add(gensym(".zqa"), gensym("ZQA1"), 0, nullptr, gensym(""));
    fileformat_add(gensym(".ZQA"), gensym("ZQA2"), 0, gensym("second"), gensym(""));
    // Messages up to here are dropped, so that what follows is the printed list alone.
    console.clear();
    fileformat_printlist();
    std::vector<std::string> mine;
    // The list also holds rows this test has no interest in. Those for ".pat" are picked by the
    // start of the line, and they serve as a built-in example of one suffix with two types.
    for (const std::string &t : console.texts())
        if (t.find(".zqa") != std::string::npos || t.find(".ZQA") != std::string::npos || t.find(".pat") == 0)
            mine.push_back(t);
    EXPECT_EQ(mine, (std::vector<std::string>{".pat -> zovb, flags 0, ambiguous 1", ".pat -> TEXT, flags 0, ambiguous 1",
                                              ".zqa -> ZQA1, flags 0, ambiguous 1",
                                              ".ZQA -> ZQA2, flags 0, ambiguous 1"}));
    EXPECT_EQ(fileformat_suffixtotype(gensym(".Zqa")), type_code("ZQA1")) << "the first row of the suffix";
}

TEST(fileformat, type_codes_and_their_text)
{
    zov_test::kernel_init();
    struct row {
        const char *text;
        const char *code;   // the four characters
        const char *symbol; // fileformat_filetypetosym
    };
    // Short codes are padded with spaces to four characters and long ones are cut, so "txt" is
    // stored as "txt " and "JSONX" as "JSON". The symbol drops the padding again, except that a
    // code of four spaces keeps one, so that the symbol isn't empty.
    const row rows[] = {
        {"TEXT", "TEXT", "TEXT"}, {"txt", "txt ", "txt"}, {"", "    ", " "},
        {"a", "a   ", "a"},       {"JSONX", "JSON", "JSON"}, {"zip ", "zip ", "zip"},
    };
    for (const row &r : rows) {
        uint32_t t = type_code(r.text);
        EXPECT_EQ(typetext(t), r.code) << r.text;
        EXPECT_STREQ(fileformat_filetypetosym(t, nullptr)->s_name, r.symbol) << r.text;
    }
    // Fixes the byte order: the first character sits in the highest byte, 0x54 for 'T'.
    EXPECT_EQ(type_code("TEXT"), 0x54455854u);
}

TEST(fileformat, suffixes_and_bases_of_names)
{
    zov_test::kernel_init();
    struct row {
        const char *name;
        const char *suffix, *base;       // fileformat_divide
        const char *json, *text, *strip; // typesuffix for JSON, for TEXT; stripsuffix for JSON
    };
    // Divide cuts at the dot without looking at slashes or the table, so "dir.d/x" yields ".d/x",
    // while the lookup by type finds no suffix there. Divide also keeps the spelling of the name,
    // whereas the lookup returns the lower-case form of the table. "help.zovhelp" has a JSON
    // suffix, yet the plain strip leaves it on.
    const row rows[] = {
        {"song.zovpat", ".zovpat", "song", ".zovpat", "", "song"},
        {"help.zovhelp", ".zovhelp", "help", ".zovhelp", "", "help.zovhelp"},
        {"a.b.ZOVPAT", ".ZOVPAT", "a.b", ".zovpat", "", "a.b"},
        {"noext", "", "noext", "", "", "noext"},
        {"notes.txt", ".txt", "notes", "", ".txt", "notes.txt"},
        {"dir/x", "", "dir/x", "", "", "dir/x"},
        {"dir.d/x", ".d/x", "dir", "", "", "dir.d/x"},
    };
    const uint32_t json = type_code("JSON"), text = type_code("TEXT");
    for (const row &r : rows) {
        char suffix[64] = "?", base[512] = "?";
        fileformat_divide(r.name, suffix, base);
        EXPECT_STREQ(suffix, r.suffix) << r.name;
        EXPECT_STREQ(base, r.base) << r.name;
        char buf[64] = "?";
        fileformat_typesuffix(r.name, buf, &json, 1);
        EXPECT_STREQ(buf, r.json) << r.name;
        // The buffer still holds the JSON result. For "song.zovpat" that is ".zovpat", so the
        // empty string expected now proves that a miss clears it.
        fileformat_typesuffix(r.name, buf, &text, 1);
        EXPECT_STREQ(buf, r.text) << r.name;
        char name[512];
        std::snprintf(name, sizeof name, "%s", r.name);
        fileformat_stripsuffix(name, &json, 1);
        EXPECT_STREQ(name, r.strip) << r.name;
    }
    char forced[] = "help.zovhelp";
    // The same name kept its suffix in the loop; forcing is what takes it off.
    fileformat_stripsuffixnosub(forced, &json, 1, 1);
    EXPECT_STREQ(forced, "help");
}

TEST(fileformat, a_double_suffix_ending_in_xml_is_taken_whole)
{
    zov_test::kernel_init();
    fileformat_add(gensym(".zovref.xml"), gensym("RXML"), 0, nullptr, gensym(""));
    fileformat_add(gensym(".xml"), gensym("TEXT"), 0, nullptr, gensym(""));
    const uint32_t ref = type_code("RXML"), text = type_code("TEXT");
    struct row {
        const char *name;
        uint32_t type;
        const char *expected;
    };
    // The two-part suffix is tried as a unit, without case. For "a.xml" the single suffix belongs
    // to TEXT here, so asking for RXML gives an empty result.
    const row rows[] = {
        {"Intro.ZovRef.XML", ref, ".zovref.xml"},
        {"a.xml", text, ".xml"},
        {"a.xml", ref, ""},
        {"b.other.xml", ref, ".xml"}, // a replaced ".xml" that no type has stays ".xml"
    };
    for (const row &r : rows) {
        char buf[64] = "?";
        fileformat_typesuffix(r.name, buf, &r.type, 1);
        EXPECT_STREQ(buf, r.expected) << r.name << " " << typetext(r.type);
    }
}

TEST(fileformat, suffix_and_type_lookups)
{
    zov_test::kernel_init();
    EXPECT_STREQ(fileformat_typetofirstsuffix(type_code("zovb"), nullptr)->s_name, ".pat");
    // A type without suffixes gives the empty symbol rather than null, so callers can read its
    // name without a check.
    EXPECT_STREQ(fileformat_typetofirstsuffix(type_code("none"), nullptr)->s_name, "");
    t_symbol *suffixes[64], *descriptions[64];
    long n = 0;
    // The two arrays run in parallel: a description belongs to the suffix at the same index.
    fileformat_typetosuffix_description(type_code("JSON"), suffixes, descriptions, &n);
    ASSERT_GE(n, 2);
    EXPECT_STREQ(descriptions[0]->s_name, "Zov 5 patcher");
    EXPECT_STREQ(descriptions[1]->s_name, "Zov 5 help file");
    // A name with no suffix could be of this type, so it isn't ruled out; a suffix that belongs to
    // another type is.
    EXPECT_EQ(fileformat_suffixcouldmap("x", type_code("JSON")), 1);
    EXPECT_EQ(fileformat_suffixcouldmap("x.ZovPat", type_code("JSON")), 1);
    EXPECT_EQ(fileformat_suffixcouldmap("x.txt", type_code("JSON")), 0);
    t_symbol *lowered = nullptr;
    EXPECT_NE(fileformat_typelist_findtype("A.TXT", &lowered), nullptr);
    EXPECT_STREQ(lowered->s_name, ".txt");
    // The symbol still points to ".txt" from the call before, so the null checked next shows that
    // a miss resets it.
    EXPECT_EQ(fileformat_typelist_findtype("noext", &lowered), nullptr);
    EXPECT_EQ(lowered, nullptr);
}

// Gives each test a fresh temporary folder and its path id, which the lookups take instead of a
// full path name. The kernel is started once for the whole suite, so rows and sniffers should use
// suffixes and types of their own.
class fileformat_files : public testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::kernel_init(); }
    void SetUp() override
    {
        char leaf[512];
        // A fatal failure in SetUp keeps the test body from running, so no test works with path
        // still at 0.
        ASSERT_EQ(path_frompathname(tmp.path().c_str(), &path, leaf), 0);
    }
    void write(const std::string &name, const std::string &bytes) const { zov_test::write_file(tmp / name, bytes); }
    // The type of the file with sniffing on, or "none".
    std::string sniffed(const std::string &name, std::vector<uint32_t> types = {}) const
    {
        // An empty list passes a count of 0, which means any type will do. A non-empty one limits
        // the answer to its types.
        uint32_t t = 0;
        if (!fileformat_filetype(name.c_str(), path, &t, types.data(), static_cast<long>(types.size()), 1))
            return "none";
        return typetext(t);
    }

    zov_test::temp_folder tmp;
    short path = 0;
};

TEST_F(fileformat_files, files_are_typed_by_suffix_then_by_their_first_bytes)
{
    // The explicit length matters: a string built from the literal alone would stop at the
    // embedded zero byte.
    write("old.pat", std::string("\x02\x00rest of it", 11));
    write("text.pat", "max v2;\n#N vpatcher;\n");
    write("odd.pat", std::string("\x01\xff\xfe", 3));
    write("empty", "");
    // Two bytes are fewer than a GIF signature has. What is there agrees with it, and the row
    // below expects that to be enough when GIFf is asked for.
    write("gi", "GI");
    write("photo", std::string("\xff\xd8\xff\xe0\x00\x10JFIF", 10));
    write("notjpeg", std::string("\xff\xd8\x00", 3));
    write("sound", std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16));
    write("binary", std::string("\x00\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b", 12));
    write("notes.unknownsuffix", "plain words");
    std::filesystem::create_directories(tmp / "folder");
    // Folders are typed without reading contents: this one by its package suffix, while the plain
    // one gets "fold".
    std::filesystem::create_directories(tmp / "thing.zvo");
    struct row {
        const char *name;
        std::vector<uint32_t> types;
        const char *expected;
    };
    // An empty file counts as text, but not as a GIF. Neither type of ".pat" fits the bytes of
    // "odd.pat", so its first row is used. "notjpeg" differs from a JPEG in its third byte, and
    // "binary" has no suffix, fits no sniffer and isn't taken for text.
    const row rows[] = {
        // ".pat" has two rows: the first pass that matches decides, in table order.
        {"old.pat", {}, "zovb"},
        {"text.pat", {}, "TEXT"},
        {"odd.pat", {}, "zovb"},
        {"empty", {}, "TEXT"},
        {"empty", {type_code("TEXT")}, "TEXT"},
        {"empty", {type_code("GIFf")}, "none"},
        {"gi", {type_code("GIFf")}, "GIFf"},
        {"photo", {}, "JPEG"},
        {"notjpeg", {type_code("JPEG")}, "none"},
        {"sound", {}, "WAVE"},
        {"binary", {}, "none"},
        {"notes.unknownsuffix", {}, "TEXT"},
        {"folder", {}, "fold"},
        {"thing.zvo", {}, "iLaX"},
        {"missing", {}, "none"},
    };
    for (const row &r : rows)
        EXPECT_EQ(sniffed(r.name, r.types), r.expected) << r.name;

    uint32_t t = 0;
    EXPECT_EQ(fileformat_filetype("binary", path, &t, nullptr, 0, 0), 0) << "no suffix, no sniffing";
    EXPECT_EQ(fileformat_filetype("text.pat", path, &t, nullptr, 0, 0), 1);
    EXPECT_EQ(typetext(t), "zovb") << "without sniffing the first row";
}

TEST_F(fileformat_files, sniffing_data_needs_no_file)
{
    uint32_t t = 0;
    // The length is passed because the data contains zero bytes. A null list with count 0 allows
    // any type.
    EXPECT_EQ(fileformat_sniffdata("MThd\x00\x00\x00\x06", 8, &t, nullptr, 0), 1);
    EXPECT_EQ(typetext(t), "Midi");
    t = 0;
    const uint32_t gif = type_code("GIFf");
    // The second byte contradicts the GIF signature. Short data passes just as long as the bytes
    // it has agree, which is why "GI" is accepted in the test above.
    EXPECT_EQ(fileformat_sniffdata("GX", 2, &t, &gif, 1), 0);
    EXPECT_EQ(t, 0u) << "left alone without a match";
}

TEST_F(fileformat_files, defined_sniffers_match_their_pattern)
{
    // Patterns by integer, by a symbol's first character and "*" for any byte.
    using zov_test::L;
    using zov_test::S;
    // Takes the atoms by value, since a braced list becomes a vector that way and data() then
    // gives a writable pointer.
    auto define = [](std::vector<t_atom> args) {
        fileformat_definesniffer(nullptr, nullptr, static_cast<long>(args.size()), args.data());
    };
    // Four bytes are described: 0x51 is 'Q', "Zed" stands for its 'Z', and "*" and -1 accept what
    // is there. "QZ!?" therefore fits, while "QY!?" fails at its second byte.
    define({S("ZQS1"), L(0x51), S("Zed"), S("*"), L(-1)});
    write("q1", "QZ!?rest");
    write("q2", "QY!?rest");
    EXPECT_EQ(sniffed("q1", {type_code("ZQS1")}), "ZQS1");
    EXPECT_EQ(sniffed("q2", {type_code("ZQS1")}), "none");

    // The first sniffer of a type stays.
    define({S("ZQS1"), L(0x52)});
    // 0x52 is 'R', so the file starting with 'Q' would no longer match had the second definition
    // replaced the first.
    EXPECT_EQ(sniffed("q1", {type_code("ZQS1")}), "ZQS1");

    // A definition without values never matches; one without a type does nothing.
    define({S("ZQS2")});
    EXPECT_EQ(sniffed("q1", {type_code("ZQS2")}), "none");
    define({L(3)});

    // Values past the 256 bytes a sniffer may read are cut: the rest still decide.
    std::vector<t_atom> many = {S("ZQS3")};
    // The first 256 values are 'a' and the other 44 are 'z'. The file holds 300 times 'a', so
    // comparing even one value past the limit would fail the match.
    for (int i = 0; i < 300; ++i)
        many.push_back(L(i < 256 ? 'a' : 'z'));
    define(many);
    write("q3", std::string(300, 'a'));
    EXPECT_EQ(sniffed("q3", {type_code("ZQS3")}), "ZQS3");
}

TEST_F(fileformat_files, lists_past_their_limits_are_cut)
{
    // 70 suffixes of one type: lookups by type give the first 64.
    for (int i = 0; i < 70; ++i) {
        // Two digits are enough for 0 to 69, so the suffixes are distinct and run from ".zql00" to
        // ".zql69".
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".zql%02d", i);
        fileformat_add(gensym(suffix), gensym("ZQLM"), 0, nullptr, gensym(""));
    }
    t_symbol *found[64];
    long count = 0;
    EXPECT_EQ(fileformat_typetosuffix(type_code("ZQLM"), found, &count), 64);
    EXPECT_EQ(count, 64);
    // The cut drops the latest rows: the last slot holds the 64th suffix registered, number 63
    // when counting from 0.
    EXPECT_STREQ(found[63]->s_name, ".zql63");

    // 17 types share a suffix: ambiguity sniffing tries the first 16.
    for (int i = 0; i < 17; ++i) {
        // Makes Z000 to Z016. The first 16 end at Z015, so Z016 is the one left out when the
        // contents are examined.
        char type[8];
        std::snprintf(type, sizeof type, "Z%03d", i);
        fileformat_add(gensym(".zqamb"), gensym(type), 0, nullptr, gensym(""));
    }
    using zov_test::S;
    // Only the first character of the symbol counts, here '!'. The file "bang.zqamb" starts with
    // it, so a 17th attempt would give Z016 and show that the limit had moved.
    std::vector<t_atom> seventeenth = {S("Z016"), S("!")};
    fileformat_definesniffer(nullptr, nullptr, 2, seventeenth.data());
    std::vector<t_atom> second = {S("Z001"), S("?")};
    fileformat_definesniffer(nullptr, nullptr, 2, second.data());
    write("bang.zqamb", "!bang");
    write("ask.zqamb", "?ask");
    EXPECT_EQ(sniffed("bang.zqamb"), "Z000") << "no sniffer of the first 16 types matched: the first row";
    EXPECT_EQ(sniffed("ask.zqamb"), "Z001");
}

TEST_F(fileformat_files, a_ready_reference_answers_the_package_question)
{
    std::filesystem::create_directories(tmp / "thing.zvo/Contents");
    std::filesystem::create_directories(tmp / "plain");
    struct row {
        const char *name;
        long result;
        const char *extension;
        const char *type;
    };
    const row rows[] = {{"thing.zvo", 1, "zvo", "iLaX"}, {"plain", 0, "", ""}};
    for (const row &r : rows) {
        t_fileref ref{};
        ASSERT_EQ(fileref_frompath(&ref, path, r.name), 0) << r.name;
        t_string *ext = string_new("");
        uint32_t t = 0;
        // Unlike the lookup by name, this one returns the extension without its dot: "zvo" instead
        // of ".zvo".
        EXPECT_EQ(fileformat_ispackage(&ref, ext, &t), r.result) << r.name;
        EXPECT_STREQ(string_getptr(ext), r.extension) << r.name;
        // A type still at 0 means that none was set, and it is compared as empty text rather than
        // converted.
        EXPECT_EQ(t ? typetext(t) : std::string(), r.type) << r.name;
        object_free(ext);
    }
    EXPECT_EQ(fileformat_ispackage(nullptr, nullptr, nullptr), 0);
}

}
