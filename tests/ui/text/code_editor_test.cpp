// The code editing unit: tokeniser by syntax, keys, new lines, paste, line
// endings, the owner's dirty flag and the annotations over the lines.
#include "ui/text/code_editor.h"
#include "ui/text/syntax_tokenisers.h"

#include "core/object/messages/dispatch.h"
#include "platform/clipboard/clipboard_class.h"
#include "support/interface_colours.h"
#include "tests/graphics/draw/draw_fixture.h"
#include "tests/graphics/draw/golden_compare.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/clipboard.h"
#include "zov/dictionary.h"
#include "zov/dictionary_text.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The unit's owner: a syntax to read, a dirty flag to follow, and what it heard.
struct owner_record {
    t_object ob;
    t_symbol *syntax;
    t_atom_long dirty;
    // Points to the fixture's vector and is not owned. The record comes from object_alloc, which
    // runs no C++ constructors, so a vector held by value would never be constructed.
    std::vector<std::string> *heard;
    // Sender of the last paste, or null if the message did not carry exactly one object atom.
    void *pasted_from;
};

// Records the request and leaves the document alone, which lets a test see that the editor does
// not paste by itself.
t_zov_err owner_paste(owner_record *x, t_symbol *, long ac, t_atom *av, t_atom *)
{
    x->heard->push_back("paste");
    x->pasted_from = ac == 1 && atom_gettype(av) == ATOM_OBJECT ? atom_getobj(av) : nullptr;
    return 0;
}

void owner_finddoneclicked(owner_record *x)
{
    x->heard->push_back("finddoneclicked");
}

t_class *owner_class()
{
    // Registered on first use and kept for the process, so later tests share the one class.
    static t_class *c = [] {
        t_class *k = class_new("codeeditortestowner", nullptr, nullptr, sizeof(owner_record), nullptr, 0);
        class_addattr(k, attr_offset_new("syntax", gensym("symbol"), 0, nullptr, nullptr,
                                         offsetof(owner_record, syntax)));
        class_addattr(k, attr_offset_new("dirty", gensym("long"), 0, nullptr, nullptr,
                                         offsetof(owner_record, dirty)));
        class_addmethod(k, fn_cast<method>(owner_paste), "paste", ATOM_VARARGS_RESULT, 0);
        class_addmethod(k, fn_cast<method>(owner_finddoneclicked), "finddoneclicked", 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

std::string text_of(juce::CodeDocument &doc)
{
    return doc.getAllContent().toStdString();
}

struct evaluate_counter : JedCodeEditorComponent::JedListener {
    int evaluations = 0;
    void evaluate() override { ++evaluations; }
};

// Change messages are delivered asynchronously, so a test has to call dispatchPendingMessages()
// before it reads the count.
struct change_counter : juce::ChangeListener {
    int changes = 0;
    void changeListenerCallback(juce::ChangeBroadcaster *) override { ++changes; }
};

class code_editor_test : public zov_test::draw_test {
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the base class's, so the drawing setup has to be called by
        // hand, and before the clipboard and colours.
        zov_test::draw_test::SetUpTestSuite();
        static const bool ready = [] {
            clipboard_initclass();
            zov_test::load_shipped_interface_colours();
            return true;
        }();
        (void)ready;
    }

    void SetUp() override
    {
        owner = static_cast<owner_record *>(object_alloc(owner_class()));
        owner->syntax = gensym("");
        // Must be set before a paste or Escape reaches the owner, as its handlers write through
        // this pointer unchecked.
        owner->heard = &heard;
    }
    void TearDown() override
    {
        // The unit keeps working with the owner, writing its dirty flag, so it has to go before
        // the owner is freed.
        unit.reset();
        object_free(owner);
    }

    // A unit for the syntax, 400 by 200, holding the text.
    JedTextEditor &make(const char *syntax, const std::string &text = "")
    {
        // The unit is given just the owner, so the syntax has to be in place there before
        // construction.
        owner->syntax = gensym(syntax);
        // A second make() in a test builds the new unit before the old one is destroyed.
        // References taken from editor() or the document earlier then dangle.
        unit = std::make_unique<JedTextEditor>(&owner->ob);
        // JUCE documents default to "\r\n"; with this, Return inserts the single "\n" that the
        // expected texts contain.
        unit->getDocument().setNewLineCharacters("\n");
        unit->getAnnotationComponent().setSize(400, 200);
        // The true starts a new undo history with the text as the save point, and the caret ends
        // up at position 0. Tests that need it elsewhere move it afterwards.
        unit->setText(juce::String::fromUTF8(text.c_str()), true);
        return *unit;
    }
    JedCodeEditorComponent &editor() { return unit->getEditor(); }
    // The editor lays its lines out on the message loop, or at once when it
    // scrolls: a scroll there and back paints the text without a loop.
    void lay_out_lines()
    {
        const int first = editor().getFirstLineOnScreen();
        editor().scrollToLine(first + 1);
        editor().scrollToLine(first);
    }
    void caret_at(int line, int index)
    {
        // The false moves the caret without extending a selection. Line and index count from 0.
        editor().moveCaretTo(juce::CodeDocument::Position(unit->getDocument(), line, index), false);
    }

    owner_record *owner = nullptr;
    std::vector<std::string> heard;
    std::unique_ptr<JedTextEditor> unit;
};

TEST_F(code_editor_test, owner_syntax_picks_the_tokeniser)
{
    enum class kind { none, cpp, js, json, coll, expr, lua };
    // Both ".jxs" and ".jxp" share the JavaScript tokeniser, while ".expr" gets none: the
    // expression tokeniser answers to ".tarnexpr" alone in this table.
    const struct {
        const char *syntax;
        kind expected;
    } cases[] = {
        {".cpp", kind::cpp},   {".js", kind::js},         {".jxs", kind::js},  {".jxp", kind::js},
        {".json", kind::json}, {".coll", kind::coll},     {".tarnexpr", kind::expr}, {".lua", kind::lua},
        {".txt", kind::none},  {"", kind::none},          {".expr", kind::none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.syntax);
        owner->syntax = gensym(c.syntax);
        auto t = JedTextEditor::createTokeniserFromType(&owner->ob);
        // The first cast that fits decides, so a class derived from another in this chain would
        // have to stand before its base. A tokeniser of an unlisted class also ends as none.
        kind got = !t ? kind::none
                   : dynamic_cast<ZovCPlusPlusCodeTokeniser *>(t.get()) ? kind::cpp
                   : dynamic_cast<JSCodeTokeniser *>(t.get())           ? kind::js
                   : dynamic_cast<JSONCodeTokeniser *>(t.get())         ? kind::json
                   : dynamic_cast<CollCodeTokeniser *>(t.get())         ? kind::coll
                   : dynamic_cast<ExprCodeTokeniser *>(t.get())         ? kind::expr
                   : dynamic_cast<ZovLuaCodeTokeniser *>(t.get())       ? kind::lua
                                                                        : kind::none;
        EXPECT_EQ(got, c.expected);
    }
    EXPECT_EQ(JedTextEditor::createTokeniserFromType(nullptr), nullptr);
}

TEST_F(code_editor_test, return_indents_by_leading_tabs_and_opening_braces)
{
    // New indent = leading tabs + opening braces before the caret. "\tif (x) {" has 1 tab and 1
    // brace, so 2 tabs; "{{" has 0 and 2, also 2. In "\t} {" the closing brace subtracts nothing,
    // giving 1 + 1. With more than blanks after the caret, as in "\tab cd" at index 2, no tabs are
    // added; blanks alone move down behind the new tabs.
    const struct {
        const char *name;
        const char *syntax;
        const char *text;
        // Both from 0. Index 9 in "\tif (x) {" is the end of the line, as the tab counts as one
        // character.
        int line, index;
        const char *expected;
    } cases[] = {
        {"tab and brace at the end", ".js", "\tif (x) {", 0, 9, "\tif (x) {\n\t\t"},
        {"text after the caret", ".js", "\tab cd", 0, 2, "\ta\nb cd"},
        {"two braces, no tab", ".js", "{{", 0, 2, "{{\n\t\t"},
        {"only blanks after the caret", ".js", "\t{  ", 0, 2, "\t{\n\t\t  "},
        {"closing braces do not count", ".js", "\t} {", 0, 4, "\t} {\n\t\t"},
        {"tabs after text do not count", ".js", "a\t\t", 0, 3, "a\t\t\n"},
        // Measured without its line break, the caret stands before the last character.
        {"caret before the last character", ".js", "\tab\nz", 0, 2, "\ta\n\tb\nz"},
        {"plain text never indents", "", "\tif (x) {", 0, 9, "\tif (x) {\n"},
        {"second line", ".json", "{\n\t\"a\" : {", 1, 8, "{\n\t\"a\" : {\n\t\t"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh unit for each row, so neither caret nor undo history carries over.
        make(c.syntax, c.text);
        caret_at(c.line, c.index);
        EXPECT_TRUE(editor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
        EXPECT_EQ(text_of(unit->getDocument()), c.expected);
    }
}

TEST_F(code_editor_test, one_undo_takes_back_a_whole_indented_return)
{
    make(".js", "function f() {");
    // Setting the text leaves the caret at 0, where Return would have no brace before it.
    editor().moveCaretToEnd(false);
    editor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey));
    ASSERT_EQ(text_of(unit->getDocument()), "function f() {\n\t");
    // A single undo must remove both the line break and the tab, so the two belong to one undo
    // transaction.
    unit->getDocument().undo();
    EXPECT_EQ(text_of(unit->getDocument()), "function f() {");
}

TEST_F(code_editor_test, keys_reach_the_owner_and_listeners)
{
    // Puts real text on the clipboard: had the editor pasted by itself, the document check after
    // the loop would show "clip" in it.
    systemclip_puttext("clip", 4);
    make(".js", "one\ntwo");
    evaluate_counter listener;
    change_counter status;
    editor().addJedListener(&listener);
    editor().addChangeListener(&status);

    // JUCE's command modifier is Ctrl on Linux and Windows and Cmd on macOS.
    const auto ctrl = juce::ModifierKeys::commandModifier;
    for (const auto &key : {juce::KeyPress('v', ctrl, 0), juce::KeyPress('V', ctrl | juce::ModifierKeys::shiftModifier, 0),
                            juce::KeyPress(juce::KeyPress::insertKey, juce::ModifierKeys::shiftModifier, 0)}) {
        SCOPED_TRACE(key.getTextDescription().toStdString());
        heard.clear();
        EXPECT_TRUE(editor().keyPressed(key));
        EXPECT_EQ(heard, std::vector<std::string>{"paste"});
        // The editor passes itself along with the message, so the owner knows which editor to call
        // handlePaste() on.
        EXPECT_EQ(owner->pasted_from, static_cast<void *>(&editor()));
    }
    EXPECT_EQ(text_of(unit->getDocument()), "one\ntwo") << "the owner decides what a paste does";

    EXPECT_TRUE(editor().keyPressed(juce::KeyPress(juce::KeyPress::returnKey, ctrl, 0)));
    EXPECT_TRUE(editor().keyPressed(
        juce::KeyPress(juce::KeyPress::returnKey, ctrl | juce::ModifierKeys::altModifier, 0)));
    // Both forms, with and without Alt, count as evaluate, and the unchanged text shows that
    // neither also inserts a line break.
    EXPECT_EQ(listener.evaluations, 2);
    EXPECT_EQ(text_of(unit->getDocument()), "one\ntwo");

    heard.clear();
    editor().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_EQ(heard, std::vector<std::string>{"finddoneclicked"});

    // Moving along a line tells the status line nothing; changing lines does.
    editor().keyPressed(juce::KeyPress(juce::KeyPress::rightKey));
    // Without this dispatch a count of 0 would prove nothing, since a change message could still
    // be pending.
    editor().dispatchPendingMessages();
    EXPECT_EQ(status.changes, 0);
    editor().keyPressed(juce::KeyPress(juce::KeyPress::downKey));
    editor().dispatchPendingMessages();
    EXPECT_EQ(status.changes, 1);

    // Both listeners live on this stack frame while the unit lives until TearDown, so they have to
    // be taken off here.
    editor().removeChangeListener(&status);
    editor().removeJedListener(&listener);
}

TEST_F(code_editor_test, paste_inserts_the_clipboard_text_at_the_caret)
{
    // The expected result contains this text byte for byte, so its tabs, the two blanks in "[  ]"
    // and the final line feed have to be what unpacking a block writes.
    const std::string json = "{\n\t\"patcher\" : {\n\t\t\"boxes\" : [  ]\n\t}\n}\n";
    t_handle compressed = sysmem_newhandle(0);
    ASSERT_EQ(compression_compressjson(json.c_str(), static_cast<long>(json.size()), compressed), 0);
    // Copied up to the terminator before the handle is freed on the next line.
    const std::string block(*compressed, std::strlen(*compressed));
    sysmem_freehandle(compressed);
    // Guards the third row: the block must be recognised as compressed, or the paste would have
    // nothing to unpack.
    ASSERT_TRUE(compression_istextcompressedjson(block.c_str(), static_cast<long>(block.size())));

    // The caret stands between "ab" and "cd" in each row. The expected UTF-8 literal is split
    // before "cd" because c and d are hex digits and would otherwise be read as part of the "\xac"
    // escape.
    const struct {
        const char *name;
        std::string clipboard;
        std::string expected;
    } cases[] = {
        {"plain text", "xy", "abxycd"},
        {"UTF-8", "\xc3\xa9\xe2\x82\xac", "ab\xc3\xa9\xe2\x82\xac" "cd"},
        {"a compressed patcher block", block, "ab" + json + "cd"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The length is in bytes: the UTF-8 row has 2 characters but 5 bytes.
        systemclip_puttext(c.clipboard.c_str(), c.clipboard.size());
        make(".js", "abcd");
        caret_at(0, 2);
        // Called directly, since the test owner answers a paste key by logging it and nothing
        // more.
        editor().handlePaste();
        EXPECT_EQ(text_of(unit->getDocument()), c.expected);
    }
}

TEST_F(code_editor_test, normalize_makes_every_line_break_a_line_feed)
{
    // Just "\r\n" in that order counts as one break. "\n\r" is two, and "\r\r\n\r" splits into
    // "\r", "\r\n", "\r", hence three line feeds.
    const struct {
        const char *text;
        const char *expected;
    } cases[] = {
        {"a\r\nb", "a\nb"},
        {"a\rb", "a\nb"},
        {"a\n\rb", "a\n\nb"},
        {"\r\r\n\r", "\n\n\n"},
        {"\xc3\xa9\r\n\xe2\x82\xac\r", "\xc3\xa9\n\xe2\x82\xac\n"},
        {"no breaks", "no breaks"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        make("", c.text);
        // Moves the caret away from 0, so that finding it at 0 later is the work of normalize().
        editor().moveCaretToEnd(false);
        unit->normalize();
        EXPECT_EQ(text_of(unit->getDocument()), c.expected);
        EXPECT_EQ(editor().getCaretPos().getPosition(), 0);
        // One undo restores the original breaks, so the whole conversion is a single undo step on
        // top of the loaded text.
        unit->getDocument().undo();
        EXPECT_EQ(text_of(unit->getDocument()), c.text) << "the undo history is kept";
    }
}

TEST_F(code_editor_test, dirty_follows_the_save_point)
{
    make(".js", "abc");
    EXPECT_EQ(owner->dirty, 0);
    EXPECT_EQ(editor().getCaretPos().getPosition(), 0);
    EXPECT_FALSE(unit->getDocument().getUndoManager().canUndo()) << "setting the text starts a new history";

    editor().insertTextAtCaret("x");
    EXPECT_EQ(owner->dirty, 1);
    unit->getDocument().undo();
    // The flag compares with the save point instead of counting edits: undoing back to the loaded
    // text clears it, and the redo sets it again.
    EXPECT_EQ(owner->dirty, 0);
    unit->getDocument().redo();
    EXPECT_EQ(owner->dirty, 1);

    unit->setText("fresh", true);
    EXPECT_EQ(owner->dirty, 0);
    // With false the new text is an edit on top of the old history and save point, so the owner
    // becomes dirty; with true, as above, it becomes the save point itself.
    unit->setText("kept history", false);
    EXPECT_EQ(owner->dirty, 1);
}

TEST_F(code_editor_test, an_editor_without_owner_still_edits)
{
    JedTextEditor orphan(nullptr);
    orphan.getAnnotationComponent().setSize(200, 100);
    orphan.setText("a", true);
    // Paste and Escape normally send the owner a message; with a null owner they must do nothing.
    orphan.getEditor().keyPressed(juce::KeyPress('v', juce::ModifierKeys::commandModifier, 0));
    orphan.getEditor().keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    orphan.getEditor().insertTextAtCaret("b");
    // The caret is still at 0 after setText, so "b" lands before "a". The result also shows that
    // the paste key inserted nothing.
    EXPECT_EQ(orphan.getDocument().getAllContent(), "ba");
}

// ---- annotations

using strings_list = std::vector<std::pair<const char *, const char *>>;

// The default of -100 stands for "leave the line key out", so a test can tell a missing line from
// a given one, 0 included. The caller frees the dictionary.
t_dictionary *annotation(const strings_list &strings, long line = -100)
{
    t_dictionary *d = dictionary_new();
    for (const auto &[key, value] : strings) {
        // The type goes in as a symbol, the message and description as strings; the strings get a
        // copy of their own in neither case here, they are simply handed to the dictionary calls.
        if (std::strcmp(key, "type") == 0)
            dictionary_appendsym(d, gensym(key), gensym(value));
        else
            dictionary_appendstring(d, gensym(key), value);
    }
    if (line != -100)
        dictionary_appendlong(d, gensym("line"), line);
    return d;
}

TEST_F(code_editor_test, dictionaries_describe_annotations)
{
    make(".js", "a\nb\nc");
    const struct {
        const char *name;
        strings_list strings;
        long line;
        JedCodeAnnotation::AnnotationType kind;
        int expected_line;
        const char *message, *description;
        char has_description;
    } cases[] = {
        {"nothing given", {}, -100, JedCodeAnnotation::error, 1, "", "", 0},
        {"a warning", {{"type", "warning"}, {"msg", "unused"}}, 2, JedCodeAnnotation::warning, 2, "unused", "", 0},
        {"any other type is an error", {{"type", "note"}, {"msg", "m"}}, 3, JedCodeAnnotation::error, 3, "m", "", 0},
        {"an empty description", {{"type", "warning"}, {"msg", "m"}, {"description", ""}}, 1,
         JedCodeAnnotation::warning, 1, "m", "", 0},
        {"a description", {{"msg", "m"}, {"description", "longer"}}, 1, JedCodeAnnotation::error, 1, "m", "longer", 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        t_dictionary *d = annotation(c.strings, c.line);
        JedCodeAnnotation *a = annotation_component_add_annotation_to_editor(&unit->getAnnotationComponent(), d);
        // Freed before the fields are checked, so the annotation must hold its own copies of the
        // texts.
        object_free(d);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->kind, c.kind);
        EXPECT_EQ(a->line, c.expected_line);
        EXPECT_EQ(a->column, -1);
        EXPECT_EQ(a->message.toStdString(), c.message);
        EXPECT_EQ(a->description.toStdString(), c.description);
        EXPECT_EQ(a->hasDescription, c.has_description);
    }
    // The five rows share one unit, so each call added an annotation and replaced none.
    EXPECT_EQ(unit->getAnnotationComponent().getNumAnnotations(), 5);
    unit->getAnnotationComponent().clearAnnotations();
    EXPECT_EQ(unit->getAnnotationComponent().getNumAnnotations(), 0);
    // Clearing must also remove the buttons and line views from the component, not just empty the
    // list.
    EXPECT_EQ(unit->getAnnotationComponent().getNumChildComponents(), 1) << "only the editor is left";
}

TEST_F(code_editor_test, annotations_show_only_over_lines_on_screen)
{
    std::string text;
    // 60 numbered lines plus "last" make 61, far more than a height of 200 shows.
    for (int i = 1; i <= 60; ++i)
        text += "line " + std::to_string(i) + "\n";
    text += "last";
    make(".js", text);
    auto &annotations = unit->getAnnotationComponent();
    const int lines = unit->getDocument().getNumLines();
    const int shown = editor().getNumLinesOnScreen();
    // Makes sure that line shown + 2 exists in the document, so the row expecting it hidden tests
    // the scroll range and not a missing line.
    ASSERT_LT(shown + 1, lines);

    const struct {
        int first_line;
        int line;
        bool visible;
    } cases[] = {
        {0, 0, false},          {0, 1, true},          {0, shown + 1, true}, {0, shown + 2, false},
        {0, lines + 1, false},  {5, 5, false},         {5, 6, true},         {lines - shown, lines, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "first " << c.first_line << " line " << c.line);
        // Scroll first: the annotation is placed as it is added, without waiting for a paint.
        editor().scrollToLine(c.first_line);
        // Confirms that the editor did not limit the scroll, which would shift the expected range.
        ASSERT_EQ(editor().getFirstLineOnScreen(), c.first_line);
        JedCodeAnnotation *a = annotations.addAnnotation(JedCodeAnnotation::error, "m", c.line, -1);
        EXPECT_EQ(a->button.isVisible(), c.visible);
        EXPECT_EQ(a->lineView.isVisible(), c.visible);
        if (c.visible) {
            const auto chr = editor().getCharacterBounds(juce::CodeDocument::Position(unit->getDocument(), c.line - 1, 0));
            // The view starts at the line's first character and fills the rest of the 400 pixel
            // width; the button sits at x = 4 and is as wide as a line is high.
            EXPECT_EQ(a->lineView.getBounds(), juce::Rectangle<int>(chr.getX(), chr.getY(), 400 - chr.getX(), chr.getHeight()));
            EXPECT_EQ(a->button.getBounds(), juce::Rectangle<int>(4, chr.getY(), editor().getLineHeight(), chr.getHeight()));
        }
        annotations.clearAnnotations();
    }
}

TEST_F(code_editor_test, annotations_follow_scrolling_at_the_next_paint)
{
    std::string text;
    for (int i = 1; i <= 40; ++i)
        text += "x\n";
    make(".js", text);
    JedCodeAnnotation *a = unit->getAnnotationComponent().addAnnotation(JedCodeAnnotation::error, "m", 1, -1);
    ASSERT_TRUE(a->button.isVisible());
    editor().scrollToLine(3);
    EXPECT_TRUE(a->button.isVisible()) << "told only when the editor paints";
    unit->getAnnotationComponent().createComponentSnapshot({0, 0, 400, 200});
    EXPECT_FALSE(a->button.isVisible());
    editor().scrollToLine(0);
    unit->getAnnotationComponent().createComponentSnapshot({0, 0, 400, 200});
    EXPECT_TRUE(a->button.isVisible());
}

TEST_F(code_editor_test, the_button_folds_and_unfolds_its_line)
{
    make(".js", "var x = 1;\nfoo();");
    JedCodeAnnotation *a = unit->getAnnotationComponent().addAnnotation(JedCodeAnnotation::error, "broken", 2, -1);
    // Pictures just the strip of the annotated line, so other parts of the editor cannot affect
    // the comparison.
    auto band = [&] { return unit->getAnnotationComponent().createComponentSnapshot(a->lineView.getBounds()); };
    const juce::Image open = band();
    // Calls mouseUp directly with a handmade event at the button's centre, so the test needs no
    // window or real pointer.
    auto click = [&] {
        const juce::Point<float> centre = a->button.getLocalBounds().getCentre().toFloat();
        juce::MouseEvent up(juce::Desktop::getInstance().getMainMouseSource(), centre, juce::ModifierKeys(), 0.0f,
                            0.0f, 0.0f, 0.0f, 0.0f, &a->button, &a->button, juce::Time(), centre, juce::Time(), 1,
                            false);
        a->button.mouseUp(up);
    };
    click();
    // Annotations start unfolded, so the first click folds.
    EXPECT_FALSE(a->button.expanded);
    const juce::Image folded = band();
    click();
    EXPECT_TRUE(a->button.expanded);
    const juce::Image again = band();
    // Indexes both images by the size of x, so they must be equally large; the line view's bounds
    // have to stay the same when folded.
    auto same = [](const juce::Image &x, const juce::Image &y) {
        for (int j = 0; j < x.getHeight(); ++j)
            for (int i = 0; i < x.getWidth(); ++i)
                if (x.getPixelAt(i, j) != y.getPixelAt(i, j))
                    return false;
        return true;
    };
    EXPECT_FALSE(same(open, folded)) << "folding hides the message";
    EXPECT_TRUE(same(open, again));
    EXPECT_FALSE(a->lineView.hitTest(5, 5)) << "clicks reach the editor";
}

TEST_F(code_editor_test, a_script_with_two_annotations)
{
    // Declared before the unit is made, so colours read during construction are recorded too.
    zov_test::asked_colours asked;
    make(".js", "// counts its inputs\nvar count = 0;\n\nfunction bang() {\n\tcount++;\n\toutlet(0, cout);\n}\n\n"
                "function msg_int(v) {\n\tpost(\"got \" + v + \"\\n\");\n}\n");
    auto &annotations = unit->getAnnotationComponent();
    t_dictionary *e = annotation({{"type", "error"}, {"msg", "ReferenceError: cout is not defined"}}, 6);
    t_dictionary *w = annotation({{"type", "warning"}, {"msg", "unused"}, {"description", "v is never changed"}}, 9);
    annotation_component_add_annotation_to_editor(&annotations, e);
    annotation_component_add_annotation_to_editor(&annotations, w);
    object_free(e);
    object_free(w);
    // No message loop runs here, so without this the snapshot could lack the script's text.
    lay_out_lines();
    const juce::Image picture = annotations.createComponentSnapshot(annotations.getLocalBounds(), true, 1.0f);
    zov_test::expect_matches_golden(picture, zov_test::source_folder("tests/ui/text/golden"), "script_two_annotations");
    EXPECT_EQ(asked.unset(), std::vector<std::string>{}) << "every colour read is one the program ships";
}

}
