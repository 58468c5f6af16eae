// A component glued to an edge of another: where it goes for each edge and
// mode, and that it keeps following.
#include "ui/window/component_positioner.h"

#include <gtest/gtest.h>

namespace {

using E = ComponentPositioner::ReferenceEdge;
using M = ComponentPositioner::PositioningMode;

TEST(component_positioner, each_edge_moves_or_resizes_the_target)
{
    // Reference (100, 50, 200, 40): left 100, right 300, top 50, bottom 90.
    const juce::Rectangle<int> reference(100, 50, 200, 40);
    struct place_case {
        E edge;
        M mode;
        juce::Rectangle<int> target;
        int offset;
        juce::Rectangle<int> expected;
    };
    // Move keeps the size and sets the target outside the edge: at the left 100 - 30 = 70, at the
    // top 50 - 26 = 24. Resize keeps the far side: a target starting at 20 becomes 100 - 20 = 80
    // wide, and one from 250 to 350 starts at 300 and is 50 wide. Where nothing is left on the
    // target's side of the edge, the size is 0. An offset is added to the result: 90 - 26 = 64.
    const place_case cases[] = {
        {E::left, M::move, {0, 0, 30, 10}, 0, {70, 0, 30, 10}},
        {E::left, M::resize, {20, 0, 30, 10}, 0, {20, 0, 80, 10}},
        {E::left, M::resize, {150, 0, 30, 10}, 0, {100, 0, 0, 10}},
        {E::right, M::move, {0, 0, 30, 10}, 0, {300, 0, 30, 10}},
        {E::right, M::resize, {250, 0, 100, 10}, 0, {300, 0, 50, 10}},
        {E::right, M::resize, {250, 0, 20, 10}, 0, {300, 0, 0, 10}},
        {E::top, M::move, {0, 0, 10, 26}, 0, {0, 24, 10, 26}},
        {E::top, M::resize, {0, 10, 10, 26}, 0, {0, 10, 10, 40}},
        {E::bottom, M::move, {0, 0, 10, 26}, 0, {0, 90, 10, 26}},
        {E::bottom, M::move, {0, 0, 10, 26}, -26, {0, 64, 10, 26}},
        {E::bottom, M::resize, {0, 80, 10, 40}, 0, {0, 90, 10, 30}},
        {E::bottom, M::resize, {0, 80, 10, 5}, 0, {0, 90, 10, 0}},
        {E::right, M::move, {0, 0, 30, 10}, 12, {312, 0, 30, 10}},
    };
    for (const place_case &c : cases)
        EXPECT_EQ(component_positioner_place(reference, c.target, c.edge, c.mode, c.offset), c.expected)
            << static_cast<int>(c.edge) << " " << static_cast<int>(c.mode) << " " << c.target.toString();
}

TEST(component_positioner, follows_the_reference_until_either_is_gone)
{
    juce::Component parent;
    auto reference = std::make_unique<juce::Component>();
    auto target = std::make_unique<juce::Component>();
    parent.addChildComponent(*reference);
    parent.addChildComponent(*target);
    reference->setBounds(0, 0, 100, 20);
    target->setBounds(0, 0, 50, 30);
    // Places the target at once, at 0 + 20 = 20. After that a change to the reference is followed
    // without a call: 10 + 40 = 50.
    ComponentPositioner p(reference.get(), target.get(), E::bottom, M::move);
    EXPECT_EQ(target->getY(), 20);
    reference->setBounds(0, 10, 100, 40);
    EXPECT_EQ(target->getY(), 50);
    p.setOffset(-30);
    // The new offset is applied by this explicit update: 50 - 30 = 20.
    p.updateBounds();
    EXPECT_EQ(target->getY(), 20);
    // The positioner outlives its target here, so both the resize of the reference and the direct
    // update must cope with a target that is gone.
    target.reset();
    reference->setBounds(0, 0, 100, 60); // no target left to place
    p.updateBounds();
}

} // namespace
