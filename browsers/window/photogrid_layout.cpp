/*
 * Turns tile indices, counts and pixel sizes into rectangles, and keeps a selection of tile
 * indices. Tiles run row by row from the top-left, so index % columns is the column and index /
 * columns the row. Functions that divide by the column count need it positive, which
 * photogrid_columns ensures by returning at least 1.
 */
#include "browsers/window/photogrid_layout.h"

#include <algorithm>

namespace zov_browsers {

int photogrid_cellsize(long itemsize) noexcept
{
    return itemsize > 0 ? static_cast<int>(itemsize) : 80;
}

int photogrid_columns(int viewportwidth, int cellsize) noexcept
{
    if (viewportwidth < 11 || cellsize <= 0)
        return 1;
    return std::max(1, viewportwidth / cellsize);
}

int photogrid_contentheight(int tiles, int columns, int cellsize) noexcept
{
    // Rounds up for a partly filled last row: 7 tiles in 3 columns of 80 need 3 rows, 240 pixels.
    const int rows = tiles / columns + (tiles % columns ? 1 : 0);
    const int h = rows * cellsize;
    return h < 11 ? 10 : h;
}

grid_rect photogrid_tilebounds(int index, int columns, int cellsize) noexcept
{
    return {(index % columns) * cellsize, (index / columns) * cellsize, cellsize, cellsize};
}

grid_rect photogrid_playsquare(int w) noexcept
{
    if (w < 80) {
        const int at = w / 2 - w / 6;
        return {at, at, w / 3, w / 3};
    }
    return {w / 2 - 12, 20, 24, 24};
}

grid_rect photogrid_cropsource(int iw, int ih, bool centred) noexcept
{
    const int side = std::min(iw, ih);
    if (!centred)
        return {0, 0, side, side};
    // A 400 × 300 picture gives the 300-pixel square that starts at x = 50.
    if (iw > ih)
        return {iw / 2 - ih / 2, 0, side, side};
    return {0, ih / 2 - iw / 2, side, side};
}

grid_rect photogrid_fitsize(int iw, int ih, int s) noexcept
{
    if (iw <= 0 || ih <= 0)
        return {0, 0, 0, 0};
    // 400 × 200 in a square of 100 takes min(1, 0.25, 0.5) and becomes 100 × 50.
    const double scale = std::min({1.0, static_cast<double>(s) / iw, static_cast<double>(s) / ih});
    return {0, 0, static_cast<int>(iw * scale), static_cast<int>(ih * scale)};
}

void photogrid_selection::selectOnly(int index, int count)
{
    if (index < 0 || index >= count) {
        clear();
        return;
    }
    if (selected.size() == 1 && *selected.begin() == index)
        return;
    selected = {index};
    anchor = index;
}

void photogrid_selection::click(int index, int count, bool multiselect, bool command, bool shift)
{
    if (multiselect && command) {
        if (selected.erase(index)) {
            if (anchor == index)
                anchor = selected.empty() ? -1 : *selected.begin();
        } else if (index >= 0 && index < count) {
            selected.insert(index);
            anchor = index;
        }
        return;
    }
    // The range is added to the selection and the anchor moves to the clicked tile: with anchor 2,
    // a shift-click on 5 adds 2 to 5, and the next range starts from 5. Without an anchor this is
    // a plain click.
    if (multiselect && shift && anchor >= 0) {
        if (index == anchor)
            return;
        const int last = count - 1;
        const int from = std::clamp(std::min(anchor, index), 0, std::max(0, last));
        const int to = std::clamp(std::max(anchor, index), 0, std::max(0, last));
        // With no tiles the clamped range is still 0 to 0, so the count test keeps tile 0 out.
        for (int i = from; i <= to && count > 0; ++i)
            selected.insert(i);
        anchor = index;
        return;
    }
    // A plain press on one of several selected tiles keeps them all selected.
    if (multiselect && selected.count(index))
        return;
    selectOnly(index, count);
}

void photogrid_selection::set(const std::vector<long> &indices, int count)
{
    selected.clear();
    for (long i : indices)
        if (i >= 0 && i < count)
            selected.insert(static_cast<int>(i));
    if (!selected.count(anchor))
        anchor = selected.empty() ? -1 : *selected.begin();
}

photogrid_dragspan photogrid_dragcells(const std::set<int> &selected, int columns) noexcept
{
    if (selected.empty() || columns <= 0)
        return {0, 0, 0, 0};
    // The set is ordered, so its ends give the rows, but columns need a scan: {1, 6} in 4 columns
    // spans columns 1 to 2 and rows 0 to 1.
    int lowcol = columns, highcol = -1;
    for (int i : selected) {
        lowcol = std::min(lowcol, i % columns);
        highcol = std::max(highcol, i % columns);
    }
    const int firstrow = *selected.begin() / columns, lastrow = *selected.rbegin() / columns;
    return {lowcol, firstrow, highcol - lowcol + 1, lastrow - firstrow + 1};
}

}
