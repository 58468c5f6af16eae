// The MIDI setup window as shown: two input ports and one output port, at
// its first rectangle; brought forward, closed and reopened where it was.
#include "support/interface_colours.h"
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/patcherview/view_test_support.h"
#include "ui/inspector/gui/midisetup/midisetup.h"
#include "ui/patcherview/patcherview.h"
#include "ui/window/jwind.h"
#include "ui/window/zov_top_level_window.h"

#include "patcher/record/jpatcher.h"
#include "support/patcher_fixture.h"
#include "support/zovloopmidi.h"
#include "zov/jpatcher_api.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

namespace {

// Follows a patcher to its first view, the view's holder and the native window component, giving
// null while the view or its holder is missing. The test uses it after pumping the queues, because
// showing the window is partly deferred, then compares the bounds and a snapshot and goes through
// closing and reopening.
ZovTopLevelWindow *window_of(t_object *patcher)
{
    auto *view = reinterpret_cast<t_patcherview *>(jpatcher_get_firstview(patcher));
    return view && view->holder ? reinterpret_cast<t_jwind *>(view->holder)->component : nullptr;
}

TEST(midisetup_shown, two_inputs_and_an_output_at_the_first_rectangle)
{
    zov_test::editor_views_init();
    zov_test::load_shipped_interface_colours();
    zov_test::zovloopmidi_ensure();
    // The port records belong to the manager and not to the window, so both directions (1 for
    // inputs, 0 for outputs) are emptied here and again at the end.
    zov_test::zovloopmidi_removeall(1);
    zov_test::zovloopmidi_removeall(0);
    t_midiportinfo *a = zov_test::zovloopmidi_port("Keyboard", 1);
    // Letters count from 1, so this port shows a. The second port differs in offset and in being
    // user-made, which gives the picture unlike rows.
    a->abbrev = 1;
    t_midiportinfo *b = zov_test::zovloopmidi_port("Pads", 1);
    b->offset = 16;
    b->usercreated = 1;
    zov_test::zovloopmidi_port("Synth", 0);

    midisetup_show();
    t_object *patcher = midisetup_gui::window_patcher(midisetup_gui::window());
    ASSERT_NE(patcher, nullptr);
    zov_test::pump_low_priority_queue(); // "front" is deferred
    zov_test::pump_for(300);
    ZovTopLevelWindow *w = window_of(patcher);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getContentScreenBounds(), juce::Rectangle<int>(300, 100, 386, 400));
    zov_test::expect_matches_golden(w->createComponentSnapshot(w->getLocalBounds(), true, 1.0f),
                                    zov_test::source_folder("tests/ui/inspector/gui/midisetup/golden"),
                                    "midisetup_two_inputs_one_output");

    midisetup_show(); // brought forward, not made again
    EXPECT_EQ(midisetup_gui::window_patcher(midisetup_gui::window()), patcher);
    // Freeing the patcher is what closes the window. The pointer is dead afterwards, so the
    // reopened window's patcher has to be fetched again.
    object_free(patcher);
    zov_test::pump_for(100);
    EXPECT_EQ(midisetup_gui::window(), nullptr);
    midisetup_show();
    t_object *again = midisetup_gui::window_patcher(midisetup_gui::window());
    ASSERT_NE(again, nullptr);
    zov_test::pump_low_priority_queue();
    zov_test::pump_for(200);
    ASSERT_NE(window_of(again), nullptr);
    // The window was not moved before it closed, so the place it comes back to is the first
    // rectangle.
    EXPECT_EQ(window_of(again)->getContentScreenBounds(), juce::Rectangle<int>(300, 100, 386, 400));
    // The window goes before the ports it lists, and the last pump runs what is still queued
    // before another test starts.
    object_free(again);
    zov_test::zovloopmidi_removeall(1);
    zov_test::zovloopmidi_removeall(0);
    zov_test::pump_low_priority_queue();
}

}
