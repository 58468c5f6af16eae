/*
 * Drives the text editor object in its form without a window, by sending it the messages its
 * client, the menus and the font panel send, then reading back its text and attributes. The
 * fixture starts the kernel and registers the editor class once, and gives each test a new client
 * that counts the closing message. Most tests make an editor owned by that client and free it
 * before the client goes. Two helpers look outside a single editor: one collects the registered
 * editors, so that a newly opened one can be told from the rest, the other reads the shipped
 * interface file for its menu commands.
 */
#include "ui/text/jed_record.h"
#include "ui/text/jed_window.h"

#include "ui/inspector/gui/fontpanel.h"

#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "support/path_helpers.h"
#include "support/text_owner.h"
#include "zov/atomarray.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/class_commands.h"
#include "zov/atom.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/clipboard.h"
#include "zov/dispatch.h"
#include "zov/jed.h"
#include "zov/object.h"
#include "zov/registration.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// A client that counts the editor's "edclose".
struct client {
    t_object ob;
    long closes;
};

long client_edclose(client *x, void *, void *)
{
    ++x->closes;
    return 0;
}

// The class is made on the first call and kept in a local static, so later tests reuse it and its
// name is registered just once.
client *client_new()
{
    static t_class *c = [] {
        t_class *k = class_new("i21jedclient", nullptr, nullptr, sizeof(client), nullptr, 0);
        class_addmethod(k, fn_cast<method>(client_edclose), "edclose", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return static_cast<client *>(object_alloc(c));
}

// "paste" as the menu sends it.
void paste(t_object *e)
{
    t_atom rv;
    object_method_typed(e, gensym("paste"), 0, nullptr, &rv);
}

// The client is freed in TearDown, after the test body. An editor sends its final message to the
// client while it is freed, so a test has to be rid of its editor before it returns.
class Jed : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        jed_initclass();
    }
    void TearDown() override { object_free(owner); }
    t_object *make() { return static_cast<t_object *>(object_new(gensym("nobox"), gensym("jed"), owner)); }

    // gtest builds a new fixture for each test, after SetUpTestSuite has run, so the kernel is up
    // before client_new registers its class, and the close count is never shared between tests.
    client *owner = client_new();
};

TEST_F(Jed, keeps_the_text_its_client_sets_and_hands_out_copies)
{
    t_object *e = make();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(zov_test::editor_text(e), "");
    EXPECT_NE(object_attr_getchar(e, gensym("visible")), 0) << "made by its client, it shows at once";
    // Set by hand first: without this the 0 read after settext would prove nothing, since it could
    // be the starting value.
    object_attr_setchar(e, gensym("dirty"), 1);
    object_method(e, gensym("settext"), "first", gensym("utf-8"));
    EXPECT_EQ(zov_test::editor_text(e), "first");
    EXPECT_EQ(object_attr_getchar(e, gensym("dirty")), 0) << "a text set by the client is not an edit";
    object_method(e, gensym("openwindow"));
    EXPECT_NE(object_attr_getchar(e, gensym("visible")), 0) << "shown, though nothing is drawn";
    EXPECT_EQ(object_attr_getobj(e, gensym("wind")), nullptr) << "no window in this form";
    // The text has a single line, yet 7 is read back as 7: this form keeps the number as given and
    // does not fit it to the text.
    object_method(e, gensym("selectline"), reinterpret_cast<void *>(static_cast<t_ptr_int>(7)));
    EXPECT_EQ(jed_selectedline(e), 7);
    object_free(e);
    EXPECT_EQ(owner->closes, 1) << "the owner takes the final text";
}

TEST_F(Jed, inserted_text_goes_to_the_end_and_is_an_edit)
{
    t_object *e = make();
    object_method(e, gensym("inserttext"), "one\n", gensym("utf-8"));
    EXPECT_EQ(zov_test::editor_text(e), "one\n") << "into an editor without text";
    // Replaces the "one\n" above and clears the dirty mark, so the 1 checked at the end can only
    // come from the insertion that follows.
    object_method(e, gensym("settext"), "first ", gensym("utf-8"));
    object_method(e, gensym("inserttext"), "second", gensym("utf-8"));
    EXPECT_EQ(zov_test::editor_text(e), "first second");
    EXPECT_EQ(object_attr_getchar(e, gensym("dirty")), 1);
    object_free(e);
}

TEST_F(Jed, closing_the_window_tells_the_client_and_frees_the_editor)
{
    t_object *e = make();
    object_method(e, gensym("settext"), "text", gensym("utf-8"));
    // The editor is gone after this message, so e must not be used or freed again here. The count
    // of 1 also shows that the client is told once, not once for the closing and again for the
    // freeing.
    object_method(e, gensym("wclose"));
    EXPECT_EQ(owner->closes, 1);
}

TEST_F(Jed, paste_inserts_the_clipboard_text)
{
    t_object *e = make();
    object_method(e, gensym("settext"), "before ", gensym("utf-8"));
    const std::string text = "pasted\ntext";
    systemclip_puttext(text.data(), static_cast<t_ptr_size>(text.size()));
    paste(e);
    EXPECT_EQ(zov_test::editor_text(e), "before pasted\ntext");
    EXPECT_EQ(object_attr_getchar(e, gensym("dirty")), 1);
    // An empty clipboard is no edit.
    object_method(e, gensym("settext"), "kept", gensym("utf-8"));
    // No text and a size of 0 empty the clipboard. The settext before it has cleared the dirty
    // mark, so a paste that wrongly counted as an edit would show as 1 below.
    systemclip_puttext(nullptr, 0);
    paste(e);
    EXPECT_EQ(zov_test::editor_text(e), "kept");
    EXPECT_EQ(object_attr_getchar(e, gensym("dirty")), 0);
    object_free(e);
}

// The jeds registered in "nobox", by their registered names.
std::set<t_object *> open_jeds()
{
    long n = 0;
    t_symbol **names = nullptr;
    std::set<t_object *> out;
    // Fills names with an array that this function has to release. The array holds names only;
    // each object is looked up on its own, and a name that no longer finds one is skipped.
    object_register_getnames(gensym("nobox"), &n, &names);
    for (long i = 0; i < n; ++i) {
        auto *o = static_cast<t_object *>(object_findregistered(gensym("nobox"), names[i]));
        // Other classes register in the same name space, the test's client class among them, so
        // the class name decides what counts. Symbols are unique, so comparing pointers is enough.
        if (o && object_classname(o) == gensym("jed"))
            out.insert(o);
    }
    sysmem_freeptr(names);
    return out;
}

TEST_F(Jed, files_open_as_text_in_their_encoding)
{
    const short folder = zov_test::folder_id((zov_test::fixtures_root() / "text").string());
    const struct {
        const char *file;
        long result;
        std::string text;  // the start of the text shown
        const char *syntax;
        bool named = true; // the window names the file (else it is untitled)
    } cases[] = {
        {"utf8.txt", 0, "caf\xc3\xa9 \xe2\x82\xac\n", ""},
        {"macroman.txt", 0, "caf\xc3\xa9\n", ""},
        {"crlf.js", 0, "var a;\nvar b;\n", ".js"}, // read as text: line feeds
        {"nul.txt", -1, "", ""},
        // An old binary patcher is shown as its message text; a suffix that a
        // text file may carry keeps its name, another one is saved under a new name.
        {"old.pat", 0, "#N vpatcher 10 10 200 200;", ""},
        {"old.zvb", 0, "#N vpatcher 10 10 200 200;", "", false},
    };
    // jed_openfile returns a result code and not the editor, so each case compares the registered
    // editors before and after the call. The one left over is the new one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const std::set<t_object *> before = open_jeds();
        zov_test::console_capture console;
        EXPECT_EQ(jed_openfile(c.file, folder), c.result);
        std::set<t_object *> after = open_jeds();
        for (t_object *o : before)
            after.erase(o);
        // This holds for the refused file too: with nul.txt the result is -1, but an editor is
        // still opened and has to be freed like the others.
        ASSERT_EQ(after.size(), 1u);
        t_object *e = *after.begin();
        // Compares no more bytes than the case lists. For old.pat these are the 26 characters of
        // the first message, and whatever follows in the file is free to differ.
        EXPECT_EQ(zov_test::editor_text(e).substr(0, c.text.size()), c.text);
        if (c.named) {
            EXPECT_EQ(object_attr_getsym(e, gensym("filename")), gensym(c.file));
            EXPECT_EQ(object_attr_getsym(e, gensym("title")), gensym(c.file));
        } else {
            EXPECT_EQ(object_attr_getsym(e, gensym("filename")), gensym(""));
            // rfind with position 0 can match only at the start, so this tests for a prefix and
            // lets the title go on after it, for example with a number.
            EXPECT_EQ(std::string(object_attr_getsym(e, gensym("title"))->s_name).rfind("Untitled", 0), 0u);
        }
        EXPECT_EQ(object_attr_getsym(e, gensym("syntax")), gensym(c.syntax));
        if (c.result != 0) {
            EXPECT_EQ(console.texts(), std::vector<std::string>{"invalid text data, could not display in editor window"});
        }
        object_free(e);
    }
    zov_test::console_capture console;
    EXPECT_EQ(jed_openfile("no-such-file.txt", folder), -1);
    EXPECT_EQ(console.size(), 2u) << "the file layer's and the editor's reports";
}

// The commands of the interface file's menu, by its id.
std::vector<std::string> menu_commands(const char *id)
{
    const std::filesystem::path folder = zov_test::fixtures_root().parent_path().parent_path() / "app/data/interfaces";
    t_dictionary *d = nullptr;
    EXPECT_EQ(dictionary_read("zovinterface.json", zov_test::folder_id(folder.string()), &d), ERR_NONE);
    std::vector<std::string> out;
    t_object *interface = nullptr, *menus = nullptr;
    // Each step runs only if the one before it succeeded. On failure the list comes back empty, so
    // the caller reports each command as absent from the menu instead of working on a null
    // pointer.
    if (!d || dictionary_getdictionary(d, gensym("interface"), &interface) != ERR_NONE ||
        dictionary_getatomarray(reinterpret_cast<t_dictionary *>(interface), gensym("menus"), &menus) != ERR_NONE) {
        if (d)
            object_free(d);
        return out;
    }
    long n = 0;
    t_atom *menu = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(menus), &n, &menu);
    for (long i = 0; i < n; ++i) {
        auto *m = reinterpret_cast<t_dictionary *>(atom_getobj(menu + i));
        t_symbol *name = nullptr;
        t_object *commands = nullptr;
        // A menu with another id, or one without commands, is passed over. If two menus had the
        // same id, the commands of both would be gathered.
        if (dictionary_getsym(m, gensym("id"), &name) != ERR_NONE || name != gensym(id) ||
            dictionary_getatomarray(m, gensym("commands"), &commands) != ERR_NONE)
            continue;
        long count = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(commands), &count, &av);
        for (long k = 0; k < count; ++k)
            out.push_back(atom_getsym(av + k)->s_name);
    }
    // The menus and arrays belong to d and are not freed on their own. The result holds string
    // copies, so it stays valid afterwards.
    object_free(d);
    return out;
}

TEST_F(Jed, the_file_and_edit_menus_send_commands_it_knows)
{
    t_object *e = make();
    const struct {
        const char *menu;
        std::set<std::string> commands; // of that menu, for the text window
    } cases[] = {
        {"filemenu", {"windsave", "windsaveas"}},
        {"editmenu", {"undo", "redo", "cut", "copy", "paste", "clr", "selectall"}},
    };
    // Both ends are checked: the interface file has to list the command, and the editor has to
    // answer to it. Further entries in the menu are ignored, so adding one does not break the
    // test.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.menu);
        const std::vector<std::string> listed = menu_commands(c.menu);
        for (const std::string &command : c.commands) {
            EXPECT_NE(std::find(listed.begin(), listed.end(), command), listed.end()) << command << " in the menu";
            method m = nullptr;
            EXPECT_EQ(object_getcommand(e, gensym(command.c_str()), &m), ERR_NONE) << command << " of the window";
        }
    }
    object_free(e);
}

TEST_F(Jed, is_its_own_font_client_and_takes_the_font_windows_choice)
{
    // The defaults are shared by all editors and change with the font choice below, so they are
    // noted here and put back at the end. Otherwise later editors would start with this test's
    // font.
    const double size_before = zov_jed::jed_default_fontsize();
    t_symbol *const name_before = zov_jed::jed_default_fontname();
    t_object *e = make();
    EXPECT_EQ(object_attr_getobj(e, gensym("fonttarget")), e);
    EXPECT_EQ(object_attr_getlong(e, gensym("fontpanel_isclientwindow")), 1);
    EXPECT_EQ(object_attr_getlong(e, gensym("fontpanel_isfixedwidth")), 1);
    method show = nullptr;
    EXPECT_EQ(object_getcommand(e, gensym("showfontpanel"), &show), ERR_NONE);
    t_symbol *name = nullptr;
    double size = 0;
    long face = -1;
    fontpanel_clientwindow_getfontinfo(e, &name, &size, &face);
    EXPECT_EQ(name, name_before) << "the font panel is told the window's font";
    EXPECT_EQ(size, size_before);
    EXPECT_EQ(face, 0);

    // The font window sets bold italic 15; the window's font follows, and
    // the next window starts with it.
    fontpanel_clientwindow_setfontinfo(e, gensym("DejaVu Sans Mono"), 3, 15);
    object_method(e, gensym("fontinfochanged"));
    const t_jed *jed = reinterpret_cast<t_jed *>(e);
    EXPECT_EQ(jed->fontname, gensym("DejaVu Sans Mono"));
    EXPECT_EQ(jed->fontsize, 15);
    EXPECT_EQ(jed->fontstyle, 3);
    EXPECT_EQ(zov_jed::jed_default_fontsize(), 15);
    // A blank name and no size keep what the window had.
    fontpanel_clientwindow_setfontinfo(e, gensym(""), 0, 0);
    // The blank name and the size 0 are passed over, but the style 0 is a real value meaning
    // plain, so the style does go from 3 to 0.
    object_method(e, gensym("fontinfochanged"));
    EXPECT_EQ(jed->fontname, gensym("DejaVu Sans Mono"));
    EXPECT_EQ(jed->fontsize, 15);
    EXPECT_EQ(jed->fontstyle, 0);

    // Restores the shared defaults the same way they were changed, through the editor, which
    // therefore has to be freed after this and not before.
    fontpanel_clientwindow_setfontinfo(e, name_before, 0, size_before);
    object_method(e, gensym("fontinfochanged"));
    object_free(e);
}

}
