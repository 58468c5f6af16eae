// The snapshot list's icon squares, click zones and drop positions.
#include "ui/sidebars/snapshotlist_geometry.h"

#include <gtest/gtest.h>

namespace {

using namespace snapshotlist;

TEST(snapshotlist_geometry, icons_sit_where_the_row_painter_expects_them)
{
    struct {
        double divisor;
        IconPlace place;
    } cases[] = {
        {2.25, {7, 3, 10}}, // the current-snapshot triangles
        {3.0, {8, 4, 8}},   // the embed circles
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.divisor);
        const IconPlace p = iconPlace(rowHeight, c.divisor);
        EXPECT_EQ(p.x, c.place.x);
        EXPECT_EQ(p.y, c.place.y);
        EXPECT_EQ(p.size, c.place.size);
    }
}

TEST(snapshotlist_geometry, click_zones_split_at_the_marker_edges)
{
    struct {
        int x;
        ClickZone zone;
    } cases[] = {
        {0, ClickZone::Restore}, {41, ClickZone::Restore}, {42, ClickZone::Embed},
        {53, ClickZone::Embed},  {54, ClickZone::Select},  {300, ClickZone::Select},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(clickZone(c.x), c.zone);
    }
}

TEST(snapshotlist_geometry, drop_positions_account_for_the_dragged_row)
{
    struct {
        int dragged, dropRow, count, target;
    } cases[] = {
        {1, 3, 5, 2},  // down: before row 3
        {3, 1, 5, 1},  // up: before row 1
        {2, 2, 5, 1},  // just before itself: R >= D moves it one up
        {2, 0, 5, 0},  // to the top
        {2, -1, 5, 0}, // above the first snapshot: the header row
        {0, -1, 5, 0}, // the first one onto the header stays first
        {0, 0, 5, 0},
        {1, 5, 5, 4},  // after the last snapshot
        {1, 6, 5, 4},  // past "New..."
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.dragged << " to " << c.dropRow);
        EXPECT_EQ(dropTarget(c.dragged, c.dropRow, c.count), c.target);
    }
}

}
