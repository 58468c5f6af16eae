// The grid of slot squares in a preset box: shared by the mouse, which
// finds the slot under a point, and the painting.
#pragma once

#include "zov/jbox.h"

#include <algorithm>
#include <cmath>

namespace zov_preset {

struct grid {
    long step, margin, side;
    long columns, rows;

    grid(double width, double height, long bubblesize, long spacing, long margin_)
        : step(bubblesize + spacing), margin(margin_), side(bubblesize),
          columns(std::max(1L, static_cast<long>(std::trunc((width - static_cast<double>(margin_)) / static_cast<double>(step))))),
          rows(std::max(1L, static_cast<long>(std::trunc((height - static_cast<double>(margin_)) / static_cast<double>(step)))))
    {
    }

    long shown() const { return columns * rows; }

    // Slot n's square (n from 1), corner at (x, y).
    void corner(long n, double *x, double *y) const
    {
        *x = static_cast<double>(((n - 1) % columns) * step + margin);
        *y = static_cast<double>(((n - 1) / columns) * step + margin);
    }

    // The slot under a point: points outside the grid take the nearest
    // column and row.
    long slot_at(double px, double py) const
    {
        auto index = [this](double p, long count) {
            double q = (p - static_cast<double>(margin)) / static_cast<double>(step);
            return q > 0 ? static_cast<long>(std::trunc(std::min(q, static_cast<double>(count - 1)))) : 0L;
        };
        return index(py, rows) * columns + index(px, columns) + 1;
    }
};

}
