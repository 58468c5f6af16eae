// Text editor windows with the toolkit: the jed and its window back end,
// their text, find, selection, saving, annotations and status line.
#include "ui/text/ced_web_editor.h"
#include "ui/text/jed_frame_component.h"
#include "ui/text/jed_record.h"
#include "ui/text/jed_window.h"

#include "app/prefs/preferences_options.h"
#include "app/toolkit/toolkit_fixture.h"
#include "core/object/messages/dispatch.h"
#include "support/console_capture.h"
#include "support/interface_colours.h"
#include "support/log_files.h"
#include "support/path_helpers.h"
#include "tests/graphics/draw/golden_compare.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/jwind.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

void *as_arg(long v)
{
    return reinterpret_cast<void *>(static_cast<t_ptr_int>(v));
}

// An owner with an error status, a syntax and save answers; it records what it hears.
struct text_owner {
    // The object header comes first, so a pointer to this struct can be passed wherever a t_object
    // pointer is wanted.
    t_object ob;
    const char *status;
    t_symbol *syntax;
    long cansave; // -1: no such answer
    // A pointer to the fixture's list, not a list of its own: object_alloc hands out raw memory
    // and runs no C++ constructor, so a vector stored here would never be built.
    std::vector<std::string> *heard;
};

// Hands out the pointer itself, without a copy, so the string in status has to live as long as a
// window may ask for it. The tests use literals.
void owner_geterrorstatus(text_owner *x, char **out)
{
    *out = const_cast<char *>(x->status);
}

void owner_getsyntax(text_owner *x, t_symbol **out, void *)
{
    *out = x->syntax;
}

long owner_edcansave(text_owner *x, t_handle, long, const char *name, short)
{
    x->heard->push_back(std::string("edcansave ") + name);
    return x->cansave;
}

void owner_eddidsave(text_owner *x, const char *name, short)
{
    x->heard->push_back(std::string("eddidsave ") + name);
}

// The text arrives as a handle, a pointer to the character pointer, hence the extra dereference.
// No handle at all is recorded as an empty text.
long owner_edclose(text_owner *x, t_handle text, long, void *)
{
    x->heard->push_back(std::string("edclose ") + (text ? *text : ""));
    return 0;
}

// Makes one class for each value of saves, on first use. They differ in a single method: only the
// saver answers "edcansave", so a plain owner stands for one that has no say in saving. The
// reference c writes the new class back into the static array, so later calls find it there.
t_class *owner_class(bool saves)
{
    static t_class *classes[2] = {};
    t_class *&c = classes[saves];
    if (!c) {
        c = class_new(saves ? "jedwindowtestsaver" : "jedwindowtestowner", nullptr, nullptr, sizeof(text_owner),
                      nullptr, 0);
        class_addmethod(c, fn_cast<method>(owner_geterrorstatus), "geterrorstatus", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(owner_getsyntax), "getsyntax", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(owner_edclose), "edclose", ATOM_PRIVATE, 0);
        class_addmethod(c, fn_cast<method>(owner_eddidsave), "eddidsave", ATOM_PRIVATE, 0);
        if (saves)
            class_addmethod(c, fn_cast<method>(owner_edcansave), "edcansave", ATOM_PRIVATE, 0);
        class_register(S("nobox"), c);
    }
    return c;
}

// Binary mode keeps line ends as they are in the file, so the comparison sees the very bytes that
// were saved. A file that can't be opened reads as an empty string.
std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Tracks the windows and owners a test makes and frees them afterwards. A test that closes a
// window itself has to take it off the list first. All owners of a test write to the same heard
// list, in the order in which they are called.
class jed_window_test : public zov_test::toolkit_test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::toolkit_test::SetUpTestSuite();
        // The static makes this run once per process, even if the suite is set up again. It
        // follows the toolkit's own set-up, which has to be there before the classes.
        static const bool ready = [] {
            jwind_initclass();
            jed_initclass();
            zov_test::load_shipped_interface_colours();
            return true;
        }();
        (void)ready;
    }

    void TearDown() override
    {
        // Windows go before their owners, because a window still reports its final text to its
        // owner while it closes. In the other order that message would reach a freed object.
        for (t_object *j : jeds)
            object_free(j);
        for (text_owner *o : owners)
            object_free(o);
    }

    text_owner *owner(bool saves = false)
    {
        auto *o = static_cast<text_owner *>(object_alloc(owner_class(saves)));
        // Fills each field that the callbacks read, since the allocated memory has no C++
        // defaults. A null syntax means the owner names none, and cansave 1 agrees to saving.
        o->status = "";
        o->syntax = nullptr;
        o->cansave = 1;
        o->heard = &heard;
        owners.push_back(o);
        return o;
    }

    // A hidden window, its frame 480 by 260.
    t_object *jed(text_owner *o = nullptr)
    {
        t_object *j = jed_new(o ? &o->ob : nullptr, 1);
        EXPECT_NE(j, nullptr);
        jeds.push_back(j);
        // The fixed size matters: the positions expected for the status line and the picture
        // compared at the end are worked out from 480 by 260.
        frame_of(j)->setSize(480, 260);
        return j;
    }
    void forget(t_object *j) { std::erase(jeds, j); }

    // The component comes back through the out pointer. The cast gives null if the window has
    // another kind of component, such as none at all.
    static JedFrameComponent *frame_of(t_object *j)
    {
        juce::Component *c = nullptr;
        object_method(j, S("getcomponent"), &c);
        return dynamic_cast<JedFrameComponent *>(c);
    }
    // Goes through the frame on each call on purpose. Saving under a name with another syntax
    // rebuilds the editor, so a reference kept from before would point to the old one.
    static JedCodeEditorComponent &editor_of(t_object *j) { return frame_of(j)->getTextEditor()->getEditor(); }
    static std::string text_of(t_object *j)
    {
        char *text = nullptr;
        object_method(j, S("gettext"), &text);
        std::string s = text ? text : "";
        // gettext allocates the string for its caller, so it is copied and then released here.
        sysmem_freeptr(text);
        return s;
    }
    // Character positions in the whole text, with the end just past the last selected character.
    // An empty selection has both at the caret.
    static std::pair<int, int> selection(t_object *j)
    {
        const juce::Range<int> r = editor_of(j).getHighlightedRegion();
        return {r.getStart(), r.getEnd()};
    }

    std::vector<t_object *> jeds;
    std::vector<text_owner *> owners;
    std::vector<std::string> heard;
};

TEST_F(jed_window_test, the_syntax_follows_the_file_suffix_unless_the_owner_names_one)
{
    const struct {
        const char *file;
        const char *syntax;
    } cases[] = {
        {"a.js", ".js"},     {"b.mjs", ".js"},     {"c.cp", ".cpp"},   {"d.cpp", ".cpp"}, {"e.lua", ".lua"},
        {"f.json", ".json"}, {"g.coll", ".coll"},  {"h.jxs", ".jxs"},  {"i.jxp", ".jxp"},
        {"j.tarnexpr", ".tarnexpr"}, {"k.txt", ""}, {"noext", ""},      {"x.tar.json", ".json"},
    };
    // One window takes all names in turn, so the cases depend on their order: "k.txt" after
    // "j.tarnexpr" also shows that an unknown suffix clears the former syntax. In "x.tar.json"
    // only the last suffix counts.
    t_object *j = jed();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        object_method(j, S("filename"), c.file, as_arg(0));
        EXPECT_EQ(object_attr_getsym(j, S("syntax")), S(c.syntax));
    }
    text_owner *o = owner();
    o->syntax = S(".lua");
    t_object *owned = jed(o);
    object_method(owned, S("filename"), "script.js", as_arg(0));
    EXPECT_EQ(object_attr_getsym(owned, S("syntax")), S(".lua"));
}

TEST_F(jed_window_test, text_is_shown_in_its_encoding_and_binary_text_refused)
{
    const struct {
        const char *name;
        // A std::string and not a char pointer, because one case has a NUL inside. It is built
        // with its length, 3, as the text would otherwise end after the "a".
        std::string bytes;
        const char *encoding;
        long result;
        std::string shown;
    } cases[] = {
        {"UTF-8 as it is", "caf\xc3\xa9", nullptr, 0, "caf\xc3\xa9"},
        {"other bytes read as Mac Roman", "caf\x8e", nullptr, 0, "caf\xc3\xa9"},
        {"a named encoding", "caf\x8e", "macroman", 0, "caf\xc3\xa9"},
        {"NUL bytes refused", std::string("a\0b", 3), nullptr, -1, "kept"},
    };
    t_object *j = jed();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same known text. The refused one expects to find it again,
        // which shows that bad bytes leave the window's content alone.
        object_method(j, S("settext"), "kept", S("utf-8"));
        zov_test::console_capture console;
        const long result = reinterpret_cast<t_ptr_int>(
            object_method(j, S("settextwithlength"), c.bytes.data(), as_arg(static_cast<long>(c.bytes.size())),
                          c.encoding ? S(c.encoding) : nullptr));
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(text_of(j), c.shown);
        if (c.result != 0) {
            EXPECT_EQ(console.texts(),
                      std::vector<std::string>{"invalid text data, could not display in editor window"});
        }
    }
}

TEST_F(jed_window_test, scroll_selects_from_the_first_number_on)
{
    t_object *j = jed();
    object_method(j, S("settext"), "0123456789abcdefghijklmnopqrstuvwxyz", S("utf-8"));
    // The end of the selection is the second number less the first: 5 and 20 select 5 to 15. For
    // 10 and 12 the difference, 2, lies before the start, so the selection is empty at 10. With a
    // start of 0 the second number is the end itself, which the edit test uses to select a word.
    const struct {
        long a, b;
        std::pair<int, int> selected;
    } cases[] = {{5, 20, {5, 15}}, {10, 12, {10, 10}}, {0, 0, {0, 0}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        object_method(j, S("scroll"), as_arg(c.a), as_arg(c.b));
        EXPECT_EQ(selection(j), c.selected);
    }
}

TEST_F(jed_window_test, find_wraps_around_without_regard_to_case)
{
    t_object *j = jed();
    object_method(j, S("settext"), "Alpha beta ALPHA gamma", S("utf-8"));
    JedFrameComponent *frame = frame_of(j);
    t_atom rv;
    object_method_typed(j, S("find"), 0, nullptr, &rv);
    EXPECT_TRUE(frame->getFindBar()->isVisible());
    EXPECT_FALSE(frame->getFindBar()->isSelectAllVisible());
    EXPECT_EQ(frame->getFindBar()->getSelectAllButton().getParentComponent(), nullptr);
    // The open find bar pushes the text area down by its own height; closing it below has to bring
    // the area back to 0.
    EXPECT_EQ(frame->getTextEditor()->getAnnotationComponent().getY(), JedFrameComponent::findBarHeight);

    frame->getFindBar()->setFindText("alpha");
    // The caret is put inside the first "Alpha", which covers 0 to 5. The search goes on from
    // position 3, so it can't find that word again and the next match is the "ALPHA" at 11 to 16.
    editor_of(j).moveCaretTo(juce::CodeDocument::Position(editor_of(j).getDocument(), 3), false);
    object_method(j, S("findnextclicked"));
    EXPECT_EQ(selection(j), (std::pair<int, int>{11, 16}));
    object_method(j, S("findnextclicked"));
    EXPECT_EQ(selection(j), (std::pair<int, int>{0, 5})) << "past the last one, from the start";
    object_method(j, S("findprevclicked"));
    EXPECT_EQ(selection(j), (std::pair<int, int>{11, 16})) << "before the start, the last one";

    frame->getFindBar()->setFindText("delta");
    object_method(j, S("findnextclicked"));
    EXPECT_EQ(selection(j), (std::pair<int, int>{11, 16})) << "nothing found leaves the selection";
    frame->getFindBar()->setFindText("");
    // The return key with an empty find text has to be harmless: it neither selects nor moves the
    // caret.
    object_method(j, S("findreturnkeypressed"));
    EXPECT_EQ(selection(j), (std::pair<int, int>{11, 16}));

    object_method(j, S("finddoneclicked"));
    EXPECT_FALSE(frame->getFindBar()->isVisible());
    EXPECT_EQ(frame->getTextEditor()->getAnnotationComponent().getY(), 0);
    // The status line keeps the bottom 20 pixels of the frame: 260 - 20 = 240.
    EXPECT_EQ(frame->getStatusLine()->getBounds(), juce::Rectangle<int>(0, 240, 480, 20));
}

TEST_F(jed_window_test, selectline_selects_a_whole_line)
{
    t_object *j = jed();
    object_method(j, S("settext"), "first\nsecond line\nthird", S("utf-8"));
    const struct {
        long line;
        std::pair<int, int> selected;
    } cases[] = {{2, {6, 17}}, {1, {0, 5}}, {0, {0, 5}}, {3, {18, 23}}, {9, {23, 23}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        object_method(j, S("selectline"), as_arg(c.line));
        EXPECT_EQ(selection(j), c.selected);
    }
}

TEST_F(jed_window_test, edits_run_through_the_menu_commands)
{
    t_object *j = jed();
    object_method(j, S("settext"), "one two", S("utf-8"));
    t_atom rv;
    auto command = [&](const char *name) {
        atom_setlong(&rv, -5);
        return object_method_typed(j, S(name), 0, nullptr, &rv);
    };
    auto enabled = [&](const char *name) {
        return reinterpret_cast<t_ptr_int>(object_method(j, S("updatecommand"), S(name)));
    };
    // Nothing is selected yet, so there is nothing to copy. Undo is off as well, because a text
    // set from outside does not enter the undo history.
    EXPECT_EQ(enabled("copy"), 0);
    EXPECT_EQ(enabled("undo"), 0);
    EXPECT_EQ(enabled("selectall"), 1);
    command("selectall");
    EXPECT_EQ(selection(j), (std::pair<int, int>{0, 7}));
    EXPECT_EQ(enabled("copy"), 1);

    // Selects "one " with its space, positions 0 to 4, so the cut leaves exactly "two".
    object_method(j, S("scroll"), as_arg(0), as_arg(4));
    command("clr");
    EXPECT_EQ(text_of(j), "two") << "clear cuts";
    EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard(), "one ");
    EXPECT_EQ(object_attr_getchar(j, S("dirty")), 1);
    EXPECT_EQ(enabled("undo"), 1);
    command("undo");
    EXPECT_EQ(text_of(j), "one two");
    // The dirty mark follows the undo history: back at the text that was set, the window counts as
    // unchanged again.
    EXPECT_EQ(object_attr_getchar(j, S("dirty")), 0);
    command("redo");
    EXPECT_EQ(text_of(j), "two");
}

TEST_F(jed_window_test, saving_writes_the_file_or_leaves_it_to_the_owner)
{
    zov_test::temp_folder files;
    const short folder = zov_test::folder_id(files.path());

    t_object *plain = jed();
    object_method(plain, S("settext"), "line one\n", S("utf-8"));
    // Typed straight into the editor, as a user would, since settext would leave the window clean.
    // The caret is at the start after settext, so the "x" lands before "line one".
    editor_of(plain).insertTextAtCaret("x");
    ASSERT_EQ(object_attr_getchar(plain, S("dirty")), 1);
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(plain, S("saveto"), "plain.js", as_arg(folder))), 0);
    EXPECT_EQ(read_file(files / "plain.js"), "xline one\n");
    EXPECT_EQ(object_attr_getchar(plain, S("dirty")), 0);
    EXPECT_EQ(object_attr_getsym(plain, S("title")), S("plain.js"));
    EXPECT_EQ(object_attr_getsym(plain, S("syntax")), S(".js"));
    EXPECT_NE(frame_of(plain)->getTextEditor()->getTokeniser(), nullptr) << "rebuilt for the new syntax";
    EXPECT_EQ(text_of(plain), "xline one\n") << "the text survives the rebuild";

    text_owner *o = owner(true);
    // With 0 the owner declines the save after being asked. The window then writes no file and
    // stays dirty, but it already carries the new name.
    o->cansave = 0;
    t_object *refused = jed(o);
    object_method(refused, S("settext"), "kept", S("utf-8"));
    editor_of(refused).insertTextAtCaret("y");
    // Nothing was saved: the answer must not let the window close as if it had been.
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(refused, S("saveto"), "refused.txt", as_arg(folder))), -1);
    EXPECT_FALSE(juce::File(files / "refused.txt").exists());
    EXPECT_EQ(object_attr_getchar(refused, S("dirty")), 1);
    EXPECT_EQ(object_attr_getsym(refused, S("title")), S("refused.txt")) << "renamed all the same";
    // The only message heard: "eddidsave" is not sent when nothing has been saved.
    EXPECT_EQ(heard, std::vector<std::string>{"edcansave refused.txt"});

    zov_test::console_capture console;
    // The folder in this name does not exist, so the write itself fails. This window has no owner,
    // so the failure shows up in the result and as one console line.
    EXPECT_EQ(reinterpret_cast<t_ptr_int>(object_method(plain, S("saveto"), "no/such/dir.txt", as_arg(folder))), -1);
    ASSERT_EQ(console.size(), 1u);
    EXPECT_NE(console.texts()[0].find("no/such/dir.txt: error "), std::string::npos);
}

TEST_F(jed_window_test, scratch_windows_close_without_asking_and_owners_take_the_final_text)
{
    text_owner *o = owner();
    t_object *j = jed(o);
    object_method(j, S("settext"), "final", S("utf-8"));
    // Starts at a value that okclose does not give, so the 0 below is known to have been written
    // by it.
    short answer = -1;
    object_method(j, S("okclose"), const_cast<char *>("Save?"), &answer);
    EXPECT_EQ(answer, 0);
    object_attr_setchar(j, S("scratch"), 1);
    object_method(j, S("okclose"), const_cast<char *>("Save?"), &answer);
    EXPECT_EQ(answer, 3);
    // The window frees itself on "close". Left in the list, it would be freed a second time in
    // TearDown.
    forget(j);
    object_method(j, S("close"));
    EXPECT_EQ(heard, std::vector<std::string>{"edclose final"});
}

TEST_F(jed_window_test, annotations_survive_a_rebuild)
{
    t_object *j = jed();
    object_method(j, S("settext"), "a\nb\nc", S("utf-8"));
    t_dictionary *d = dictionary_new();
    dictionary_appendlong(d, S("line"), 2);
    dictionary_appendstring(d, S("msg"), "bad");
    t_atom a, rv;
    atom_setobj(&a, d);
    object_method_typed(j, S("seterror"), 1, &a, &rv);
    // Released before any check, so the window can't lean on this dictionary later: what it needs
    // to put the annotation back has to be its own.
    object_free(d);
    // Looks the component up anew on each call, because the rebuild replaces it and the count has
    // to come from the current one.
    auto count = [&] { return frame_of(j)->getTextEditor()->getAnnotationComponent().getNumAnnotations(); };
    EXPECT_EQ(count(), 1);
    object_method(j, S("filename"), "a.json", as_arg(0));
    zov_test::temp_folder files;
    object_method(j, S("saveto"), "a.json", as_arg(zov_test::folder_id(files.path())));
    EXPECT_EQ(count(), 1) << "put back after the rebuild";
    EXPECT_FALSE(frame_of(j)->getFindBar()->isSelectAllVisible()) << "the new find bar has no select-all either";
    EXPECT_EQ(frame_of(j)->getTextEditor()->getAnnotationComponent().getAnnotation(0)->message, "bad");
    object_method_typed(j, S("clearerrors"), 0, nullptr, &rv);
    EXPECT_EQ(count(), 0);
}

TEST_F(jed_window_test, the_status_line_finds_the_error_line)
{
    text_owner *o = owner();
    t_object *j = jed(o);
    std::string text;
    for (int i = 1; i <= 30; ++i)
        text += "line " + std::to_string(i) + "\n";
    object_method(j, S("settext"), text.c_str(), S("utf-8"));
    JedLineComponent &status = *frame_of(j)->getStatusLine();
    const struct {
        const char *status;
        bool clickable;
        int selected_line; // 0-based caret line after a click, -1: unchanged
    } cases[] = {
        {"error at line 12", true, 11},
        {"error at Line 12", true, -1},
        {"error on line", true, -1},
        {"error on line ", true, -1},
        {"no position", false, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        o->status = c.status;
        editor_of(j).moveCaretToTop(false);
        // The status text sits at the right edge, so 479, the last pixel of the frame, is over it.
        // The position 480 less its width is its left border and counts as outside.
        EXPECT_EQ(status.mouseOverErrorStatus(479), c.clickable);
        EXPECT_FALSE(status.mouseOverErrorStatus(480 - status.errorStatusWidth(c.status)));
        status.selectErrorStatusLine();
        EXPECT_EQ(editor_of(j).getCaretPos().getLineNumber() == 0 ? -1 : editor_of(j).getCaretPos().getLineNumber(),
                  c.selected_line);
    }
    o->status = "a status text so long that it takes more than half of the window's width";
    // A text wider than half the window is given the full width, 480, instead of its own.
    EXPECT_EQ(status.errorStatusWidth(o->status), 480);
}

TEST_F(jed_window_test, a_script_window_with_two_annotations_and_the_status_line)
{
    text_owner *o = owner();
    o->syntax = S(".js");
    o->status = "error at line 6";
    t_object *j = jed(o);
    object_method(j, S("settext"),
                  "// counts its inputs\nvar count = 0;\n\nfunction bang() {\n\tcount++;\n\toutlet(0, cout);\n}\n\n"
                  "function msg_int(v) {\n\tpost(\"got \" + v + \"\\n\");\n}\n",
                  S("utf-8"));
    t_atom a, rv;
    for (auto [type, line, msg] : {std::tuple{"error", 6L, "ReferenceError: cout is not defined"},
                                   std::tuple{"warning", 9L, "v is never changed"}}) {
        t_dictionary *d = dictionary_new();
        dictionary_appendsym(d, S("type"), S(type));
        dictionary_appendlong(d, S("line"), line);
        dictionary_appendstring(d, S("msg"), msg);
        atom_setobj(&a, d);
        object_method_typed(j, S("seterror"), 1, &a, &rv);
        object_free(d);
    }
    JedFrameComponent *frame = frame_of(j);
    JedCodeEditorComponent &editor = editor_of(j);
    object_method(j, S("selectline"), as_arg(4));
    // Lines are laid out on the message loop, or at once on a scroll.
    editor.scrollToLine(1);
    editor.scrollToLine(0);
    // Sets the hover state by hand, as there is no real mouse, so the picture also shows how the
    // status line looks with the pointer over it.
    frame->getStatusLine()->mouseLine = 6;
    frame->getStatusLine()->overStatus = true;
    // A scale of 1.0 gives a picture of 480 by 260 pixels whatever the display, so it can be
    // compared with the stored one.
    const juce::Image picture = frame->createComponentSnapshot(frame->getLocalBounds(), true, 1.0f);
    zov_test::expect_matches_golden(picture, zov_test::source_folder("tests/ui/text/golden"), "script_window");
}

}

namespace {

// The "usewebeditor" preference picks the web editor as the window's back
// end; without it the code editor window is made.
TEST_F(jed_window_test, the_web_editor_preference_picks_the_back_end)
{
    ced_web_editor_initclass();
    cedproxy_initclass();
    // The preferences are global to the process, so the former value is kept and put back after
    // the loop for the tests that follow.
    const char kept = g_prefs.usewebeditor;
    for (const auto &[web, back_end] : {std::pair{1, "ced_web_editor"}, std::pair{0, "jed_juce_editor"}}) {
        // Has to be set before jed_new, which picks the back end while it makes the window.
        g_prefs.usewebeditor = static_cast<char>(web);
        t_object *j = jed_new(nullptr, 1);
        ASSERT_NE(j, nullptr);
        t_object *editor = reinterpret_cast<t_jed *>(j)->editor;
        ASSERT_NE(editor, nullptr) << back_end;
        EXPECT_STREQ(object_classname(editor)->s_name, back_end);
        // Made without the fixture's helper, so it is not on the list of windows and is freed
        // here.
        object_free(j);
    }
    g_prefs.usewebeditor = kept;
}

// Saving and closing fetch the text through "gettext" with an out pointer:
// each back end hands back the text it was given.
TEST_F(jed_window_test, each_back_end_hands_its_text_to_the_window)
{
    ced_web_editor_initclass();
    cedproxy_initclass();
    const char kept = g_prefs.usewebeditor;
    // The web editor comes twice, the second time with an empty text: it still has to hand back an
    // allocated empty string, not a null pointer, as the check below tells the two apart.
    for (const auto &[web, text] : {std::pair{1, "web text\n"}, std::pair{0, "code text\n"}, std::pair{1, ""}}) {
        g_prefs.usewebeditor = static_cast<char>(web);
        t_object *j = jed_new(nullptr, 1);
        ASSERT_NE(j, nullptr);
        object_method(j, gensym("settext"), const_cast<char *>(text), gensym("utf-8"));
        char *got = nullptr;
        // The call itself returns null, and the text comes only through the out pointer. A caller
        // can't take the return value as a sign of success.
        EXPECT_EQ(object_method(j, gensym("gettext"), &got), nullptr) << web;
        ASSERT_NE(got, nullptr) << "back end " << web << " gave no text";
        EXPECT_STREQ(got, text);
        sysmem_freeptr(got);
        object_free(j);
    }
    g_prefs.usewebeditor = kept;
}

}
