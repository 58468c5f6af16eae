// The value bubble of a box in a locked view and the box component of a box
// that shows another patcher's view: the bubble's text (value or "tostring",
// with the label the box chooses), one refresh for changes in a row, the
// outline of the view holder and which clicks it takes.
#include "ui/patcherview/valuepopup/valuepopup.h"
#include "ui/patcherview/valuepopup/view_holder_box_component.h"

#include "app/ui/bubble_component.h"
#include "patcher/documents/jpatcher_newobject.h"
#include "tests/ui/patcherview/view_drawing_support.h"
#include "ui/editing/jboxview.h"
#include "zov/attr.h"
#include "zov/qelem.h"
#include "zov/sysmem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the bubble that shows a box's value and the component of a box that displays another
// patcher's view, using small box classes whose methods give fixed answers. Some tests build a
// popup directly and read its text, while others send notifications and run the low priority
// queue, or pass mouse events and hit tests to box components. The stub methods share file-level
// state: a count of value reads, the string for "tostring" and the patcher to show. A test sets
// these before the call that reads them, and the fixture resets the count and frees the patcher.
t_symbol *S(const char *s)
{
    return gensym(s);
}

// Counts calls of value_of, which is how a test tells how often the bubble's text was refreshed.
int s_reads = 0;
const char *s_tostring = "";
// Owned by the fixture: view_holder() creates it and TearDown() frees it and sets it back to null.
// While it is null, show_patcher gives no view.
t_object *s_shown_patcher = nullptr;

// Answers with a number and a symbol that contains a space, so the text has to quote the second:
// 42 "a b". The array is allocated here and handed to the caller, and the read is counted even if
// that allocation fails.
t_zov_err value_of(t_object *, long *ac, t_atom **av)
{
    ++s_reads;
    if (atom_alloc_array(2, ac, av, nullptr) != ERR_NONE)
        return ERR_NO_MEMORY;
    atom_setlong(*av, 42);
    atom_setsym(*av + 1, S("a b"));
    return ERR_NONE;
}

// Fails and also clears both outputs, so the caller is left with no stale count or pointer.
t_zov_err no_value(t_object *, long *ac, t_atom **av)
{
    *ac = 0;
    *av = nullptr;
    return ERR_FAILED;
}

void to_string(t_object *, char *buffer, long size)
{
    snprintf(buffer, static_cast<size_t>(size), "%s", s_tostring);
}

// Makes a new view of the shown patcher on each call.
t_object *show_patcher(t_object *)
{
    if (!s_shown_patcher)
        return nullptr;
    t_atom av[2];
    atom_setobj(av, s_shown_patcher);
    atom_setsym(av + 1, S(""));
    return static_cast<t_object *>(object_new_typed(_sym_nobox, S("patcherview"), 2, av));
}

class valuepopup_test : public zov_test::view_drawing_test {
protected:
    static void SetUpTestSuite()
    {
        // This static function hides the base fixture's one, so the test framework calls only this
        // and the base setup has to be called by hand.
        view_drawing_test::SetUpTestSuite();
        t_class *v = zov_test::test_box_class("vpt_value", JBOX_CLASSBIT16, 1, 1);
        class_addmethod(v, fn_cast<method>(value_of), "getvalueof", ATOM_PRIVATE, 0);
        t_class *t = zov_test::test_box_class("vpt_tostring", JBOX_CLASSBIT16, 1, 1);
        class_addmethod(t, fn_cast<method>(to_string), "tostring", ATOM_PRIVATE, 0);
        t_class *n = zov_test::test_box_class("vpt_none", JBOX_CLASSBIT16, 1, 1);
        class_addmethod(n, fn_cast<method>(no_value), "getvalueof", ATOM_PRIVATE, 0);
        t_class *h = zov_test::test_box_class("vpt_viewbox", JBOX_NODRAWBOX, 1, 1);
        // The plus turns the captureless lambda into a plain function pointer for fn_cast.
        class_addmethod(h, fn_cast<method>(+[](t_object *) -> long { return 1; }), "candisplayview", ATOM_PRIVATE, 0);
        class_addmethod(h, fn_cast<method>(show_patcher), "getboxview", ATOM_PRIVATE, 0);
        jboxview_addmessages(h);
        jboxview_init();
        valuepopup_initclass();
    }
    void SetUp() override
    {
        view_drawing_test::SetUp();
        s_reads = 0;
    }
    void TearDown() override
    {
        // The modifiers are global to JUCE, so keys set by one test would still count as held in
        // the next.
        juce::ModifierKeys::currentModifiers = {};
        view_drawing_test::TearDown();
        // Freed after the base teardown, because views created during the test were built on this
        // patcher.
        if (s_shown_patcher)
            object_free(s_shown_patcher);
        s_shown_patcher = nullptr;
    }

    // Builds a popup without a bubble just to read its text. "(none)" stands for a null result,
    // which keeps it apart from an empty string. The text is the caller's to free, so it is copied
    // first.
    static std::string text_of(t_object *box)
    {
        auto *popup = static_cast<t_object *>(valuepopup_new(box, nullptr));
        char *text = nullptr;
        valuepopup_gettext(popup, &text);
        std::string out = text ? text : "(none)";
        sysmem_freeptr(text);
        object_free(popup);
        return out;
    }

    // A box showing a patcher with one box at (0, 0, 40, 20).
    t_object *view_holder(const std::string &rect)
    {
        // Call this once per test: a second call would replace the pointer that TearDown() frees.
        s_shown_patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, S("jpatcher"), 0, nullptr));
        newobject_sprintf(s_shown_patcher, "@zovclass vdt_box @patching_rect 0 0 40 20");
        t_object *b = box("vpt_viewbox", rect);
        EXPECT_EQ(jboxview_can_display_containingview(b), 1);
        object_attr_setlong(b, S("viewvisibility"), 1);
        return b;
    }
};

TEST_F(valuepopup_test, the_text_is_the_value_or_tostring_after_the_chosen_label)
{
    // Label 0 gives the value alone, 1 puts the hint before it and 2 the scripting name. So hint
    // "Level" with label 1 gives Level 42 "a b". An unknown label such as 7 acts like 0.
    struct row {
        const char *cls;
        long label;
        std::vector<std::pair<std::string, std::string>> keys;
        const char *tostring;
        std::string text;
    } rows[] = {
        {"vpt_value", 0, {{"hint", "Level"}}, "", "42 \"a b\""},
        {"vpt_value", 1, {{"hint", "Level"}}, "", "Level 42 \"a b\""},
        {"vpt_value", 2, {}, "", "42 \"a b\""}, // no scripting name: the value alone
        {"vpt_value", 2, {{"varname", "gain"}}, "", "gain 42 \"a b\""},
        {"vpt_value", 7, {{"hint", "Level"}}, "", "42 \"a b\""},
        {"vpt_tostring", 1, {{"hint", "Level"}}, "-6 dB", "Level -6 dB"},
        {"vpt_tostring", 0, {}, "", "(none)"}, // an empty string gives no text
        {"vpt_none", 0, {}, "", "(none)"},    // neither value nor tostring
    };
    for (const row &r : rows) {
        // The stub reads this string when it is called, so it has to be set before text_of()
        // builds the popup.
        s_tostring = r.tostring;
        t_object *b = box(r.cls, "20 20 40 20", r.keys);
        object_attr_setchar(b, S("valuepopuplabel"), static_cast<char>(r.label));
        EXPECT_EQ(text_of(b), r.text) << r.cls << " label " << r.label;
    }
}

TEST_F(valuepopup_test, changes_in_a_row_refresh_the_bubble_once)
{
    t_object *b = box("vpt_value", "20 20 40 20");
    // Declared before the popup and outliving it, as the popup is given a pointer to it.
    MyBubbleMessageComponent bubble;
    auto *popup = static_cast<t_object *>(valuepopup_new(b, &bubble));
    for (int i = 0; i < 3; ++i)
        object_notify(b, S("modified"), nullptr);
    object_notify(b, S("other"), nullptr);
    // Notifications only schedule a refresh. The value is still unread after four of them, and
    // running the queue reads it once.
    EXPECT_EQ(s_reads, 0);
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(s_reads, 1);
    EXPECT_EQ(bubble.singleLineText, "42 \"a b\"");
    object_free(popup);
    // A freed popup no longer reacts to its box, so the count stays at 1.
    object_notify(b, S("modified"), nullptr);
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(s_reads, 1);
}

TEST_F(valuepopup_test, entering_a_box_in_a_locked_view_shows_its_value_until_the_mouse_leaves)
{
    // Same class as the other box but without "valuepopup" set, so entering it must open no
    // bubble.
    t_object *quiet = box("vpt_value", "20 60 40 20");
    t_object *b = box("vpt_value", "20 20 40 20", {{"valuepopup", "1"}});
    t_object *v = view(true);
    // Built by hand, as no real pointer moves here; the handlers are called directly with it.
    const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), {10, 10}, {}, 0, 0, 0, 0, 0,
                             bc(v, b), bc(v, b), juce::Time(), {10, 10}, juce::Time(), 1, false);
    bc(v, quiet)->mouseEnter(e.withNewPosition(juce::Point<float>(10, 10)));
    EXPECT_EQ(bc(v, quiet)->getValuePopupBubble(), nullptr);
    bc(v, b)->mouseEnter(e);
    MyBubbleMessageComponent *bubble = bc(v, b)->getValuePopupBubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_NE(bc(v, b)->getValuePopup(), nullptr);
    // The text is there as soon as the mouse enters, without running the queue as later changes
    // need.
    EXPECT_EQ(bubble->singleLineText, "42 \"a b\"");
    EXPECT_TRUE(bubble->isOnDesktop());
    zov_test::expect_matches_golden(bubble->createComponentSnapshot(bubble->getLocalBounds(), false), goldens(),
                                    "value_bubble");
    bc(v, b)->mouseExit(e);
    EXPECT_EQ(bc(v, b)->getValuePopupBubble(), nullptr);
    EXPECT_EQ(bc(v, b)->getValuePopup(), nullptr);
}

TEST_F(valuepopup_test, a_box_showing_a_view_gets_a_view_holder_outlined_by_state)
{
    t_object *b = view_holder("20 20 120 60");
    struct row {
        bool locked;
        long border;
        const char *golden;
    } rows[] = {
        {false, 0, "view_holder_unlocked"},
        {true, 1, "view_holder_locked_border"},
        {true, 0, "view_holder_locked"},
    };
    for (const row &r : rows) {
        // The border is set before the row's view is created, so the view's first drawing already
        // has it.
        object_attr_setlong(b, S("border"), r.border);
        t_object *v = view(r.locked, 160, 100);
        // The cast is itself a check: it gives null if the view made an ordinary box component for
        // this box.
        auto *holder = dynamic_cast<ViewHolderBoxComponent *>(bc(v, b));
        ASSERT_NE(holder, nullptr) << r.golden;
        EXPECT_TRUE(holder->doesDisplayPatcherView());
        // The test never sets this attribute, so the 1 comes from the box being shown through a
        // view holder.
        EXPECT_EQ(object_attr_getlong(b, S("growboth")), 1);
        zov_test::expect_matches_golden(snapshot(v), goldens(), r.golden);
    }
}

TEST_F(valuepopup_test, a_locked_view_holder_takes_command_shift_clicks_only_with_lockeddragscroll_1)
{
    t_object *b = view_holder("20 20 120 60");
    t_object *v = view(true, 160, 100);
    auto *holder = dynamic_cast<ViewHolderBoxComponent *>(bc(v, b));
    ASSERT_NE(holder, nullptr);
    juce::Component *inner = holder->getContainedComponent();
    ASSERT_NE(inner, nullptr);
    const juce::ModifierKeys commandShift(juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier);
    // The holder takes the click only with setting 1 and both keys held. Command alone is not
    // enough, and setting 2 acts like 0 here.
    struct row {
        long setting;
        juce::ModifierKeys mods;
        bool toHolder;
    } rows[] = {
        {1, commandShift, true},
        {1, juce::ModifierKeys(juce::ModifierKeys::commandModifier), false},
        {0, commandShift, false},
        {2, commandShift, false},
    };
    // Over an empty part of the embedded patcher.
    const juce::Point<int> empty(100, 50);
    for (const row &r : rows) {
        object_attr_setlong(b, S("lockeddragscroll"), r.setting);
        // A hit test gets only a point, so the held keys have to be set globally before the checks
        // below.
        juce::ModifierKeys::currentModifiers = r.mods;
        EXPECT_EQ(holder->lockedDragScroll(), r.setting == 1);
        EXPECT_EQ(holder->getComponentAt(empty) == holder, r.toHolder) << r.setting;
        // The same point in the inner component's coordinates. The inner component must refuse
        // exactly when the holder takes the click, or the child would get it first.
        EXPECT_EQ(inner->hitTest(empty.x - inner->getX(), empty.y - inner->getY()), !r.toHolder) << r.setting;
    }
}

TEST_F(valuepopup_test, clickthrough_lets_clicks_on_empty_parts_pass_beneath)
{
    t_object *b = view_holder("20 20 120 60");
    t_object *v = view(true, 160, 100);
    auto *holder = dynamic_cast<ViewHolderBoxComponent *>(bc(v, b));
    ASSERT_NE(holder, nullptr);
    // (7, 7) is the box's top left: the inner box covers (7, 7) to (47, 27).
    for (long clickthrough : {0L, 1L}) {
        object_attr_setlong(b, S("clickthrough"), clickthrough);
        // (17, 12) lies on the inner box and is hit with either setting, while (100, 50) lies on
        // empty ground and is hit only with clickthrough 0.
        EXPECT_TRUE(holder->hitTest(17, 12)) << clickthrough;
        EXPECT_EQ(holder->hitTest(100, 50), clickthrough == 0) << clickthrough;
    }
}

}
