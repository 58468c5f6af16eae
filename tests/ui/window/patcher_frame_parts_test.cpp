// The frame's bar containers and bars: where a hidden container waits, how
// it slides in, the picture it keeps while it empties, and a disabled bar.
#include "tests/ui/ui_services_fixture.h"
#include "ui/window/patcher_frame_parts.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Container = PatcherFrameBarContainerComponent;
using Edge = Container::Edge;
using Mode = Container::Mode;

// The neighbours form a ring inside a 400 by 300 parent: 30 pixels above and below, 20 at each
// side. That leaves a middle of 360 by 240 starting at (20, 30), and the expected bounds in the
// tests are worked out from it.
class bar_container : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zov_test::ui_services_init(); }
    void SetUp() override
    {
        parent.setSize(400, 300);
        for (juce::Component *c : {&above, &left, &right, &below})
            parent.addAndMakeVisible(c);
        above.setBounds(0, 0, 400, 30);
        left.setBounds(0, 30, 20, 240);
        right.setBounds(380, 30, 20, 240);
        below.setBounds(0, 270, 400, 30);
    }
    // A bar the fixture keeps: containers only hold them.
    template <typename C = juce::Component>
    C *bar(int width, int height)
    {
        // The typed pointer is taken before the move, since the list stores bars as plain
        // components. The list owns them until the fixture goes, so a test must not delete one.
        auto b = std::make_unique<C>();
        b->setSize(width, height);
        C *kept = b.get();
        bars.push_back(std::move(b));
        return kept;
    }
    // The neighbours are passed in the order top, left, bottom, right; an empty one means nothing
    // on that side. The bar above is followed by moving and the side ones by resizing, so the
    // bar's own width of 0 does not matter: it ends up spanning 20 to 380, which is 360.
    std::unique_ptr<Container> top(int barHeight)
    {
        auto c = std::make_unique<Container>(bar(0, 0), Edge::top, Container::Neighbour{&above, Mode::move},
                                             Container::Neighbour{&left, Mode::resize}, Container::Neighbour{},
                                             Container::Neighbour{&right, Mode::resize});
        parent.addAndMakeVisible(*c);
        c->setBarComponent(bar(0, barHeight));
        return c;
    }

    // The parent is declared first and so destroyed last, after the neighbours it holds.
    juce::Component parent, above, left, right, below;
    std::vector<std::unique_ptr<juce::Component>> bars;
};

TEST_F(bar_container, a_hidden_bar_waits_under_its_neighbour_and_shows_on_the_slide)
{
    auto c = top(26);
    EXPECT_FALSE(c->showsBar());
    // Hidden: its bottom on the bottom of the bar above, between its side neighbours.
    EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(20, 4, 360, 26));
    // A duration of 0 puts the container at its end position within the call, so the bounds can be
    // checked on the next line.
    c->animateBar(true, 0);
    EXPECT_TRUE(c->showsBar());
    EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(20, 30, 360, 26));
    EXPECT_EQ(c->getBar()->getBounds(), juce::Rectangle<int>(0, 0, 360, 26));
    // The bar above now ends at 40, so the shown container moves from 30 to 40. Hidden again, it
    // has its bottom on that same edge: 40 - 26 = 14.
    above.setBounds(0, 0, 400, 40); // the neighbour grows: the bar follows
    EXPECT_EQ(c->getY(), 40);
    c->animateBar(false, 0);
    EXPECT_FALSE(c->showsBar());
    EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(20, 14, 360, 26));
}

TEST_F(bar_container, each_own_edge_hides_towards_its_neighbour)
{
    using N = Container::Neighbour;
    struct edge_case {
        Edge edge;
        juce::Rectangle<int> hidden, shown;
    };
    // Hidden, the container lies over its neighbour; shown, it lies just inside. On the left the
    // neighbour ends at 20, so a 50 wide bar hides at 20 - 50 = -30 and shows at 20. On the right
    // it hides at 380 and shows at 380 - 50 = 330. At the bottom it hides at 270 and shows at 270
    // - 20 = 250.
    const edge_case cases[] = {
        {Edge::left, {-30, 30, 50, 20}, {20, 30, 50, 20}},
        {Edge::right, {380, 30, 50, 20}, {330, 30, 50, 20}},
        {Edge::bottom, {0, 270, 50, 20}, {0, 250, 50, 20}},
    };
    for (const edge_case &c : cases) {
        // Only the neighbour on the container's own edge is given, so the other coordinate is left
        // as it stands.
        N neighbours[4] = {};
        if (c.edge == Edge::left)
            neighbours[1] = {&left, Mode::move};
        if (c.edge == Edge::right)
            neighbours[3] = {&right, Mode::move};
        if (c.edge == Edge::bottom)
            neighbours[2] = {&below, Mode::move};
        Container container(nullptr, c.edge, neighbours[0], neighbours[1], neighbours[2], neighbours[3]);
        parent.addAndMakeVisible(container);
        container.setBarComponent(bar(50, 20));
        if (c.edge != Edge::bottom) // the side neighbours are not followed here
            container.setTopLeftPosition(container.getX(), 30);
        EXPECT_EQ(container.getBounds(), c.hidden) << static_cast<int>(c.edge);
        container.animateBar(true, 0);
        EXPECT_EQ(container.getBounds(), c.shown) << static_cast<int>(c.edge);
    }
}

TEST_F(bar_container, a_slide_eases_to_the_final_bounds)
{
    auto c = top(26);
    juce::ComponentAnimator &animator = juce::Desktop::getInstance().getAnimator();
    c->animateBar(true, 250);
    EXPECT_TRUE(animator.isAnimating(c.get()));
    // Starting the slide moves nothing yet. The container still has its hidden bounds, and only
    // the animator knows the target.
    EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(20, 4, 360, 26)); // starts where it was
    EXPECT_EQ(animator.getComponentDestination(c.get()), juce::Rectangle<int>(20, 30, 360, 26));
    c->animateBar(true, 250); // already on its way in: nothing new
    animator.cancelAnimation(c.get(), true);
    EXPECT_EQ(c->getBounds(), juce::Rectangle<int>(20, 30, 360, 26));
    EXPECT_TRUE(c->showsBar());
}

TEST_F(bar_container, an_emptied_container_paints_the_bar_it_held)
{
    auto c = top(26);
    c->animateBar(true, 0);
    // A solid fill makes the kept picture easy to tell from the transparent image it is painted
    // onto later.
    struct red : juce::Component {
        void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::red); }
    };
    red *held = bar<red>(360, 26);
    c->setBarComponent(held);
    // Passing null while a bar is held is what takes the snapshot, so the container needs a bar
    // with a size at this point.
    c->setBarComponent(nullptr);
    EXPECT_EQ(c->getBar(), nullptr);
    EXPECT_EQ(held->getParentComponent(), nullptr); // taken out, not deleted
    EXPECT_FALSE(c->showsBar());
    ASSERT_TRUE(c->getSnapshot().isValid());
    juce::Image picture(juce::Image::ARGB, 360, 26, true);
    juce::Graphics g(picture);
    c->paint(g);
    EXPECT_EQ(picture.getPixelAt(100, 10), juce::Colours::red);
    // A new bar replaces the snapshot. It shows without another animateBar call, because emptying
    // the container did not undo its shown state.
    c->setBarComponent(bar(360, 26));
    EXPECT_FALSE(c->getSnapshot().isValid());
    EXPECT_TRUE(c->showsBar());
}

TEST_F(bar_container, a_disabled_bar_is_screened_until_enabled)
{
    BarComponent bar("browser", 200, 100);
    EXPECT_EQ(bar.getScreen(), nullptr);
    bar.disable(true);
    ASSERT_NE(bar.getScreen(), nullptr);
    EXPECT_EQ(bar.getScreen()->getBounds(), bar.getLocalBounds());
    // Kept to prove that a second disable reuses the screen instead of stacking another, and that
    // the same screen follows the bar's resize below.
    juce::Component *screen = bar.getScreen();
    bar.disable(true); // the same screen stays
    EXPECT_EQ(bar.getScreen(), screen);
    bar.setSize(250, 120);
    EXPECT_EQ(screen->getBounds(), juce::Rectangle<int>(0, 0, 250, 120));
    bar.disable(false);
    EXPECT_EQ(bar.getScreen(), nullptr);
    EXPECT_FALSE(bar.isDisabled());
}

} // namespace
