// The colour picker on the desktop: its preview is dragged as its colour
// through the window's own pointer entry.
#include "graphics/colortools/colour_selector.h"
#include "graphics/colortools/swatches.h"
#include "support/temp_home.h"
#include "support/x_errors.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/dragdrop/jdrag.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/object.h"
#include "zov/symbol.h"

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace zov_colortools;

class drag_host : public juce::Component, public juce::DragAndDropContainer {};

class colour_selector_view_test : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static zov_test::temp_home *home = new zov_test::temp_home; // the swatches file's folder
        (void)home;
        zov_test::ui_services_init();
        zov_test::ignore_x_errors(); // a bare X server lacks atoms the toolkit asks for
    }
    void SetUp() override { swatches_reset(); }
    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        if (host) {
            host->removeAllChildren();
            host->removeFromDesktop();
        }
        picker.reset();
        host.reset();
    }
    // A picker of the given flags in a drag container on the desktop at (40, 40).
    void show(int flags, juce::Colour colour)
    {
        picker = std::make_unique<ColourSelectorWithSwatches>(flags, 4, 7);
        picker->setCurrentColour(colour);
        host = std::make_unique<drag_host>();
        host->setBounds(40, 40, 300, 420);
        host->addAndMakeVisible(*picker);
        picker->setBounds(host->getLocalBounds());
        host->addToDesktop(0);
        host->setVisible(true);
    }
    void mouse(juce::Point<int> at, bool down)
    {
        const juce::ModifierKeys mods = down ? juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier)
                                             : juce::ModifierKeys();
        host->getPeer()->handleMouseEvent(juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                          juce::MouseInputSource::defaultPressure,
                                          juce::MouseInputSource::defaultOrientation, ++time);
    }
    // The pointer pressed at a point and moved by 8, 8 in two steps.
    void drag_from(juce::Point<int> at)
    {
        mouse(at, false);
        mouse(at, true);
        mouse(at + juce::Point<int>(4, 4), true);
        mouse(at + juce::Point<int>(8, 8), true);
    }
    void release()
    {
        const juce::Point<int> at = host->getMouseXYRelative();
        mouse(at, false);
        // The drag image goes away on the toolkit's own time.
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        while (host->isDragAndDropActive() && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil(20);
    }
    static std::vector<double> colour_of(t_object *item)
    {
        long ac = 0;
        t_atom *av = nullptr;
        object_attr_getvalueof(item, gensym("color"), &ac, &av);
        std::vector<double> out;
        for (long i = 0; i < ac; ++i)
            out.push_back(atom_getfloat(av + i));
        return out;
    }

    std::unique_ptr<ColourSelectorWithSwatches> picker;
    std::unique_ptr<drag_host> host;
    juce::int64 time = juce::Time::currentTimeMillis();
};

TEST_F(colour_selector_view_test, the_preview_is_dragged_as_its_colour)
{
    const struct {
        int flags;
        double alpha; // what the drag carries
    } cases[] = {{31, 0.2}, {30, 1.0}}; // with and without the alpha shown
    for (const auto &c : cases) {
        SCOPED_TRACE(c.flags);
        show(c.flags, juce::Colour(51, 102, 153).withAlpha(0.2f));
        juce::Component *preview = picker->part(JColourSelector::colour_preview);
        ASSERT_NE(preview, nullptr);
        drag_from(preview->getBounds().getCentre());
        ASSERT_TRUE(host->isDragAndDropActive());
        t_object *drag = jdrag_fromstring(host->getCurrentDragDescription().toString().toRawUTF8());
        ASSERT_NE(drag, nullptr);
        ASSERT_EQ(jdrag_itemcount(drag), 1);
        const std::vector<double> rgba = colour_of(jdrag_getobject(drag, 0));
        ASSERT_EQ(rgba.size(), 4u);
        EXPECT_NEAR(rgba[0], 0.2, 1e-6);
        EXPECT_NEAR(rgba[1], 0.4, 1e-6);
        EXPECT_NEAR(rgba[2], 0.6, 1e-6);
        EXPECT_NEAR(rgba[3], c.alpha, 0.003);
        release();
        EXPECT_FALSE(host->isDragAndDropActive());
        TearDown();
    }
}

TEST_F(colour_selector_view_test, the_other_parts_start_no_drag)
{
    show(31, juce::Colour(51, 102, 153));
    // The colour field picks where the pointer goes; the background moves nothing.
    drag_from(picker->part(JColourSelector::colour_field)->getBounds().getCentre());
    EXPECT_FALSE(host->isDragAndDropActive());
    release();
}

}
