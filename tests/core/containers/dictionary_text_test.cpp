/*
 * Tests how dictionaries turn into text and back: stringify and dump, attribute syntax, JSON,
 * files on disk, and the clipboard and YAML calls that go through a class found by name. Small
 * builders fill a dictionary, helpers flatten one into a string for comparison, and
 * console_capture or log_session catch what is posted. Sub-dictionaries are made as bare pointers
 * and given away on being stored, so the outermost dictionary frees them. Many output pointers
 * start as the address 1, so that a call which forgets to write them is noticed.
 */
#include "core/containers/dictionary.h"
#include "core/object/interfaces/logging_support.h"
#include "core/path/paths/pathobject.h"
#include "zov/path.h"

#include "support/console_capture.h"
#include "support/dictionary_helpers.h"
#include "support/log_files.h"
#include "zov/atomarray.h"
#include "zov/common_symbols.h"
#include "zov/dictionary_text.h"
#include "zov/json.h"
#include "zov/post.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace zov_test;

// The kernel's own log is left running here, so a test that reads the log has to shut it down
// first.
class DictionaryTextTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { kernel_init(); }
};

// The caller gets a bare pointer and must store it where it will be owned, as put_dict and the
// atom lists here do, or free it.
t_dictionary *sub_dict(std::vector<std::pair<const char *, t_atom>> entries)
{
    t_dictionary *d = dictionary_new();
    for (auto &[k, v] : entries)
        dictionary_appendatom(d, key(k), &v);
    return d;
}

void put_atoms(t_dictionary *d, const char *k, std::vector<t_atom> atoms)
{
    dictionary_appendatoms(d, key(k), static_cast<long>(atoms.size()), atoms.data());
}

void put_dict(t_dictionary *d, const char *k, t_dictionary *sub)
{
    dictionary_appenddictionary(d, key(k), &sub->d_obj);
}

// Copies the text that stringify allocates and gives the block back. If none came, the words "no
// text" make the comparison fail instead of a null pointer crashing the test.
std::string stringified(t_dictionary *d)
{
    char *text = nullptr;
    EXPECT_EQ(dictionary_stringify(d, &text), ERR_NONE);
    if (!text)
        return "no text";
    std::string out = text;
    EXPECT_EQ(sysmem_ptrsize(text), static_cast<t_ptr_size>(out.size() + 1)) << "text and terminator only";
    sysmem_freeptr(text);
    return out;
}

// The entries as "key=value", a list in brackets; numbers as %lld and %g.
std::string described(t_dictionary *d)
{
    // String objects print like symbols, so an expected text such as name=two words doesn't tell
    // which of the two was stored. The buffer is ample: a 64-bit number takes 20 characters at
    // most.
    auto one = [](const t_atom &a) -> std::string {
        char buf[64];
        switch (a.a_type) {
        case ATOM_LONG:
            std::snprintf(buf, sizeof buf, "%lld", a.a_w.w_long);
            return buf;
        case ATOM_FLOAT:
            std::snprintf(buf, sizeof buf, "%g", a.a_w.w_float);
            return buf;
        case ATOM_SYMBOL:
            return a.a_w.w_sym->s_name;
        case ATOM_OBJECT:
            return atomisstring(&a) ? atom_getsym(&a)->s_name : "?";
        default:
            return "?";
        }
    };
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    std::string out;
    for (long i = 0; i < n; ++i) {
        out += (i ? " " : "") + std::string(keys[i]->s_name) + "=";
        t_atom v;
        dictionary_getatom_unchanged(d, keys[i], &v);
        // Brackets tell a list from a bare atom: b=[4 5] is an array, a=3 is not, and an array of
        // one would print as [3].
        if (atomisatomarray(&v)) {
            long ac = 0;
            t_atom *av = nullptr;
            atomarray_getatoms(static_cast<t_atomarray *>(v.a_w.w_obj), &ac, &av);
            out += "[";
            for (long j = 0; j < ac; ++j)
                out += (j ? " " : "") + one(av[j]);
            out += "]";
        } else {
            out += one(v);
        }
    }
    dictionary_freekeys(d, n, keys);
    return out;
}

// A line is the key, a colon and a space, then the values parted by spaces; a nested dictionary
// starts on a new line, three spaces further in. The last line feed is dropped, so an empty
// dictionary at the end leaves just its key, the colon and the space.
TEST_F(DictionaryTextTest, stringify_lists_entries_and_nests_dictionaries)
{
    const struct {
        const char *name;
        std::function<void(t_dictionary *)> fill;
        std::string text;
    } cases[] = {
        {"the documented example",
         [](t_dictionary *d) {
             put_atoms(d, "a", {long_atom(1), long_atom(2)});
             put_dict(d, "b", sub_dict({{"c", sym_atom("x")}}));
         },
         "a: 1 2\nb: \n   c: x"},
        {"empty", [](t_dictionary *) {}, ""},
        {"plain values",
         [](t_dictionary *d) {
             dictionary_appendsym(d, key("s"), gensym("word"));
             dictionary_appendfloat(d, key("f"), 0.5);
             dictionary_appendlong(d, key("n"), -7);
         },
         "s: word\nf: 0.5\nn: -7"},
        {"an empty list has nothing after the colon",
         [](t_dictionary *d) {
             dictionary_appendatomarray(d, key("e"), &atomarray_new(0, nullptr)->ob);
             dictionary_appendlong(d, key("n"), 1);
         },
         "e: \nn: 1"},
        {"deeper levels indent by three spaces each",
         [](t_dictionary *d) {
             t_dictionary *b = dictionary_new();
             put_dict(b, "c", sub_dict({{"x", long_atom(1)}, {"y", long_atom(2)}}));
             put_dict(d, "b", b);
             dictionary_appendlong(d, key("z"), 3);
         },
         "b: \n   c: \n      x: 1\n      y: 2\nz: 3"},
        {"a dictionary inside a list",
         [](t_dictionary *d) {
             // After the nested dictionary the list goes on at the margin of its own level, so the
             // 2 stands on a line without a key.
             put_atoms(d, "k", {long_atom(1), obj_atom(sub_dict({{"x", long_atom(5)}})), long_atom(2)});
         },
         "k: 1 \n   x: 5\n2"},
        {"an empty dictionary last leaves no line feed",
         [](t_dictionary *d) {
             dictionary_appendlong(d, key("a"), 1);
             put_dict(d, "b", dictionary_new());
         },
         "a: 1\nb: "},
    };
    for (const auto &c : cases) {
        auto d = new_dict();
        c.fill(d.get());
        EXPECT_EQ(stringified(d.get()), c.text) << c.name;
    }

    char *text = nullptr;
    EXPECT_EQ(dictionary_stringify(nullptr, &text), ERR_FAILED);
    EXPECT_EQ(dictionary_stringify(new_dict().get(), nullptr), ERR_FAILED);
}

TEST_F(DictionaryTextTest, stringify_survives_values_it_cannot_enter)
{
    auto d = new_dict();
    dictionary_appendlong(d.get(), key("a"), 1);
    // The dictionary refers to itself with CONTAINER_FLAG_REF, since owning itself would mean
    // being freed from within its own release. Following the reference would recurse without end,
    // so stringify writes the key and nothing after it. The memory block gets the same treatment,
    // as it has no class to ask.
    t_atom self = obj_atom(d.get());
    dictionary_appendatom_flags(d.get(), key("me"), &self, CONTAINER_FLAG_REF);
    t_atom block = obj_atom(sysmem_newptr(4));
    dictionary_appendatom_flags(d.get(), key("blk"), &block, CONTAINER_FLAG_MEMORY);
    dictionary_appendlong(d.get(), key("z"), 2);
    EXPECT_EQ(stringified(d.get()), "a: 1\nme: \nblk: \nz: 2");
}

// Without recursion a nested value is just named. With it, a dictionary's rows follow between
// braces, and a list is announced with its count and its items numbered from 0.
TEST_F(DictionaryTextTest, dump_posts_a_row_per_entry)
{
    auto d = new_dict();
    dictionary_appendlong(d.get(), key("a"), 1);
    dictionary_appendstring(d.get(), key("s"), "hello");
    dictionary_appendstring(d.get(), key("e"), "");
    dictionary_appendfloat(d.get(), key("f"), 2.5);
    put_dict(d.get(), "b", sub_dict({{"c", sym_atom("x")}}));
    put_atoms(d.get(), "l", {long_atom(1), obj_atom(sub_dict({{"d", long_atom(2)}})), sym_atom("z")});

    const std::vector<std::string> flat = {"a: 1", "s: string: hello", "e: string: (empty)", "f: 2.50",
                                           "b: dictionary", "l: atomarray"};
    const std::vector<std::string> deep = {"a: 1", "s: string: hello", "e: string: (empty)", "f: 2.50",
                                           "b: dictionary", "{", "c: x", "}", "l: atomarray",
                                           "-> atomarray (3 items)", "0: 1", "1: dictionary", "{", "d: 2", "}",
                                           "2: z"};
    for (long recurse : {0, 1}) {
        console_capture cap;
        EXPECT_EQ(dictionary_dump(d.get(), recurse, 0), ERR_NONE);
        EXPECT_EQ(cap.texts(), recurse ? deep : flat);
        for (const console_row &row : cap.rows()) {
            EXPECT_EQ(row.kind, POST_KIND_POST);
            EXPECT_EQ(row.object, nullptr);
        }
    }

    console_capture cap;
    logging_shutdown(); // the kernel's own log gives way to one the test reads
    log_session log;
    // A last argument of 1 sends the same rows to the log in place of the console, so the second
    // capture has to stay empty.
    EXPECT_EQ(dictionary_dump(d.get(), 1, 1), ERR_NONE);
    EXPECT_EQ(cap.size(), 0u) << "the log only";
    std::vector<log_line> expected;
    for (const std::string &row : deep)
        expected.push_back({"info", row});
    EXPECT_EQ(log.finish(), expected);
    EXPECT_EQ(dictionary_dump(nullptr, 1, 0), ERR_FAILED);
}

TEST_F(DictionaryTextTest, dump_cuts_long_rows_and_skips_what_it_cannot_enter)
{
    auto d = new_dict();
    const std::string text(3000, 'q');
    dictionary_appendstring(d.get(), key("long"), text.c_str());
    t_atom self = obj_atom(d.get());
    dictionary_appendatom_flags(d.get(), key("me"), &self, CONTAINER_FLAG_REF);
    t_atom block = obj_atom(sysmem_newptr(4));
    dictionary_appendatom_flags(d.get(), key("blk"), &block, CONTAINER_FLAG_MEMORY);
    console_capture cap;
    dictionary_dump(d.get(), 1, 0);
    // A row ends at 2047 characters, key included. This prefix takes 14 of them with its spaces,
    // so 2033 of the 3000 letters remain. The dictionary met inside itself gets its name and an
    // empty pair of braces.
    const std::string first = "long: string: ";
    EXPECT_EQ(cap.texts(), (std::vector<std::string>{first + text.substr(0, 2047 - first.size()), "me: dictionary",
                                                     "{", "}", "blk: "}));
}

TEST_F(DictionaryTextTest, postinstances_posts_both_counters)
{
    // Keeps at least one dictionary alive, so that the last check holds even when the test runs
    // alone.
    auto extra = new_dict();
    console_capture cap;
    dictionary_postinstances();
    char expected[128];
    std::snprintf(expected, sizeof expected, "dictionary: %lld instances alive, %lld instances cumulative",
                  dictionary_instance_count(), dictionary_cumulative_instance_count());
    EXPECT_EQ(cap.texts(), std::vector<std::string>{expected});
    EXPECT_GE(dictionary_instance_count(), 1);
}

// Words before the first name are dropped, a name without a value makes no entry, one value is
// stored bare and several as a list. An @ standing alone is not a name: after @a it is one more
// value. A repeated name replaces the earlier value but keeps its place, so "@a foo @b 2.5 @a 7"
// gives a=7 first.
TEST_F(DictionaryTextTest, fromtext_reads_attribute_syntax)
{
    const struct {
        const char *text;
        const char *entries;
    } cases[] = {
        {"1 2 @a 3 @b 4 5 @c", "a=3 b=[4 5]"},
        {"", ""},
        {nullptr, ""},
        {"just some words", ""},
        {"@alone", ""},
        {"@ 1", ""},
        {"@a 1 @ 2", "a=[1 @ 2]"},
        {"@a foo @b 2.5 @a 7", "a=7 b=2.5"},
        {"@name \"two words\"", "name=two words"},
    };
    for (const auto &c : cases) {
        dict_ptr d(dictionary_fromtext(c.text));
        ASSERT_NE(d, nullptr) << (c.text ? c.text : "null");
        EXPECT_EQ(described(d.get()), c.entries) << (c.text ? c.text : "null");
        EXPECT_EQ(slot_count(d.get()), 59);
    }
}

t_dictionary *vsprintf_of(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    t_dictionary *d = dictionary_vsprintf(format, args);
    va_end(args);
    return d;
}

TEST_F(DictionaryTextTest, sprintf_formats_then_reads_attribute_syntax)
{
    // The values pass through text, so digits that the format drops are lost: 0.25 lies halfway,
    // %.1f rounds it to the even digit, and the entry holds 0.2.
    dict_ptr d(dictionary_sprintf("@w %d @h %s @r %.1f", 640, "tall", 0.25));
    EXPECT_EQ(described(d.get()), "w=640 h=tall r=0.2");

    const std::string big(5000, 'x');
    dict_ptr cut(dictionary_sprintf("@k %s", big.c_str()));
    t_symbol *value = nullptr;
    ASSERT_EQ(dictionary_getsym(cut.get(), key("k"), &value), ERR_NONE);
    // Longer text is cut at 4095 bytes and still read. Three bytes go to the name and the space
    // after it, so 4092 of the 5000 letters are kept.
    EXPECT_EQ(std::string(value->s_name), big.substr(0, 4095 - 3)) << "4,095 bytes of text";

    dict_ptr none(vsprintf_of(nullptr));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(dictionary_getentrycount(none.get()), 0);
}

// Arrays, bare values, an object cut short and text after the closing brace all give null, so
// callers must test for it. dictionary_fromtext differs: it gives an empty dictionary for a null
// text.
TEST_F(DictionaryTextTest, fromjson_takes_only_an_object)
{
    dict_ptr d(dictionary_fromjson("{ \"a\" : 1, \"b\" : [ \"x\", 2.5 ] }"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(described(d.get()), "a=1 b=[x 2.5]");
    for (const char *other : {"[ 1, 2 ]", "5", "\"text\"", "{ \"a\" : ", "{ \"a\" : 1 } tail", ""})
        EXPECT_EQ(dictionary_fromjson(other), nullptr) << other;
    EXPECT_EQ(dictionary_fromjson(nullptr), nullptr);
}

// The compressed form holds the same JSON, so the test unpacks it and compares it with what the
// other flag calls for. One-line output ends in a space, indented output in a line feed.
TEST_F(DictionaryTextTest, object_stringify_writes_json_plain_or_compressed)
{
    auto d = new_dict();
    dictionary_appendlong(d.get(), key("a"), 1);
    put_atoms(d.get(), "b", {long_atom(1), long_atom(2)});
    const std::string indented = "{\n\t\"a\" : 1,\n\t\"b\" : [ 1, 2 ]\n}\n";
    const std::string one_line = "{ \"a\" : 1, \"b\" : [ 1, 2 ] } ";
    const struct {
        long flags;
        std::string json;
    } cases[] = {{0, indented}, {DICTIONARY_STRINGIFY_ONELINE, one_line},
                 {DICTIONARY_STRINGIFY_COMPRESSED, indented},
                 {DICTIONARY_STRINGIFY_COMPRESSED | DICTIONARY_STRINGIFY_ONELINE, one_line}};
    for (const auto &c : cases) {
        char *text = dictionary_object_stringify(d.get(), c.flags);
        ASSERT_NE(text, nullptr) << c.flags;
        std::string got = text;
        // Since got ends at the first zero byte, equal sizes show that the compressed form is free
        // of them too and can be handed on as a C string.
        EXPECT_EQ(sysmem_ptrsize(text), static_cast<t_ptr_size>(got.size() + 1));
        sysmem_freeptr(text);
        if (c.flags & DICTIONARY_STRINGIFY_COMPRESSED) {
            t_handle h = sysmem_newhandle(0);
            ASSERT_EQ(compression_decompressjson_headless(got.c_str(), static_cast<long>(got.size()), h), ERR_NONE);
            got = *h;
            sysmem_freehandle(h);
        }
        EXPECT_EQ(got, c.json) << c.flags;
    }
    EXPECT_EQ(dictionary_object_stringify(nullptr, 0), nullptr);
}

// Adds a temporary folder, a fresh one for each test, as googletest builds a new fixture object
// every time.
class DictionaryFileTest : public DictionaryTextTest {
protected:
    temp_folder folder;

    // Binary mode keeps line ends as they are, and the length comes from the string, so zero bytes
    // inside are written too. A failed assert leaves just this helper, not the test.
    void write_raw(const std::string &name, const std::string &bytes)
    {
        FILE *f = std::fopen((folder / name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }

    short folder_id()
    {
        short path = 0;
        char name[MAX_PATH_CHARS];
        EXPECT_EQ(path_frompathname(folder.path().c_str(), &path, name), 0);
        return path;
    }
};

TEST_F(DictionaryFileTest, writes_and_reads_json_files)
{
    auto d = new_dict();
    dictionary_appendlong(d.get(), key("a"), 1);
    put_dict(d.get(), "b", sub_dict({{"c", sym_atom("x")}}));
    const std::string file = folder / "d.json";
    // 500 bytes are more than the new text needs, so any remains of the old file would show up
    // after it.
    write_raw("d.json", std::string(500, '#')); // an older, longer file is replaced
    // A full name goes with the folder id 0, and further down a bare file name goes with the
    // folder's own id. Both files must read back as equal, for which dictionary_compare returns 0.
    ASSERT_EQ(dictionary_write(d.get(), file.c_str(), 0), ERR_NONE);
    EXPECT_EQ(read_file(file), "{\n\t\"a\" : 1,\n\t\"b\" : \t{\n\t\t\"c\" : \"x\"\n\t}\n\n}\n");

    t_dictionary *back = reinterpret_cast<t_dictionary *>(1);
    ASSERT_EQ(dictionary_read("d.json", folder_id(), &back), ERR_NONE);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(dictionary_compare(d.get(), back, 0), 0);
    object_free(back);

    // Written by name in the folder.
    short path = folder_id();
    ASSERT_EQ(dictionary_write(d.get(), "e.json", path), ERR_NONE);
    back = nullptr;
    ASSERT_EQ(dictionary_read("e.json", path, &back), ERR_NONE);
    EXPECT_EQ(dictionary_compare(d.get(), back, 0), 0);
    object_free(back);
}

// Settings written on every quit: the same text leaves the file (its inode)
// as it was; another text replaces it as dictionary_write does.
TEST_F(DictionaryFileTest, settings_are_written_only_when_their_text_changes)
{
    auto d = new_dict();
    dictionary_appendlong(d.get(), key("a"), 1);
    short path = folder_id();
    const std::string file = folder / "s.json";
    // The inode number identifies the file behind the name; 0 stands for one that can't be found.
    // The same number after a second write shows the file was left in place, a new one that
    // another file took over the name.
    auto inode = [&file] {
        struct stat st;
        return ::stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    ASSERT_EQ(dictionary_write_settings(d.get(), "s.json", path), ERR_NONE);
    const std::string text = read_file(file);
    EXPECT_EQ(text, "{\n\t\"a\" : 1\n}\n");
    const ino_t first = inode();
    ASSERT_EQ(dictionary_write_settings(d.get(), "s.json", path), ERR_NONE);
    EXPECT_EQ(inode(), first);
    dictionary_appendlong(d.get(), key("a"), 2);
    ASSERT_EQ(dictionary_write_settings(d.get(), "s.json", path), ERR_NONE);
    EXPECT_NE(inode(), first);
    EXPECT_EQ(read_file(file), "{\n\t\"a\" : 2\n}\n");
    ASSERT_EQ(dictionary_write(d.get(), "s.json", path), ERR_NONE);
    EXPECT_EQ(read_file(file), "{\n\t\"a\" : 2\n}\n");
}

TEST_F(DictionaryFileTest, reading_gives_a_dictionary_or_the_reason)
{
    write_raw("array.json", "[ 1, 2 ]");
    write_raw("number.json", "42");
    write_raw("empty.json", "");
    // A UTF-8 byte order mark before the object and a CRLF after it must not stop the reader.
    write_raw("bom.json", "\xEF\xBB\xBF{ \"k\" : \"v\" }\r\n");
    // The length 8 is given because the literal holds zero bytes, and a string made from the
    // pointer alone would end at the first.
    write_raw("binary.json", std::string("{\0\0\0\x01\x02\0\0", 8) + std::string(64, '\0'));
    const struct {
        const char *name;
        t_zov_err result;
        const char *entries;
    } cases[] = {
        {"array.json", ERR_FAILED, nullptr}, {"number.json", ERR_FAILED, nullptr},
        {"empty.json", ERR_FAILED, nullptr}, {"bom.json", ERR_NONE, "k=v"},
        {"binary.json", ERR_FAILED, nullptr},
    };
    for (const auto &c : cases) {
        t_dictionary *d = reinterpret_cast<t_dictionary *>(1);
        EXPECT_EQ(dictionary_read(c.name, folder_id(), &d), c.result) << c.name;
        if (!c.entries) {
            EXPECT_EQ(d, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(described(d), c.entries);
        object_free(d);
    }

    t_dictionary *d = reinterpret_cast<t_dictionary *>(1);
    EXPECT_NE(dictionary_read("missing.json", folder_id(), &d), ERR_NONE);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(dictionary_read("array.json", folder_id(), nullptr), ERR_FAILED);
}

// A folder walk's entry is read in place: the same dictionary or error as
// reading it by name, and a folder (even one named like a file) refused.
TEST_F(DictionaryFileTest, a_walked_entry_reads_as_its_name_does)
{
    write_raw("good.json", "{ \"k\" : \"v\" }");
    write_raw("array.json", "[ 1, 2 ]");
    std::filesystem::create_directory(folder / "sub.json");
    t_folderstate *walk = path_openfolder(folder_id());
    ASSERT_NE(walk, nullptr);
    std::vector<std::string> seen;
    t_fileref entry;
    char name[MAX_PATH_CHARS];
    while (path_foldernextfileref(walk, &entry)) {
        fileref_getname(&entry, name);
        seen.push_back(name);
        t_dictionary *by_name = nullptr;
        t_dictionary *walked = reinterpret_cast<t_dictionary *>(1);
        const t_zov_err named = dictionary_read(name, folder_id(), &by_name);
        // Both reads must agree in error code as well as in content. A good file yields two
        // separate dictionaries, and the loop frees both.
        EXPECT_EQ(dictionary_read_fileref(&entry, name, &walked), named) << name;
        ASSERT_EQ(walked == nullptr, by_name == nullptr) << name;
        if (walked) {
            EXPECT_EQ(dictionary_compare(walked, by_name, 0), 0) << name;
            object_free(walked);
            object_free(by_name);
        }
        if (std::string(name) == "sub.json")
            EXPECT_NE(named, ERR_NONE);
        else
            EXPECT_EQ(named == ERR_NONE, std::string(name) == "good.json") << name;
    }
    path_closefolder(walk);
    // The walk promises no order, so the names are sorted before they are compared.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"array.json", "good.json", "sub.json"}));
    t_dictionary *d = reinterpret_cast<t_dictionary *>(1);
    EXPECT_NE(dictionary_read_fileref(nullptr, "x.json", &d), ERR_NONE);
    EXPECT_EQ(d, nullptr);
}

TEST_F(DictionaryFileTest, parse_errors_go_to_the_log)
{
    const std::string bad = "{ \"a\" : 1,\n  \"b\" : ] }";
    write_raw("bad.json", bad);
    // The expected code and wording come from running the reader on the same text, so the test
    // fixes neither. The message is fetched before the reader is freed, as it is the reader that
    // is asked for it.
    t_jsonreader *reader = jsonreader_new();
    t_atom result;
    result.a_type = ATOM_NONE;
    t_zov_err expected_err = jsonreader_parse(reader, bad.c_str(), &result);
    char why[256];
    jsonreader_errorstring(reader, bad.c_str(), why);
    object_free(reader);
    ASSERT_NE(expected_err, ERR_NONE);

    console_capture cap;
    logging_shutdown();
    log_session log;
    const std::string file = "bad.json";
    t_dictionary *d = nullptr;
    EXPECT_EQ(dictionary_read(file.c_str(), folder_id(), &d), expected_err);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(cap.size(), 0u) << "not on the console";
    EXPECT_EQ(log.finish(), (std::vector<log_line>{{"info", "dictionary_read error in " + file + ":\n" + why}}));
}

TEST_F(DictionaryFileTest, a_file_that_cannot_be_made_is_reported)
{
    auto d = new_dict();
    console_capture cap;
    const std::string file = folder / "no/such/folder.json";
    t_zov_err err = dictionary_write(d.get(), file.c_str(), 0);
    EXPECT_EQ(err, -2) << "the platform's code: no such file or directory";
    // The rows are counted before the calls with null arguments, so it doesn't matter whether
    // those post anything of their own.
    ASSERT_EQ(cap.rows().size(), 1u);
    EXPECT_EQ(cap.rows()[0].kind, POST_KIND_ERROR);
    EXPECT_EQ(cap.rows()[0].text, "error -2 writing " + file);
    EXPECT_EQ(dictionary_write(nullptr, file.c_str(), 0), ERR_FAILED);
    EXPECT_EQ(dictionary_write(d.get(), nullptr, 0), ERR_FAILED);
    EXPECT_NE(dictionary_write(d.get(), "x.json", -30000), ERR_NONE) << "an unknown folder";
}

// Stand-ins for the classes that live outside the kernel.
struct fake {
    // The object header comes first, since the kernel handles a fake through a t_object pointer.
    t_object ob;
};
// Calls made on the fakes, in order. The clipboard and YAML tests share the list, so each clears
// it at its start.
std::vector<std::string> g_calls;

void *fake_clipboard_new()
{
    // The lookup runs on the first call and its result is kept, so the class has to be registered
    // before the first clipboard is made; a null found too early would stay in c.
    static t_class *c = class_findbyname(gensym("nobox"), gensym("clipboard"));
    return object_alloc(c);
}

void fake_free(fake *)
{
    g_calls.push_back("free");
}

t_zov_err fake_fromdictionary(fake *, t_dictionary *d)
{
    g_calls.push_back("fromdictionary " + std::to_string(dictionary_getentrycount(d)));
    return ERR_NONE;
}

// The first copy has to come before class_register, as it checks what happens when no class is
// found. Afterwards a copy makes an object, hands it the dictionary and frees it, hence
// "fromdictionary 1" and then "free". A null dictionary adds no call.
TEST_F(DictionaryTextTest, copying_to_the_clipboard_needs_its_class)
{
    auto d = new_dict();
    dictionary_appendlong(d.get(), key("a"), 1);
    g_calls.clear();
    console_capture cap;
    dictionary_copytoclipboard(d.get()); // no class yet: nothing happens
    EXPECT_EQ(g_calls, std::vector<std::string>{});

    t_class *c = class_new("clipboard", fn_cast<method>(fake_clipboard_new), fn_cast<method>(fake_free),
                           sizeof(fake), nullptr, 0);
    class_addmethod(c, fn_cast<method>(fake_fromdictionary), "fromdictionary", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);
    dictionary_copytoclipboard(d.get());
    dictionary_copytoclipboard(nullptr);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"fromdictionary 1", "free"}));
    EXPECT_EQ(cap.size(), 0u);
}

int g_yaml_made;

void *fake_yaml_new()
{
    ++g_yaml_made;
    return object_alloc(class_findbyname(gensym("nobox"), gensym("yaml")));
}

t_zov_err fake_yamlread(fake *, const char *filename, short path, t_dictionary **d)
{
    g_calls.push_back("read " + std::string(filename) + " " + std::to_string(path));
    *d = dictionary_new();
    // The test looks for this value, and for the 9 of the write, to see that the fake's result is
    // passed on unchanged. The dictionary set above must reach the caller too, who frees it.
    return 7;
}

t_zov_err fake_yamlwrite(fake *, t_dictionary *d, const char *filename, short path)
{
    g_calls.push_back("write " + std::to_string(dictionary_getentrycount(d)) + " " + filename + " " +
                      std::to_string(path));
    return 9;
}

// Until the class exists, reading, writing and yaml_init all fail, and the read sets its output to
// null. After that both calls go to one fake, made once and reused, which is why the list has no
// "free". The read with a null output is refused before it reaches the fake, so c.yaml isn't in
// the list.
TEST_F(DictionaryTextTest, yaml_goes_through_the_outside_class)
{
    auto d = new_dict();
    g_calls.clear();
    t_dictionary *read = reinterpret_cast<t_dictionary *>(1);
    EXPECT_EQ(dictionary_read_yaml("a.yaml", -3, &read), ERR_FAILED) << "no class yet";
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(dictionary_write_yaml(d.get(), "a.yaml", -3), ERR_FAILED);
    EXPECT_EQ(dictionary_yaml_init(), ERR_FAILED);

    t_class *c = class_new("yaml", fn_cast<method>(fake_yaml_new), fn_cast<method>(fake_free), sizeof(fake),
                           nullptr, 0);
    class_addmethod(c, fn_cast<method>(fake_yamlread), "dictionary_yamlread", ATOM_PRIVATE, 0);
    class_addmethod(c, fn_cast<method>(fake_yamlwrite), "dictionary_yamlwrite", ATOM_PRIVATE, 0);
    class_register(gensym("nobox"), c);

    EXPECT_EQ(dictionary_read_yaml("a.yaml", -3, &read), 7);
    ASSERT_NE(read, nullptr);
    object_free(read);
    EXPECT_EQ(dictionary_write_yaml(d.get(), "b.yaml", 0), 9);
    EXPECT_EQ(dictionary_read_yaml("c.yaml", 0, nullptr), ERR_FAILED);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"read a.yaml -3", "write 0 b.yaml 0"}));
    EXPECT_EQ(g_yaml_made, 1) << "one object, kept";
}

}
