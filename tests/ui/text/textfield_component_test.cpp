// Typing into a box's text in place: which keys end the edit and which go
// into the text, text the platform types past the key handling, the box's
// key filter, the editor's font, colours and text area, the coloured runs
// of an object box kept while text goes in, the idle text drawn by the
// field object, the view's commands following the selection, width fixing
// at the end of an edit, and the box's tooltip delay and placement.
#include "ui/text/textfield_component.h"

#include "tests/ui/patcherview/view_test_support.h"
#include "core/object/messages/dispatch.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "patcher/record/jpatcher.h"
#include "objects/control/common/internals.h"
#include "app/object/zov_sched_settings.h"
#include "support/interpose.h"
#include "support/message_loop_wait.h"
#include "support/net_helpers.h"
#include "support/patcher_fixture.h"
#include "ui/newobj/jmessage.h"
#include "ui/newobj/jnewobj.h"
#include "ui/patcherview/boxes/box_component.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/text/textfield_style.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dictionary.h"
#include "zov/jcolor.h"
#include "zov/eventcontext.h"
#include "zov/jbox.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/object.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// The width-fixing flag of each entry, and the preference it came from.
std::vector<long> s_fitwidths;
bool s_autofixwidth_pref = false;

extern "C" long jpatchercontroller_entertext(t_object *x, t_atom *box, long fitwidth, const char *text)
{
    s_fitwidths.push_back(fitwidth);
    static auto next = zov_test::next_definition(&jpatchercontroller_entertext, "jpatchercontroller_entertext");
    return next(x, box, fitwidth, text);
}

bool zov_autofixwidth_get()
{
    return s_autofixwidth_pref;
}

namespace {

t_symbol *S(const char *s)
{
    return gensym(s);
}

TEST(textfield_style, colour_channels_are_clamped_before_they_become_bytes)
{
    struct {
        double value;
        juce::uint8 byte;
    } cases[] = {{0.0, 0}, {0.5, 127}, {1.0, 255}, {1.2, 255}, {-0.3, 0}, {0.999, 254}};
    for (const auto &c : cases) {
        const juce::Colour got = textfield_colour_from_rgba({c.value, c.value, c.value, c.value});
        EXPECT_EQ(got.getRed(), c.byte) << c.value;
        EXPECT_EQ(got.getAlpha(), c.byte) << c.value;
    }
}

TEST(textfield_style, justification_bits_pick_one_side_each_way)
{
    struct {
        long bits;
        int flags;
    } cases[] = {
        {0, juce::Justification::left | juce::Justification::top},
        {2 | 4, juce::Justification::right | juce::Justification::top},
        {4 | 32, juce::Justification::horizontallyCentred | juce::Justification::verticallyCentred},
        {16 | 32, juce::Justification::left | juce::Justification::bottom},
    };
    for (const auto &c : cases)
        EXPECT_EQ(textfield_justification(c.bits).getFlags(), c.flags) << c.bits;
}

// A key filter on object boxes, on only while a test wants it: 'x' is
// swallowed, 'y' becomes 'z'.
bool s_filtering = false;

long test_keyfilter(t_object *, t_object *, long *, long *, long *character)
{
    if (!s_filtering)
        return 1;
    if (*character == 'x')
        return 0;
    if (*character == 'y')
        *character = 'z';
    return 1;
}

class textfield_component_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        jnewobj_initclass();
        jmessage_initclass();
        if (t_class *c = class_findbyname(_sym_box, S("newobj")))
            class_addmethod(c, fn_cast<method>(test_keyfilter), "keyfilter", ATOM_PRIVATE, 0);
    }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        object_attr_setlong(patcher, _sym_locked, 0);
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, S(""));
        view = static_cast<t_patcherview *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av));
        pc = view->patchercomponent;
        patcherview_set_visible(&view->ob, 1);
        pc->setBounds(40, 40, 320, 240);
        pc->addToDesktop(0);
        pc->setVisible(true);
    }
    void TearDown() override
    {
        s_filtering = false;
        pc->removeFromDesktop();
        object_free(view);
        object_free(patcher);
    }

    t_object *make(const char *cls, const char *text, bool wantsreturn)
    {
        t_dictionary *d = zov_test::box_dictionary({{"zovclass", cls}, {"patching_rect", "10 10 120 20"}, {"text", text}});
        t_object *b = newobject_fromdictionary(patcher, d);
        object_free(d);
        if (b)
            object_attr_setchar(jbox_get_textfield(b), S("wantsreturn"), wantsreturn ? 1 : 0);
        return b;
    }
    TextfieldComponent *field(t_object *b) const { return pc->getBoxComponent(b)->getTextField(); }
    TextfieldTextEditor *editor(t_object *b) const { return field(b)->getEditor(); }
    void begin(t_object *b)
    {
        field(b)->beginEdit();
        ASSERT_NE(editor(b), nullptr);
        editor(b)->moveCaretToEnd();
    }
    void press(const juce::KeyPress &k) { pc->getPeer()->handleKeyPress(k); }
    void type(const std::string &text)
    {
        for (char ch : text)
            press(juce::KeyPress(ch, {}, juce::juce_wchar(ch)));
    }
    static std::string text_of(t_object *b)
    {
        char *t = nullptr;
        long size = 0;
        object_method(jbox_get_textfield(b), S("gettextptr"), &t, &size);
        return t ? t : "";
    }
    std::string editing(t_object *b) const
    {
        TextfieldComponent *t = field(b);
        return t && t->getEditor() ? t->getEditor()->getText().toStdString() : "(not editing)";
    }

    t_object *patcher = nullptr;
    t_patcherview *view = nullptr;
    PatcherComponent *pc = nullptr;
};

// Shift+Return is Return; wantsreturn counts inverted everywhere but in
// object boxes, so shift gives the other of "new line" and "done".
TEST_F(textfield_component_test, return_and_shift_return_end_the_edit_or_make_a_new_line)
{
    const juce::KeyPress ret(juce::KeyPress::returnKey, {}, '\r');
    const juce::KeyPress shiftRet(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, '\r');
    struct {
        const char *cls;
        bool wantsreturn;
        juce::KeyPress key;
        const char *after; // the editor's text, or "(not editing)"
    } cases[] = {
        {"newobj", false, ret, "(not editing)"},
        {"newobj", false, shiftRet, "(not editing)"},
        {"message", false, ret, "(not editing)"},
        {"message", false, shiftRet, "ab\n"},
        {"message", true, ret, "ab\n"},
        {"message", true, shiftRet, "(not editing)"},
    };
    for (const auto &c : cases) {
        t_object *b = make(c.cls, "", c.wantsreturn);
        ASSERT_NE(b, nullptr);
        begin(b);
        type("ab");
        press(c.key);
        EXPECT_EQ(editing(b), c.after) << c.cls << " wantsreturn " << c.wantsreturn << " shift "
                                       << c.key.getModifiers().isShiftDown();
        if (field(b) && field(b)->isEditing())
            field(b)->endEdit();
    }
}

TEST_F(textfield_component_test, return_in_a_retyped_object_box_selects_the_object_that_replaced_it)
{
    t_object *b = make("newobj", "", false);
    ASSERT_NE(b, nullptr);
    begin(b);
    type("t 1");
    press(juce::KeyPress(juce::KeyPress::returnKey, {}, '\r'));
    EXPECT_EQ(pc->getEditBox(), nullptr);
    std::vector<t_object *> selected = pc->getSelectedBoxObjects();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(text_of(selected[0]), "t 1");
}

// A key that begins the edit begins the new text, but Return only opens it.
TEST_F(textfield_component_test, the_key_that_begins_an_edit_goes_in_unless_it_is_return)
{
    struct {
        juce::KeyPress key;
        bool selectall;
        const char *after;
    } cases[] = {
        {juce::KeyPress(juce::KeyPress::returnKey, {}, '\r'), false, "old"},
        {juce::KeyPress(juce::KeyPress::returnKey, {}, '\r'), true, "old"},
        {juce::KeyPress('k', {}, 'k'), true, "k"},
    };
    for (const auto &c : cases) {
        t_object *b = make("message", "old", false);
        ASSERT_NE(b, nullptr);
        object_attr_setchar(jbox_get_textfield(b), S("selectallonedit"), c.selectall ? 1 : 0);
        field(b)->beginEdit(&c.key);
        EXPECT_EQ(editing(b), c.after);
        field(b)->endEdit();
    }
}

// Text that the platform types straight into the editor during a key event
// goes through the key handling one character at a time, so a line feed
// ends an object box's edit; outside a key event it is inserted as it is.
TEST_F(textfield_component_test, platform_text_in_a_key_event_is_typed_key_by_key)
{
    for (bool inKeyEvent : {true, false}) {
        t_object *b = make("newobj", "", false);
        ASSERT_NE(b, nullptr);
        begin(b);
        if (inKeyEvent)
            eventcontext_begin(EVENTCONTEXT_CLASS_UI, EVENTCONTEXT_VARIANT_KEYBOARD, 0, nullptr);
        editor(b)->insertTextAtCaret("t 2\nx");
        if (inKeyEvent)
            eventcontext_end();
        if (inKeyEvent) {
            EXPECT_EQ(pc->getEditBox(), nullptr) << "the line feed is Return";
        } else {
            EXPECT_EQ(editing(b), "t 2\nx");
            field(b)->endEdit();
        }
    }
}

TEST_F(textfield_component_test, the_box_key_filter_swallows_or_rewrites_keys)
{
    t_object *b = make("newobj", "", false);
    ASSERT_NE(b, nullptr);
    begin(b);
    s_filtering = true;
    type("axbyc");
    EXPECT_EQ(editing(b), "abzc");
    EXPECT_EQ(text_of(b), "abzc") << "the box hears each change at once";
}

// The editor's point height is the zoom times the box's font size; bold
// and italic follow "fontface".
TEST_F(textfield_component_test, the_editor_font_follows_the_zoom_and_the_font_face)
{
    struct {
        double zoom;
        long face;
        float height;
        bool bold, italic;
    } cases[] = {{1, 0, 12, false, false}, {2, 1, 24, true, false}, {1.5, 2, 18, false, true}, {1, 3, 12, true, true}};
    for (const auto &c : cases) {
        t_object *b = make("message", "x", false);
        ASSERT_NE(b, nullptr);
        object_attr_setfloat(b, S("fontsize"), 12);
        object_attr_setlong(b, S("fontface"), c.face);
        pc->ZoomTo(c.zoom, {0, 0});
        begin(b);
        const juce::Font f = editor(b)->getFont();
        EXPECT_FLOAT_EQ(f.getHeight(), c.height) << c.zoom;
        EXPECT_EQ(f.isBold(), c.bold) << c.face;
        EXPECT_EQ(f.isItalic(), c.italic) << c.face;
        field(b)->endEdit();
        pc->ZoomTo(1.0, {0, 0});
    }
}

// Right margins of 3 or more lose 3 pixels of the text area.
TEST_F(textfield_component_test, the_text_area_is_the_box_less_its_margins)
{
    struct {
        double right;
        double narrower; // than the box
    } cases[] = {{0, 4}, {2, 6}, {3, 4}, {5, 6}};
    for (const auto &c : cases) {
        t_object *b = make("message", "x", false);
        ASSERT_NE(b, nullptr);
        t_atom margins[4];
        atom_setfloat(margins, 4);
        atom_setfloat(margins + 1, 3);
        atom_setfloat(margins + 2, c.right);
        atom_setfloat(margins + 3, 2);
        object_attr_setvalueof(jbox_get_textfield(b), S("textmargins"), 4, margins);
        t_rect box{};
        jbox_get_patching_rect(b, &box);
        const juce::Rectangle<double> r = field(b)->getTargetBoundsCanvasRelative();
        EXPECT_DOUBLE_EQ(r.getX(), box.x + 4) << c.right;
        EXPECT_DOUBLE_EQ(r.getY(), box.y + 3) << c.right;
        EXPECT_DOUBLE_EQ(r.getWidth(), box.width - c.narrower) << c.right;
        EXPECT_DOUBLE_EQ(r.getHeight(), box.height - 5) << c.right;
    }
}

// An edit that changes nothing records nothing to undo.
TEST_F(textfield_component_test, an_edit_without_changes_is_not_recorded)
{
    t_object *b = make("message", "same", false);
    ASSERT_NE(b, nullptr);
    object_attr_setchar(jbox_get_textfield(b), S("editwhenunlocked"), 1);
    pc->getBoxComponent(b)->getTextField()->setUndoableEntry(true);
    begin(b);
    field(b)->endEdit();
    EXPECT_EQ(jpatchercontroller_canundo(jpatcher_get_controller(patcher)), 0);
    EXPECT_EQ(text_of(b), "same");
}

// Object boxes that make the objects their texts name.
class textfield_object_box_test : public textfield_component_test {
protected:
    static void SetUpTestSuite()
    {
        textfield_component_test::SetUpTestSuite();
        zov_internals_init();
        zov_patcher_internals_init();
    }
};

// The object inside an object box has no text colour of its own: the
// editor takes the box's, the colour its theme gives the box's text.
TEST_F(textfield_object_box_test, the_editor_takes_the_box_text_colour_when_its_object_has_none)
{
    const t_jrgba light{0.92, 0.92, 0.93, 1};
    for (const char *text : {"", "+ 1", "nosuchclassforthetest"}) {
        t_object *b = make("newobj", text, false);
        ASSERT_NE(b, nullptr) << text;
        ASSERT_NE(jbox_get_object(b), nullptr) << text;
        ASSERT_NE(jbox_get_object(b), b) << text;
        EXPECT_EQ(object_attr_get(jbox_get_object(b), _sym_textcolor), nullptr) << text;
        object_attr_setcolor(b, _sym_textcolor, &light);
        begin(b);
        type("ab");
        EXPECT_EQ(editor(b)->findColour(juce::TextEditor::textColourId), textfield_colour_from_rgba(light))
            << "'" << text << "'";
        field(b)->endEdit();
    }
}

// An object box colours its class name and arguments: text put in at the
// start goes in as the coloured runs, and a key typed inside a word takes
// that word's colour.
TEST_F(textfield_component_test, coloured_runs_follow_the_text_as_it_goes_in)
{
    const t_jrgba red{1, 0, 0, 1}, green{0, 1, 0, 1};
    object_attr_setcolor(patcher, S("syntax_objectcolor"), &red);
    object_attr_setcolor(patcher, S("syntax_objargcolor"), &green);
    t_object *b = make("newobj", "", false);
    ASSERT_NE(b, nullptr);
    begin(b);
    TextfieldTextEditor *e = editor(b);
    e->setCaretPosition(0);
    e->insertTextAtCaret("metro 5");
    EXPECT_EQ(editing(b), "metro 5");
    struct {
        int caret;
        juce::uint32 argb;
    } cases[] = {{0, 0xffff0000}, {2, 0xffff0000}, {5, 0xffff0000}, {6, 0xff00ff00}, {7, 0xff00ff00}};
    for (const auto &c : cases) {
        e->setColour(juce::TextEditor::textColourId, juce::Colours::blue);
        e->setCaretPosition(c.caret);
        e->setAttributesBeforeInsert("x");
        EXPECT_EQ(e->findColour(juce::TextEditor::textColourId), juce::Colour(c.argb)) << c.caret;
    }
}

TEST_F(textfield_component_test, the_word_at_an_index_is_its_letters_and_digits)
{
    t_object *b = make("message", "set foo2 , bar", false);
    ASSERT_NE(b, nullptr);
    begin(b);
    struct {
        int index;
        const char *word;
    } cases[] = {{0, "set"}, {2, "set"}, {3, "set"}, {4, "foo2"}, {9, ""}, {11, "bar"}, {14, "bar"}};
    for (const auto &c : cases)
        EXPECT_EQ(editor(b)->getWordAtIndex(c.index).toStdString(), c.word) << c.index;
}

// Idle, the field's text is drawn by the field object itself into the view's
// context, which the view gets back afterwards; a hidden field and an
// editing one draw nothing of their own.
TEST_F(textfield_component_test, the_idle_field_draws_its_text_through_the_field_object)
{
    auto drawn = [](TextfieldComponent *f) {
        juce::Image image(juce::Image::ARGB, std::max(1, f->getWidth()), std::max(1, f->getHeight()), true);
        {
            juce::Graphics g(image);
            f->paint(g, juce::AffineTransform());
        }
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt(x, y).getAlpha() > 0;
        return count;
    };
    t_object *b = make("message", "hello there", false);
    ASSERT_NE(b, nullptr);
    TextfieldComponent *f = field(b);
    ASSERT_GT(f->getWidth(), 0);
    t_jgraphics *before = patcherview_get_jgraphics(&view->ob);
    EXPECT_GT(drawn(f), 20) << "the text";
    EXPECT_EQ(patcherview_get_jgraphics(&view->ob), before);
    begin(b);
    EXPECT_EQ(drawn(f), 0) << "the editor draws the text";
    f->endEdit();
    EXPECT_GT(drawn(f), 20);
    object_attr_setchar(jbox_get_textfield(b), S("visible"), 0);
    EXPECT_EQ(drawn(f), 0) << "hidden";
}

// The view's menus follow the editor's selection.
int s_commandupdates = 0;

void counting_commandupdate(t_object *)
{
    ++s_commandupdates;
}

TEST_F(textfield_component_test, a_selection_change_updates_the_views_commands)
{
    t_object *b = make("message", "abcdef", false);
    ASSERT_NE(b, nullptr);
    begin(b);
    method original = zgetfn(&view->ob, S("commandupdate"));
    ASSERT_NE(original, nullptr);
    class_replacemethod(object_class(&view->ob), fn_cast<method>(counting_commandupdate), "commandupdate",
                        ATOM_PRIVATE, 0);
    s_commandupdates = 0;
    editor(b)->setHighlightedRegion({1, 3});
    const int afterSelecting = s_commandupdates;
    editor(b)->setHighlightedRegion({1, 3});
    const int afterTheSame = s_commandupdates;
    editor(b)->setCaretPosition(5);
    const int afterMoving = s_commandupdates;
    class_replacemethod(object_class(&view->ob), original, "commandupdate", ATOM_PRIVATE, 0);
    EXPECT_GE(afterSelecting, 1);
    EXPECT_EQ(afterTheSame, afterSelecting) << "no change, no update";
    EXPECT_GT(afterMoving, afterTheSame);
    field(b)->endEdit();
}

// Width fixing at the end of an edit: the field's own rule when the
// preference is on, inverted while option is held; never in a locked view.
TEST_F(textfield_component_test, option_inverts_the_width_fixing_and_a_locked_view_never_fixes)
{
    struct {
        bool preference, field, option, locked;
        long fixed;
    } cases[] = {
        {true, true, false, false, 1},  {true, false, false, false, 0}, {false, true, false, false, 0},
        {true, true, true, false, 0},   {false, true, true, false, 1},  {true, false, true, false, 1},
        {true, true, false, true, 0},   {true, true, true, true, 0},
    };
    const juce::ModifierKeys saved = juce::ModifierKeys::currentModifiers;
    for (const auto &c : cases) {
        t_object *b = make("message", "", false);
        ASSERT_NE(b, nullptr);
        t_object *tf = jbox_get_textfield(b);
        object_attr_setchar(tf, S("editwhenunlocked"), 1);
        object_attr_setchar(tf, S("autofixwidth"), c.field ? 1 : 0);
        field(b)->setUndoableEntry(true);
        s_autofixwidth_pref = c.preference;
        object_attr_setlong(patcher, _sym_locked, c.locked ? 1 : 0);
        begin(b);
        type("go");
        s_fitwidths.clear();
        juce::ModifierKeys::currentModifiers =
            c.option ? juce::ModifierKeys(juce::ModifierKeys::altModifier) : juce::ModifierKeys();
        field(b)->endEdit();
        juce::ModifierKeys::currentModifiers = saved;
        EXPECT_EQ(s_fitwidths, std::vector<long>{c.fixed})
            << "preference " << c.preference << " field " << c.field << " option " << c.option << " locked "
            << c.locked;
        object_attr_setlong(patcher, _sym_locked, 0);
    }
    s_autofixwidth_pref = false;
}

// The text area's and the editor's tooltips are the box's, after its delay
// and where it places them.
struct placing_client : juce::TooltipClient, juce::TooltipClientHooks {
    juce::String getTooltip() override { return "the box's tip"; }
    int getDelayBeforeTipAppears() override { return delay; }
    void updateTooltipBounds(const juce::String &, juce::Point<int>, juce::Rectangle<int>,
                             juce::Rectangle<int> &bounds) override
    {
        bounds = bounds.translated(0, 30);
    }
    int delay = 250;
};

struct plain_client : juce::TooltipClient {
    juce::String getTooltip() override { return "plain"; }
};

TEST(tooltip_client_delegating, the_delegate_gives_the_tip_its_delay_and_its_place)
{
    placing_client placing, keeping;
    keeping.delay = -1;
    plain_client plain;
    struct {
        juce::TooltipClient *delegate;
        const char *tip;
        int delay, moved;
    } cases[] = {
        {&placing, "the box's tip", 250, 30},
        {&keeping, "the box's tip", 1000, 30},
        {&plain, "plain", 1000, 0},
        {nullptr, "", 1000, 0},
    };
    for (const auto &c : cases) {
        TooltipClientDelegating client(c.delegate);
        EXPECT_EQ(client.getTooltip().toStdString(), c.tip);
        EXPECT_EQ(client.getDelayBeforeTipAppears(), c.delay) << c.tip;
        juce::Rectangle<int> bounds(10, 10, 80, 20);
        client.updateTooltipBounds(c.tip, {5, 5}, {0, 0, 400, 300}, bounds);
        EXPECT_EQ(bounds, juce::Rectangle<int>(10, 10 + c.moved, 80, 20)) << c.tip;
    }
}

// The toolkit's tooltip window asks such a client under the pointer for its
// delay and lets it place the tip: a window that would wait far longer
// shows this client's tip at once, where the client moved it.
struct tip_area : juce::Component, TooltipClientDelegating {
    explicit tip_area(juce::TooltipClient *d) : TooltipClientDelegating(d) {}
};

TEST(tooltip_client_delegating, the_tooltip_window_takes_the_delay_and_the_place_from_the_client)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run the tests under scripts/with-display";
    zov_test::editor_views_init();
    placing_client placing;
    placing.delay = 0;
    tip_area area(&placing);
    area.setBounds(100, 100, 200, 100);
    area.addToDesktop(0);
    area.setVisible(true);
    juce::TooltipWindow window(nullptr, 600000);
    const juce::Point<int> centre = area.getScreenBounds().getCentre();
    zov_test::child_process move({"xdotool", "mousemove", std::to_string(centre.x), std::to_string(centre.y)});
    while (move.wait(100) == -1)
        zov_test::pump_for(10);
    ASSERT_TRUE(zov_test::pump_until([&] { return window.isVisible(); }, 5000)) << "the client's delay of 0";
    const juce::Rectangle<int> placed =
        window.getLookAndFeel().getTooltipBounds("the box's tip", centre,
                                                 juce::Desktop::getInstance().getDisplays()
                                                     .getDisplayForPoint(centre)->userArea);
    EXPECT_EQ(window.getBounds(), placed.translated(0, 30));
    area.removeFromDesktop();
}

}
