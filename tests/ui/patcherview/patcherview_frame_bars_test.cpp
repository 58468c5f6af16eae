// The bars of a patcher view's own window frame with real objects in them:
// the format palette of the view, and a browser's view held in the browser
// bar by the browser bar holder.
#include "tests/ui/patcherview/view_test_support.h"
#include "support/patcher_fixture.h"
#include "browsers/window/browserbarholder.h"
#include "ui/patcherview/component/patcher_component.h"
#include "ui/patcherview/patcherview.h"
#include "ui/window/browser_bar_holder_component.h"
#include "ui/window/patcher_frame_component.h"

#include "core/object/messages/dispatch.h"
#include "zov/dictionary.h"
#include "zov/linklist.h"

#include <gtest/gtest.h>

namespace {

// Ends a slide at once: the component jumps to its final bounds, and the animator's listeners are
// told directly rather than through the message loop. Without the second call, work that waits for
// the end of the animation would not have run when the next line checks it.
void finish(juce::Component *c)
{
    auto &animator = juce::Desktop::getInstance().getAnimator();
    animator.cancelAnimation(c, true);
    animator.sendSynchronousChangeMessage();
}

class patcherview_frame_bars : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::editor_views_init();
        browserbarholder_initclass();
    }
    void SetUp() override { patcher = new_patcher(); }
    // Views that a test leaves open go with their patcher. The pump then lets work that is still
    // queued run before the next test starts.
    void TearDown() override
    {
        object_free(patcher);
        zov_test::pump_for(50);
    }
    static t_object *new_patcher()
    {
        return static_cast<t_object *>(object_new_typed(_sym_nobox, gensym("jpatcher"), 0, nullptr));
    }
    // In a window of its own, with its frame.
    t_patcherview *make()
    {
        t_atom a;
        atom_setobj(&a, patcher);
        return static_cast<t_patcherview *>(object_new_typed(_sym_nobox, gensym("patcherview"), 1, &a));
    }

    t_object *patcher = nullptr;
};

TEST_F(patcherview_frame_bars, the_format_palette_shows_its_view_and_closes_when_hidden)
{
    t_patcherview *v = make();
    ASSERT_NE(v, nullptr);
    PatcherFrameComponent *f = v->patcherframe;
    ASSERT_NE(f, nullptr);
    f->setFormatPaletteVisible(true);
    // A SafePointer turns null when its component is deleted, so it can be asked about the palette
    // after the palette has gone.
    juce::Component::SafePointer<juce::Component> palette = f->getFormatPaletteContainer()->getBar();
    ASSERT_NE(palette.getComponent(), nullptr);
    EXPECT_TRUE(f->isFormatPaletteVisible());
    // The palette counts as visible as soon as it is asked for, but showsBar and the width are
    // checked only once the slide has ended.
    finish(f->getFormatPaletteContainer());
    EXPECT_TRUE(f->getFormatPaletteContainer()->showsBar());
    EXPECT_EQ(palette->getWidth(), f->getFormatPaletteContainer()->getWidth());

    f->setFormatPaletteVisible(false);
    // The container lets go of the palette at once. The palette itself is deleted later, after the
    // slide has ended and the low priority queue has run.
    EXPECT_EQ(f->getFormatPaletteContainer()->getBar(), nullptr);
    EXPECT_FALSE(f->isFormatPaletteVisible());
    finish(f->getFormatPaletteContainer());
    zov_test::pump_low_priority_queue();
    EXPECT_EQ(palette.getComponent(), nullptr); // the palette closed with its view
    // Shown again: a new palette.
    f->setFormatPaletteVisible(true);
    EXPECT_NE(f->getFormatPaletteContainer()->getBar(), nullptr);
    finish(f->getFormatPaletteContainer());
}

TEST_F(patcherview_frame_bars, a_browsers_view_lives_in_the_browser_bar_until_the_bar_goes)
{
    t_patcherview *owner = make();
    ASSERT_NE(owner, nullptr);
    PatcherFrameComponent *f = owner->patcherframe;
    // The bar has to be there before the browser's view is made, because the holder puts its
    // component into it.
    f->setBrowserBarVisible(true);
    finish(f->getLeftContainer());

    t_object *browserPatcher = new_patcher();
    t_dictionary *d = dictionary_new();
    // The flag makes the entry a mere reference, so freeing the dictionary below leaves the owner
    // view alive.
    dictionary_appendobject_flags(d, gensym("ownerview"), &owner->ob, CONTAINER_FLAG_REF);
    t_atom av[3];
    atom_setobj(av, browserPatcher);
    // The second atom names the class that holds the view, and the third carries that holder's
    // settings. With the patcher alone, as in make(), the view gets its own window.
    atom_setsym(av + 1, gensym("browserbarholder"));
    atom_setobj(av + 2, d);
    auto *browser = static_cast<t_patcherview *>(object_new_typed(_sym_nobox, gensym("patcherview"), 3, av));
    object_free(d);
    ASSERT_NE(browser, nullptr);
    ASSERT_NE(browser->holder, nullptr);
    EXPECT_EQ(object_classname(browser->holder), gensym("browserbarholder"));
    // The cast relies on the class name checked just above.
    auto *holder = reinterpret_cast<t_browserbarholder *>(browser->holder);
    ASSERT_NE(holder->holdercomponent, nullptr);
    EXPECT_EQ(holder->holdercomponent->getParentComponent(), f->getBrowserBar());
    EXPECT_EQ(holder->holdercomponent->getHeldComponent(), browser->patchercomponent);

    object_method(&browser->ob, gensym("vis"));
    EXPECT_TRUE(holder->holdercomponent->isVisible());
    EXPECT_EQ(browser->patchercomponent->getBounds(), juce::Rectangle<int>(0, 0, 300, f->getBrowserBar()->getHeight()));

    // Hiding the bar marks the holder as deleted and detaches the patcher component straight away,
    // before the slide ends. The view and the holder can still be read at this point.
    f->setBrowserBarVisible(false);
    EXPECT_EQ(holder->deleted, 1);
    EXPECT_EQ(browser->patchercomponent->getParentComponent(), nullptr);
    finish(f->getLeftContainer());
    // The fixture frees only its own patcher, so this second one has to be freed here.
    object_free(browserPatcher); // its view and holder go with it
}

} // namespace
