// Zoomable components placed from canvas rectangles through a zoom
// controller: whole-pixel bounds that hold the exact place, the sub-pixel
// offset painting starts from, and updates only when something changed.
#include "tests/graphics/draw/golden_compare.h"
#include "tests/ui/ui_services_fixture.h"
#include "ui/toolbar/zoom_controller.h"
#include "ui/toolbar/zoomable_component.h"

#include <gtest/gtest.h>

namespace {

// A component at a settable canvas rectangle that counts its placements and
// records the transform its canvas-relative paint gets.
class canvas_rect : public ZoomableComponent {
public:
    explicit canvas_rect(ZoomController *c, juce::Rectangle<double> r) : ZoomableComponent(c), rect(r) {}
    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override
    {
        // Placing a component asks for its target, so an unchanged count shows that nothing was
        // placed.
        ++asked;
        return rect;
    }
    using ZoomableComponent::paint;
    // Draws nothing: the transform is kept for the test to inspect.
    void paint(juce::Graphics &, const juce::AffineTransform &t) override { painted_with = t; }

    juce::Rectangle<double> rect;
    mutable int asked = 0;
    juce::AffineTransform painted_with;
};

// Fills its canvas rectangle, outlined, in canvas units.
class filled_rect : public ZoomableComponent {
public:
    filled_rect(ZoomController *c, juce::Rectangle<double> r, juce::Colour colour)
        : ZoomableComponent(c), rect(r), colour(colour)
    {
    }
    juce::Rectangle<double> getTargetBoundsCanvasRelative() const override { return rect; }
    using ZoomableComponent::paint;
    void paint(juce::Graphics &g, const juce::AffineTransform &t) override
    {
        // The transform carries both the zoom and the sub-pixel offset, so what follows is drawn
        // from 0, 0 in canvas units and the outline is two pixels wide at zoom 2.
        g.addTransform(t);
        const auto area = juce::Rectangle<double>(rect.getWidth(), rect.getHeight()).toFloat();
        g.setColour(colour);
        g.fillRect(area);
        g.setColour(juce::Colours::black);
        g.drawRect(area, 1.0f);
    }

    juce::Rectangle<double> rect;
    juce::Colour colour;
};

class zoomable_component_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::ui_services_init(); }
    void SetUp() override
    {
        // Both components share origin and size, so at zoom 1 with no world offset a canvas
        // coordinate is also a pixel in reference.
        root.setBounds(0, 0, 400, 400);
        root.addAndMakeVisible(reference);
        reference.setBounds(0, 0, 400, 400);
    }
    // Adds a part to reference without placing it; that takes an update or a zoom. The parts are
    // held by pointer, so references returned earlier stay valid as the vector grows.
    canvas_rect &make(juce::Rectangle<double> r)
    {
        parts.push_back(std::make_unique<canvas_rect>(&controller, r));
        reference.addAndMakeVisible(*parts.back());
        return *parts.back();
    }

    // The order matters: the controller takes the addresses of these two, and the parts, declared
    // last, are destroyed first, while their parent and controller still exist.
    juce::Component root, reference;
    ZoomController controller{&root, &reference};
    std::vector<std::unique_ptr<canvas_rect>> parts;
};

TEST_F(zoomable_component_test, bounds_hold_the_exact_place_and_painting_starts_at_its_sub_pixel_offset)
{
    struct {
        double zoom;
        juce::Point<int> offset;
        juce::Rectangle<double> canvas;
        // The smallest whole-pixel rectangle around the exact one. In the first row x runs from
        // 10.5 to 40.5, so the bounds run from 10 to 41 and are 31 wide.
        juce::Rectangle<int> bounds;
        // Canvas position times zoom plus world offset, size times zoom. In the third row x is 10
        // * 0.5 + 7 = 12 and y is 20 * 0.5 - 3 = 7.
        juce::Rectangle<float> exact;
    } rows[] = {
        {1, {0, 0}, {10.5, 20.25, 30, 40}, {10, 20, 31, 41}, {10.5f, 20.25f, 30, 40}},
        {2, {0, 0}, {10.5, 20.25, 30, 40}, {21, 40, 60, 81}, {21, 40.5f, 60, 80}},
        {0.5, {7, -3}, {10, 20, 30, 40}, {12, 7, 15, 20}, {12, 7, 15, 20}},
        // A width taken the other way round is made non-negative.
        {1, {0, 0}, {50, 50, -20, -10}, {30, 40, 20, 10}, {30, 40, 20, 10}},
    };
    for (const auto &r : rows) {
        // The offset is only stored here; ZoomTo below then places the component with offset and
        // zoom together.
        controller.setWorldOffset(r.offset, false);
        canvas_rect &c = make(r.canvas);
        controller.ZoomTo(r.zoom);
        EXPECT_EQ(c.getBounds(), r.bounds) << r.zoom;
        EXPECT_EQ(c.getBoundsFractional(), r.exact) << r.zoom;
        // The way back must undo zoom and offset from the exact place, not from the rounded
        // bounds. The tolerance covers the exact place being held in floats.
        const juce::Rectangle<double> back = c.getBoundsCanvasRelative();
        // For the negative width, the left edge is the smaller of 50 and 50 - 20, which is 30.
        EXPECT_NEAR(back.getX(), std::min(r.canvas.getX(), r.canvas.getRight()), 1e-4);
        EXPECT_NEAR(back.getWidth(), std::abs(r.canvas.getWidth()), 1e-4);
    }
    controller.setWorldOffset({0, 0}, false);
    controller.ZoomTo(1);
    canvas_rect &c = make({10.5, 20.25, 30, 40});
    c.updateComponentBounds();
    juce::Image image(juce::Image::ARGB, 40, 50, true);
    juce::Graphics g(image);
    // Goes through the ordinary paint entry, which works out the transform and passes it to the
    // overload that records it.
    c.paintEntireComponent(g, false);
    EXPECT_TRUE(c.hasBeenPainted());
    // The exact place less the whole-pixel origin: 10.5 - 10 across and 20.25 - 20 down.
    EXPECT_FLOAT_EQ(c.painted_with.getTranslationX(), 0.5f);
    EXPECT_FLOAT_EQ(c.painted_with.getTranslationY(), 0.25f);
}

TEST_F(zoomable_component_test, the_same_world_offset_twice_places_nothing_the_second_time)
{
    canvas_rect &c = make({0, 0, 10, 10});
    controller.setWorldOffset({5, 5}, true);
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(5, 5, 10, 10));
    const int asked = c.asked;
    // An unchanged offset returns without asking for the target, even though an update is
    // requested.
    controller.setWorldOffset({5, 5}, true);
    EXPECT_EQ(c.asked, asked);
    // Without update the offset is stored and nothing moves.
    controller.setWorldOffset({9, 9}, false);
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(5, 5, 10, 10));
    EXPECT_EQ(controller.getWorldOffset(), juce::Point<int>(9, 9));
}

TEST_F(zoomable_component_test, a_component_moved_by_other_code_reports_its_whole_pixel_bounds)
{
    canvas_rect &c = make({10.5, 20.25, 30, 40});
    c.updateComponentBounds();
    // Bypasses the controller, so the exact place noted by the update no longer fits the bounds
    // and must not be reported.
    c.setBounds(100, 100, 5, 5);
    EXPECT_EQ(c.getBoundsFractional(), juce::Rectangle<float>(100, 100, 5, 5));
}

TEST_F(zoomable_component_test, showing_and_hiding_before_the_first_paint_happens_at_once_whatever_the_time)
{
    canvas_rect &c = make({10, 10, 20, 20});
    c.updateComponentBoundsAndVisibility(false, 200);
    EXPECT_FALSE(c.isVisible());
    // The rectangle changes while the component is hidden, so showing it has to place it afresh as
    // well as make it visible.
    c.rect = {30, 30, 20, 20};
    c.updateComponentBoundsAndVisibility(true, 200);
    EXPECT_TRUE(c.isVisible());
    EXPECT_EQ(c.getAlpha(), 1.0f);
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(30, 30, 20, 20));
    EXPECT_FALSE(juce::Desktop::getInstance().getAnimator().isAnimating(&c));
}

TEST_F(zoomable_component_test, a_painted_component_slides_and_fades_to_its_place)
{
    canvas_rect &c = make({10, 10, 20, 20});
    c.updateComponentBounds();
    juce::Image image(juce::Image::ARGB, 400, 400, true);
    juce::Graphics g(image);
    // The first paint is what allows animation; without it, the 200 ms below would be ignored as
    // in the test before.
    c.paintEntireComponent(g, false);
    ASSERT_TRUE(c.hasBeenPainted());
    auto &animator = juce::Desktop::getInstance().getAnimator();

    c.rect = {50.5, 60.25, 20, 20};
    c.updateComponentBoundsAndVisibility(true, 200);
    EXPECT_TRUE(c.isVisible());
    EXPECT_TRUE(animator.isAnimating(&c));
    // The slide heads for whole pixels: 50.5 to 70.5 across becomes 50 to 71, and 60.25 to 80.25
    // down becomes 60 to 81, hence 21 by 21.
    EXPECT_EQ(animator.getComponentDestination(&c), juce::Rectangle<int>(50, 60, 21, 21));
    // Ends the slide at its destination, so the test need not wait out the time.
    animator.cancelAnimation(&c, true);
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(50, 60, 21, 21));
    // Once the slide is over, the sub-pixel place is known again, not just the rounded one.
    EXPECT_EQ(c.getBoundsFractional(), juce::Rectangle<float>(50.5f, 60.25f, 20, 20));

    // Hiding fades a stand-in image: the component itself is hidden at once.
    c.updateComponentBoundsAndVisibility(false, 200);
    EXPECT_FALSE(c.isVisible());
    // No time: at once, whatever was running.
    c.updateComponentBoundsAndVisibility(true, 0);
    EXPECT_TRUE(c.isVisible());
    EXPECT_EQ(c.getAlpha(), 1.0f);
    EXPECT_FALSE(animator.isAnimating(&c));
}

TEST_F(zoomable_component_test, a_zoom_walks_the_whole_subtree_and_marks_zoomable_components)
{
    canvas_rect &outer = make({10, 10, 100, 100});
    auto inner = std::make_unique<canvas_rect>(&controller, juce::Rectangle<double>(20, 20, 10, 10));
    outer.addAndMakeVisible(*inner);
    controller.ZoomTo(2);
    // The inner one is placed in its parent's space.
    EXPECT_EQ(outer.getBounds(), juce::Rectangle<int>(20, 20, 200, 200));
    // Its canvas place at zoom 2 is 40, 40; less the parent's origin at 20, 20, that leaves 20,
    // 20.
    EXPECT_EQ(inner->getBounds(), juce::Rectangle<int>(20, 20, 20, 20));
    EXPECT_TRUE(static_cast<bool>(inner->getProperties()["ZoomableComponent"]));
    EXPECT_DOUBLE_EQ(controller.getZoom(), 2);
    EXPECT_FLOAT_EQ(controller.getInverse().mat00, 0.5f);
    // The child belongs to the local pointer, not to outer, so it is taken out before it is
    // destroyed.
    outer.removeChildComponent(inner.get());
}

// A zoomable component behind another base, as the box components are.
class tipped_rect : public juce::SettableTooltipClient, public canvas_rect {
public:
    using canvas_rect::canvas_rect;
};

TEST_F(zoomable_component_test, a_component_is_known_as_zoomable_exactly_while_a_zoomable_one_lives)
{
    juce::Component plain;
    EXPECT_EQ(ZoomableComponent::fromComponent(&plain), nullptr);
    EXPECT_EQ(ZoomableComponent::fromComponent(nullptr), nullptr);
    auto tipped = std::make_unique<tipped_rect>(&controller, juce::Rectangle<double>(1, 2, 3, 4));
    // The tooltip base comes first, so the component part need not lie at the start of the object.
    // The lookup has to return the properly converted pointer.
    juce::Component *as_component = tipped.get();
    EXPECT_EQ(ZoomableComponent::fromComponent(as_component), static_cast<ZoomableComponent *>(tipped.get()));
    tipped.reset();
    // The object is gone by now, so the answer has to come from the address alone, without reading
    // through it.
    EXPECT_EQ(ZoomableComponent::fromComponent(as_component), nullptr);
}

TEST_F(zoomable_component_test, sub_pixel_rectangles_draw_in_place_at_zoom_one_and_two)
{
    reference.setOpaque(true);
    std::vector<std::unique_ptr<filled_rect>> rects;
    // Halves and quarters of a pixel: at zoom 2 the halves become whole and the quarters become
    // halves, so the two pictures test different edges.
    const juce::Rectangle<double> places[] = {{10.5, 10.25, 30, 20}, {50.75, 12.5, 20.5, 30.25}, {20.25, 45.5, 60, 10.75}};
    const juce::Colour colours[] = {juce::Colours::orange, juce::Colours::skyblue, juce::Colours::lightgreen};
    for (int i = 0; i < 3; ++i) {
        rects.push_back(std::make_unique<filled_rect>(&controller, places[i], colours[i]));
        reference.addAndMakeVisible(*rects.back());
    }
    // A child placed inside the second rectangle, in its parent's space.
    auto inner = std::make_unique<filled_rect>(&controller, juce::Rectangle<double>(55.5, 20.5, 8.25, 8.25),
                                               juce::Colours::purple);
    rects[1]->addAndMakeVisible(*inner);
    for (double zoom : {1.0, 2.0}) {
        controller.ZoomTo(zoom);
        // Large enough for both zooms: at 2 the third rectangle reaches furthest, to 160.5 across
        // and 112.5 down.
        juce::Image picture(juce::Image::ARGB, 180, 140, true);
        {
            juce::Graphics g(picture);
            g.fillAll(juce::Colours::white);
            reference.paintEntireComponent(g, false);
        }
        zov_test::expect_matches_golden(picture, zov_test::source_folder("tests/ui/toolbar/golden"),
                                        zoom == 1.0 ? "subpixel_zoom_100" : "subpixel_zoom_200");
    }
    // The exact place is 111, 41 with sides of 16.5. The parent's whole-pixel origin, 101, 25, is
    // subtracted, not its exact 101.5, which leaves 10, 16; the far edges at 26.5 and 32.5 round
    // out to 27 and 33.
    EXPECT_EQ(inner->getBounds(), juce::Rectangle<int>(10, 16, 17, 17)) << "in its parent, at zoom 2";
    rects[1]->removeChildComponent(inner.get());
}

}
