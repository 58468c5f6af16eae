// Code boxes in views: the component each view gets, its editor's state, the
// commands on the first view's editor, errors in every view, the compile icon.
#include "ui/text/codebox.h"
#include "ui/text/codebox_component.h"
#include "ui/text/jed_window.h"

#include "core/object/messages/dispatch.h"
#include "platform/clipboard/clipboard_class.h"
#include "support/interface_colours.h"
#include "support/patcher_fixture.h"
#include "support/search_path.h"
#include "tests/graphics/draw/draw_fixture.h"
#include "tests/graphics/draw/golden_compare.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/dispatch.h"
#include "zov/linklist.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/zstring.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using zov_test::box_dictionary;

// A patcher view as far as a code box asks: "locked" and the component it is handed.
struct view_record {
    // The object header stays first, so the pointer object_alloc returns serves both as an object
    // and as this record.
    t_object ob;
    // Set directly by open_view before the box hears of the view, and later through the "locked"
    // attribute, which points at this offset.
    char locked;
    // A borrowed pointer: ownership passes to the fixture's components list as soon as open_view
    // has read it.
    juce::Component *contained;
};

// The box calls this while it handles "newpatcherview", so the component is already stored when
// that message returns to open_view.
void view_setcontained(view_record *x, t_object *, juce::Component *c)
{
    x->contained = c;
}

// The function-local static builds and registers the class on the first call; later calls return
// the same pointer.
t_class *view_class()
{
    static t_class *c = [] {
        t_class *k = class_new("codeboxtestview", nullptr, nullptr, sizeof(view_record), nullptr, 0);
        // The attribute's type, "char", has to agree with the field at that offset, because
        // object_attr_setchar writes straight into the record.
        class_addattr(k, attr_offset_new("locked", gensym("char"), 0, nullptr, nullptr, offsetof(view_record, locked)));
        class_addmethod(k, fn_cast<method>(view_setcontained), "setcontainedcomponent", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

struct compiler {
    t_object ob;
    // The icon test sets this to zero before each case, so it counts the clicks of one case only.
    long compiles;
};

void compiler_compile(compiler *x)
{
    ++x->compiles;
}

// The class name differs from the one codebox_test.cpp registers, so the two do not meet under one
// name in "nobox".
t_class *compiler_class()
{
    static t_class *c = [] {
        t_class *k = class_new("codeboxviewtestcompiler", nullptr, nullptr, sizeof(compiler), nullptr, 0);
        class_addmethod(k, fn_cast<method>(compiler_compile), "compile", 0);
        class_register(gensym("nobox"), k);
        return k;
    }();
    return c;
}

// Holds one box and any number of its views. The box only borrows the views, and the fixture plays
// the patcher's part: it announces each view, owns its component and takes both down again.
class codebox_component_test : public zov_test::draw_test {
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the one in draw_test, so the base set-up has to be called by
        // hand, and first.
        zov_test::draw_test::SetUpTestSuite();
        // The static initialiser runs once per process, so repeating the suite does not register
        // the classes again.
        static const bool ready = [] {
            clipboard_initclass();
            jed_initclass();
            zov_test::load_shipped_interface_colours();
            // The compile icon is read once, by the first component.
            if (const char *source = std::getenv("ZOV_TEST_SOURCE_DIR"))
                zov_test::search_path_set({std::string(source) + "/app/data/icons"});
            return true;
        }();
        (void)ready;
    }

    t_codebox *make(const std::vector<std::pair<std::string, std::string>> &entries = {})
    {
        t_dictionary *d = box_dictionary(entries);
        // Appended as a reference, so freeing d below leaves the fixture's patcher alone.
        dictionary_appendobject_flags(d, gensym("#P"), p.patcher(), CONTAINER_FLAG_REF);
        t_atom a;
        atom_setobj(&a, d);
        auto *x = static_cast<t_codebox *>(object_new_typed(gensym("box"), gensym("codebox"), 1, &a));
        object_free(d);
        // Remembered as well as returned, so that TearDown can free it. There is room for one box:
        // a test that makes another must take the first down before this pointer is overwritten.
        return box = x;
    }
    // A new view of the box: its component, owned by the test as a view owns it.
    CodeBoxComponent *open_view(char locked = 0)
    {
        auto *v = static_cast<view_record *>(object_alloc(view_class()));
        // The lock state has to be in place before "newpatcherview", since the box can ask for it
        // while it builds the component.
        v->locked = locked;
        v->contained = nullptr;
        views.push_back(v);
        object_method(box, gensym("newpatcherview"), v);
        // Null when no component was handed over or it is of another type. On success views and
        // components grow together, and close_view relies on equal indexes belonging together.
        auto *c = dynamic_cast<CodeBoxComponent *>(v->contained);
        if (c)
            components.emplace_back(c);
        return c;
    }
    void close_view(size_t i)
    {
        // The box is told while the component still exists, so it can take over the editor's text.
        // Destroying the component first would leave it nothing to read.
        object_method(box, gensym("freepatcherview"), views[i]);
        // The slot is emptied, not erased: the other views keep their indexes, and TearDown sees
        // that this one is already closed.
        components[i].reset();
    }
    void set_code(const char *text)
    {
        t_string *s = string_new(text);
        object_method(box, gensym("setcode"), s);
        object_free(s);
    }
    std::string code() const { return box->code ? box->code : "<none>"; }
    // The gutter is a child of the editor only while line numbers show.
    static bool line_numbers_shown(CodeBoxComponent *c)
    {
        // Found by trial: switch the numbers off and see whether the editor loses a child. If the
        // counts differ the numbers were on and are switched back on; if they agree they were off
        // already and nothing needs restoring.
        JedCodeEditorComponent &e = c->getEditor();
        const int with = e.getNumChildComponents();
        e.setLineNumbersShown(false);
        const int without = e.getNumChildComponents();
        if (with != without)
            e.setLineNumbersShown(true);
        return with != without;
    }
    static std::string text_of(CodeBoxComponent *c)
    {
        return c->getTextEditor().getDocument().getAllContent().toStdString();
    }

    // Views are closed first, because closing one sends a message to the box, then the box goes,
    // and the view records it was given go last. The pointers are not cleared here.
    void TearDown() override
    {
        for (size_t i = 0; i < views.size(); ++i)
            if (components[i])
                close_view(i);
        if (box)
            object_free(box);
        for (view_record *v : views)
            object_free(v);
    }

    // Declared first and so destroyed last, which keeps the patcher alive until the box and the
    // components are gone.
    zov_test::patcher_fixture p;
    t_codebox *box = nullptr;
    std::vector<view_record *> views;
    std::vector<std::unique_ptr<CodeBoxComponent>> components;
};

TEST_F(codebox_component_test, a_new_view_shows_the_code_and_the_boxs_settings)
{
    make({{"code", "post(1)"}, {"linenumbers", "0"}, {"margin", "6"}});
    CodeBoxComponent *c = open_view();
    ASSERT_NE(c, nullptr) << "the view is handed its component";
    EXPECT_EQ(text_of(c), "post(1)");
    // The document's own save point must agree with the box's flag, hence the check on the next
    // line.
    EXPECT_EQ(box->dirty, 0) << "loading is no edit";
    EXPECT_FALSE(c->getTextEditor().getDocument().hasChangedSinceSavePoint());
    EXPECT_EQ(c->margin, 6);
    EXPECT_TRUE(c->showCompileIcon);
    // Line numbers are on by default, so this shows that the entry "0" reached the editor.
    EXPECT_FALSE(line_numbers_shown(c));
}

TEST_F(codebox_component_test, read_only_follows_locking_unless_editing_is_allowed)
{
    // Locking alone makes the editor read-only, and either editlocked or drawermode lifts that.
    // The side bar row goes the other way: its view is unlocked and the editor is still read-only.
    const struct {
        const char *name;
        char locked;
        std::vector<std::pair<std::string, std::string>> entries;
        bool readOnly;
    } cases[] = {
        {"unlocked", 0, {}, false},
        {"locked", 1, {}, true},
        {"locked, editlocked", 1, {{"editlocked", "1"}}, false},
        {"locked, drawermode", 1, {{"drawermode", "1"}}, false},
        {"inside a side bar", 0, {{"insidebar", "1"}}, true},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        // Each case needs a fresh box, so the last one is taken down by hand. TearDown leaves its
        // pointers as they were; without the three resets below, the next TearDown would free the
        // same objects twice. In the first round there is nothing to free.
        TearDown();
        box = nullptr;
        views.clear();
        components.clear();
        make(k.entries);
        CodeBoxComponent *c = open_view(k.locked);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->getEditor().isReadOnly(), k.readOnly);
    }
}

TEST_F(codebox_component_test, locking_the_view_later_makes_its_editor_read_only)
{
    make();
    CodeBoxComponent *c = open_view();
    // Set through the attribute and not the bare field as open_view does, because only an
    // attribute change is announced to those watching the view.
    object_attr_setchar(views[0], gensym("locked"), 1);
    EXPECT_TRUE(c->getEditor().isReadOnly());
    object_attr_setchar(views[0], gensym("locked"), 0);
    EXPECT_FALSE(c->getEditor().isReadOnly());
}

TEST_F(codebox_component_test, closing_views_keeps_their_edits)
{
    make({{"code", "a"}});
    CodeBoxComponent *first = open_view();
    CodeBoxComponent *second = open_view();
    ASSERT_NE(second, nullptr);
    second->getTextEditor().getDocument().replaceAllContent("edited in the second");
    // The first view is still open, so this shows that any closing view hands over its text, not
    // just the last one.
    close_view(1);
    EXPECT_EQ(code(), "edited in the second");
    first->getTextEditor().getDocument().replaceAllContent("edited in the last");
    close_view(0);
    EXPECT_EQ(code(), "edited in the last") << "the last view's edits outlive it";
    // No editor is left by now, so the new view can only have its text from the box.
    CodeBoxComponent *again = open_view();
    EXPECT_EQ(text_of(again), "edited in the last");
}

TEST_F(codebox_component_test, edits_dirty_the_box_and_saving_reads_the_editor)
{
    make({{"code", "a"}});
    CodeBoxComponent *c = open_view();
    // Position 1 is just after the "a", which makes the text "ab".
    c->getTextEditor().getDocument().insertText(1, "b");
    EXPECT_EQ(box->dirty, 1);
    t_dictionary *d = dictionary_new();
    object_method(box, gensym("jsave"), d);
    // Starts as null so that a missing "code" key fails the comparison below instead of reading an
    // unset pointer.
    const char *saved = nullptr;
    dictionary_getstring(d, gensym("code"), &saved);
    EXPECT_STREQ(saved, "ab");
    object_free(d);
}

TEST_F(codebox_component_test, setcode_loads_every_view)
{
    make();
    CodeBoxComponent *a = open_view();
    CodeBoxComponent *b = open_view();
    set_code("var x;");
    EXPECT_EQ(text_of(a), "var x;");
    EXPECT_EQ(text_of(b), "var x;");
    // Text that arrives by "setcode" fills the editors without counting as the user's edit.
    EXPECT_EQ(box->dirty, 0);
}

TEST_F(codebox_component_test, menu_items_follow_the_first_editor)
{
    make();
    // The method answers through its pointer result: anything but null means enabled.
    auto enabled = [&](const char *cmd) { return object_method(box, gensym("menuitem_enable"), gensym(cmd)) != nullptr; };
    EXPECT_FALSE(enabled("selectall")) << "no views";
    CodeBoxComponent *c = open_view();
    const struct {
        const char *state;
        const char *text;
        bool select;
        // Holds only the commands a case cares about; commands left out are not checked in that
        // state.
        std::map<std::string, bool> expected;
    } cases[] = {
        {"empty", "", false,
         {{"bundo", false}, {"bredo", false}, {"bcopy", false}, {"bcut", false}, {"bclear", false},
          {"selectall", false}, {"save", false}}},
        {"typed, nothing selected", "abc", false,
         {{"bundo", true}, {"bredo", false}, {"bcopy", false}, {"selectall", true}}},
        {"typed, all selected", "abc", true, {{"bcopy", true}, {"bcut", true}, {"bclear", true}}},
    };
    // The cases share one view and build on each other, so their order matters: the empty row must
    // come first, while the document has no undo history.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.state);
        juce::CodeDocument &doc = c->getTextEditor().getDocument();
        // An empty text means leave the document alone. Replacing its content, even with nothing,
        // could give "bundo" something to undo.
        if (*k.text) {
            doc.replaceAllContent(k.text);
            // Closes the undo step, so that the text just put in is undone as a unit and later
            // edits do not join it.
            doc.newTransaction();
        }
        if (k.select)
            c->getEditor().selectAll();
        for (const auto &[cmd, on] : k.expected)
            EXPECT_EQ(enabled(cmd.c_str()), on) << cmd;
    }
    // Undoing the last step leaves something to redo, which none of the cases above had.
    object_method(box, gensym("bundo"));
    EXPECT_TRUE(enabled("bredo"));
}

TEST_F(codebox_component_test, highlight_range_selects_from_the_start)
{
    const struct {
        const char *name;
        std::vector<long> args;
        juce::Range<int> selection;
    } cases[] = {
        {"line 1, 2..5", {1, 2, 1, 5}, {7, 10}},
        {"across lines", {0, 1, 1, 1}, {1, 6}},
        {"end before start", {1, 3, 0, 1}, {8, 8}},
        {"three numbers", {0, 1, 1}, {0, 0}},
    };
    make();
    // Sent while no view is open; the assertion after open_view makes sure the offsets in the
    // table refer to this text.
    set_code("abcd\nefghij");
    CodeBoxComponent *c = open_view();
    ASSERT_EQ(text_of(c), "abcd\nefghij");
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        // Back to 0..0 before each case, so the row with three numbers shows that such a message
        // leaves the selection untouched.
        c->getEditor().setHighlightedRegion({});
        std::vector<t_atom> av(k.args.size());
        for (size_t i = 0; i < k.args.size(); ++i)
            atom_setlong(&av[i], k.args[i]);
        t_atom rv;
        object_method_typed(box, gensym("highlight_range"), static_cast<long>(av.size()), av.data(), &rv);
        EXPECT_EQ(c->getEditor().getHighlightedRegion(), k.selection);
    }
    object_method(box, gensym("clear_highlights"));
    EXPECT_TRUE(c->getEditor().getHighlightedRegion().isEmpty());
}

TEST_F(codebox_component_test, errors_show_in_every_view_and_in_views_made_later)
{
    make();
    set_code("a\nb\nc");
    CodeBoxComponent *a = open_view();
    t_dictionary *d = dictionary_new();
    dictionary_appendsym(d, gensym("type"), gensym("error"));
    dictionary_appendlong(d, gensym("line"), 2);
    dictionary_appendstring(d, gensym("msg"), "bad");
    t_atom arg, rv;
    atom_setobj(&arg, d);
    object_method_typed(box, gensym("seterror"), 1, &arg, &rv);
    // Freed before the second view opens, so the error that view shows must come from what the box
    // kept.
    object_free(d);
    CodeBoxComponent *b = open_view();
    EXPECT_EQ(a->getTextEditor().getAnnotationComponent().getNumAnnotations(), 1);
    EXPECT_EQ(b->getTextEditor().getAnnotationComponent().getNumAnnotations(), 1);
    object_method_typed(box, gensym("clearerrors"), 0, nullptr, &rv);
    EXPECT_EQ(a->getTextEditor().getAnnotationComponent().getNumAnnotations(), 0);
    EXPECT_EQ(b->getTextEditor().getAnnotationComponent().getNumAnnotations(), 0);
    // The box's own list is emptied too, not only the marks in the open views.
    EXPECT_EQ(linklist_getsize(box->annotations), 0);
}

TEST_F(codebox_component_test, attributes_reach_the_views)
{
    make();
    CodeBoxComponent *c = open_view();
    // The expected rectangles follow from this size. Margin 10 leaves 200-2*10=180 across, and
    // strips of 16 above and below leave 100-2*16=68 down.
    c->setSize(200, 100);
    const struct {
        const char *attr;
        long value;
        juce::Rectangle<int> editor;
    } cases[] = {
        {"margin", 10, {10, 16, 180, 68}},
        {"insidebar", 1, {10, 0, 180, 100}},
        {"margin", 150, {150, 0, 0, 100}},
    };
    // Changes add up from case to case. The side bar removes both strips but keeps margin 10;
    // margin 150 then asks for 200-300, and the width stops at 0 instead of going negative.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.attr);
        object_attr_setlong(box, gensym(k.attr), k.value);
        EXPECT_EQ(c->getTextEditor().getAnnotationComponent().getBounds(), k.editor);
    }
    object_attr_setlong(box, gensym("linenumbers"), 0);
    EXPECT_FALSE(line_numbers_shown(c));
}

// Press and release must both land on the icon at the lower left. From (15, 95), a release at (16,
// 96) compiles once; one at x 40 or at y 50 does not, nor does a release on the icon after a press
// elsewhere.
TEST_F(codebox_component_test, the_compile_icon_compiles_on_a_click_inside_it)
{
    const struct {
        const char *name;
        juce::Point<float> down, up;
        long compiles;
    } cases[] = {
        {"click on the icon", {15, 95}, {16, 96}, 1},
        {"released below the column", {15, 95}, {40, 96}, 0},
        {"released above the icon", {15, 95}, {15, 50}, 0},
        {"pressed elsewhere", {100, 50}, {15, 95}, 0},
    };
    make();
    CodeBoxComponent *c = open_view();
    c->setSize(200, 100);
    auto *target = static_cast<compiler *>(object_alloc(compiler_class()));
    // The box is pointed at a bare counting object, so a compile can be seen without wrapping a
    // real class.
    box->compileTarget = &target->ob;
    juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        target->compiles = 0;
        // Both events carry the case's press position as their mouse-down point, as a real release
        // would, and name the component as target and originator.
        auto event = [&](juce::Point<float> at) {
            return juce::MouseEvent(source, at, {}, 1.0f, 0, 0, 0, 0, c, c, juce::Time(), k.down, juce::Time(), 1,
                                    false);
        };
        c->mouseDown(event(k.down));
        c->mouseUp(event(k.up));
        EXPECT_EQ(target->compiles, k.compiles);
        // Both flags must be down after every release, whether it compiled or not, or the next
        // case would start in the middle of a press.
        EXPECT_FALSE(c->iconPressed);
        EXPECT_FALSE(c->forwarding);
    }
    // Cleared before the target is freed, because the box lives on until TearDown and must not
    // keep a pointer to freed memory.
    box->compileTarget = nullptr;
    object_free(target);
}

TEST_F(codebox_component_test, a_code_box)
{
    // Created before the box, so that colours read while loading and while painting both fall
    // within its lifetime.
    zov_test::asked_colours asked;
    make({{"bgcolor", "0.3 0.3 0.32 1."}, {"textcolor", "1. 1. 1. 1."}});
    set_code("function bang() {\n\toutlet(0, 1);\n}");
    CodeBoxComponent *c = open_view();
    c->setSize(340, 120);
    // Drawn at scale 1, so the picture is 340 by 120 pixels whatever the display's own scale.
    const juce::Image picture = c->createComponentSnapshot(c->getLocalBounds(), true, 1.0f);
    zov_test::expect_matches_golden(picture, zov_test::source_folder("tests/ui/text/golden"), "code_box");
    EXPECT_EQ(asked.unset(), std::vector<std::string>{}) << "every colour read is one the program ships";
}

}
