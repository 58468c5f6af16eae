/*
 * Follows what the colour panel's clients hear as they attach, drag, replace each other and let
 * go. Both proxies report to one callback, which adds (owner, kind) pairs to a shared list;
 * comparing the whole list checks the order and also that nothing extra was sent. Kind 1 starts a
 * drag, 2 continues it, 3 ends it and 4 tells a client that it has been released. The panel
 * outlives the tests, so TearDown frees the proxies and stops tracking.
 */
#include "graphics/colortools/colorpanel.h"
#include "tests/graphics/draw/draw_fixture.h"
#include "zov/dispatch.h"
#include "zov/symbol.h"

#include <string>
#include <vector>

namespace {

// What each client's callback heard: (owner index, kind).
std::vector<std::pair<int, long>> g_heard;
// Only the addresses matter: record tells the clients apart by them.
t_object g_owner[2];

void record(t_object *owner, t_atom_long kind, t_jrgba *)
{
    g_heard.emplace_back(owner == &g_owner[0] ? 0 : 1, static_cast<long>(kind));
}

class colorpanel_test : public zov_test::draw_test {
protected:
    void SetUp() override
    {
        colorpanel_initclass();
        g_heard.clear();
        panel = colorpanel_get();
        ASSERT_NE(panel, nullptr);
        a = colorproxy_new(record, &g_owner[0]);
        b = colorproxy_new(record, &g_owner[1]);
    }
    void TearDown() override
    {
        object_free(a);
        object_free(b);
        colorpanel_stoptracking();
    }
    void colour(double red)
    {
        t_jrgba c{red, 0, 0, 1};
        colorpanel_colorchanged(panel, &c);
    }
    t_colorpanel *panel = nullptr;
    t_colorproxy *a = nullptr, *b = nullptr;
};

using heard = std::vector<std::pair<int, long>>;

TEST_F(colorpanel_test, a_drag_reports_kinds_one_two_three_then_one_again)
{
    t_jrgba c{0.5, 0.5, 0.5, 1};
    colorpanel_enable(a, &c, 0);
    EXPECT_EQ(panel->proxy, a);
    EXPECT_EQ(panel->color.red, 0.5);
    colour(0.1);
    EXPECT_TRUE(panel->tracking);
    colour(0.2);
    colour(0.3);
    // With the button up, one tick sends kind 3 and ends tracking, so the next colour starts again
    // with kind 1.
    colorpanel_mousetrack_tick(); // the button is up
    colorpanel_mousetrack_tick(); // disarmed: nothing more
    colour(0.4);
    EXPECT_EQ(g_heard, (heard{{0, 1}, {0, 2}, {0, 2}, {0, 3}, {0, 1}}));
}

TEST_F(colorpanel_test, a_second_client_ends_the_first_ones_drag_and_releases_it)
{
    t_jrgba c{0, 0, 0, 1};
    colorpanel_enable(a, &c, 0);
    colour(0.1);
    // The first client is in the middle of a drag, so it hears 3 and then 4 before the second one
    // hears anything.
    colorpanel_enable(b, &c, 0);
    EXPECT_EQ(panel->proxy, b);
    colour(0.2);
    EXPECT_EQ(g_heard, (heard{{0, 1}, {0, 3}, {0, 4}, {1, 1}}));

    // An idle client is only released.
    g_heard.clear();
    // Ends the second client's drag first, so attaching the other one adds only the release.
    colorpanel_mousetrack_tick();
    colorpanel_attach(a);
    EXPECT_EQ(g_heard, (heard{{1, 3}, {1, 4}}));
}

TEST_F(colorpanel_test, detaching_and_freeing_leave_the_panel_without_a_client)
{
    t_jrgba c{0, 0, 0, 1};
    colorpanel_enable(a, &c, 0);
    // A null colour asks to detach, and only the attached proxy can do that.
    colorpanel_enable(b, nullptr, 0); // not attached: nothing
    EXPECT_EQ(panel->proxy, a);
    colorpanel_enable(a, nullptr, 0);
    EXPECT_EQ(panel->proxy, nullptr);
    EXPECT_EQ(g_heard, (heard{{0, 4}}));

    colorpanel_attach(b);
    object_free(b);
    // TearDown frees b again, so it needs a new proxy here.
    b = colorproxy_new(record, &g_owner[1]);
    EXPECT_EQ(panel->proxy, nullptr);

    // Without a client a colour finds no selection here and is dropped.
    g_heard.clear();
    colour(0.5);
    EXPECT_TRUE(g_heard.empty());
}

TEST_F(colorpanel_test, suppressed_dialogs_keep_proxies_off_the_panel)
{
    // A global flag; it is put back to 0 below so that later tests are not affected.
    g_zov_testing_dialogsuppress = 1;
    t_jrgba c{0, 0, 0, 1};
    object_method(a, gensym("enable"), &c, 1L);
    EXPECT_EQ(panel->proxy, nullptr);
    EXPECT_FALSE(panel->showing);
    g_zov_testing_dialogsuppress = 0;
    object_method(a, gensym("enable"), &c, 0L);
    EXPECT_EQ(panel->proxy, a);
    colorpanel_enable(a, nullptr, 0);
}

}
