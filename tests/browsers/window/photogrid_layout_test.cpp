// The thumbnail grid's arithmetic: columns and heights, the play square,
// crop and fit, the selection rules and the drag image's cells.
#include "browsers/window/photogrid_layout.h"

#include <gtest/gtest.h>

using namespace zov_browsers;

namespace {

TEST(photogrid_layout, columns_and_height_follow_the_viewport_and_the_item_size)
{
    // An item size of 0 falls back to 80; 120 is used as it is.
    EXPECT_EQ(photogrid_cellsize(0), 80);
    EXPECT_EQ(photogrid_cellsize(120), 120);
    const struct {
        int width, cell, tiles, columns, height;
    } cases[] = {{500, 80, 13, 6, 240}, {10, 80, 3, 1, 240}, {11, 80, 3, 1, 240},
                 {60, 80, 1, 1, 80},    {500, 80, 0, 6, 10}, {480, 80, 12, 6, 160}};
    for (const auto &c : cases) {
        const int columns = photogrid_columns(c.width, c.cell);
        EXPECT_EQ(columns, c.columns) << c.width;
        EXPECT_EQ(photogrid_contentheight(c.tiles, columns, c.cell), c.height) << c.width << " " << c.tiles;
    }
    // Tile 7 in 6 columns is column 1 of row 1, counted from zero, so it starts at 80, 80.
    EXPECT_EQ(photogrid_tilebounds(7, 6, 80), (grid_rect{80, 80, 80, 80}));
}

// At widths 60 and 79 the square's side and offsets are a third of the width, rounded down: 79
// gives 26. At 80 and 100 the side is 24, 20 from the top and centred across: (80 - 24) / 2 = 28.
TEST(photogrid_layout, the_play_square_sits_by_the_tile_width)
{
    EXPECT_EQ(photogrid_playsquare(60), (grid_rect{20, 20, 20, 20}));
    EXPECT_EQ(photogrid_playsquare(100), (grid_rect{38, 20, 24, 24}));
    EXPECT_EQ(photogrid_playsquare(79), (grid_rect{26, 26, 26, 26}));
    EXPECT_EQ(photogrid_playsquare(80), (grid_rect{28, 20, 24, 24}));
}

TEST(photogrid_layout, crop_takes_the_centred_square_and_fit_never_enlarges)
{
    // The side is the shorter edge, 200, and the 100 left over is split into an offset of 50;
    // without centring the square starts at 0. An odd remainder rounds down, as 101 / 2 = 50
    // below.
    EXPECT_EQ(photogrid_cropsource(300, 200, true), (grid_rect{50, 0, 200, 200}));
    EXPECT_EQ(photogrid_cropsource(300, 200, false), (grid_rect{0, 0, 200, 200}));
    EXPECT_EQ(photogrid_cropsource(200, 301, true), (grid_rect{0, 50, 200, 200}));
    const struct {
        // One factor scales both edges: 400x800 in a box of 200 shrinks to a quarter, 100x200,
        // while 100x50 already fits and stays.
        int iw, ih, w, h;
    } fits[] = {{100, 50, 100, 50}, {400, 100, 200, 50}, {100, 400, 50, 200}, {400, 800, 100, 200}};
    for (const auto &f : fits)
        EXPECT_EQ(photogrid_fitsize(f.iw, f.ih, 200), (grid_rect{0, 0, f.w, f.h})) << f.iw << "x" << f.ih;
    // An image with no width gives an empty rectangle.
    EXPECT_EQ(photogrid_fitsize(0, 10, 200), (grid_rect{0, 0, 0, 0}));
}

TEST(photogrid_layout, clicks_follow_the_anchor_rules)
{
    photogrid_selection s;
    // The arguments are the tile, the number of tiles, then multiselect, command and shift.
    s.click(2, 10, true, false, false);
    EXPECT_EQ(s.selected, (std::set<int>{2}));
    EXPECT_EQ(s.anchor, 2);
    // Shift selects from the anchor, 2, through the clicked tile and moves the anchor there.
    s.click(5, 10, true, false, true);
    EXPECT_EQ(s.selected, (std::set<int>{2, 3, 4, 5}));
    EXPECT_EQ(s.anchor, 5);
    // Shift on the anchor itself changes nothing.
    s.click(5, 10, true, false, true);
    EXPECT_EQ(s.selected.size(), 4u);
    // Command on the anchor removes it; the lowest selected becomes the anchor.
    s.click(5, 10, true, true, false);
    EXPECT_EQ(s.selected, (std::set<int>{2, 3, 4}));
    EXPECT_EQ(s.anchor, 2);
    // Command on an unselected tile adds it and makes it the anchor, leaving 2, 3, 4 and 8
    // selected.
    s.click(8, 10, true, true, false);
    EXPECT_EQ(s.anchor, 8);
    // A plain click on a selected tile keeps the selection for a drag.
    s.click(3, 10, true, false, false);
    EXPECT_EQ(s.selected.size(), 4u);
    // Without multiselect the modifiers are ignored.
    s.click(3, 10, false, true, false);
    EXPECT_EQ(s.selected, (std::set<int>{3}));
    // A tile beyond the grid clears.
    s.selectOnly(12, 10);
    EXPECT_TRUE(s.selected.empty());
    EXPECT_EQ(s.anchor, -1);
    // Shift clamps to the tiles that exist.
    s.click(1, 4, true, false, false);
    // Tile 9 of 4 is clamped to 3, the last one, so the range runs from anchor 1 to 3.
    s.click(9, 4, true, false, true);
    EXPECT_EQ(s.selected, (std::set<int>{1, 2, 3}));
}

TEST(photogrid_layout, setting_drops_indices_beyond_the_tiles_and_keeps_a_selected_anchor)
{
    photogrid_selection s;
    // Index 99 is dropped, and the anchor lands on the one tile left.
    s.set({1, 99}, 10);
    EXPECT_EQ(s.selected, (std::set<int>{1}));
    EXPECT_EQ(s.anchor, 1);
    s.anchor = 1;
    s.set({4, 1}, 10);
    EXPECT_EQ(s.anchor, 1);
    s.set({}, 10);
    EXPECT_EQ(s.anchor, -1);
}

TEST(photogrid_layout, the_drag_image_spans_the_selected_columns_and_rows)
{
    // In 4 columns, tile 3 is column 3 of row 0 and tile 9 is column 1 of row 2, so the span
    // covers columns 1 to 3 and rows 0 to 2, including cells that are not selected.
    const photogrid_dragspan span = photogrid_dragcells({3, 9}, 4);
    EXPECT_EQ(span.firstcolumn, 1);
    EXPECT_EQ(span.columns, 3);
    EXPECT_EQ(span.firstrow, 0);
    EXPECT_EQ(span.rows, 3);
    const photogrid_dragspan one = photogrid_dragcells({5}, 4);
    EXPECT_EQ(one.columns, 1);
    EXPECT_EQ(one.rows, 1);
    EXPECT_EQ(photogrid_dragcells({}, 4).columns, 0);
}

} // namespace
