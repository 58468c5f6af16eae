// The patcher view's recent-object menu: the "recent" texts of its name
// space, newest first, a separator between two; the chosen one is inserted
// at the menu's place.
#include "browsers/objects/objectcollection.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/patcherview/viewcommands/view_commands.h"

#include "app/object/zov_object.h"
#include "support/message_loop_wait.h"
#include "support/window_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace patcherview_detail;

namespace {

// The menu closes when its application loses the focus: on a server of its
// own no other test's window takes it.
std::unique_ptr<zov_test::own_display> s_display;

long box_count(t_object *patcher)
{
    long n = 0;
    for (t_object *b = jpatcher_get_firstobject(patcher); b; b = jbox_get_nextobject(b))
        ++n;
    return n;
}

class recent_menu_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_display = std::make_unique<zov_test::own_display>();
        zov_test::editor_views_init();
        zov_patcher_internals_init();
        m_obj_init();
        objectcollection_initclass();
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_display->ready()) << "Xvfb did not start";
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        object_attr_setlong(patcher, _sym_locked, 0);
        t_atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, gensym(""));
        v = static_cast<view *>(object_new_typed(_sym_nobox, gensym("patcherview"), 2, av));
        v->patchercomponent->setBounds(0, 0, 200, 100);
    }
    void TearDown() override
    {
        object_free(v);
        object_free(patcher);
    }
    void open_menu(const char *selector)
    {
        method m = zgetfn(&v->ob, gensym(selector));
        ASSERT_NE(m, nullptr);
        fn_cast<void (*)(view *, long, t_atom *, t_pt)>(m)(v, 0, nullptr, t_pt{20, 20});
    }

    // Menus close when the application has no focus: a window of the test holds it.
    static void hold_focus(juce::Component &holder)
    {
        holder.setBounds(10, 10, 40, 40);
        holder.addToDesktop(0);
        holder.setVisible(true);
        holder.getPeer()->grabFocus();
        zov_test::pump_until([&] { return holder.getPeer()->isFocused(); }, 5000);
    }

    t_object *patcher = nullptr;
    view *v = nullptr;
};

TEST_F(recent_menu_test, no_recent_objects_open_no_menu)
{
    open_menu("recentobjectmenu");
    open_menu("recentmessagemenu");
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    EXPECT_EQ(box_count(patcher), 0);
}

TEST_F(recent_menu_test, a_separator_stands_between_two_recent_messages)
{
    objectcollection_addtext(gensym("box"), gensym("message"), gensym("recent"), gensym("bang"));
    objectcollection_addtext(gensym("box"), gensym("message"), gensym("recent"), gensym("stop"));
    // The menu's window holds one child a row: two items and a separator.
    struct counter : juce::Timer {
        int rows = -1;
        void timerCallback() override
        {
            auto *modal = juce::Component::getCurrentlyModalComponent();
            if (!modal)
                return;
            rows = modal->getNumChildComponents();
            stopTimer();
            if (auto *peer = modal->getPeer())
                peer->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
        }
    } t;
    juce::Component holder;
    hold_focus(holder);
    t.startTimer(50);
    open_menu("recentmessagemenu");
    t.stopTimer();
    EXPECT_EQ(t.rows, 3);
    EXPECT_EQ(box_count(patcher), 0);
}

TEST_F(recent_menu_test, the_chosen_text_is_inserted_at_the_menus_place)
{
    objectcollection_addtext(gensym("box"), gensym("newobj"), gensym("recent"), gensym("metro 100"));
    objectcollection_addtext(gensym("box"), gensym("newobj"), gensym("recent"), gensym("print"));
    struct typist : juce::Timer {
        std::vector<int> keys{juce::KeyPress::downKey, juce::KeyPress::returnKey};
        int seen = 0;
        void timerCallback() override
        {
            auto *modal = juce::Component::getCurrentlyModalComponent();
            if (!modal) {
                seen = 0;
                return;
            }
            // Keys only once the menu has been up a while: a slow build (the
            // sanitizer's) may still be laying it out when it first shows.
            if (++seen < 3)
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
    juce::Component holder;
    hold_focus(holder);
    zov_test::pump_for(500);
    t.startTimer(100);
    open_menu("recentobjectmenu");
    t.stopTimer();
    ASSERT_EQ(box_count(patcher), 1);
    t_object *box = jpatcher_get_firstobject(patcher);
    t_rect r{};
    jbox_get_rect_for_view(box, &v->ob, &r);
    EXPECT_DOUBLE_EQ(r.x, 20);
    EXPECT_DOUBLE_EQ(r.y, 20);
}

}
