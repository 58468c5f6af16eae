// The key-command menu of a patcher view: its place, one item per key
// command with the key "x" disabled, and the chosen key's command run at
// the menu's place.
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/viewcommands/view_commands.h"

#include "app/object/zov_object.h"
#include "support/message_loop_wait.h"

#include <gtest/gtest.h>

#include <vector>

using namespace patcherview_detail;

namespace {

// Checks the point worked out for the menu, then runs a real menu with key presses sent from a
// timer. Commands are defined by messages to the application object, and their effect is read from
// the view's zoom factor once the menu has closed. The menu call returns only after the menu is
// gone, so the timer must already be running when it is made.
class view_key_menus_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        zov_patcher_internals_init();
        m_obj_init();
    }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        object_attr_setlong(patcher, _sym_locked, 0);
    }
    void TearDown() override { object_free(patcher); }
    view *make()
    {
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, gensym(""));
        auto *v = static_cast<view *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
        // A fixed size gives the view a visible area, so that an offset of 30 and 20 from its
        // corner lies inside.
        v->patchercomponent->setBounds(0, 0, 200, 100);
        return v;
    }
    // The atoms go in the order key, receiver, message, argument. The vector is taken by value
    // because the call needs an array it can write to.
    static void define(std::vector<t_atom> args)
    {
        t_atom rv{};
        object_method_typed(gensym("zov")->s_thing, gensym("definecommand"), static_cast<long>(args.size()),
                            args.data(), &rv);
    }
    static t_atom sym(const char *s)
    {
        t_atom a;
        atom_setsym(&a, gensym(s));
        return a;
    }
    static t_atom num(long n)
    {
        t_atom a;
        atom_setlong(&a, n);
        return a;
    }

    t_object *patcher = nullptr;
};

TEST_F(view_key_menus_test, the_menu_opens_at_the_point_when_visible_else_inside_the_corner)
{
    view *v = make();
    const juce::Rectangle<double> visible = v->patchercomponent->getVisibleCanvasRect();
    const t_pt inside = patcherview_menuplace(v, {visible.getX() + 30, visible.getY() + 20});
    EXPECT_DOUBLE_EQ(inside.x, visible.getX() + 30);
    EXPECT_DOUBLE_EQ(inside.y, visible.getY() + 20);
    // Only x is outside here, 50 past the right edge, yet both coordinates are replaced by the
    // corner plus 15; the point is not clamped to the nearest edge.
    const t_pt outside = patcherview_menuplace(v, {visible.getRight() + 50, visible.getY()});
    EXPECT_DOUBLE_EQ(outside.x, visible.getX() + 15);
    EXPECT_DOUBLE_EQ(outside.y, visible.getY() + 15);
    object_free(v);
}

TEST_F(view_key_menus_test, the_chosen_key_runs_its_command_and_the_x_key_cannot_be_chosen)
{
    // "x" sorts first and is disabled: the first key down lands on "z".
    define({sym("x"), sym("patcher"), sym("zoomkey"), num(-1)});
    // The two entries carry opposite arguments, so the zoom factor at the end tells which one ran.
    define({sym("z"), sym("patcher"), sym("zoomkey"), num(1)});
    view *v = make();
    struct typist : juce::Timer {
        std::vector<int> keys{juce::KeyPress::downKey, juce::KeyPress::returnKey};
        void timerCallback() override
        {
            // A tick before the menu is up returns without using a key, so no press is lost while
            // the menu opens.
            auto *modal = juce::Component::getCurrentlyModalComponent();
            if (!modal)
                return;
            if (keys.empty()) {
                stopTimer();
                return;
            }
            if (auto *peer = modal->getPeer())
                peer->handleKeyPress(juce::KeyPress(keys.front()));
            keys.erase(keys.begin());
        }
    } t;
    // Menus close when the application has no focus: a window of the test holds it.
    juce::Component holder;
    holder.setBounds(10, 10, 40, 40);
    holder.addToDesktop(0);
    holder.setVisible(true);
    holder.getPeer()->grabFocus();
    // Focus arrives through the message loop, so the test waits up to 5 seconds for it, then lets
    // things settle for half a second.
    zov_test::pump_until([&] { return holder.getPeer()->isFocused(); }, 5000);
    zov_test::pump_for(500);
    t.startTimer(100);
    method m = zgetfn(&v->ob, gensym("keycommandmenu"));
    ASSERT_NE(m, nullptr);
    fn_cast<void (*)(view *, long, t_atom *, t_pt)>(m)(v, 0, nullptr, t_pt{20, 20});
    // Return closes the menu, after which ticks leave at the modal check and never reach their own
    // stopTimer.
    t.stopTimer();
    EXPECT_DOUBLE_EQ(patcherview_get_zoomfactor(&v->ob), 1.25);
    object_free(v);
}

}
