// The frame's message bar: the patcher's first obtrusive error slides in
// with its object's class name as the title, and its buttons reach the patcher.
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/ui_services_fixture.h"
#include "tests/ui/window/program_look.h"
#include "ui/window/patcher_frame_component.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher.h"
#include "patcher/record/jpatcher_obtrusive.h"
#include "zov/attr.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A view as the frame sees one: its patcher and its patcher component.
struct bar_view {
    // The object header is the first member, so &view->ob and view are the same address and what
    // object_alloc returns can be cast straight to bar_view.
    t_object ob;
    // Exposed as the "patcher" attribute, so a test can leave the view without a patcher simply by
    // writing null here.
    t_object *patcher;
    juce::Component *component;
};

// Shared by the whole suite; non-null means the class is already registered and must not be made a
// second time.
t_class *s_class = nullptr;

// Bound to the "patchercomponent" message. The answer goes out through the pointer argument, not
// as a return value.
void view_patchercomponent(bar_view *x, juce::Component **out)
{
    *out = x->component;
}

class patcher_frame_message_bar : public ::testing::Test {
protected:
    // The program look is taken on before the early return, because the suite's tear-down drops
    // it: a repeated run skips the class but still needs the look again.
    static void SetUpTestSuite()
    {
        zov_test::ui_services_init();
        zov_test::use_program_look();
        zov_patcher_init();
        if (s_class)
            return;
        t_class *c = class_new("messagebartestview", nullptr, nullptr, sizeof(bar_view), nullptr, 0);
        class_addattr(c, attr_offset_new("patcher", gensym("object"), 0, nullptr, nullptr,
                                         offsetof(bar_view, patcher)));
        class_addmethod(c, fn_cast<method>(view_patchercomponent), "patchercomponent", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), c);
        s_class = c;
    }
    static void TearDownTestSuite() { zov_test::drop_program_look(); }
    void SetUp() override
    {
        patcher = static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
        ASSERT_NE(patcher, nullptr);
        view = static_cast<bar_view *>(object_alloc(s_class));
        view->patcher = patcher;
        // Both fields are filled before the frame is built on the view, so the frame never sees a
        // half-made view.
        view->component = &content;
        frame = std::make_unique<PatcherFrameComponent>(&view->ob);
        frame->setBounds(0, 0, 400, 300);
    }
    // The animator belongs to the desktop and outlives the test, so a slide still running is ended
    // before its component goes. The frame is then deleted ahead of the view it was built on, and
    // the view ahead of its patcher.
    void TearDown() override
    {
        if (juce::Component *c = frame ? frame->getMessageContainer() : nullptr)
            juce::Desktop::getInstance().getAnimator().cancelAnimation(c, true);
        frame.reset();
        object_free(&view->ob);
        object_free(patcher);
    }

    juce::Component content;
    t_object *patcher = nullptr;
    bar_view *view = nullptr;
    std::unique_ptr<PatcherFrameComponent> frame;
};

TEST_F(patcher_frame_message_bar, the_first_error_slides_in_and_clearing_the_last_slides_it_out)
{
    PatcherFrameComponent &f = *frame;
    PatcherFrameBarContainerComponent *c = f.getMessageContainer();
    ASSERT_NE(f.getMessageBar(), nullptr);
    EXPECT_EQ(c->getBar(), f.getMessageBar());
    f.updateObtrusiveErrors(); // nothing filed: nothing to show
    EXPECT_FALSE(c->isShown());

    // The patcher itself is the first error's object, which is why the title below is its class
    // name, "jpatcher". The second error passes null for its object.
    jpatcher_error_obtrusive(patcher, patcher, "first trouble", nullptr, nullptr, nullptr);
    jpatcher_error_obtrusive(patcher, nullptr, "second trouble", nullptr, nullptr, nullptr);
    f.updateObtrusiveErrors();
    EXPECT_TRUE(c->isShown());
    EXPECT_EQ(f.getMessageBar()->title, "jpatcher");
    EXPECT_EQ(f.getMessageBar()->message, "first trouble");
    juce::ComponentAnimator &animator = juce::Desktop::getInstance().getAnimator();
    EXPECT_TRUE(animator.isAnimating(c));
    // The destination is read while the slide is still running. Cancelling with true then jumps
    // the container there, so the test compares the end position without waiting for it.
    const juce::Rectangle<int> in = animator.getComponentDestination(c);
    animator.cancelAnimation(c, true);
    EXPECT_EQ(c->getBounds(), in);
    EXPECT_TRUE(c->showsBar());
    EXPECT_EQ(c->getHeight(), MessageBarComponent::barHeight);
    // The patcher area gives the bar its room.
    EXPECT_EQ(content.getY(), MessageBarComponent::barHeight);

    // Clearing removes the error on display, not the whole list: the count goes from 2 to 1 and
    // the next update brings up the second error.
    f.messageBarClearButtonClicked(f.getMessageBar());
    EXPECT_EQ(jpatcher_obtrusiveerror_count(patcher), 1);
    f.updateObtrusiveErrors();
    EXPECT_TRUE(c->isShown());
    EXPECT_EQ(f.getMessageBar()->title, ""); // an error without an object has no title
    EXPECT_EQ(f.getMessageBar()->message, "second trouble");

    f.messageBarClearButtonClicked(f.getMessageBar());
    f.updateObtrusiveErrors();
    // isShown changes as soon as the slide out is asked for, while showsBar is checked only once
    // the slide has ended and the patcher area is back at 0.
    EXPECT_FALSE(c->isShown());
    animator.cancelAnimation(c, true);
    EXPECT_FALSE(c->showsBar());
    EXPECT_EQ(content.getY(), 0);
}

TEST_F(patcher_frame_message_bar, a_click_without_an_object_or_a_patcher_does_nothing)
{
    jpatcher_error_obtrusive(patcher, nullptr, "no object", nullptr, nullptr, nullptr);
    frame->messageBarClicked(frame->getMessageBar());
    // Only the view loses its patcher. The fixture's own pointer stays good, so the count of 1
    // below proves that the clear button did not reach the patcher through some other route.
    view->patcher = nullptr;
    frame->updateObtrusiveErrors();
    frame->messageBarClicked(frame->getMessageBar());
    frame->messageBarClearButtonClicked(frame->getMessageBar());
    EXPECT_EQ(jpatcher_obtrusiveerror_count(patcher), 1);
    EXPECT_FALSE(frame->getMessageContainer()->isShown());
}

TEST_F(patcher_frame_message_bar, the_bar_picture)
{
    PatcherFrameComponent &f = *frame;
    f.setBounds(0, 0, 640, 300);
    jpatcher_error_obtrusive(patcher, patcher, "The file could not be read: its format is unknown", "Learn More",
                             "https://example.org/formats", nullptr);
    f.updateObtrusiveErrors();
    PatcherFrameBarContainerComponent *c = f.getMessageContainer();
    // The slide is finished at once, so the picture shows the bar at its final place and does not
    // depend on timing.
    juce::Desktop::getInstance().getAnimator().cancelAnimation(c, true);
    ASSERT_TRUE(c->showsBar());
    zov_test::pump_for(20);
    // The image takes its size from the container and starts out transparent.
    juce::Image picture(juce::Image::ARGB, c->getWidth(), c->getHeight(), true);
    {
        // The inner block ends the drawing context before the pixels are compared.
        // paintEntireComponent draws the children too, which paint alone would not.
        juce::Graphics g(picture);
        c->paintEntireComponent(g, false);
    }
    zov_test::expect_matches_golden(picture, zov_test::source_folder("tests/ui/window/golden"), "message_bar");
}

} // namespace
