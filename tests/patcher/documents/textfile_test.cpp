/*
 * Checks the text document without an editor: its starting state, temporary files, text handle,
 * attributes, and the way it is saved to and restored from a patcher dictionary. Most tests make a
 * document with certain flags, set its text, and read the result back through the textfile
 * functions, the file on disk or a printed dictionary. Saving and restoring form a pair, as
 * textfile_appendtodictionary writes the entries that a later document reads when it is made with
 * the same dictionary and name. The last tests need no document and cover the helpers that add a
 * suffix to a name.
 */
#include "support/console_capture.h"
#include "support/dictionary_helpers.h"
#include "support/file_tree.h"
#include "support/json_describe.h"
#include "support/kernel_fixture.h"
#include "support/temp_home.h"
#include "support/text_owner.h"
#include "zov/dictionary.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/textfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class TextFile : public zov_test::text_document_test {
protected:
    // Joins the document's folder id and file name into a system path. The document must have a
    // file name, since the symbol is used unchecked. A failed conversion gives "(fails)" instead
    // of an unfilled buffer.
    static std::string posix(t_object *doc)
    {
        char out[MAX_PATH_CHARS];
        return path_toabsolutesystempath(textfile_getpath(doc), textfile_getfilename(doc)->s_name, out) == 0
                   ? out
                   : "(fails)";
    }

};

TEST_F(TextFile, a_new_document_is_embedded_watching_and_has_no_text)
{
    t_object *doc = make("script.js");
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(textfile_getembed(doc), 1);
    EXPECT_EQ(textfile_getautowatch(doc), 1);
    // The name alone does not locate a file: the folder stays 0 as long as nothing has been read.
    EXPECT_EQ(textfile_getpath(doc), 0);
    // No text is null, which differs from the empty string a document gives after an empty text
    // was set or read.
    EXPECT_EQ(textfile_gettext(doc), nullptr);
    EXPECT_EQ(textfile_usetempfile(doc), 0);
    EXPECT_EQ(textfile_getdirty(doc), 0) << "no editor";
    EXPECT_EQ(owner->calls->size(), 0u);
}

TEST_F(TextFile, without_a_file_flag_2_keeps_the_text_in_a_temporary_js_file)
{
    // Null, the empty string and "none" all count as having no file. The cast gives the list one
    // element type, which a bare nullptr next to string literals would prevent.
    for (const char *filename : {static_cast<const char *>(nullptr), "", "none"}) {
        t_object *doc = make(filename, nullptr, nullptr, TEXTFILE_FLAG_TEMPFILE);
        ASSERT_NE(doc, nullptr);
        std::string name = textfile_getfilename(doc)->s_name;
        // Needs a name of at least three characters; with a shorter one the subtraction wraps
        // around and substr throws.
        EXPECT_EQ(name.substr(name.size() - 3), ".js");
        EXPECT_EQ(textfile_getpath(doc), path_tempfolder());
        // Other new documents start with autowatch on. Here the document writes the file itself,
        // so it does not watch for changes to it.
        EXPECT_EQ(textfile_getautowatch(doc), 0);
        EXPECT_EQ(textfile_usetempfile(doc), 1);
        EXPECT_EQ(zov_test::read_file(posix(doc)), "");
        EXPECT_EQ(textfile_settext(doc, "post(1);"), 0);
        EXPECT_EQ(zov_test::read_file(posix(doc)), "post(1);") << "each text set reaches the file";
    }
    // With a real file name the temporary flag has no effect, and the given name is kept.
    t_object *named = make("given.js", nullptr, nullptr, TEXTFILE_FLAG_TEMPFILE);
    EXPECT_EQ(textfile_usetempfile(named), 0);
    EXPECT_STREQ(textfile_getfilename(named)->s_name, "given.js");
}

TEST_F(TextFile, without_a_temporary_folder_no_temporary_document_is_made)
{
    // No settings folder can be made below /proc: there is no temporary folder.
    zov_test::scoped_env home("HOME", "/proc/self/none");
    zov_test::scoped_env data("XDG_DATA_HOME", "/proc/self/none/.local/share");
    // Confirms the premise; if a temporary folder could still be made, the null result below would
    // be expected for no reason.
    ASSERT_EQ(path_tempfolder(), 0);
    EXPECT_EQ(make(nullptr, nullptr, nullptr, TEXTFILE_FLAG_TEMPFILE), nullptr);
    EXPECT_NE(make("given.js", nullptr, nullptr, TEXTFILE_FLAG_TEMPFILE), nullptr) << "a file needs no temporary one";
}

TEST_F(TextFile, the_text_handle_is_a_kernel_handle_sized_to_the_text)
{
    t_object *doc = make(nullptr);
    EXPECT_EQ(textfile_gethandle(doc), nullptr);
    // Runs from the longest text to the empty one, so the handle has to shrink: the sizes are 28,
    // 6 and 1, each counting the closing zero.
    for (const char *text : {"a longer text than the next", "short", ""}) {
        ASSERT_EQ(textfile_settext(doc, text), 0);
        // Fetched anew after each text, as nothing here promises that the handle stays the same.
        t_handle h = textfile_gethandle(doc);
        ASSERT_NE(h, nullptr);
        EXPECT_STREQ(*h, text);
        EXPECT_EQ(sysmem_handlesize(h), static_cast<t_ptr_size>(std::strlen(text) + 1)) << text;
        // The text pointer leads straight into the handle and is no copy, so one kept from before
        // should not be relied on after the next textfile_settext.
        EXPECT_EQ(textfile_gettext(doc), *h);
    }
}

TEST_F(TextFile, entries_go_under_textfile_and_the_documents_name)
{
    struct {
        const char *label;
        const char *filename;
        const char *name;
        long flags;
        char embed;
        // The entries lie directly under "textfile" for an unnamed document and one level deeper
        // for a named one. With embed 0 the text is left out, as the file holds it; a temporary
        // document leaves out the file name instead, since its file is not meant to last.
        const char *expected;
    } cases[] = {
        {"unnamed, no file", nullptr, nullptr, 0, 1,
         "{textfile:{text:'x = 1', filename:sym:, flags:0, embed:1, autowatch:1}}"},
        {"named, embedded file", "a.js", "code", 0, 1,
         "{textfile:{code:{text:'x = 1', filename:sym:a.js, flags:0, embed:1, autowatch:1}}}"},
        {"named, file only", "a.js", "code", 0, 0,
         "{textfile:{code:{filename:sym:a.js, flags:0, embed:0, autowatch:1}}}"},
        {"temporary", nullptr, "code", TEXTFILE_FLAG_TEMPFILE, 1,
         "{textfile:{code:{text:'x = 1', flags:2, embed:1, autowatch:0}}}"},
    };
    for (const auto &c : cases) {
        t_object *doc = make(c.filename, c.name, nullptr, c.flags);
        ASSERT_NE(doc, nullptr) << c.label;
        textfile_settext(doc, "x = 1");
        // Set after the text, so the "file only" row has a text in memory and still must not write
        // it.
        textfile_setembed(doc, c.embed);
        zov_test::dict_ptr d = zov_test::new_dict();
        textfile_appendtodictionary(doc, d.get());
        EXPECT_EQ(zov_test::describe_object(d.get()), c.expected) << c.label;
    }
}

TEST_F(TextFile, two_named_documents_share_the_textfile_dictionary)
{
    t_object *a = make(nullptr, "first");
    t_object *b = make(nullptr, "second");
    textfile_settext(a, "1");
    textfile_settext(b, "2");
    zov_test::dict_ptr d = zov_test::new_dict();
    textfile_appendtodictionary(a, d.get());
    textfile_appendtodictionary(b, d.get());
    // The repeated save must replace "1" with "3" under "first" and leave the entries of "second"
    // as they were.
    textfile_settext(a, "3");
    textfile_appendtodictionary(a, d.get()); // a second save rewrites its own entries
    EXPECT_EQ(zov_test::describe_object(d.get()),
              "{textfile:{first:{text:'3', filename:sym:, flags:0, embed:1, autowatch:1}, "
              "second:{text:'2', filename:sym:, flags:0, embed:1, autowatch:1}}}");
}

TEST_F(TextFile, a_saved_document_comes_back_from_the_patcher_dictionary)
{
    // The flag is given here but not to the restored document, so finding it there proves that it
    // came from the dictionary.
    t_object *saved = make(nullptr, "code", nullptr, TEXTFILE_FLAG_EXPLICIT_EMBED);
    textfile_settext(saved, "let a = 2;");
    // Differs from the default of 1, so the 0 read back cannot be a starting value.
    textfile_setautowatch(saved, 0);
    zov_test::dict_ptr d = zov_test::new_dict();
    textfile_appendtodictionary(saved, d.get());

    t_object *restored = make(nullptr, "code", d.get());
    EXPECT_STREQ(textfile_gettext(restored), "let a = 2;");
    EXPECT_EQ(textfile_embedisexplicit(restored), 1);
    EXPECT_EQ(textfile_getembed(restored), 1);
    EXPECT_EQ(textfile_getautowatch(restored), 0);

    t_object *other = make(nullptr, "othername", d.get());
    EXPECT_EQ(textfile_gettext(other), nullptr) << "a name missing from the dictionary reads nothing";
    // With no entries under its name the document keeps its defaults, and the 0 saved for "code"
    // does not leak into it.
    EXPECT_EQ(textfile_getautowatch(other), 1);
}

TEST_F(TextFile, a_file_backed_document_reads_embed_only_when_embedding_is_explicit)
{
    struct {
        long flags;
        char expected;
    } cases[] = {{0, 0}, {TEXTFILE_FLAG_EXPLICIT_EMBED, 1}};
    // Both dictionaries say embed 1. With flags 0 the entry is ignored and the document ends at 0,
    // because it has a file; with the explicit flag the 1 is taken. The text is read either way.
    for (const auto &c : cases) {
        zov_test::dict_ptr d = zov_test::new_dict();
        t_dictionary *tf = dictionary_new();
        dictionary_appendstring(tf, gensym("text"), "old");
        dictionary_appendlong(tf, gensym("flags"), c.flags);
        dictionary_appendlong(tf, gensym("embed"), 1);
        dictionary_appenddictionary(d.get(), gensym("textfile"), &tf->d_obj);
        t_object *doc = make("file.js", nullptr, d.get());
        EXPECT_EQ(textfile_getembed(doc), c.expected) << c.flags;
        EXPECT_STREQ(textfile_gettext(doc), "old");
    }
}

TEST_F(TextFile, a_temporary_document_made_from_a_dictionary_writes_its_text_to_the_file)
{
    t_object *saved = make(nullptr, nullptr, nullptr, TEXTFILE_FLAG_TEMPFILE);
    textfile_settext(saved, "restored text");
    zov_test::dict_ptr d = zov_test::new_dict();
    textfile_appendtodictionary(saved, d.get());
    // Reads the saved text but gets a temporary file of its own, as the dictionary of a temporary
    // document carries no file name.
    t_object *doc = make(nullptr, nullptr, d.get(), TEXTFILE_FLAG_TEMPFILE);
    // Equal names give the same symbol, so different pointers mean different file names.
    EXPECT_NE(textfile_getfilename(doc), textfile_getfilename(saved));
    EXPECT_EQ(zov_test::read_file(posix(doc)), "restored text");
    EXPECT_EQ(owner->calls->size(), 0u) << "nothing is told before the document is ready";
}

TEST_F(TextFile, the_class_constructor_reads_its_arguments_from_one_dictionary)
{
    zov_test::dict_ptr args = zov_test::new_dict();
    dictionary_appendobject(args.get(), gensym("owner"), &owner->ob);
    dictionary_appendsym(args.get(), gensym("syntax"), gensym("lua"));
    dictionary_appendsym(args.get(), gensym("filename"), gensym("made.lua"));
    dictionary_appendlong(args.get(), gensym("flags"), TEXTFILE_FLAG_EXPLICIT_EMBED);
    auto *doc = static_cast<t_object *>(object_new(gensym("nobox"), gensym("textfile"), args.get()));
    // Takes the entry out without freeing the object; otherwise releasing args would free the
    // owner as well. It comes after object_new, which still needs the entry, and before the
    // assertion, so that a failure there cannot skip it.
    dictionary_chuckentry(args.get(), gensym("owner")); // the fixture frees it
    ASSERT_NE(doc, nullptr);
    // object_new was called directly, so the document has to be handed to the fixture to be freed.
    docs.push_back(doc);
    EXPECT_STREQ(textfile_getfilename(doc)->s_name, "made.lua");
    EXPECT_EQ(textfile_embedisexplicit(doc), 1);
    // The method answers through the pointer. Symbols are unique per name, so comparing pointers
    // is enough.
    t_symbol *syntax = nullptr;
    object_method(doc, gensym("getsyntax"), &syntax);
    EXPECT_EQ(syntax, gensym("lua"));
}

TEST_F(TextFile, attributes_embed_and_autowatch_set_the_document)
{
    t_object *doc = make("a.js");
    // The attribute and the textfile functions work on the same setting: a value set through one
    // must be seen through the other.
    object_attr_setchar(doc, gensym("embed"), 0);
    EXPECT_EQ(textfile_getembed(doc), 0);
    EXPECT_EQ(object_attr_getchar(doc, gensym("embed")), 0);
    object_attr_setchar(doc, gensym("autowatch"), 0);
    EXPECT_EQ(textfile_getautowatch(doc), 0);
}

TEST(TextFileSuffix, a_suffix_is_added_unless_the_name_already_ends_with_it)
{
    // These tests run without a fixture, so the kernel has to be set up before the first gensym.
    zov_test::kernel_init();
    struct {
        const char *name;
        const char *suffix;
        const char *expected;
    } cases[] = {
        {"patch", ".js", "patch.js"},   {"patch.js", ".js", "patch.js"}, {"none", ".js", "none"},
        {"", ".js", ""},                {"patch.JS", ".js", "patch.JS.js"}, // compared exactly
        {"patch.txt", ".js", "patch.txt.js"},
    };
    for (const auto &c : cases) {
        t_symbol *in = gensym(c.name);
        t_symbol *out = textfile_enforcesuffix(in, c.suffix);
        EXPECT_STREQ(out->s_name, c.expected) << c.name;
        // When nothing is added, the input symbol itself is returned, so callers can compare
        // pointers to see whether the name changed.
        if (!std::strcmp(c.name, c.expected)) {
            EXPECT_EQ(out, in) << "the same symbol comes back";
        }
    }
    // Null passes through, just as "" and "none" do in the table: where there is no name, no
    // suffix is added.
    EXPECT_EQ(textfile_enforcesuffix(nullptr, ".js"), nullptr);
    std::string longname(2100, 'a');
    // 2100 characters plus 3 for the suffix make 2103, but the result is cut to 2047, so an
    // overlong name loses its end.
    EXPECT_EQ(std::strlen(textfile_enforcesuffix(gensym(longname.c_str()), ".js")->s_name), 2047u);
}

TEST(TextFileSuffix, from_a_list_any_listed_suffix_keeps_the_name)
{
    zov_test::kernel_init();
    // The empty entry must be passed over. Each name ends with an empty string, so if it counted,
    // "a" and "a.md" would come back unchanged instead of gaining ".lua".
    const char *suffixes[] = {".txt", "", ".js"};
    struct {
        const char *name;
        const char *expected;
    } cases[] = {{"a.txt", "a.txt"}, {"a.js", "a.js"}, {"a", "a.lua"}, {"a.md", "a.md.lua"}, {"none", "none"}};
    for (const auto &c : cases)
        EXPECT_STREQ(textfile_enforcesuffixfromlist(gensym(c.name), ".lua", 3, suffixes)->s_name, c.expected)
            << c.name;
    // With a count of 0 the list is not looked at and may be null; the default suffix is simply
    // added.
    EXPECT_STREQ(textfile_enforcesuffixfromlist(gensym("a"), ".lua", 0, nullptr)->s_name, "a.lua");
}

}
