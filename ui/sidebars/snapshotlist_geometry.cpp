/*
 * Works out icon squares, click zones and drop positions from the arguments alone, keeping no
 * state.
 */
#include "ui/sidebars/snapshotlist_geometry.h"

#include <algorithm>

namespace snapshotlist {

IconPlace iconPlace(int height, double divisor)
{
    // Truncates: height 24 with divisor 2.25 gives size 10, x 7 and y 3.
    const int u = static_cast<int>(height / divisor);
    const int v = static_cast<int>(height * 0.5 - u * 0.5);
    return {v, v - 4, u};
}

ClickZone clickZone(int x)
{
    if (x <= 41)
        return ClickZone::Restore;
    // Bounds are inclusive: 42 to 53 is Embed, 54 onwards Select.
    if (x <= 53)
        return ClickZone::Embed;
    return ClickZone::Select;
}

int dropTarget(int draggedRow, int dropRow, int count)
{
    int r = std::max(dropRow, 0);
    if (r >= draggedRow)
        r -= 1;
    // Past the last snapshot is the last place, never beyond it.
    return std::clamp(r, 0, std::max(count - 1, 0));
}

}
