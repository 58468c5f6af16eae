// The holder of a browser's patcher component in a bar: it fills the bar,
// follows its resizes once it listens, and tells its object when it goes.
#include "tests/ui/ui_services_fixture.h"
#include "ui/window/browser_bar_holder_component.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct browser {
    t_object ob;
    juce::Component *component;
    int deletedNotices;
};

t_class *s_class = nullptr;

void browser_patchercomponent(browser *x, juce::Component **out)
{
    *out = x->component;
}

void browser_component_deleted(browser *x)
{
    // Counted rather than flagged, so a notice sent twice would show.
    ++x->deletedNotices;
}

class browser_bar_holder_component : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::ui_services_init();
        // The class outlives the suite and is registered by name, so a second run of this setup,
        // as when the tests are repeated, must not build it again.
        if (s_class)
            return;
        s_class = class_new("bbhcomponenttestbrowser", nullptr, nullptr, sizeof(browser), nullptr, 0);
        class_addmethod(s_class, fn_cast<method>(browser_patchercomponent), "patchercomponent", ATOM_PRIVATE, 0);
        class_addmethod(s_class, fn_cast<method>(browser_component_deleted), "component_deleted", ATOM_PRIVATE, 0);
        class_register(gensym("nobox"), s_class);
    }
    void SetUp() override
    {
        b = static_cast<browser *>(object_alloc(s_class));
        b->component = &area;
        b->deletedNotices = 0;
        bar.setSize(250, 380);
    }
    // Runs after the test body, so the holders, which are local to the tests, are gone before the
    // object they were given is freed.
    void TearDown() override { object_free(&b->ob); }

    juce::Component bar, area;
    browser *b = nullptr;
};

TEST_F(browser_bar_holder_component, fills_the_bar_with_the_browsers_component_and_follows_it)
{
    // The constructor alone does what is checked first: it joins the bar, takes its 250 by 380 and
    // puts the browser's component inside itself.
    auto holder = std::make_unique<BrowserBarHolderComponent>(&b->ob, &bar);
    EXPECT_EQ(holder->getParentComponent(), &bar);
    EXPECT_TRUE(holder->isVisible());
    EXPECT_EQ(holder->getBounds(), juce::Rectangle<int>(0, 0, 250, 380));
    EXPECT_EQ(area.getParentComponent(), holder.get());
    EXPECT_EQ(area.getBounds(), juce::Rectangle<int>(0, 0, 250, 380));
    // Until it listens, the bar's size is its own business.
    bar.setSize(200, 380);
    EXPECT_EQ(holder->getWidth(), 250);
    // The holder does not register itself. From here a resize of the bar reaches it, and it passes
    // the new size on to the area.
    bar.addComponentListener(holder.get());
    bar.setSize(180, 300);
    EXPECT_EQ(holder->getBounds(), juce::Rectangle<int>(0, 0, 180, 300));
    EXPECT_EQ(area.getBounds(), juce::Rectangle<int>(0, 0, 180, 300));
    bar.setTopLeftPosition(20, 0); // a move is not a resize
    EXPECT_EQ(holder->getBounds(), juce::Rectangle<int>(0, 0, 180, 300));
}

TEST_F(browser_bar_holder_component, tells_its_object_when_it_goes_and_only_then)
{
    auto holder = std::make_unique<BrowserBarHolderComponent>(&b->ob, &bar);
    bar.addComponentListener(holder.get());
    holder.reset();
    EXPECT_EQ(b->deletedNotices, 0);
    // This would call into the destroyed holder if its going had not taken it off the bar's
    // listener list.
    bar.setSize(100, 100); // no listener left behind
    holder = std::make_unique<BrowserBarHolderComponent>(&b->ob, &bar);
    // Being given the browser at construction is not enough: the first holder had no notified
    // object set and sent nothing.
    holder->setNotifiedObject(&b->ob);
    holder.reset();
    EXPECT_EQ(b->deletedNotices, 1);
}

TEST_F(browser_bar_holder_component, holds_nothing_for_a_browser_without_a_component)
{
    b->component = nullptr;
    // The browser answers null, so there is nothing to hold, yet the holder still takes the bar's
    // size.
    BrowserBarHolderComponent holder(&b->ob, &bar);
    EXPECT_EQ(holder.getHeldComponent(), nullptr);
    EXPECT_EQ(holder.getBounds(), juce::Rectangle<int>(0, 0, 250, 380));
}

} // namespace
