// The thumbnail grid's arithmetic, apart from its components: tile places,
// the play-circle square, picture rescaling, the selection rules and the
// drag image's cells.
#pragma once

#include <set>
#include <vector>

namespace zov_browsers {

struct grid_rect {
    int x, y, width, height;
    bool operator==(const grid_rect &o) const noexcept
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// The tile side of an itemsize (0 behaves as 80).
int photogrid_cellsize(long itemsize) noexcept;
// Columns in a viewport of that width: one under 11 pixels, else as many as fit (at least one).
int photogrid_columns(int viewportwidth, int cellsize) noexcept;
// The content's height for that many tiles; never below 10.
int photogrid_contentheight(int tiles, int columns, int cellsize) noexcept;
grid_rect photogrid_tilebounds(int index, int columns, int cellsize) noexcept;
// The play circle's square in a tile w pixels wide.
grid_rect photogrid_playsquare(int w) noexcept;

// Crop: the source square of an iw × ih picture, centred or at the top-left.
grid_rect photogrid_cropsource(int iw, int ih, bool centred) noexcept;
// Fit: the drawn size of an iw × ih picture in a square of side s, never enlarged.
grid_rect photogrid_fitsize(int iw, int ih, int s) noexcept;

// The selection of a grid of `count` tiles and its anchor (-1: none).
struct photogrid_selection {
    std::set<int> selected;
    int anchor = -1;

    /** A click on a tile with the modifier keys. */
    void click(int index, int count, bool multiselect, bool command, bool shift);
    /** Exactly these tiles (those at or beyond count dropped); the anchor stays when still selected. */
    void set(const std::vector<long> &indices, int count);
    /** The tile alone (an index beyond the tiles clears and leaves no anchor). */
    void selectOnly(int index, int count);
    void clear() noexcept
    {
        selected.clear();
        anchor = -1;
    }
};

// The drag image's span of the selected tiles: the first column and row and
// how many of each, in cells.
struct photogrid_dragspan {
    int firstcolumn, firstrow, columns, rows;
};
photogrid_dragspan photogrid_dragcells(const std::set<int> &selected, int columns) noexcept;

}
