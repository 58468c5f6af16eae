// The snapshot list's arithmetic: where a row's marker icons sit, what a
// click at a given x does, and which snapshot position a drop means.
#pragma once

namespace snapshotlist {

constexpr int rowHeight = 24;

// The square an icon is drawn into, within a row-high image.
struct IconPlace {
    int x, y, size;
};
// Triangles use divisor 2.25, circles 3.
IconPlace iconPlace(int rowHeight, double divisor);

enum class ClickZone { Restore, Embed, Select };
// By the x of the mouse-down within a snapshot row.
ClickZone clickZone(int x);

// The position a dragged snapshot moves to. dropRow is the row within the
// section of the insertion point (-1 for the header, count or more past the
// last snapshot). The dragged row leaves its place first, so a drop below
// it lands one higher; a drop above the first snapshot is position 0.
int dropTarget(int draggedRow, int dropRow, int count);

}
