// The watchpoint display: a message through a watched cord shows its text in
// a bubble beside the cord's badge; a cord without a message shows none.
#include "tests/ui/patcherview/view_drawing_support.h"

#include "app/ui/zov_look_and_feel.h"
#include "core/object/messages/message_debug.h"
#include "patcher/cords/jpatchline.h"
#include "ui/patchcords/patchline_badges.h"
#include "zov/outlet.h"

namespace {

using zov_test::view_drawing_test;

class watchpoint_display_test : public view_drawing_test {
protected:
    static void TearDownTestSuite() { zov_system_font_clear(); }
};

TEST_F(watchpoint_display_test, a_watched_message_shows_beside_the_badge)
{
    t_object *a = box("vdt_box", "20 20 40 20");
    t_object *b = box("vdt_box", "20 120 40 20");
    t_object *cord = connect(a, 0, b, 0);
    t_object *v = view(false);
    jpatchline_addwiretap(reinterpret_cast<t_jpatchline *>(cord), 1, 1);
    PatchlineComponent *c = pc(v)->getPatchlineComponent(cord);
    ASSERT_NE(c->getBadge(), nullptr);
    // No message yet: nothing to show.
    c->watchpointGotMessage();
    ASSERT_NE(c->getWatchpointDisplay(), nullptr);
    EXPECT_FALSE(c->getWatchpointDisplay()->isOnDesktop());

    // Watchpoints hear messages while tracing.
    g_zov_trace.store(1);
    outlet_int(outlet_nth(a, 0), 9);
    g_zov_trace.store(0);
    c->watchpointGotMessage();
    WatchpointDisplayComponent *w = c->getWatchpointDisplay();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isOnDesktop());
    EXPECT_EQ(w->singleLineText, "9");
    EXPECT_EQ(w->hideDelayMs, 1500);
    EXPECT_EQ(w->fadeOutMs, 250);
    jpatchline_removewiretap(reinterpret_cast<t_jpatchline *>(cord));
}

}
