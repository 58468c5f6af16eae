/*
 * Drives a jglbox object by messages and checks the component it puts into a patcher box. The
 * fixture links a fake patcher view, a box component and a recording owner, then creates the
 * object with that owner. "newpatcherview" makes the component, "setvisible", "setrect" and
 * "nativewindow" act on it, and "freepatcherview" takes it away. Movement and visibility changes
 * of the view travel back through the component to the owner, whose recorded calls the tests
 * compare.
 */
#include "app/platform/glbox_component.h"
#include "app/platform/jglbox.h"

#include "support/console_capture.h"
#include "support/patcher_fixture.h"
#include "tests/app/platform/direct_receiver.h"
#include "tests/app/toolkit/toolkit_fixture.h"
#include "tests/app/ui/fake_patcherview.h"

#include <gtest/gtest.h>

namespace {

class JGLBox : public zov_test::toolkit_test {
protected:
    void SetUp() override
    {
        jglbox_initclass();
        owner = zov_test::new_direct_receiver();
        view = zov_test::link_fake_view(patcher.patcher());
        // The owner stands for the box object that makes the companion.
        boxComponent = std::make_unique<BoxComponent>(view->component, &owner->ob);
        view->component->addBoxComponent(boxComponent.get());
        view->component->addAndMakeVisible(*boxComponent);
        // The owner is passed at creation, so it has to exist by now; the first test shows that
        // creation fails without one.
        x = static_cast<t_jglbox *>(object_new(gensym("nobox"), gensym("jglbox"), &owner->ob));
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override
    {
        // A test may have freed the object already and set x to null. The order matters: the
        // object goes first, then the box component, then the view that component was built on,
        // and last the owner they refer to.
        if (x)
            object_free(x);
        boxComponent.reset();
        zov_test::free_fake_view(view);
        object_free(owner);
    }
    // Null while the object has no component, as a dynamic_cast of null gives null.
    GLBoxComponent *component() { return dynamic_cast<GLBoxComponent *>(static_cast<juce::Component *>(jglbox_component(x))); }
    std::vector<std::string> &calls() { return *owner->calls; }

    zov_test::patcher_fixture patcher;
    zov_test::direct_receiver *owner = nullptr;
    zov_test::fake_patcherview *view = nullptr;
    std::unique_ptr<BoxComponent> boxComponent;
    t_jglbox *x = nullptr;
};

TEST_F(JGLBox, needs_an_owner)
{
    EXPECT_EQ(object_new(gensym("nobox"), gensym("jglbox")), nullptr);
}

TEST_F(JGLBox, ignores_its_messages_without_a_component)
{
    // A marker that is no real window. It stays unchanged if "nativewindow" writes nothing, both
    // before a view exists and after it has been freed.
    void *handle = reinterpret_cast<void *>(0x1234);
    object_method(x, gensym("nativewindow"), &handle);
    object_method(x, gensym("setvisible"), reinterpret_cast<void *>(1));
    const t_rect r{1, 2, 3, 4};
    object_method(x, gensym("setrect"), &r);
    EXPECT_EQ(handle, reinterpret_cast<void *>(0x1234));
    EXPECT_EQ(jglbox_component(x), nullptr);

    object_method(x, gensym("newpatcherview"), &view->ob);
    ASSERT_NE(component(), nullptr);
    object_method(x, gensym("freepatcherview"), &view->ob);
    object_method(x, gensym("nativewindow"), &handle);
    EXPECT_EQ(handle, reinterpret_cast<void *>(0x1234));
}

TEST_F(JGLBox, puts_a_component_hosting_a_window_into_the_box)
{
    object_method(x, gensym("newpatcherview"), &view->ob);
    GLBoxComponent *c = component();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(view->contained, 1);
    EXPECT_EQ(c->getParentComponent(), boxComponent.get());
    // The component starts hidden and shows once "setvisible" asks for it.
    EXPECT_FALSE(c->isVisible());

    object_method(x, gensym("setvisible"), reinterpret_cast<void *>(1));
    EXPECT_TRUE(c->isVisible());
    // Fractions are cut off, not rounded: 2.7 becomes 2 and 40.9 becomes 40.
    const t_rect r{2.7, 3.2, 40.9, 20};
    object_method(x, gensym("setrect"), &r);
    EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(2, 3, 40, 20));
    void *handle = nullptr;
    object_method(x, gensym("nativewindow"), &handle);
    EXPECT_NE(handle, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(handle), c->getHostWindowID());

    // A second view without a "freepatcherview" between: the error, then the new one.
    zov_test::console_capture console;
    object_method(x, gensym("newpatcherview"), &view->ob);
    EXPECT_EQ(console.texts(), std::vector<std::string>{"ERROR GLBoxComponent should be NULL"});
    EXPECT_NE(component(), c);
}

TEST_F(JGLBox, tells_the_owner_when_the_view_shows_hides_or_moves)
{
    zov_test::desktop_window window;
    // Showing and hiding is noticed through real visibility, so the view needs a window on the
    // desktop around it.
    window.addAndMakeVisible(*view->component);
    view->component->setBounds(0, 0, 100, 80);
    object_method(x, gensym("newpatcherview"), &view->ob);
    // Drops whatever was recorded while the view was attached, so the list below holds just the
    // three changes that follow.
    calls().clear();
    view->component->setVisible(false);
    view->component->setVisible(true);
    view->component->setTopLeftPosition(5, 5);
    // The box component's own movement watcher tells the box as well.
    EXPECT_EQ(calls(), (std::vector<std::string>{"patcherview_invis", "patcherview_vis", "boxscreenrectchanged",
                                                 "boxscreenrectchanged"}));
    // The window is a local that ends before TearDown, so the view is taken out of it before the
    // fixture frees it.
    window.removeChildComponent(view->component);
}

TEST_F(JGLBox, a_freed_object_is_never_called_by_its_component)
{
    object_method(x, gensym("newpatcherview"), &view->ob);
    GLBoxComponent *c = component();
    ASSERT_NE(c, nullptr);
    object_free(x);
    x = nullptr;
    // The component outlives the object, so its link back must be cleared. The move and the hiding
    // below would otherwise reach the owner through a freed object.
    EXPECT_EQ(c->box, nullptr);
    calls().clear();
    view->component->setTopLeftPosition(7, 7);
    view->component->setVisible(false);
    EXPECT_TRUE(calls().empty());
}

}
