/*
 * Drives a text document together with its editor window: opening, closing, saving, error alerts
 * and freeing. The tests make a document, send it messages by name, and compare its text, dirty
 * state and record with what is expected. The shared owner object carries the other half of each
 * check: its answer fields decide what the hooks reply, and its calls list records the hooks in
 * order. Order matters, since an editor exists only after "open", and "okclose" can change the
 * document's text before "wclose" settles what is kept.
 */
#include "support/builtin_tables.h"
#include "core/sched/timing/sched_poll.h"
#include "patcher/documents/textfile_internal.h"
#include "support/console_capture.h"
#include "support/file_tree.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/temp_home.h"
#include "support/text_owner.h"
#include "ui/text/jed_window.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/path.h"
#include "zov/sched.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using calls = std::vector<std::string>;

class TextFileEditor : public zov_test::text_document_test {
protected:
    // A document whose file was read, so that it is file-backed.
    t_object *make_filebacked(const char *text)
    {
        // The file has to exist before the read below. Its folder id travels in the atom, so the
        // file is found without the search path, which this fixture does not set.
        zov_test::write_file(files / "doc.txt", text);
        t_object *doc = make("doc.txt");
        t_atom where;
        atom_setlong(&where, zov_test::folder_id(files.path()));
        EXPECT_EQ(textfile_read(doc, gensym("doc.txt"), 1, &where), 0);
        // The read has already called the owner's didread hook. Clearing the list here lets tests
        // compare just the calls that their own steps cause.
        owner->calls->clear();
        return doc;
    }
    // Looks the editor up in the record on each call, so it gives null once the window is closed
    // and the new pointer after a reopening. A pointer kept from before a close must not be used
    // again.
    static t_object *editor(t_object *doc) { return textfile_record(doc)->editor; }
    // The user types: the editor holds new text and is dirty.
    static void edit(t_object *doc, const char *text)
    {
        // The text goes to the editor and not through textfile_settext, so the document still
        // holds its old text until a close or save takes the new one over. An open editor is
        // required, as the result of editor() is used unchecked.
        object_method(editor(doc), gensym("settext"), text, gensym("utf-8"));
        object_attr_setchar(editor(doc), gensym("dirty"), 1);
    }
    static short okclose(t_object *doc)
    {
        // -1 is none of the answers the tests expect, so a handler that writes nothing through the
        // pointer makes the comparison fail.
        short answer = -1;
        object_method(doc, gensym("okclose"), const_cast<char *>("Save changes?"), &answer);
        return answer;
    }

    // Lives as long as the fixture object, and GoogleTest runs TearDown before destroying that
    // object, so the folder is still there during teardown.
    zov_test::temp_folder files;
};

TEST_F(TextFileEditor, opening_makes_one_untitled_editor_with_the_text)
{
    t_object *doc = make(nullptr);
    textfile_settext(doc, "var x;");
    object_method(doc, gensym("open"));
    t_object *e = editor(doc);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(object_classname(e), gensym("jed"));
    EXPECT_EQ(object_attr_getsym(e, gensym("title")), gensym("Untitledjs"));
    EXPECT_EQ(object_attr_getchar(e, gensym("scratch")), 0);
    EXPECT_NE(object_attr_getchar(e, gensym("visible")), 0);
    EXPECT_EQ(zov_test::editor_text(editor(doc)), "var x;");

    // Hiding through the attribute leaves the editor in the record. The second "open" must
    // therefore return the same pointer; a different one would mean a second window for one
    // document.
    object_attr_setchar(e, gensym("visible"), 0);
    object_method(doc, gensym("open"));
    EXPECT_EQ(editor(doc), e) << "an open editor is shown again";
    EXPECT_NE(object_attr_getchar(e, gensym("visible")), 0);

    // The text has a single line, yet 12 comes back from the editor: the number is passed on
    // without being clipped to the line count.
    textfile_selectline(doc, 12);
    EXPECT_EQ(jed_selectedline(e), 12);
    // The dirty state belongs to the editor, so this round trip needs the open window; a document
    // without one reports 0.
    textfile_setdirty(doc, 1);
    EXPECT_EQ(textfile_getdirty(doc), 1);
}

TEST_F(TextFileEditor, closing_asks_only_for_a_modified_file_backed_document)
{
    struct {
        const char *label;
        bool filebacked;
        bool modified;
        // 0 means the user must be asked, 3 means the window may close without a question. Only
        // the third row, with both flags true, gives 0; an embedded text yields 3 even when
        // modified, because closing does not lose it.
        short expected;
    } cases[] = {
        {"embedded, modified", false, true, 3},
        {"embedded, unchanged", false, false, 3},
        {"file-backed, modified", true, true, 0},
        {"file-backed, unchanged", true, false, 3},
    };
    for (const auto &c : cases) {
        t_object *doc = c.filebacked ? make_filebacked("saved") : make(nullptr);
        object_method(doc, gensym("open"));
        if (c.modified)
            edit(doc, "edited");
        EXPECT_EQ(okclose(doc), c.expected) << c.label;
    }
}

TEST_F(TextFileEditor, closing_a_modified_embedded_editor_keeps_its_text_and_dirties_the_patcher)
{
    t_object *doc = make(nullptr);
    textfile_settext(doc, "before");
    object_method(doc, gensym("open"));
    edit(doc, "after");
    // No question is needed although the editor is dirty: the "wclose" below moves the embedded
    // text into the document.
    EXPECT_EQ(okclose(doc), 3);
    object_method(editor(doc), gensym("wclose"));
    EXPECT_EQ(editor(doc), nullptr);
    EXPECT_STREQ(textfile_gettext(doc), "after");
    // An embedded text is stored with the patcher, so the patcher now has something to save. The
    // calls that follow hold no didread, as taking over the user's own edits is not reported as a
    // read.
    EXPECT_EQ(owner->patcher->dirty, 1);
    EXPECT_EQ(*owner->calls, (calls{"okclose 3", "edclose"}));
}

TEST_F(TextFileEditor, closing_a_file_backed_editor_without_saving_restores_the_text)
{
    t_object *doc = make_filebacked("on disk");
    object_method(doc, gensym("open"));
    edit(doc, "unsaved edits");
    // The user would now be asked. Nothing is saved between this answer and "wclose", which
    // amounts to declining the save.
    EXPECT_EQ(okclose(doc), 0);
    EXPECT_STREQ(textfile_gettext(doc), "unsaved edits") << "taken over while the user is asked";
    // Without a save the document returns to the text of its file. The owner hears of it through
    // didread before edclose, so it already has the restored text when the editor goes.
    object_method(editor(doc), gensym("wclose"));
    EXPECT_STREQ(textfile_gettext(doc), "on disk");
    EXPECT_EQ(owner->patcher->dirty, 0);
    EXPECT_EQ(*owner->calls, (calls{"okclose 0", "didread on disk", "edclose"}));
}

TEST_F(TextFileEditor, the_owner_may_refuse_to_close)
{
    // An unchanged embedded document would answer 3, so the 4 seen below can come only from the
    // owner.
    owner->okclose_answer = 4;
    t_object *doc = make(nullptr);
    object_method(doc, gensym("open"));
    EXPECT_EQ(okclose(doc), 4);
    // The window stays open after a refusal, so the closing mark must be off again; left on, the
    // record would describe a close that is not going on.
    EXPECT_EQ(textfile_record(doc)->closing, 0);
}

TEST_F(TextFileEditor, a_refused_save_undoes_the_take_over)
{
    t_object *doc = make_filebacked("saved");
    object_method(doc, gensym("open"));
    edit(doc, "");
    // The answer is a short inside a pointer-sized result, so the mask keeps the low 16 bits and
    // ignores the rest.
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(doc, gensym("edcansave"), nullptr, nullptr, "doc.txt",
                                                        nullptr)) & 0xffff,
              1)
        << "an empty editor text saves without asking the owner";
    EXPECT_EQ(owner->calls->size(), 0u);

    // This accepted save makes "new text" the document's text, and so the value that the refused
    // save further down has to return to.
    edit(doc, "new text");
    owner->edcansave_answer = 1;
    object_method(doc, gensym("edcansave"), nullptr, nullptr, "doc.txt", nullptr);
    EXPECT_STREQ(textfile_gettext(doc), "new text");

    edit(doc, "refused text");
    // The editor's text is taken over before the owner is asked. On a 0 the document goes back
    // from "refused text" to "new text" and didread passes the restored text to the owner, which
    // is why the list ends with that call.
    owner->edcansave_answer = 0;
    auto answer = reinterpret_cast<t_ptr_int>(object_method(doc, gensym("edcansave"), nullptr, nullptr, "doc.txt",
                                                           nullptr));
    EXPECT_EQ(answer & 0xffff, 0);
    EXPECT_STREQ(textfile_gettext(doc), "new text");
    EXPECT_EQ(*owner->calls, (calls{"edcansave doc.txt", "edcansave doc.txt", "didread new text"}));
}

TEST_F(TextFileEditor, edsave_and_the_file_types_are_the_owners_to_answer)
{
    // Unused arguments default to null, so one helper can send selectors with none or with three.
    auto answer = [](t_object *doc, const char *selector, void *a = nullptr, void *b = nullptr, void *c = nullptr) {
        return reinterpret_cast<t_ptr_int>(object_method(doc, gensym(selector), a, b, c)) & 0xffff;
    };
    t_object *doc = make(nullptr);
    owner->edsave_answer = 1;
    // The folder number 5 travels in a pointer-sized argument. The recorded "edsave 5 f.js" shows
    // that both number and name reach the owner unchanged.
    EXPECT_EQ(answer(doc, "edsave", nullptr, reinterpret_cast<void *>(5), const_cast<char *>("f.js")), 1);
    EXPECT_EQ(answer(doc, "getfiletypelist"), 1);
    EXPECT_EQ(*owner->calls, (calls{"edsave 5 f.js", "getfiletypelist"}));

    // Made directly instead of through make, so no owner answers and the built-in replies show: 0
    // for edsave and the type list, 1 for edcansave, 3 for okclose. It is added to docs by hand
    // for the fixture to free.
    t_object *orphan = textfile_new(nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    docs.push_back(orphan);
    EXPECT_EQ(answer(orphan, "edsave"), 0) << "without the hook the editor writes the file";
    EXPECT_EQ(answer(orphan, "getfiletypelist"), 0);
    EXPECT_EQ(answer(orphan, "edcansave"), 1);
    short close = -1;
    object_method(orphan, gensym("okclose"), const_cast<char *>("?"), &close);
    EXPECT_EQ(close, 3);
}

TEST_F(TextFileEditor, saving_under_a_new_name_ends_temporary_mode)
{
    struct {
        long flags;
        // Embedding ends with temporary mode unless it was asked for explicitly: the temporary
        // flag alone gives 0, both flags together give 1.
        char embed_after;
    } cases[] = {{TEXTFILE_FLAG_TEMPFILE, 0}, {TEXTFILE_FLAG_TEMPFILE | TEXTFILE_FLAG_EXPLICIT_EMBED, 1}};
    for (const auto &c : cases) {
        t_object *doc = make(nullptr, nullptr, nullptr, c.flags);
        ASSERT_EQ(textfile_usetempfile(doc), 1);
        // "eddidsave" reports a save that has already happened, so the test puts the file in place
        // first.
        zov_test::write_file(files / "kept.js", "saved");
        short path = zov_test::folder_id(files.path());
        object_method(doc, gensym("eddidsave"), "kept.js", reinterpret_cast<void *>(static_cast<t_ptr_int>(path)));
        EXPECT_EQ(textfile_usetempfile(doc), 0) << c.flags;
        EXPECT_EQ(textfile_getautowatch(doc), 1);
        EXPECT_EQ(textfile_getembed(doc), c.embed_after);
        EXPECT_STREQ(textfile_getfilename(doc)->s_name, "kept.js");
        EXPECT_EQ(textfile_getpath(doc), path);
        // A temporary document has autowatch off. Its new file is watched from here on, so a
        // watcher must exist as well as the changed setting.
        EXPECT_NE(textfile_record(doc)->watcher, nullptr);
    }
    EXPECT_EQ(*owner->calls, (calls{"eddidsave kept.js", "eddidsave kept.js"}));
}

TEST_F(TextFileEditor, the_save_command_saves_an_embedded_text_into_the_patcher)
{
    t_object *doc = make(nullptr);
    object_method(doc, gensym("open"));
    edit(doc, "into the patcher");
    auto answer = reinterpret_cast<t_ptr_int>(object_method(doc, gensym("windsave")));
    // 0 says the document has dealt with the save itself, 1 that the editor is to write the file.
    EXPECT_EQ(answer, 0);
    EXPECT_STREQ(textfile_gettext(doc), "into the patcher");
    EXPECT_EQ(textfile_getdirty(doc), 0);
    EXPECT_EQ(owner->patcher->dirty, 1);
    EXPECT_EQ(*owner->calls, (calls{"didread into the patcher"}));

    // make_filebacked clears the owner's calls, so the check of the list has to stand before this
    // line.
    t_object *filebacked = make_filebacked("x");
    object_method(filebacked, gensym("open"));
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(filebacked, gensym("windsave"))), 1)
        << "the editor saves the file itself";
}

TEST_F(TextFileEditor, the_save_command_of_a_temporary_document_writes_its_file)
{
    t_object *doc = make(nullptr, nullptr, nullptr, TEXTFILE_FLAG_TEMPFILE);
    object_method(doc, gensym("open"));
    edit(doc, "temporary text");
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(doc, gensym("windsave"))), 0);
    char posix[MAX_PATH_CHARS];
    // A failed conversion must end the test here, because posix would otherwise be read without
    // having been filled.
    ASSERT_EQ(path_toabsolutesystempath(textfile_getpath(doc), textfile_getfilename(doc)->s_name, posix), 0);
    EXPECT_EQ(zov_test::read_file(posix), "temporary text");
}

TEST_F(TextFileEditor, wclose_from_another_thread_closes_on_the_main_thread)
{
    t_object *doc = make(nullptr);
    object_method(doc, gensym("open"));
    // Joining at once means the message has been fully delivered before the next check. The editor
    // is still there because the close was queued and not run on that thread.
    std::thread([doc] { object_method(doc, gensym("wclose")); }).join();
    EXPECT_NE(editor(doc), nullptr) << "not yet: deferred";
    // Runs the queue on the test's own thread, at most four times, so a close that never comes
    // fails the test instead of hanging it.
    for (int i = 0; i < 4 && editor(doc); ++i)
        sched_dequeue();
    EXPECT_EQ(editor(doc), nullptr);
    EXPECT_EQ(*owner->calls, (calls{"edclose"}));

    object_method(doc, gensym("open"));
    object_method(doc, gensym("wclose"));
    EXPECT_EQ(editor(doc), nullptr) << "at once on the main thread";
}

TEST_F(TextFileEditor, an_error_alert_either_keeps_the_window_or_posts_the_error)
{
    // Answers the alert with a preset button number and joins the strings it was given with "|". A
    // null third button becomes "(none)", since a std::string cannot be built from a null pointer.
    struct alert final : zov_test::wind_table {
        short answer = 0;
        std::string seen;
        short wind_advise_explain(t_object *, const char *message, const char *explanation, const char *b1,
                                 const char *b2, const char *b3) override
        {
            seen = std::string(message) + "|" + explanation + "|" + b1 + "|" + b2 + "|" + (b3 ? b3 : "(none)");
            return answer;
        }
    } table;
    t_object *doc = make(nullptr);
    zov_test::console_capture console;
    short close = 0;
    EXPECT_EQ(textfile_dialog_advise_errors(doc, "m", "e", "Cancel", "Close", "2 errors", &close), 2)
        << "no alert can be shown without the application";
    // The interface keeps pointing at this local object, so it has to be reset to null before the
    // test returns.
    set_wind_interface(&table);
    table.answer = 1;
    // Button 1 keeps the window: close becomes 4 and nothing is posted, so the "x" is absent from
    // the console texts below. Button 2 posts its error line instead.
    EXPECT_EQ(textfile_dialog_advise_errors(doc, "Errors", "Fix them?", "Cancel", "Close", "x", &close), 1);
    EXPECT_EQ(close, 4);
    EXPECT_EQ(table.seen, "Errors|Fix them?|Cancel|Close|(none)");
    table.answer = 2;
    EXPECT_EQ(textfile_dialog_advise_errors(doc, "m", "e", "Cancel", "Close", "3 errors", &close), 2);
    set_wind_interface(nullptr);
    EXPECT_EQ(console.texts(), (std::vector<std::string>{"2 errors\n", "3 errors\n"}));
}

TEST_F(TextFileEditor, freeing_the_document_frees_its_open_editor)
{
    t_object *doc = make(nullptr);
    textfile_settext(doc, "text");
    object_method(doc, gensym("open"));
    ASSERT_NE(editor(doc), nullptr);
    object_free(doc);
    // The document was freed by hand above; leaving it in the list would have the fixture free it
    // a second time.
    docs.clear();
    // The editor hands its final text over as it goes.
    EXPECT_EQ(*owner->calls, (std::vector<std::string>{"edclose"}));
}

}
