// Embedded in a host program, the frame's focus container forgets the part
// that had the keyboard focus once the focus goes elsewhere: the host owns
// the windows around it, so the patcher takes the focus when it comes back.
#include "support/kernel_fixture.h"
#include "tests/ui/window/frame_focus_fixture.h"

#include "zov/kernel.h"

namespace {

class frame_focus_container_host : public zov_test::frame_focus_container {
protected:
    static void SetUpTestSuite()
    {
        // The first start of the kernel decides its flags: the host's.
        zov_test::kernel_init(0x06 | ZOV_TARGET_ZFD);
        frame_focus_container::SetUpTestSuite();
    }
};

TEST_F(frame_focus_container_host, focus_leaving_the_frame_forgets_the_part_that_had_it)
{
    ASSERT_TRUE(zov_target_flags_get() & ZOV_TARGET_ZFD);
    PatcherFrameComponentFocusContainer &container = *frame->getFocusContainer();
    zov_test::focusable field;
    frame->getMessageContainer()->addAndMakeVisible(field);
    field.setBounds(0, 0, 50, 20);
    ASSERT_TRUE(focus(field));
    EXPECT_TRUE(zov_test::pump_until([&] { return container.getLastFocused() == &field; }));
    ASSERT_TRUE(focus(other));
    EXPECT_TRUE(zov_test::pump_until([&] { return container.getLastFocused() == nullptr; }));
    container.grabKeyboardFocus();
    EXPECT_TRUE(zov_test::pump_until([&] { return patcher.hasKeyboardFocus(false); }));
    frame->getMessageContainer()->removeChildComponent(&field);
}

}
