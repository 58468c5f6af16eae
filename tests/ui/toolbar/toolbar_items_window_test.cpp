// The editor's pinned toolbars in an active window with every item class
// registered: each control shows its own component, the zoom menu the
// view's zoom, the export-target menu nothing without an export patcher.
#include "tests/ui/toolbar/toolbar_item_fixture.h"
#include "support/message_loop_wait.h"
#include "support/x_errors.h"
#include "tests/graphics/draw/golden_compare.h"
#include "patcher/record/jpatcher.h"
#include "ui/newobj/jnewobj.h"
#include "ui/toolbar/menus/pexotargetmenu.h"
#include "ui/toolbar/items/toolbaraudiopower.h"
#include "ui/toolbar/items/toolbarautosavesnapshot.h"
#include "ui/toolbar/items/toolbarcalendar.h"
#include "ui/toolbar/items/toolbarcpumeter.h"
#include "ui/toolbar/items/toolbardebug.h"
#include "ui/toolbar/items/toolbarmeterslider.h"
#include "ui/toolbar/items/toolbarpatcherviewmode.h"
#include "ui/toolbar/items/toolbarpexostatus.h"
#include "ui/toolbar/items/toolbarquickrecord.h"
#include "ui/toolbar/items/toolbarsearchbar.h"
#include "ui/toolbar/items/toolbartitle.h"
#include "ui/toolbar/items/toolbartransport.h"
#include "ui/toolbar/menus/viewzoommenu.h"
#include "zov/jpatcher_api.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The classes and the interface file are set up once for the suite, while each test builds its own
// shown_frame, so a zoom set in one test is not carried into the next by a shared frame.
class toolbar_items_window_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::ignore_x_errors(); // a bare X server lacks atoms the toolkit asks for
        zov_test::toolbar_suite_init();
        zov_patcher_init();
        jnewobj_initclass();
        // The item classes are registered before the interface file is read below and before a
        // test builds a frame that shows them.
        for (void (*initclass)() :
             {toolbaraudiopower_initclass, toolbarcpumeter_initclass, toolbarmeterslider_initclass,
              toolbartransport_initclass, toolbarquickrecord_initclass, toolbardebug_initclass,
              toolbarpatcherviewmode_initclass, toolbarsearchbar_initclass, toolbartitle_initclass,
              toolbarcalendar_initclass, toolbarpexostatus_initclass, toolbarautosavesnapshot_initclass,
              viewzoommenu_initclass})
            initclass();
        ASSERT_EQ(jmenu_interface_fromfile("zovinterface.json",
                                           zov_test::folder_id(zov_test::shipped_interfaces_folder())),
                  ERR_NONE);
    }

    // The frame as the content of a window of its own, focused.
    struct shown_frame {
        // Members are built in declaration order, so the frame exists before the window that will
        // show it, and active is set in the body.
        shown_frame() : frame("patchereditor"), window("toolbars", juce::Colours::white, 0)
        {
            window.setUsingNativeTitleBar(true);
            // The window only borrows the component, which stays owned by frame. The false keeps
            // the window from resizing itself to its content.
            window.setContentNonOwned(frame.frame.get(), false);
            window.setBounds(100, 100, 760, 300);
            window.setVisible(true);
            window.toFront(true);
            // Activation comes back through the message loop, so messages are pumped until it
            // arrives. The outcome is stored because a constructor cannot report it; the tests
            // assert it first.
            active = zov_test::pump_until([&] { return window.isActiveWindow(); });
            frame.frame->layout(0);
        }
        // The content is detached while both members are still alive, so the window never holds a
        // destroyed component.
        ~shown_frame() { window.clearContentComponent(); }

        // Finds the entry whose control id matches and returns its component. Null means either
        // that no entry has the id or that its component is not a T.
        template <class T> T *control(PatcherToolbarComponent::Position p, const char *id)
        {
            auto &bar = frame.toolbar(p);
            for (int i = 0; i < bar.getNumItems(); ++i)
                if (auto *holder = dynamic_cast<PatcherToolbarItemComponent *>(bar.getItemComponent(i)))
                    if (holder->getItem() && holder->getItem()->control &&
                        holder->getItem()->control->id == gensym(id))
                        return dynamic_cast<T *>(holder->getControlComponent());
            return nullptr;
        }

        zov_test::toolbar_frame frame;
        juce::DocumentWindow window;
        bool active = false;
    };
};

}

TEST_F(toolbar_items_window_test, the_menus_stand_in_the_editors_toolbars)
{
    shown_frame shown;
    ASSERT_TRUE(shown.active);
    auto *zoom = shown.control<ToolbarViewZoomMenuComponent>(PatcherToolbarComponent::top, "zoommenu");
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->items.size(), 9u);
    // The index is checked first: a selection of -1, cast to size_t, would read far past the
    // items.
    ASSERT_GE(zoom->selected, 0);
    EXPECT_EQ(zoom->items[static_cast<size_t>(zoom->selected)].value, 1.0);
    // A zoom set on the view shows at once.
    t_object *view = &shown.frame.view->ob;
    // No messages are pumped before the next check, so the menu has to follow the view within this
    // call.
    patcherview_set_zoomfactor(view, 1.5);
    ASSERT_GE(zoom->selected, 0);
    EXPECT_EQ(zoom->items[static_cast<size_t>(zoom->selected)].value, 1.5);
    auto *target = shown.control<ToolbarPexoTargetMenuComponent>(PatcherToolbarComponent::bottom, "exporttarget");
    ASSERT_NE(target, nullptr);
    // Pending messages get 50 ms to run, so an empty list is not merely one that has yet to be
    // filled.
    zov_test::pump_for(50);
    // The view's owner is no export patcher: no entries.
    EXPECT_TRUE(target->items.empty());
}

TEST_F(toolbar_items_window_test, pinned_toolbars_show_each_items_own_look)
{
    shown_frame shown;
    ASSERT_TRUE(shown.active);
    auto &bars = *shown.frame.frame;
    juce::Image image = bars.createComponentSnapshot(bars.getLocalBounds(), true, 1.0f);
    // Today's month changes from day to day: its entry is blanked.
    if (auto *calendar = shown.control<juce::Component>(PatcherToolbarComponent::top, "calendar")) {
        juce::Graphics g(image);
        g.setColour(juce::Colours::magenta);
        // The snapshot starts at the toolbars' origin at scale 1, so coordinates local to bars are
        // also image pixels.
        g.fillRect(bars.getLocalArea(calendar, calendar->getLocalBounds()));
    } else {
        // This failure does not end the test, so the picture is still compared.
        ADD_FAILURE() << "no calendar";
    }
    zov_test::expect_matches_golden(image, zov_test::source_folder("tests/ui/toolbar/golden"),
                                    "toolbars_pinned_with_items");
}
