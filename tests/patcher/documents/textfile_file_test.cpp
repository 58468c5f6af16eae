/*
 * Checks how a text document finds, reads, writes and watches its file. The base fixture here puts
 * one temporary folder on the search path, and a read then goes by name, by folder id or through
 * the open dialog, with the owner's didread hook recording the text that arrives. Failures are
 * checked by return value and by the console lines they post. The watching tests work with two
 * clocks: file events come in real time, while the scheduler is driven by hand, so a test first
 * waits for the event and then advances the driver.
 */
#include "support/builtin_tables.h"
#include "patcher/documents/textfile_internal.h"
#include "platform/folderwatch/folderwatch.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/sched_driver.h"
#include "support/search_path.h"
#include "support/temp_home.h"
#include "support/text_owner.h"
#include "ui/text/jed_window.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/textfile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utime.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using calls = std::vector<std::string>;

class TextFileFile : public zov_test::text_document_test {
protected:
    // The search path holds just this folder, so a file in another temporary folder cannot be
    // found by name alone; several tests depend on that.
    void SetUp() override { zov_test::search_path_set({files.path()}); }
    void TearDown() override
    {
        // The base teardown runs while the search path is still set. The path is emptied
        // afterwards because it is not part of the fixture and would carry over into later tests.
        text_document_test::TearDown();
        zov_test::search_path_set({});
    }
    // Writes the file with a whole-second modification time of its own.
    void write(const std::string &name, const std::string &text, time_t mtime)
    {
        zov_test::write_file(files / name, text);
        // Has to follow the write, which sets the time to now. Tests pass times 100 seconds apart,
        // so two versions written within the same second still differ.
        utimbuf times{mtime, mtime};
        ::utime((files / name).c_str(), &times);
    }

    zov_test::temp_folder files;
};

TEST_F(TextFileFile, reading_by_name_finds_the_file_on_the_search_path_and_leaves_embedding)
{
    // Mixes both kinds of line break. The 15 characters on disk become 14 in the document, as the
    // "\r" is dropped.
    write("notes.txt", "line 1\r\nline 2\n", 1000000);
    t_object *doc = make(nullptr);
    ASSERT_EQ(textfile_read(doc, gensym("notes.txt"), 0, nullptr), 0);
    EXPECT_STREQ(textfile_gettext(doc), "line 1\nline 2\n") << "native line breaks";
    EXPECT_STREQ(textfile_getfilename(doc)->s_name, "notes.txt");
    EXPECT_EQ(textfile_getpath(doc), zov_test::folder_id(files.path()));
    // A new document starts with embed 1; reading a file by name turns it off, since the text now
    // belongs to the file.
    EXPECT_EQ(textfile_getembed(doc), 0);
    EXPECT_EQ(*owner->calls, (calls{"didread line 1\nline 2\n"}));

    write("notes.txt", "", 1000100);
    // Uses the name and folder stored by the first read. The result is an empty string and not
    // null, which is what a document without any text gives.
    EXPECT_EQ(textfile_readagain(doc), 0);
    EXPECT_STREQ(textfile_gettext(doc), "") << "an empty file gives the empty text";
}

TEST_F(TextFileFile, a_name_without_suffix_takes_the_first_listed_suffix_that_names_a_file)
{
    write("script.js", "a", 1000000);
    // The explicit length 8 is needed because the data begins with a zero byte; built from the
    // literal alone, the string would be empty.
    write("lib", std::string("\x00\x01\x02\x03\x04\x05\x06\x07", 8), 1000000); // not text
    write("lib.js", "with suffix", 1000000);
    write("plain.txt", "text", 1000000);
    // Must stay unread: "plain.txt" names a text file as it stands, so no suffix is tried on it.
    write("plain.txt.js", "never", 1000000);
    *owner->suffixes = {".lua", ".js"};
    struct {
        const char *name;
        const char *found;
        const char *text;
    } cases[] = {
        {"script", "script.js", "a"},
        {"lib", "lib.js", "with suffix"}, // found, but not as a text file
        {"plain.txt", "plain.txt", "text"},
    };
    for (const auto &c : cases) {
        t_object *doc = make(nullptr);
        // For "script" no such file exists, "script.lua" is missing too, and "script.js" is taken.
        // For "lib" the bare file exists but is not text, so the search goes on to "lib.js".
        ASSERT_EQ(textfile_read(doc, gensym(c.name), 0, nullptr), 0) << c.name;
        EXPECT_STREQ(textfile_getfilename(doc)->s_name, c.found);
        EXPECT_STREQ(textfile_gettext(doc), c.text);
    }
    // The buffer is both input and output and needs the full path size, because a found name may
    // be longer than the one asked for. On failure neither it nor path is touched, so "nothing"
    // and 77 survive.
    char name[MAX_PATH_CHARS] = "nothing";
    short path = 77;
    EXPECT_NE(textfile_locatefile(make(nullptr), name, &path), 0);
    EXPECT_STREQ(name, "nothing");
    EXPECT_EQ(path, 77);
}

TEST_F(TextFileFile, a_missing_file_keeps_embedded_text_and_is_reported_otherwise)
{
    zov_test::console_capture console;
    t_object *embedded = make("gone.js");
    textfile_settext(embedded, "kept");
    // The read succeeds although no file exists: the document embeds its text, and didread passes
    // "kept" to the owner as if it had been read.
    EXPECT_EQ(textfile_read(embedded, gensym("gone.js"), 0, nullptr), 0);
    EXPECT_STREQ(textfile_gettext(embedded), "kept");
    EXPECT_EQ(*owner->calls, (calls{"didread kept"}));

    t_object *empty = make("gone.js");
    EXPECT_EQ(textfile_read(empty, gensym("gone.js"), 0, nullptr), -1) << "nothing embedded to fall back on";

    t_object *filebacked = make("gone.js");
    // With embedding off there is no fallback, so the missing file makes the read fail.
    textfile_setembed(filebacked, 0);
    EXPECT_EQ(textfile_read(filebacked, gensym("gone.js"), 0, nullptr), -1);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"can't find file gone.js"}));
    // The console row carries the owner and not the document, so the message is tied to the object
    // the user knows.
    EXPECT_EQ(console.rows()[0].object, &owner->ob);
}

TEST_F(TextFileFile, read_failures_post_their_message_for_the_owner)
{
    write("bad.txt", "syntax error", 1000000);
    zov_test::console_capture console;
    // The file itself loads. It is the owner's nonzero answer to didread that turns the result
    // into -1 and posts the "error(s) in file" line.
    owner->didread_answer = 3;
    t_object *doc = make(nullptr);
    EXPECT_EQ(textfile_read(doc, gensym("bad.txt"), 0, nullptr), -1);
    EXPECT_STREQ(textfile_gettext(doc), "syntax error") << "the text stays for the owner to show";
    // Back to 0, so that the failures below come from the file and not from the owner.
    owner->didread_answer = 0;
    EXPECT_EQ(textfile_readfile(doc, "absent.txt", zov_test::folder_id(files.path())), -1);
    // Without a name there is nothing to report: this call and the readagain below fail silently,
    // so four failures leave two console lines.
    EXPECT_EQ(textfile_readfile(doc, nullptr, 0), -1);
    EXPECT_EQ(textfile_readagain(make(nullptr)), -1) << "no file";
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"error(s) in file bad.txt", "error reading absent.txt\n"}));
}

TEST_F(TextFileFile, without_a_name_the_open_dialog_asks_and_a_cancel_reads_nothing)
{
    struct chooser final : zov_test::dialog_table {
        uint32_t key = 0;
        std::string file;
        short path = 0;
        void dialog_setkey(uint32_t k) override { key = k; }
        short open_dialog(char *name, short *p, uint32_t *type, const uint32_t *types, short count) override
        {
            // An empty file name plays the user pressing cancel, reported as 1; the outputs are
            // then left alone.
            if (file.empty())
                return 1;
            EXPECT_EQ(count, 1);
            EXPECT_EQ(types[0], 0x54455854u);
            // The caller's buffer holds MAX_PATH_CHARS, so a longer name would be cut and still
            // terminated.
            std::snprintf(name, MAX_PATH_CHARS, "%s", file.c_str());
            *p = path;
            *type = types[0];
            return 0;
        }
    } dialog;
    t_object *doc = make(nullptr);
    EXPECT_EQ(textfile_read(doc, nullptr, 0, nullptr), -1) << "the built-in dialog cancels";
    set_dialog_interface(&dialog);
    // "none" counts as no name, like null above and the empty symbol below. The file is not set
    // yet, so the dialog cancels; the recorded key shows that it was reached.
    EXPECT_EQ(textfile_read(doc, gensym("none"), 0, nullptr), -1);
    EXPECT_EQ(dialog.key, 0x54464f44) << "'TFOD'";
    // Lies outside the search path, so the file can be found only through the folder the dialog
    // returns.
    zov_test::temp_folder elsewhere;
    zov_test::write_file(elsewhere / "chosen.txt", "picked");
    dialog.file = "chosen.txt";
    dialog.path = zov_test::folder_id(elsewhere.path());
    EXPECT_EQ(textfile_read(doc, gensym(""), 0, nullptr), 0);
    // The interface points at a local object and must be detached before the test ends.
    set_dialog_interface(nullptr);
    EXPECT_STREQ(textfile_gettext(doc), "picked");
    EXPECT_EQ(textfile_getpath(doc), dialog.path);
}

TEST_F(TextFileFile, an_integer_argument_names_the_folder_and_skips_the_search)
{
    zov_test::temp_folder elsewhere;
    zov_test::write_file(elsewhere / "only-here.txt", "found");
    t_object *doc = make(nullptr);
    // The same name fails without the argument and succeeds with it, so the folder id alone makes
    // the difference.
    EXPECT_EQ(textfile_read(doc, gensym("only-here.txt"), 0, nullptr), -1);
    t_atom where;
    atom_setlong(&where, zov_test::folder_id(elsewhere.path()));
    EXPECT_EQ(textfile_read(doc, gensym("only-here.txt"), 1, &where), 0);
    EXPECT_STREQ(textfile_gettext(doc), "found");
}

TEST_F(TextFileFile, a_template_gives_its_text_but_not_its_file)
{
    write("template.txt", "// template", 1000000);
    t_object *doc = make(nullptr);
    EXPECT_EQ(textfile_loadtemplate(doc, gensym("template.txt")), 0);
    EXPECT_STREQ(textfile_gettext(doc), "// template");
    // Unlike a read, loading a template leaves the document unnamed and embedded, so a later save
    // cannot overwrite the template.
    EXPECT_EQ(textfile_getfilename(doc), nullptr);
    EXPECT_EQ(textfile_getembed(doc), 1);
    EXPECT_EQ(textfile_loadtemplate(doc, gensym("missing.txt")), -1);
}

TEST_F(TextFileFile, writing_replaces_the_files_text_and_reports_a_file_it_cannot_open)
{
    // At 22 characters the old text is longer than "new", so any remainder left in the file would
    // show in the comparison.
    write("out.txt", "a much longer old text", 1000000);
    t_object *doc = make(nullptr);
    ASSERT_EQ(textfile_read(doc, gensym("out.txt"), 0, nullptr), 0);
    textfile_settext(doc, "new");
    EXPECT_EQ(textfile_writetexttofile(doc), 0);
    EXPECT_EQ(zov_test::read_file(files / "out.txt"), "new");

    zov_test::console_capture console;
    t_object *lost = make(nullptr);
    EXPECT_NE(textfile_writetexttofile(lost), 0);
    // Opening fails because the folder does not exist. The message quotes the name as given, while
    // the document without one is reported as "<unknown>".
    textfile_setfilename(lost, gensym("no/such/folder.txt"));
    EXPECT_NE(textfile_writetexttofile(lost), 0);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"couldn't open <unknown> for writing",
                                                         "couldn't open no/such/folder.txt for writing"}));
}

// What the watcher tells, sent as it sends it: the file's name and folder.
TEST_F(TextFileFile, a_change_told_with_the_files_name_is_read_even_into_an_empty_text)
{
    // Only the name tells the rows apart: "emptied.txt" matches the document's file and brings in
    // "filled", whereas the empty name matches nothing and the text stays empty.
    const struct {
        const char *told;
        const char *text;
    } cases[] = {
        {"emptied.txt", "filled"},
        {"", ""},
    };
    for (const auto &c : cases) {
        // Each row starts again from an empty file, as the previous one left "filled" in it.
        write("emptied.txt", "", 1000000);
        t_object *doc = make(nullptr);
        ASSERT_EQ(textfile_read(doc, gensym("emptied.txt"), 0, nullptr), 0);
        ASSERT_STREQ(textfile_gettext(doc), "");
        write("emptied.txt", "filled", 1000100);
        object_method(doc, gensym("filechanged"), c.told,
                      reinterpret_cast<void *>(static_cast<t_ptr_int>(textfile_getpath(doc))));
        EXPECT_STREQ(textfile_gettext(doc), c.text) << c.told;
    }
}

class TextFileWatch : public TextFileFile {
protected:
    // Events come in real time: wait until the reader thread passed one on.
    void change(const std::string &name, const std::string &text, time_t mtime)
    {
        // Sampled before the write; taken afterwards, the count could already include the event
        // and the loop would wait for another.
        long before = platform_folderwatch_events();
        write(name, text, mtime);
        // Waits at most 1000 times 5 ms, about 5 seconds, and stops at the first new event.
        for (int i = 0; i < 1000 && platform_folderwatch_events() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // A fatal failure leaves just this helper, and the calling test carries on with its next
        // line.
        ASSERT_GT(platform_folderwatch_events(), before);
        // The loop ends at the first event, but write touches the file twice, for its contents and
        // for its time. The pause leaves room for what follows.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    zov_test::sched_driver driver;
};

TEST_F(TextFileWatch, an_outside_change_reaches_an_open_editor_only_when_the_text_differs)
{
    write("watched.txt", "one", 1000000);
    t_object *doc = make(nullptr);
    // Starts the driven clock at zero before the read, so the times passed to the driver later
    // have a known origin.
    driver.settime(0);
    ASSERT_EQ(textfile_read(doc, gensym("watched.txt"), 0, nullptr), 0);
    object_method(doc, gensym("open"));
    t_object *editor = textfile_record(doc)->editor;
    ASSERT_NE(editor, nullptr);
    // Drops the didread of the first read, leaving the list to the outside changes.
    owner->calls->clear();

    change("watched.txt", "two", 1000100);
    driver.advance(1100);
    EXPECT_EQ(*owner->calls, (calls{"didread two"}));
    EXPECT_EQ(owner->patcher->dirty, 1);
    EXPECT_EQ(zov_test::editor_text(editor), "two");
    // Serves as a marker: giving the editor a text clears it, so a 1 after the next change proves
    // that the editor was not touched.
    textfile_setdirty(doc, 1);

    // The same text again: read, but the editor (and its edits) left alone.
    change("watched.txt", "two", 1000200);
    driver.advance(2200);
    EXPECT_EQ(*owner->calls, (calls{"didread two", "didread two"}));
    EXPECT_EQ(textfile_getdirty(doc), 1);

    change("watched.txt", "three", 1000300);
    driver.advance(3300);
    EXPECT_EQ(textfile_getdirty(doc), 0) << "the editor was given the new text";
    EXPECT_EQ(zov_test::editor_text(editor), "three");

    // The next step uses write and not change, because change would wait its full 5 seconds for an
    // event and then fail. The fixed 50 ms gives an unwanted event time to show up.
    textfile_setautowatch(doc, 0);
    write("watched.txt", "four", 1000400);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    driver.advance(4400);
    EXPECT_STREQ(textfile_gettext(doc), "three") << "no watcher once autowatch is off";
}

}
