// How commands reach a patcher view: the owner asked first with
// "activeview" set only around the call, the view's own command after a
// refused answer, nothing inside a transaction; the edit commands' enable
// rules; and the key commands' zoom steps, centre insertion, highlight and
// delegate.
#include "tests/support/interpose.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/viewcommands/view_commands.h"

#include "patcher/documents/jpatcher_newobject.h"
#include "ui/patcherview/overlays/tinge_component.h"
#include "app/interface/jmenu_records.h"
#include "ui/window/info_bar_component.h"
#include "ui/window/patcher_frame_component.h"
#include "zov/jpopupmenu.h"
#include "zov/jbox.h"
#include "zov/jmenu.h"
#include "zov/jpatcher_api.h"
#include "zov/jpatchercontroller.h"
#include "zov/post.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace patcherview_detail;

namespace {

// Holds the format strings passed to object_error, in call order. SetUp empties it, so a test sees
// only the errors raised after its patcher was made.
std::vector<std::string> s_errors;

}

// Defined here so that error reports from the code under test land in s_errors. Only the format is
// kept and its arguments are not expanded, so a test must compare against the raw format string.
extern "C" void object_error(void *x, const char *fmt, ...)
{
    s_errors.emplace_back(fmt);
    (void)x;
}

namespace {

long s_popups = 0;

}

// The info bar's object menu: counted, never shown.
extern "C" int jpopupmenu_popup_aboverect(t_jpopupmenu *, t_rect, int)
{
    // Returning at once means no test waits for someone to choose from a menu. The count is the
    // only trace of the call.
    ++s_popups;
    return 0;
}

namespace {

// An owner that answers commands: "updatecommand" handled or not, and a
// "clr" that answers a set value; each records the "activeview" it saw.
struct owner {
    // Stays first, because the tests pass the address of this member wherever a plain object is
    // wanted.
    t_object ob;
    // Written from outside through the "activeview" attribute; the methods below only read it.
    t_object *activeview;
    long handles, answer, clranswer;
    // Not owned. It points at a vector in the test, which has to be set before a command can reach
    // the owner and must outlive it.
    std::vector<t_object *> *seen;
};

// Two answers go back: *handled says whether the owner decided at all, and the returned pointer
// carries the enable state as a number, which enabled() casts back.
void *owner_updatecommand(owner *x, t_symbol *, long *handled)
{
    x->seen->push_back(x->activeview);
    *handled = x->handles;
    return reinterpret_cast<void *>(static_cast<t_atom_long>(x->answer));
}

t_zov_err owner_clr(owner *x, t_symbol *, long, t_atom *, t_atom *rv)
{
    x->seen->push_back(x->activeview);
    // The result atom is what tells the view whether to go on. With 1 the view leaves the
    // selection alone; with 0 it runs its own "clr" as well.
    atom_setlong(rv, x->clranswer);
    return ERR_NONE;
}

t_class *owner_class()
{
    // The static initialiser runs once, so the class is registered a single time however many
    // owners are made.
    static t_class *c = [] {
        t_class *k = class_new("pvctest_owner", nullptr, nullptr, sizeof(owner), nullptr, 0);
        class_addmethod(k, fn_cast<method>(owner_updatecommand), "updatecommand", ATOM_PRIVATE, 0);
        class_addmethod(k, fn_cast<method>(owner_clr), "clr", ATOM_VARARGS_RESULT, 0);
        // No getter or setter is given, so setting the attribute stores straight into the field at
        // this offset. That is how the methods above can see the value during a call.
        class_addattr(k, attr_offset_new("activeview", _sym_object, 0, nullptr, nullptr, offsetof(owner, activeview)));
        class_register(_sym_nobox, k);
        return k;
    }();
    return c;
}

// Walks depth first and calls f on each tinge below c. The component c itself is not tested, and
// the walk goes on into a tinge's own children.
template <typename F>
void each_tinge(juce::Component *c, F f)
{
    for (juce::Component *child : c->getChildren()) {
        if (auto *t = dynamic_cast<TingeComponent *>(child))
            f(t);
        each_tinge(child, f);
    }
}

class view_commands_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        zov_patcher_internals_init();
    }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        // Unlocked before any view exists, since the edit commands are disabled in a locked view.
        object_attr_setlong(patcher, _sym_locked, 0);
        s_errors.clear();
    }
    // The fixture owns the patcher but not the views: each test frees its own view first, while
    // the patcher still exists.
    void TearDown() override { object_free(patcher); }

    // Made with two atoms, as windowless_view does. No window sizes the component, so it gets
    // fixed bounds here. The caller frees the view.
    view *make()
    {
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, gensym(""));
        auto *v = static_cast<view *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
        v->patchercomponent->setBounds(0, 0, 200, 100);
        return v;
    }
    // The text goes through "%s" so that a percent sign in it is not taken as a format.
    t_object *box(const char *text) { return newobject_sprintf(patcher, "%s", text); }
    void select(view *v, std::vector<t_object *> boxes)
    {
        std::vector<t_atom> av(boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i)
            atom_setobj(&av[i], boxes[i]);
        v->patchercomponent->setSelectedBoxes(static_cast<long>(av.size()), av.data());
    }
    // Asks by the same "updatecommand" message that the owner implements, so the answer may come
    // from the owner or from the view's own rule.
    long enabled(view *v, const char *cmd)
    {
        return reinterpret_cast<t_atom_long>(object_method(&v->ob, gensym("updatecommand"), gensym(cmd)));
    }
    void command(view *v, const char *cmd)
    {
        t_atom rv;
        object_method_typed(&v->ob, gensym(cmd), 0, nullptr, &rv);
    }

    t_object *patcher = nullptr;
};

TEST_F(view_commands_test, the_owner_answers_first_with_the_active_view_set_around_the_call)
{
    view *v = make();
    t_object *b = box("@zovclass message @patching_rect 10 10 50 20");
    select(v, {b});
    std::vector<t_object *> seen;
    auto *o = static_cast<owner *>(object_alloc(owner_class()));
    o->seen = &seen;
    object_attr_setobj(&v->ob, gensym("owner"), &o->ob);

    // Handled: the owner's answer, whatever the view would say.
    o->handles = 1;
    // A box is selected, so the view alone would answer 1, as the later check shows. Getting 0
    // proves that the owner's answer was used.
    o->answer = 0;
    EXPECT_EQ(enabled(v, "clr"), 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], &v->ob);
    // The attribute is back to null once the call returns, so the owner never keeps a view that
    // may be freed later.
    EXPECT_EQ(o->activeview, nullptr);
    // Not handled: the view's own enabler, which sees the selected box.
    o->handles = 0;
    EXPECT_EQ(enabled(v, "clr"), 1);

    // An owner that carries the command out keeps the view from it.
    seen.clear();
    // The earlier enable queries left entries in seen, hence the clear above; the single entry
    // checked next comes from "clr" itself.
    o->clranswer = 1;
    command(v, "clr");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], &v->ob);
    EXPECT_EQ(o->activeview, nullptr);
    EXPECT_EQ(jpatcher_get_count(patcher), 1);
    // An answer of 0 lets the view's own command run too.
    o->clranswer = 0;
    command(v, "clr");
    EXPECT_EQ(jpatcher_get_count(patcher), 0);

    // Detached before either is freed, so the view does not hold the owner while both go away.
    object_attr_setobj(&v->ob, gensym("owner"), nullptr);
    object_free(v);
    object_free(o);
}

TEST_F(view_commands_test, nothing_is_done_inside_a_transaction)
{
    view *v = make();
    select(v, {box("@zovclass message @patching_rect 10 10 50 20")});
    t_object *controller = jpatcher_get_controller(patcher);
    ASSERT_NE(controller, nullptr);
    jpatchercontroller_begintransaction(controller, "other");
    command(v, "clr");
    EXPECT_EQ(jpatcher_get_count(patcher), 1);
    jpatchercontroller_endtransaction(controller);
    // The same command with the same selection now deletes the box, so the transaction alone held
    // it back before.
    command(v, "clr");
    EXPECT_EQ(jpatcher_get_count(patcher), 0);
    object_free(v);
}

TEST_F(view_commands_test, the_copy_rule_counts_the_selection_and_a_locked_view_disables_the_edit_commands)
{
    view *v = make();
    t_object *a = box("@zovclass message @patching_rect 10 10 50 20");
    t_object *b = box("@zovclass message @patching_rect 10 40 50 20");
    EXPECT_EQ(enabled(v, "copy"), 0);
    EXPECT_EQ(enabled(v, "clr"), 0);
    select(v, {a});
    EXPECT_EQ(enabled(v, "copyattributes"), 1);
    select(v, {a, b});
    // Any nonzero answer counts as enabled here, while "copyattributes" is pinned to 1 for one box
    // and 0 for two.
    EXPECT_NE(enabled(v, "copy"), 0);
    EXPECT_NE(enabled(v, "dup"), 0);
    EXPECT_EQ(enabled(v, "copyattributes"), 0);
    EXPECT_EQ(enabled(v, "transform_object"), 1);

    object_attr_setlong(&v->ob, _sym_locked, 1);
    // Both boxes are still selected, so the zeros for "copy", "dup" and "clr" below come from the
    // lock and not from an empty selection.
    ASSERT_TRUE(v->locked);
    for (const char *cmd : {"copy", "cut", "paste", "dup", "clr"})
        EXPECT_EQ(enabled(v, cmd), 0) << cmd;
    // The reference item stays.
    EXPECT_EQ(enabled(v, "reference"), 1);
    object_free(v);
}

TEST_F(view_commands_test, zoom_steps)
{
    // Percentages: the current zoom, then the next step in and out. A value between steps goes to
    // its neighbours, so 110 gives 125 or 100, and the ends hold: 25 stays 25 going out, 400 stays
    // 400 going in.
    const struct {
        long z, in, out;
    } rows[] = {{25, 50, 25},   {40, 50, 25},   {50, 75, 25},   {75, 100, 50},  {100, 125, 75},
                {110, 125, 100}, {150, 200, 125}, {200, 300, 150}, {300, 400, 200}, {400, 400, 300}};
    for (const auto &r : rows) {
        EXPECT_EQ(patcherview_zoomstep(r.z, 1), r.in) << r.z;
        EXPECT_EQ(patcherview_zoomstep(r.z, -1), r.out) << r.z;
    }

    view *v = make();
    // The method takes a point by value, so it is called through a cast that must match its
    // signature. The assertion leaves only this lambda, not the whole test.
    const auto key = [&](long direction) {
        t_atom a;
        atom_setlong(&a, direction);
        method m = zgetfn(&v->ob, gensym("zoomkey"));
        ASSERT_NE(m, nullptr);
        fn_cast<void (*)(view *, long, t_atom *, t_pt)>(m)(v, 1, &a, t_pt{20, 20});
    };
    key(1);
    // The step table works in percent and the view in a factor: 100 steps to 125, read back as
    // 1.25.
    EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(&v->ob), 1.25);
    patcherview_set_zoomfactor(&v->ob, 0.25);
    key(-1);
    EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(&v->ob), 0.25);
    patcherview_set_zoomfactor(&v->ob, 4);
    key(1);
    EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(&v->ob), 4);
    object_free(v);
}

TEST_F(view_commands_test, insertion_in_the_centre_steps_past_a_box_already_there)
{
    view *v = make();
    const t_pt first = patcherview_centerinsertpoint(v);
    const juce::Rectangle<double> visible = v->patchercomponent->getVisibleCanvasRect();
    EXPECT_DOUBLE_EQ(first.x, visible.getCentreX());
    EXPECT_DOUBLE_EQ(first.y, visible.getCentreY());
    newobject_sprintf(patcher, "@zovclass message @patching_rect %g %g 50 20", first.x, first.y);
    const t_pt second = patcherview_centerinsertpoint(v);
    // The first point is now the exact corner of a box, so the insertion point moves 20 right and
    // 20 down.
    EXPECT_DOUBLE_EQ(second.x, first.x + 20);
    EXPECT_DOUBLE_EQ(second.y, first.y + 20);
    // A box near, not exactly at, the point leaves it.
    newobject_sprintf(patcher, "@zovclass message @patching_rect %g %g 50 20", second.x + 1, second.y);
    // The box at second.x + 1 would overlap a new one, yet the point stays: corners are compared,
    // not areas.
    EXPECT_DOUBLE_EQ(patcherview_centerinsertpoint(v).x, second.x);
    object_free(v);
}

TEST_F(view_commands_test, the_highlight_key_tinges_a_square_on_empty_canvas)
{
    const struct {
        long big;
        double side;
    } rows[] = {{0, 100}, {1, 200}};
    for (const auto &r : rows) {
        // A fresh view for each row, so a tinge from the row before cannot be counted.
        view *v = make();
        t_atom a;
        atom_setlong(&a, r.big);
        method m = zgetfn(&v->ob, gensym("hilitekey"));
        ASSERT_NE(m, nullptr);
        fn_cast<void (*)(view *, long, t_atom *, t_pt)>(m)(v, 1, &a, t_pt{300, 300});
        std::vector<juce::Rectangle<double>> rects;
        // For side 100 around (300, 300), the corner is 300 - 50 - 4 = 246 and the size 100 + 8 =
        // 108.
        each_tinge(v->patchercomponent, [&](TingeComponent *t) { rects.push_back(t->getTargetBoundsCanvasRelative()); });
        ASSERT_EQ(rects.size(), 1u) << r.big;
        // The tinge grows its rectangle by 4 on each side.
        EXPECT_EQ(rects[0], juce::Rectangle<double>(300 - r.side / 2 - 4, 300 - r.side / 2 - 4, r.side + 8, r.side + 8));
        object_free(v);
    }
}

TEST_F(view_commands_test, more_info_opens_the_menu_of_a_shown_info_bar_only)
{
    t_atom a;
    atom_setobj(&a, patcher);
    // Only the patcher is passed, unlike make(), because this test needs a view with a patcher
    // frame and its info bar.
    auto *v = static_cast<view *>(object_new_typed(_sym_nobox, gensym("patcherview"), 1, &a));
    ASSERT_NE(v->patcherframe, nullptr);
    PatcherFrameInfoComponent *info = v->patcherframe->getInfoBar();
    ASSERT_NE(info, nullptr);
    info->activate(1, 0, "metro", "Output bangs at a regular rate");
    method m = zgetfn(&v->ob, gensym("moreinfo"));
    ASSERT_NE(m, nullptr);
    const struct {
        bool shown;
        long popups;
    } rows[] = {{false, 0}, {true, 1}};
    for (const auto &r : rows) {
        info->setVisible(r.shown);
        s_popups = 0;
        fn_cast<void (*)(view *)>(m)(v);
        EXPECT_EQ(s_popups, r.popups) << r.shown;
    }
    object_free(v);
}

TEST_F(view_commands_test, a_delegate_key_without_a_message_name_is_an_error)
{
    view *v = make();
    method m = zgetfn(&v->ob, gensym("delegate"));
    ASSERT_NE(m, nullptr);
    // No atoms at all, so there is no message name to read; the method must report this without
    // touching the null pointer.
    fn_cast<void (*)(view *, long, t_atom *, t_pt)>(m)(v, 0, nullptr, t_pt{0, 0});
    ASSERT_EQ(s_errors.size(), 1u);
    EXPECT_EQ(s_errors[0], "badly defined delegate key message -- must have a message name");
    object_free(v);
}

}

// The lock and presentation entries of menus and toolbars: each turns its
// mode over, and the command's state follows the mode (a toolbar entry then
// shows its down icon). A patcher that forbids editing keeps its lock.
TEST_F(view_commands_test, lock_and_presentation_turn_their_mode_over_and_report_it_as_the_commands_state)
{
    // The state is looked up by command name, so both commands need a record. One that already
    // exists is left as it is.
    for (const char *message : {"edit", "presentation"})
        if (!jcommand_lookup(gensym(message)))
            jcommand_new(gensym(message), gensym(message), gensym("owner"), nullptr, gensym(""), gensym(""),
                         gensym(""), gensym(""), 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         0, nullptr);
    view *v = make();
    const struct {
        const char *command;
        // A pointer to member lets one loop body read either mode flag of the view.
        char view::*mode;
    } cases[] = {{"edit", &view::locked}, {"presentation", &view::presentation}};
    for (const auto &c : cases) {
        // Two rounds turn the mode over and back, so both states are checked and the view ends in
        // the mode it began with.
        for (int round = 0; round < 2; ++round) {
            const bool on = v->*c.mode != 0;
            EXPECT_EQ(enabled(v, c.command), 1) << c.command;
            // Starts at -1, which neither mode reports, so a lookup that leaves it unset fails the
            // check.
            t_atom_long state = -1;
            jmenu_command_getstate(gensym(c.command), &state);
            EXPECT_EQ(state, on ? 1 : 0) << c.command;
            command(v, c.command);
            EXPECT_EQ(v->*c.mode != 0, !on) << c.command << " round " << round;
        }
    }
    object_method(patcher, gensym("noedit"));
    EXPECT_EQ(enabled(v, "edit"), 0);
    const char before = v->locked;
    // Sent although the entry is disabled: the command itself must also refuse, not just its menu
    // item.
    command(v, "edit");
    EXPECT_EQ(v->locked, before);
    object_free(v);
}
