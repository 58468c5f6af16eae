/*
 * Computes the palette's size and positions from icon counts alone: up to 17 columns over several
 * rows for a single category, or one row as wide as the largest category, below the tabs.
 */
#include "browsers/objects/palettepopup_layout.h"

namespace zov_browsers {

palette_grid palettepopup_grid(long catcount, long icons, long maxicons)
{
    palette_grid g;
    double grid = 32, bottom = 82;
    const double tabs = catcount >= 2 ? 33 : 0;
    if (catcount < 2) {
        const long n = icons;
        g.cols = 17;
        long q = n / 17, r = n % 17;
        // A last row of twelve or more: spread the icons over fewer columns.
        if (r >= 12 && n >= 17) {
            // With 30 icons, q is 1 and r is 13, so cols becomes 17 - 4 / 2 = 15: two full rows
            // instead of 17 and 13.
            g.cols = 17 - (17 - r) / (q + 1);
            q = n / g.cols;
            r = n % g.cols;
        }
        g.rows = q + (r != 0 ? 1 : 0);
        if (g.rows == 1) {
            g.cols = n;
            grid = 32;
        } else {
            grid = 32.0 * static_cast<double>(g.rows);
        }
        bottom = 49;
    } else {
        g.cols = maxicons;
        g.rows = 1;
    }
    g.width = g.cols < 8 ? 240 : 32 * g.cols + 16;
    g.height = static_cast<long>(grid + bottom);
    g.top = 12 + tabs;
    g.separator = 32.0 * static_cast<double>(g.rows) + 17 + tabs;
    return g;
}

}
