// The rule by which a native window keeps the areas it is to repaint.
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

using juce::DeferredPaintRectangles;
using rect = juce::Rectangle<int>;

// Ten-pixel squares along a diagonal, apart from each other.
rect square(int i)
{
    // Square i spans 20i to 20i + 10 on both axes, which leaves a ten-pixel gap before the next
    // one. Squares 0 to n together therefore have the bounds (0, 0, 20n + 10, 20n + 10), the sum
    // behind the expected values below.
    return {i * 20, i * 20, 10, 10};
}

std::vector<rect> held(const DeferredPaintRectangles &r)
{
    return {r.getRectangles().begin(), r.getRectangles().end()};
}

// Taking the areas empties r, so a test that also wants to see what is held must call held()
// first.
std::vector<rect> flushed(DeferredPaintRectangles &r, int limit)
{
    std::vector<rect> out;
    for (auto &area : r.takeForFlush(limit))
        out.push_back(area);
    return out;
}

TEST(deferred_paint_rectangles, keeps_areas_apart_until_more_than_the_limit_are_held)
{
    DeferredPaintRectangles r;
    std::vector<rect> expected;
    for (int i = 0; i < 11; ++i) {
        r.add(square(i), 10);
        expected.push_back(square(i));
        ASSERT_EQ(held(r), expected) << "after " << i + 1;
    }
    // The twelfth finds eleven held: they become their bounds first.
    r.add(square(11), 10);
    // Squares 0 to 10 merge into one area that ends at 10 * 20 + 10 = 210, and the new square is
    // added after the merge, not into it.
    EXPECT_EQ(held(r), (std::vector<rect>{{0, 0, 210, 210}, square(11)}));
}

TEST(deferred_paint_rectangles, with_limit_zero_holds_at_most_the_bounds_and_the_newest)
{
    DeferredPaintRectangles r;
    r.add(square(0), 0);
    EXPECT_EQ(held(r), (std::vector<rect>{square(0)}));
    for (int i = 1; i < 6; ++i) {
        r.add(square(i), 0);
        // With i = 1 the one held square is its own bounds, (0, 0, 10, 10). With i = 2 that area
        // and square 1, which ends at 30, become (0, 0, 30, 30) before square 2 is added.
        EXPECT_EQ(held(r), (std::vector<rect>{rect(0, 0, (i - 1) * 20 + 10, (i - 1) * 20 + 10), square(i)}));
    }
    // Held at this point are (0, 0, 90, 90) and square 5, which ends at 110. Two areas exceed the
    // limit of zero, so the flush gives their bounds.
    EXPECT_EQ(flushed(r, 0), (std::vector<rect>{{0, 0, 110, 110}}));
}

TEST(deferred_paint_rectangles, flushes_each_area_up_to_the_limit_else_their_bounds)
{
    struct row {
        int count;
        int limit;
        std::vector<rect> expected;
    };
    const std::vector<row> rows = {
        {0, 10, {}},
        {1, 10, {square(0)}},
        {3, 3, {square(0), square(1), square(2)}},
        {4, 3, {{0, 0, 70, 70}}},
        {2, 0, {{0, 0, 30, 30}}},
    };
    for (const row &c : rows) {
        SCOPED_TRACE(::testing::Message() << c.count << " areas, limit " << c.limit);
        DeferredPaintRectangles r;
        // A limit of 100 keeps add() from merging, so the limit given to the flush alone decides
        // the result.
        for (int i = 0; i < c.count; ++i)
            r.add(square(i), 100);
        EXPECT_EQ(flushed(r, c.limit), c.expected);
        EXPECT_TRUE(r.isEmpty());
        EXPECT_EQ(flushed(r, c.limit), std::vector<rect>{});
    }
}

TEST(deferred_paint_rectangles, keeps_overlapping_areas_as_given_and_ignores_empty_ones)
{
    DeferredPaintRectangles r;
    r.add({0, 0, 10, 10}, 10);
    r.add({5, 5, 10, 10}, 10);
    r.add({40, 40, 0, 10}, 10);
    r.add({0, 0, 10, 10}, 10);
    // The area of zero width is dropped, while the repeated first area is kept a second time.
    EXPECT_EQ(held(r), (std::vector<rect>{{0, 0, 10, 10}, {5, 5, 10, 10}, {0, 0, 10, 10}}));
    EXPECT_EQ(r.getBounds(), rect(0, 0, 15, 15));
}

}
