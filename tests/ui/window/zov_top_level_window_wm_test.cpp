// The patcher window under a window manager (openbox): its frame borders,
// a cascade slot the manager's own placement does not give back, and the
// move back onto the display.
#include "ui/window/window_fixture.h"
#include "ui/window/zov_top_level_window.h"

#include "support/message_loop_wait.h"
#include "support/window_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

std::unique_ptr<zov_test::window_manager_display> s_display;

class zov_top_level_window_wm : public zov_test::window_test {
protected:
    static void SetUpTestSuite()
    {
        const char *src = std::getenv("ZOV_TEST_SOURCE_DIR");
        ASSERT_NE(src, nullptr);
        s_display = std::make_unique<zov_test::window_manager_display>(std::string(src) +
                                                                        "/tests/ui/window/openbox-rc.xml");
        ASSERT_TRUE(s_display->ready()) << "Xvfb and openbox did not start";
        window_test::SetUpTestSuite();
    }

    zov_test::t_testview *shown(double x, double y)
    {
        auto *v = make_view();
        const double r[4] = {x, y, 200, 150};
        std::copy(r, r + 4, v->windowrect);
        v->windowrectcount = 4;
        object_free(v->wind);
        t_atom a;
        atom_setobj(&a, v);
        v->wind = static_cast<t_object *>(object_new_typed(gensym("nobox"), gensym("jwind"), 1, &a));
        object_method(v->wind, gensym("vis"));
        return v;
    }
    static ZovTopLevelWindow *window(zov_test::t_testview *v) { return wind_of(v)->component; }
    static bool framed(ZovTopLevelWindow *w)
    {
        auto *peer = w->getPeer();
        const auto frame = peer ? peer->getFrameSizeIfPresent() : juce::ComponentPeer::OptionalBorderSize{};
        return frame && frame->getTop() > 0;
    }
};

TEST_F(zov_top_level_window_wm, the_manager_frames_a_cascaded_window_without_taking_its_slot)
{
    auto *v = shown(0, 0);
    ZovTopLevelWindow *w = window(v);
    ASSERT_TRUE(zov_test::pump_until([&] { return framed(w); })) << "openbox gave no frame";
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    // The manager puts its frame where the window asked to be; the window
    // learns its place from the manager's notice, which follows the frame's.
    auto frame_place = [&] {
        const auto frame = *w->getPeer()->getFrameSizeIfPresent();
        return w->getContentScreenBounds().getTopLeft() - juce::Point<int>(frame.getLeft(), frame.getTop());
    };
    EXPECT_TRUE(zov_test::pump_until([&] { return frame_place() == area.getTopLeft() + juce::Point<int>(25, 47); }))
        << frame_place().toString();
    // Placed by the manager, it keeps its slot.
    EXPECT_EQ(w->getCascadeSlot(), 0);
    EXPECT_EQ(ZovTopLevelWindow::getCascadeCount(0), 1);
    auto *next = shown(0, 0);
    EXPECT_EQ(window(next)->getCascadeSlot(), 1);
}

TEST_F(zov_top_level_window_wm, a_window_off_every_display_comes_back_inside_its_frame)
{
    // A window opens on the display: it leaves it afterwards (a display
    // taken away, a move by the program).
    auto *v = shown(300, 300);
    ZovTopLevelWindow *w = window(v);
    ASSERT_TRUE(zov_test::pump_until([&] { return framed(w); })) << "openbox gave no frame";
    w->setTopLeftPosition(6000, 300);
    ASSERT_TRUE(zov_test::pump_until([&] { return w->getScreenPosition().x >= 6000; }))
        << w->getScreenPosition().toString();
    object_method(v->wind, gensym("moveifoffdisplay"));
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_TRUE(zov_test::pump_until(
        [&] { return w->getScreenPosition() == area.getTopLeft() + juce::Point<int>(100, 100); }))
        << w->getScreenPosition().toString();
    // Once back, it stays: the call moves the window itself, if at all.
    const auto back = w->getScreenPosition();
    object_method(v->wind, gensym("moveifoffdisplay"));
    EXPECT_EQ(w->getScreenPosition(), back);
}

}
