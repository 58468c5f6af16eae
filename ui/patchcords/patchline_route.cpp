// Laying a cord out around the boxes of its patcher: a search over cells of
// 3 by 3 units from just below the outlet to just above the inlet, whose
// steps cost more into boxes, near them, and on turns.
#include "ui/patchcords/patchline_edit.h"

#include "ui/editing/astar_search.h"

#include "core/object/messages/dispatch.h"
#include "patcher/record/jpatcher_traverse.h"
#include "zov/atom.h"
#include "zov/attr.h"
#include "zov/jbox.h"
#include "zov/jpatchline.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <vector>

namespace {

constexpr long k_cell = 3;
constexpr long k_timelimit = 1500;

// Floor and ceiling of a / b for b > 0, negative a too.
long floor_div(long a, long b)
{
    return a / b - (a % b < 0 ? 1 : 0);
}

long ceil_div(long a, long b)
{
    return -floor_div(-a, b);
}

// The rectangles a route avoids. Where they cover few enough cells, the
// factor of every cell is painted into a grid once, so a step is one read;
// boxes spread far apart fall back to a coarse grid of buckets, so that a
// step looks only at the rectangles of the buckets its square falls in.
struct route_data {
    juce::Array<juce::Rectangle<int>> obstacles;
    juce::Array<juce::Rectangle<int>> margins;
    long count = 0;
    t_atom *boxes = nullptr;

    // The cell grid: factors of cells x0 ... x0 + columns - 1, y0 ... y0 + rows - 1.
    static constexpr long max_cells = 1L << 21;
    std::vector<unsigned char> cells;
    long cell_x0 = 0, cell_y0 = 0, cell_columns = 0, cell_rows = 0;

    struct bucket {
        std::vector<int> obstacles, margins;
    };
    juce::Rectangle<int> area;
    int size = 64; // units a bucket side
    int columns = 0, rows = 0;
    std::vector<bucket> buckets;

    // The cells whose squares meet r (non-empty), those of negative x or y left out.
    static bool cells_of(const juce::Rectangle<int> &r, long &x0, long &y0, long &x1, long &y1)
    {
        // A square at c spans k_cell * c ... k_cell * c + k_cell, ends open.
        x0 = std::max(0L, ceil_div(r.getX() - (k_cell - 1), k_cell));
        y0 = std::max(0L, ceil_div(r.getY() - (k_cell - 1), k_cell));
        x1 = floor_div(static_cast<long>(r.getRight()) - 1, k_cell);
        y1 = floor_div(static_cast<long>(r.getBottom()) - 1, k_cell);
        return x0 <= x1 && y0 <= y1;
    }

    bool paint_cells()
    {
        long x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        bool any = false;
        const auto extend = [&](const juce::Array<juce::Rectangle<int>> &rects) {
            for (const auto &r : rects) {
                long a, b, c, d;
                if (r.isEmpty() || !cells_of(r, a, b, c, d))
                    continue;
                x0 = any ? std::min(x0, a) : a;
                y0 = any ? std::min(y0, b) : b;
                x1 = any ? std::max(x1, c) : c;
                y1 = any ? std::max(y1, d) : d;
                any = true;
            }
        };
        extend(margins);
        extend(obstacles);
        if (!any) {
            cell_columns = cell_rows = 0;
            return true;
        }
        if ((x1 - x0 + 1) > max_cells / (y1 - y0 + 1))
            return false;
        cell_x0 = x0;
        cell_y0 = y0;
        cell_columns = x1 - x0 + 1;
        cell_rows = y1 - y0 + 1;
        cells.assign(static_cast<size_t>(cell_columns * cell_rows), 1);
        // Each factor is painted over the lower ones only, so a row is a fill.
        const auto paint = [this](const juce::Array<juce::Rectangle<int>> &rects, unsigned char factor) {
            for (const auto &r : rects) {
                long a, b, c, d;
                if (r.isEmpty() || !cells_of(r, a, b, c, d))
                    continue;
                for (long y = b; y <= d; ++y) {
                    unsigned char *row = cells.data() + (y - cell_y0) * cell_columns - cell_x0;
                    std::fill(row + a, row + c + 1, factor);
                }
            }
        };
        paint(margins, 2);
        paint(obstacles, 50);
        return true;
    }

    void index()
    {
        if (paint_cells())
            return;
        area = {};
        for (const auto &r : margins)
            area = area.isEmpty() ? r : area.getUnion(r);
        for (const auto &r : obstacles)
            area = area.isEmpty() ? r : area.getUnion(r);
        if (area.isEmpty())
            return;
        // At most 64 buckets a side, however far the boxes spread.
        size = std::max(64, (std::max(area.getWidth(), area.getHeight()) + 63) / 64);
        columns = area.getWidth() / size + 1;
        rows = area.getHeight() / size + 1;
        buckets.assign(static_cast<size_t>(columns * rows), {});
        const auto add = [this](const juce::Array<juce::Rectangle<int>> &rects, std::vector<int> bucket::*list) {
            for (int i = 0; i < rects.size(); ++i) {
                const auto &r = rects.getReference(i);
                if (r.isEmpty())
                    continue;
                for (int by = row_of(r.getY()); by <= row_of(r.getBottom() - 1); ++by)
                    for (int bx = column_of(r.getX()); bx <= column_of(r.getRight() - 1); ++bx)
                        (buckets[static_cast<size_t>(by * columns + bx)].*list).push_back(i);
            }
        };
        add(obstacles, &bucket::obstacles);
        add(margins, &bucket::margins);
    }
    int column_of(int x) const { return std::clamp((x - area.getX()) / size, 0, columns - 1); }
    int row_of(int y) const { return std::clamp((y - area.getY()) / size, 0, rows - 1); }

    // Whether cell (cx, cy) lies in the painted grid: then neither is negative.
    bool in_grid(long cx, long cy) const
    {
        return static_cast<unsigned long>(cx - cell_x0) < static_cast<unsigned long>(cell_columns) &&
               static_cast<unsigned long>(cy - cell_y0) < static_cast<unsigned long>(cell_rows);
    }
    long grid_factor(long cx, long cy) const
    {
        return cells[static_cast<size_t>((cy - cell_y0) * cell_columns + (cx - cell_x0))];
    }
    // 50 when the square of cell (cx, cy), both not negative, overlaps a
    // box, 2 near one, else 1.
    long factor(long cx, long cy) const
    {
        if (!cells.empty() || buckets.empty()) {
            const long x = cx - cell_x0, y = cy - cell_y0;
            if (x < 0 || y < 0 || x >= cell_columns || y >= cell_rows)
                return 1;
            return cells[static_cast<size_t>(y * cell_columns + x)];
        }
        return bucket_factor(cx, cy);
    }
    // Kept out of line: the grid's read is what a step mostly costs.
    [[gnu::noinline]] long bucket_factor(long cx, long cy) const
    {
        const juce::Rectangle<int> square(static_cast<int>(cx * k_cell), static_cast<int>(cy * k_cell), k_cell, k_cell);
        if (!square.intersects(area))
            return 1;
        const int x0 = column_of(square.getX()), x1 = column_of(square.getRight() - 1);
        const int y0 = row_of(square.getY()), y1 = row_of(square.getBottom() - 1);
        bool near = false;
        for (int by = y0; by <= y1; ++by)
            for (int bx = x0; bx <= x1; ++bx) {
                const bucket &b = buckets[static_cast<size_t>(by * columns + bx)];
                for (int i : b.obstacles)
                    if (square.intersects(obstacles.getReference(i)))
                        return 50;
                if (!near)
                    for (int i : b.margins)
                        if (square.intersects(margins.getReference(i))) {
                            near = true;
                            break;
                        }
            }
        return near ? 2 : 1;
    }
};

route_data *route_of(t_jpatchline *x)
{
    return static_cast<route_data *>(x->l_routestate);
}

bool contains(const t_rect &outer, const t_rect &inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

t_rect rect_of(t_object *box)
{
    t_rect r{};
    if (box)
        jbox_get_patching_rect(box, &r);
    return r;
}

struct cell {
    long x, y;
};

// The price of a step of the given length price: the cord's
// "movementcost", and inline in its route.
[[gnu::always_inline]] inline long step_cost(const route_data *d, long base, const t_astarnode *node, long cx, long cy,
                                             long direction)
{
    // The start was reached by no move: its first step counts as a turn.
    if (direction != node->direction)
        base *= 2;
    // Most steps fall in the painted grid, which lies off the negative cells.
    if (d && !d->cells.empty() && d->in_grid(cx, cy))
        return base * d->grid_factor(cx, cy);
    if (cx < 0 || cy < 0)
        return base * 10;
    if (!d)
        return base;
    return base * d->factor(cx, cy);
}

// The search with the cord's own prices, when its class still has them; a
// class that prices steps or estimates its own way gets its methods called.
long search_route(t_jpatchline *x, t_astar *search, long startx, long starty, long goalx, long goaly)
{
    static t_symbol *const movementcost = gensym("movementcost");
    static t_symbol *const heuristiccost = gensym("heuristiccost");
    if (fn_cast<t_astar_movementcost_fn>(zgetfn(&x->l_ob, movementcost)) != &jpatchline_movementcost ||
        zgetfn(&x->l_ob, heuristiccost))
        return astar_process(search, startx, starty, goalx, goaly);
    const route_data *d = route_of(x);
    // The search makes only unit moves: astar_stepcost's 10 along an axis, 14 across.
    const auto step = [d](t_astarnode *node, long cx, long cy, long direction) {
        return step_cost(d, (direction & 1) ? 10 : 14, node, cx, cy, direction);
    };
    const auto estimate = [goalx, goaly](long cx, long cy) { return astar_estimate(cx, cy, goalx, goaly); };
    return astar_search(search, startx, starty, goalx, goaly, step, estimate);
}

}

extern "C" {

void jpatchline_route_init(t_jpatchline *x)
{
    jpatchline_route_uninit(x);
    auto *d = new route_data;
    x->l_routestate = d;
    jpatcher_getboxes(x->l_patcher, &d->count, &d->boxes);
    const t_rect src = rect_of(x->l_box1), dst = rect_of(x->l_box2);
    for (long i = 0; i < d->count; ++i) {
        auto *box = static_cast<t_object *>(atom_getobj(d->boxes + i));
        const t_rect r = rect_of(box);
        // Boxes lying behind an end would wall it in.
        if ((box != x->l_box1 && x->l_box1 && contains(r, src)) || (box != x->l_box2 && x->l_box2 && contains(r, dst)))
            continue;
        const int bx = static_cast<int>(r.x), by = static_cast<int>(r.y);
        const int bw = static_cast<int>(r.width), bh = static_cast<int>(r.height);
        if (bw > 0 && bh > 0)
            d->obstacles.add({bx, by, bw, bh});
        if (bw >= -19 && bh >= -19)
            d->margins.add({bx - 10, by - 10, bw + 20, bh + 20});
    }
    d->index();
}

void jpatchline_route_uninit(t_jpatchline *x)
{
    auto *d = route_of(x);
    if (!d)
        return;
    sysmem_freeptr(d->boxes);
    delete d;
    x->l_routestate = nullptr;
}

long jpatchline_movementcost(t_astar *search, t_astarnode *node, long cx, long cy, long direction)
{
    auto *x = reinterpret_cast<t_jpatchline *>(search->owner);
    return step_cost(x ? route_of(x) : nullptr, astar_stepcost(node, cx, cy), node, cx, cy, direction);
}

long jpatchline_route(t_jpatchline *x)
{
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    jpatchline_getstartpoint(&x->l_ob, &x0, &y0);
    jpatchline_getendpoint(&x->l_ob, &x1, &y1);
    jpatchline_route_init(x);
    t_astar *search = astar_new(&x->l_ob, k_timelimit);
    if (!search) {
        jpatchline_route_uninit(x);
        return -1;
    }
    search->orthogonal = 1;
    const long i0 = static_cast<long>(x0), j0 = static_cast<long>(y0);
    const long i1 = static_cast<long>(x1), j1 = static_cast<long>(y1);
    if (search_route(x, search, i0 / k_cell, j0 / k_cell + 1, i1 / k_cell, j1 / k_cell - 1) != 0) {
        jpatchline_lineup(x);
        jpatchline_route_uninit(x);
        astar_free(search);
        return -1;
    }
    long count = 0;
    long *path = nullptr;
    astar_getpath(search, &count, &path);
    std::vector<cell> cells;
    for (long i = 0; i < count; ++i)
        cells.push_back({path[2 * i], path[2 * i + 1]});
    sysmem_freeptr(path);
    if (cells.size() == 1)
        cells.push_back(cells.front());

    std::vector<t_pt> points;
    if (!cells.empty()) {
        const auto at = [](const cell &c) { return t_pt{static_cast<double>(c.x * k_cell), static_cast<double>(c.y * k_cell)}; };
        points.push_back(at(cells.front()));
        for (size_t i = 1; i + 1 < cells.size(); ++i) {
            const cell &p = cells[i - 1], &c = cells[i], &n = cells[i + 1];
            if (c.x - p.x != n.x - c.x || c.y - p.y != n.y - c.y)
                points.push_back(at(c));
        }
        points.push_back(at(cells.back()));
    }
    if (points.size() == 2) {
        points[1].y = points[0].y;
    } else if (points.size() >= 3) {
        if (points[points.size() - 1].x == points[points.size() - 2].x)
            points.pop_back();
        if (points[0].x == points[1].x)
            points.erase(points.begin());
    }
    if (!points.empty()) {
        points.front().x = x0;
        points.back().x = x1;
    }
    std::vector<t_atom> av(2 * points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        atom_setfloat(&av[2 * i], points[i].x);
        atom_setfloat(&av[2 * i + 1], points[i].y);
    }
    object_attr_setvalueof(&x->l_ob, gensym("midpoints"), static_cast<long>(av.size()), av.data());
    jpatchline_route_uninit(x);
    astar_free(search);
    return 0;
}

}
