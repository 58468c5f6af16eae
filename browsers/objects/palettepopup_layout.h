// The palette popup's grid: columns, rows and window size from the icon
// counts, and where each icon and the text row go.
#pragma once

namespace zov_browsers {

struct palette_grid {
    long cols = 0, rows = 0;
    long width = 0, height = 0;
    double top = 0;       // y of the first icon row
    double separator = 0; // y of the separator, title and description
};

// `icons`: the current category's count (category 0's with fewer than two
// categories); `maxicons`: the largest count of any category.
palette_grid palettepopup_grid(long catcount, long icons, long maxicons);

}
