/*
 * Runs the hint popup, the pointer hider and the nested peer against a live toolkit. The popup
 * tests place one box in a patcher, link it to a fake view and call the popup functions through a
 * raw object handle. A show request has no visible effect until pump() lets the message loop run,
 * so checks come before and after that call. The two tests without the fixture start and stop the
 * toolkit themselves.
 */
#include "app/ui/object_popup.h"

#include "app/interfaces/interfaces.h"
#include "app/interfaces/popup_operations.h"
#include "app/ui/mouse_hider.h"
#include "app/ui/peer_holder.h"
#include "core/object/interfaces/zovcore_interface.h"
#include "support/patcher_fixture.h"
#include "tests/app/toolkit/toolkit_fixture.h"
#include "tests/app/ui/fake_patcherview.h"

#include "zov/obex.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

void pump()
{
    // Dispatches for 20 ms on the test's own thread, which is when queued popup updates get their
    // turn.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
}

class ObjectPopup : public zov_test::toolkit_test {
protected:
    void SetUp() override
    {
        zov_test::test_box_class("i50popupbox", 0);
        box = patcher.make_at("i50popupbox", 10, 10);
        // The object of a user-interface box is the box itself.
        object_obex_store(box, gensym("#B"), &box->b_ob);
        view = zov_test::link_fake_view(patcher.patcher());
        popper = reinterpret_cast<Popper *>(popup_new());
    }
    void TearDown() override
    {
        // The popup goes first, then the component, then the view. The component is a child of
        // view->component, and as a member it would otherwise be destroyed only after TearDown,
        // when the view is already gone.
        popup_free(reinterpret_cast<t_object *>(popper));
        boxComponent.reset();
        zov_test::free_fake_view(view);
    }
    // Not part of SetUp, so that a test can ask for a popup while the box still has no component.
    void add_box_component()
    {
        boxComponent = std::make_unique<BoxComponent>(view->component, &box->b_ob);
        boxComponent->setBounds(10, 10, 50, 20);
        view->component->addBoxComponent(boxComponent.get());
    }

    zov_test::patcher_fixture patcher;
    t_jbox *box = nullptr;
    zov_test::fake_patcherview *view = nullptr;
    std::unique_ptr<BoxComponent> boxComponent;
    Popper *popper = nullptr;
};

TEST_F(ObjectPopup, several_shows_before_the_update_show_the_last_text_once)
{
    add_box_component();
    std::thread other([&] { popup_show(reinterpret_cast<t_object *>(popper), &box->b_ob, "from a thread"); });
    // Joining here fixes the order of the three requests, so "last" really is the latest one.
    other.join();
    popup_show(reinterpret_cast<t_object *>(popper), &box->b_ob, "second");
    popup_show(reinterpret_cast<t_object *>(popper), &box->b_ob, "last");
    EXPECT_EQ(popper->popupComponent.getComponent(), nullptr); // nothing before the main thread runs
    pump();
    PopupComponent *popup = popper->popupComponent.getComponent();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->singleLineText, "last");
    EXPECT_EQ(popup->boxComponent, boxComponent.get());
    EXPECT_TRUE(popup->isOnDesktop());

    // Shown again: the same bubble with the new text.
    popup_show(reinterpret_cast<t_object *>(popper), &box->b_ob, "again");
    pump();
    EXPECT_EQ(popper->popupComponent.getComponent(), popup);
    EXPECT_EQ(popup->singleLineText, "again");
}

TEST_F(ObjectPopup, a_failed_lookup_is_tried_again_at_the_next_show)
{
    popup_show(reinterpret_cast<t_object *>(popper), &box->b_ob, "nowhere");
    pump();
    EXPECT_EQ(popper->popupComponent.getComponent(), nullptr);
    add_box_component();
    popup_show(reinterpret_cast<t_object *>(popper), &box->b_ob, "found");
    pump();
    ASSERT_NE(popper->popupComponent.getComponent(), nullptr);
    EXPECT_EQ(popper->popupComponent->singleLineText, "found");
    EXPECT_EQ(object_popup_boxcomponent(nullptr), nullptr);
}

TEST_F(ObjectPopup, the_application_table_leads_to_the_popups)
{
    zovcore_set_interface(zovapp_zovcore_interface_table());
    t_object *handle = zovcore_popup_new();
    ASSERT_NE(handle, nullptr);
    add_box_component();
    zovcore_popup_show(handle, &box->b_ob, "through the table");
    pump();
    EXPECT_NE(reinterpret_cast<Popper *>(handle)->popupComponent.getComponent(), nullptr);
    zovcore_popup_free(handle);
    // These two calls have no expectation: the test passes if they return with a null handle.
    zovcore_popup_show(nullptr, &box->b_ob, "no handle");
    zovcore_popup_free(nullptr);
    zovcore_set_interface(nullptr);
}

TEST(MouseHider, shows_the_pointer_again_only_past_3_pixels)
{
    zov_test::toolkit_start();
    {
        MouseHider *hider = MouseHider::getInstance();
        EXPECT_EQ(MouseHider::getInstance(), hider);
        hider->hideUntilMouseMoves();
        ASSERT_TRUE(hider->hidden);
        const juce::Point<float> start = hider->startPosition;
        // Exactly 3 pixels away still counts as not moved. The next step moves less than 3 on each
        // axis, which shows that the straight-line distance is compared.
        hider->pointerAt(start + juce::Point<float>(3, 0));
        EXPECT_TRUE(hider->hidden);
        hider->pointerAt(start + juce::Point<float>(2.2f, 2.2f)); // 3.11 away
        EXPECT_FALSE(hider->hidden);
        // The singleton must be gone before the toolkit stops.
        delete hider;
    }
    zov_test::toolkit_stop();
}

TEST(PeerHolder, stands_on_the_desktop_inside_its_owner)
{
    zov_test::toolkit_start();
    {
        zov_test::desktop_window window;
        juce::Component owner;
        owner.setBounds(30, 20, 80, 40);
        window.addAndMakeVisible(owner);
        PeerHolderComp holder(owner);
        holder.addToDesktop(0);
        auto *peer = dynamic_cast<ClippedToPathPeer *>(holder.getPeer());
        ASSERT_NE(peer, nullptr);
        EXPECT_EQ(peer->getNativeHandle(), nullptr);
        // The owner's (30, 20) is offset by the window's (100, 100) on the desktop; local (1, 2)
        // then becomes (131, 122).
        EXPECT_EQ(peer->getBounds(), juce::Rectangle<int>(130, 120, 80, 40));
        EXPECT_EQ(peer->localToGlobal(juce::Point<float>(1, 2)), juce::Point<float>(131, 122));
        EXPECT_TRUE(peer->setAlwaysOnTop(true));
        holder.removeFromDesktop();
    }
    zov_test::toolkit_stop();
}

}
