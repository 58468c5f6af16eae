// The edit commands of a patcher view: what reaches the editing controller
// (a recorder in its place) for cut, copy, paste, clear and duplicate, what
// a box being typed in or keeping focus takes instead, the displacement a
// repeated duplicate keeps, lifting a box out from between its cords, the
// selection summary and the selection's colour.
#include "tests/ui/patcherview/shown_view_support.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "support/recording_controller.h"
#include "ui/newobj/jmessage.h"
#include "ui/text/textfield_component.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jgraphics.h"
#include "zov/jpatchline.h"

#include <string>
#include <vector>

namespace {

using strings = std::vector<std::string>;

t_symbol *S(const char *s)
{
    return gensym(s);
}

strings s_box_heard;

// A box whose object keeps focus in an unlocked view and takes the box
// commands; it has a "color".
long keeps_focus(t_object *)
{
    return 1;
}

template <const char *Name>
void box_command(t_object *, t_object *)
{
    s_box_heard.push_back(Name);
}
constexpr char k_bcut[] = "bcut", k_bcopy[] = "bcopy", k_bpaste[] = "bpaste", k_bclear[] = "bclear";

class edit_commands_test : public zov_test::shown_view_test {
protected:
    static void SetUpTestSuite()
    {
        shown_view_test::SetUpTestSuite();
        jmessage_initclass();
        if (t_class *c = zov_test::test_box_class("ect_focusbox", JBOX_CLASSBIT16 | JBOX_COLOR, 1, 1)) {
            class_addmethod(c, fn_cast<method>(keeps_focus), "unlockedinteraction_continuousfocus", ATOM_PRIVATE, 0);
            class_addmethod(c, fn_cast<method>(box_command<k_bcut>), k_bcut, ATOM_PRIVATE, 0);
            class_addmethod(c, fn_cast<method>(box_command<k_bcopy>), k_bcopy, ATOM_PRIVATE, 0);
            class_addmethod(c, fn_cast<method>(box_command<k_bpaste>), k_bpaste, ATOM_PRIVATE, 0);
            class_addmethod(c, fn_cast<method>(box_command<k_bclear>), k_bclear, ATOM_PRIVATE, 0);
        }
    }
    void SetUp() override
    {
        shown_view_test::SetUp();
        s_box_heard.clear();
        juce::ModifierKeys::currentModifiers = {};
    }
    void TearDown() override
    {
        shown_view_test::TearDown();
        if (recorder)
            recording_controller_free(recorder);
        recorder = nullptr;
    }
    t_object *named(const char *cls, const char *name, const char *rect)
    {
        return box(cls, rect, {{"varname", name}});
    }
    // The recorder in the controller's place, then a shown unlocked view.
    PatcherComponent *show()
    {
        recorder = zov_test::recording_controller_new(patcher.patcher());
        return shown_view_test::show(false, 300, 200);
    }
    const strings &heard() const { return *recorder->heard; }
    void drag_box(float x, float y, juce::ModifierKeys m)
    {
        mouse(x, y, false, m);
        mouse(x, y, true, m);
        for (int step = 1; step <= 3; ++step)
            mouse(x + 10 * step, y + 4 * step, true, m);
        mouse(x + 30, y + 12, false, m);
    }
    static std::vector<double> rect_of(t_object *b) { return zov_test::attr_numbers(b, "patching_rect"); }

    zov_test::recording_controller *recorder = nullptr;
};

// The view's messages carry the commands to the controller, on the selected
// boxes; paste deselects the cords; clear removes boxes, then cords.
TEST_F(edit_commands_test, the_commands_reach_the_controller_with_the_selection)
{
    struct {
        const char *message;
        strings heard;
        size_t cordsAfter;
    } cases[] = {
        {"cut", {"cut a b"}, 1},
        {"copy", {"copy a b"}, 1},
        {"copycompressed", {"copycompressed a b"}, 1},
        {"paste", {"paste 83"}, 0},
        {"clr", {"removeobjects a b", "removelines a>b"}, 1},
    };
    t_object *a = named("vdt_box", "a", "20 20 40 20");
    t_object *b = named("vdt_box", "b", "20 100 40 20");
    t_object *cord = connect(a, 0, b, 0);
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        show();
        select_boxes(v, {a, b});
        select_cords(v, {cord});
        object_method(v, S(c.message));
        EXPECT_EQ(heard(), c.heard) << c.message;
        EXPECT_EQ(pc(v)->getCordSelection().getNumSelected(), int(c.cordsAfter)) << c.message;
    }
}

// Paste at the mouse goes to the canvas point of the last press, rounded
// when the patcher keeps integer coordinates.
TEST_F(edit_commands_test, paste_at_the_mouse_goes_to_the_last_press)
{
    for (long integers : {0L, 1L}) {
        TearDown();
        SetUp();
        object_attr_setlong(patcher.patcher(), S("integercoordinates"), integers);
        PatcherComponent *c = show();
        c->mouseDownPosition = {70.25f, 50.75f};
        c->menu_paste(true);
        EXPECT_EQ(heard(), (strings{integers ? "pasteat 70 51" : "pasteat 70.25 50.75"})) << integers;
    }
}

// Typing in a box, or a box whose object keeps focus, takes the commands:
// nothing reaches the controller; a mapping mode does nothing at all.
TEST_F(edit_commands_test, a_typed_box_a_focused_box_or_a_mapping_mode_keeps_them_from_the_selection)
{
    t_object *a = named("vdt_box", "a", "20 20 40 20");
    t_object *focus = named("ect_focusbox", "f", "120 20 40 20");
    PatcherComponent *c = show();
    select_boxes(v, {a});
    c->setEditBox(a);
    for (const char *m : {"cut", "copy", "paste", "clr"})
        object_method(v, S(m));
    EXPECT_TRUE(heard().empty());
    c->setEditBox(nullptr);

    BoxComponent *fc = c->getBoxComponent(focus);
    fc->setWantsKeyboardFocus(true);
    fc->grabKeyboardFocus();
    ASSERT_TRUE(fc->hasKeyboardFocus(true));
    for (const char *m : {"cut", "copy", "paste", "clr"})
        object_method(v, S(m));
    EXPECT_EQ(s_box_heard, (strings{"bcut", "bcopy", "bpaste", "bclear"}));
    EXPECT_TRUE(heard().empty());

    c->getContentComponent()->grabKeyboardFocus();
    object_attr_setlong(v, S("ismappingenabled"), 1);
    if (object_attr_getlong(v, S("ismappingenabled"))) {
        for (const char *m : {"cut", "copy", "paste", "clr", "dup"})
            object_method(v, S(m));
        EXPECT_TRUE(heard().empty());
    }
}

// While a box is typed in, the commands work on its text: copy and cut take
// the highlighted text to the clipboard, paste puts it in at the caret and
// clear deletes the highlight; each change reaches the box's text field.
TEST_F(edit_commands_test, the_commands_of_a_typed_box_work_on_its_text)
{
    t_dictionary *d =
        zov_test::box_dictionary({{"zovclass", "message"}, {"patching_rect", "20 20 160 20"}, {"text", "alpha beta"}});
    t_object *m = newobject_fromdictionary(patcher.patcher(), d);
    object_free(d);
    ASSERT_NE(m, nullptr);
    PatcherComponent *c = show();
    select_boxes(v, {m});
    c->beginEditBox(m, nullptr);
    BoxComponent *b = c->getBoxComponent(m);
    ASSERT_TRUE(b && b->getTextField() && b->getTextField()->getEditor());
    TextfieldTextEditor *editor = b->getTextField()->getEditor();
    auto field_text = [&] {
        char *text = nullptr;
        long size = 0;
        object_method(jbox_get_textfield(m), S("gettextptr"), &text, &size);
        return std::string(text ? text : "");
    };
    struct step {
        const char *command;
        int from, to; // the highlight before the command
        const char *text, *clipboard;
    };
    const step steps[] = {
        {"copy", 0, 5, "alpha beta", "alpha"},
        {"cut", 0, 6, "beta", "alpha "},
        {"paste", 4, 4, "betaalpha ", "alpha "},
        {"clr", 0, 4, "alpha ", "alpha "},
    };
    for (const step &st : steps) {
        editor->setHighlightedRegion({st.from, st.to});
        object_method(v, S(st.command));
        EXPECT_EQ(editor->getText().toStdString(), st.text) << st.command;
        EXPECT_EQ(juce::SystemClipboard::getTextFromClipboard().toStdString(), st.clipboard) << st.command;
        EXPECT_EQ(field_text(), st.text) << st.command;
    }
    EXPECT_EQ(c->getEditBox(), m);
    EXPECT_TRUE(heard().empty());
}

// Duplicating while a box is typed in first ends the typing: the typed text
// is the box's and the box joins the copied selection.
TEST_F(edit_commands_test, duplicating_while_typing_ends_the_typing_first)
{
    t_dictionary *d = zov_test::box_dictionary(
        {{"zovclass", "message"}, {"patching_rect", "20 20 160 20"}, {"text", "alpha"}, {"varname", "m"}});
    t_object *m = newobject_fromdictionary(patcher.patcher(), d);
    object_free(d);
    ASSERT_NE(m, nullptr);
    PatcherComponent *c = show();
    c->beginEditBox(m, nullptr);
    BoxComponent *b = c->getBoxComponent(m);
    ASSERT_TRUE(b && b->getTextField() && b->getTextField()->getEditor());
    b->getTextField()->getEditor()->setText("gamma");
    object_method(v, S("dup"));
    EXPECT_EQ(c->getEditBox(), nullptr);
    EXPECT_FALSE(b->getTextField() && b->getTextField()->getEditor());
    char *text = nullptr;
    long size = 0;
    object_method(jbox_get_textfield(m), S("gettextptr"), &text, &size);
    EXPECT_STREQ(text, "gamma");
    EXPECT_EQ(heard(), strings{"duplicate m"});
}

// A second duplicate repeats the displacement of the first copies from the
// originals (the controller's offset plus the user's move); a selection in
// between forgets it and the controller's own offset applies.
TEST_F(edit_commands_test, a_repeated_duplicate_keeps_the_last_displacement)
{
    t_object *a = named("vdt_box", "a", "20 20 40 20");
    t_object *copy = named("vdt_box", "copy", "35 35 40 20");
    t_object *other = named("vdt_box", "other", "200 150 40 20");
    for (bool selectBetween : {false, true}) {
        TearDown();
        SetUp();
        object_attr_setparse(copy, S("patching_rect"), "35 35 40 20");
        show();
        std::vector<std::string> offsets;
        // As the controller does: the copies are selected.
        *recorder->on_message = [&](const std::string &name) {
            if (name != "duplicate")
                return;
            double x = 0, y = 0;
            jpatcher_getoffset(patcher.patcher(), &x, &y);
            offsets.push_back(std::to_string(int(x)) + " " + std::to_string(int(y)));
            jpatcher_setoffset(patcher.patcher(), 0, 0);
            select_boxes(v, {copy});
        };
        select_boxes(v, {a});
        object_method(v, S("dup"));
        object_attr_setparse(copy, S("patching_rect"), "65 35 40 20");
        if (selectBetween) {
            select_boxes(v, {other});
            select_boxes(v, {copy});
        }
        object_method(v, S("dup"));
        EXPECT_EQ(heard(), (strings{"duplicate a", "duplicate copy"}));
        EXPECT_EQ(offsets, (strings{"0 0", selectBetween ? "0 0" : "45 15"})) << selectBetween;
    }
}

// Shift-Delete on a box between two cords joins the first source to the
// last destination, with both cords' corners and the first cord's colour,
// and removes the box; a box that cannot be lifted out is just removed.
TEST_F(edit_commands_test, shift_delete_lifts_a_box_out_from_between_its_cords)
{
    t_object *a = named("vdt_box", "a", "20 20 40 20");
    t_object *m = named("vdt_box", "m", "20 80 40 20");
    t_object *b = named("vdt_box", "b", "20 140 40 20");
    t_object *in = connect(a, 0, m, 0);
    t_object *out = connect(m, 0, b, 0);
    object_attr_setparse(in, S("midpoints"), "25 60 30 60");
    object_attr_setparse(out, S("midpoints"), "30 120");
    object_attr_setparse(in, S("patchlinecolor"), "1 0 0 1");
    std::vector<double> corners = zov_test::attr_numbers(in, "midpoints");
    const std::vector<double> after = zov_test::attr_numbers(out, "midpoints");
    corners.insert(corners.end(), after.begin(), after.end());
    ASSERT_EQ(corners.size(), 6u);
    EXPECT_TRUE(PatcherComponent::canBoxBeExtracted(patcher.patcher(), m));
    PatcherComponent *c = show();
    recorder->connects = true;
    select_boxes(v, {m});
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::shiftModifier;
    c->deleteSelection();
    EXPECT_EQ(heard(), (strings{"connectobjects a 0 b 0", "removelines a>m m>b", "removeobjects m"}));
    t_object *joined = nullptr;
    for (t_object *l = jpatcher_get_firstline(patcher.patcher()); l; l = jpatchline_get_nextline(l))
        if (jpatchline_get_box1(l) == a && jpatchline_get_box2(l) == b)
            joined = l;
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(zov_test::attr_numbers(joined, "midpoints"), corners);
    EXPECT_EQ(zov_test::attr_numbers(joined, "patchlinecolor"), (std::vector<double>{1, 0, 0, 1}));
}

// Dragging a box with option duplicates the selection once, at the first
// step; with shift a box between two cords is lifted out as it starts to move.
TEST_F(edit_commands_test, option_drags_duplicate_once_and_shift_drags_lift_a_box_out)
{
    // Tall boxes: the presses land on their bodies, clear of the ports.
    t_object *a = named("vdt_box", "a", "20 20 40 40");
    t_object *m = named("vdt_box", "m", "120 80 40 40");
    t_object *b = named("vdt_box", "b", "120 160 40 40");
    connect(a, 0, m, 0);
    connect(m, 0, b, 0);
    struct {
        float x, y;
        juce::ModifierKeys mods;
        strings heard;
    } cases[] = {
        {30, 40, juce::ModifierKeys::altModifier, {"duplicate a"}},
        {130, 100, juce::ModifierKeys::shiftModifier, {"connectobjects a 0 b 0", "removelines a>m m>b"}},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        show();
        drag_box(c.x, c.y, c.mods);
        EXPECT_EQ(heard(), c.heard) << c.x;

    }
}

TEST_F(edit_commands_test, only_a_box_connected_at_its_first_ports_both_ways_can_be_lifted_out)
{
    struct {
        const char *what;
        long inlet, outlet;
        bool leaving, extractable;
    } cases[] = {
        {"in at 0, out at 0", 0, 0, true, true},
        {"in at inlet 1", 1, 0, true, false},
        {"out at outlet 1", 0, 1, true, false},
        {"nothing leaving", 0, 0, false, false},
    };
    for (const auto &c : cases) {
        TearDown();
        SetUp();
        t_object *a = named("vdt_box", "a", "20 20 40 20");
        t_object *m = named("vdt_box", "m", "20 80 40 20");
        t_object *b = named("vdt_box", "b", "20 140 40 20");
        connect(a, 0, m, c.inlet);
        if (c.leaving)
            connect(m, c.outlet, b, 0);
        EXPECT_EQ(PatcherComponent::canBoxBeExtracted(patcher.patcher(), m), c.extractable) << c.what;
        if (!c.extractable) {
            // Shift-Delete then only removes it.
            show();
            select_boxes(v, {m});
            juce::ModifierKeys::currentModifiers = juce::ModifierKeys::shiftModifier;
            pc(v)->deleteSelection();
            EXPECT_EQ(heard(), (strings{"removeobjects m"})) << c.what;
        }
        for (t_object *o : {a, m, b})
            object_free(o);
    }
}

// The summary of two boxes of one class and a cord; a mixed selection is
// not of one class; cords alone count as one class.
TEST_F(edit_commands_test, the_selection_summary_counts_boxes_cords_and_one_class)
{
    t_object *a = named("vdt_box", "a", "20 20 40 20");
    t_object *b = named("vdt_box", "b", "20 100 40 20");
    t_object *f = named("ect_focusbox", "f", "120 20 40 20");
    t_object *cord = connect(a, 0, b, 0);
    object_attr_setlong(b, S("hidden"), 1);
    object_attr_setlong(b, S("background"), 1);
    PatcherComponent *c = show();
    struct {
        std::vector<t_object *> boxes, cords;
        long count0, count1, hidden, background, sameClass;
    } cases[] = {
        {{a, b}, {cord}, 2, 1, 1, 1, 1},
        {{a, f}, {}, 2, 0, 0, 0, 0},
        {{}, {cord}, 0, 1, 0, 0, 1},
        {{}, {}, 0, 0, 0, 0, 0},
    };
    for (const auto &k : cases) {
        select_boxes(v, k.boxes);
        select_cords(v, k.cords);
        t_pvselinfo info;
        c->menu_selectioninfo(&info);
        EXPECT_EQ(info.counts[0], k.count0);
        EXPECT_EQ(info.counts[1], k.count1);
        EXPECT_EQ(info.counts[2], k.hidden);
        EXPECT_EQ(info.counts[6], k.background);
        EXPECT_EQ(info.counts[17], k.sameClass) << k.count0 << " " << k.count1;
    }
}

// The first selected cord's colour, else the first box's; none: 0.
TEST_F(edit_commands_test, the_colour_of_the_selection_is_the_first_cords_else_the_first_boxs)
{
    t_object *a = named("ect_focusbox", "a", "20 20 40 20");
    t_object *b = named("vdt_box", "b", "20 100 40 20");
    t_object *cord = connect(a, 0, b, 0);
    object_attr_setparse(cord, S("patchlinecolor"), "0 1 0 1");
    object_attr_setparse(cord, S("colorattrname"), "patchlinecolor");
    object_attr_setparse(a, S("color"), "0 0 1 1");
    PatcherComponent *c = show();
    t_jrgba colour{};
    EXPECT_EQ(c->getColorOfSelection(&colour), 0);
    select_boxes(v, {a});
    ASSERT_EQ(c->getColorOfSelection(&colour), 1);
    EXPECT_EQ(colour.blue, 1);
    select_cords(v, {cord});
    ASSERT_EQ(c->getColorOfSelection(&colour), 1);
    EXPECT_EQ(colour.green, 1);
}


// Boxes are added to the selection when they have a component here; in
// presentation only those shown there.
TEST_F(edit_commands_test, boxes_join_the_selection_when_the_view_shows_them)
{
    t_object *shown = box("vdt_box", "20 20 40 20", {{"varname", "shown"}, {"presentation", "1"}});
    t_object *plain = named("vdt_box", "plain", "20 100 40 20");
    for (long presentation : {0L, 1L}) {
        TearDown();
        SetUp();
        PatcherComponent *c = show();
        object_attr_setlong(v, S("presentation"), presentation);
        t_atom av[3];
        atom_setobj(av, plain);
        atom_setobj(av + 1, shown);
        atom_setobj(av + 2, nullptr);
        c->addBoxesToSelection(3, av);
        EXPECT_EQ(c->getBoxComponent(shown)->isSelected(), true) << presentation;
        EXPECT_EQ(c->getBoxComponent(plain)->isSelected(), presentation == 0) << presentation;
    }
}

// The offset shifts the view's span to (-dx, -dy) at the component's size
// and scrolls that canvas point to the top left.
TEST_F(edit_commands_test, the_offset_moves_the_span_and_the_view)
{
    named("vdt_box", "far", "900 700 40 20");
    PatcherComponent *c = show();
    c->updateOffset(-200, -150);
    const std::vector<double> span = zov_test::attr_numbers(v, "minimumviewspan");
    ASSERT_EQ(span.size(), 4u);
    EXPECT_EQ(std::vector<double>(span.begin(), span.begin() + 2), (std::vector<double>{200, 150}));
    EXPECT_EQ(c->getVisibleCanvasRect().getTopLeft(), juce::Point<double>(200, 150));
}

}
