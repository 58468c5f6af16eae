// The router's search loop, a template over the step price and the
// estimate: `astar_process` runs it over the owner's methods, and an owner
// built with this header (the cord's route) runs it with its own price
// inline, which is most of what a step costs. Either way the same nodes
// are expanded in the same order.
//
// The open set is ordered by f, and among equal f the node inserted last
// first: a stack for each f. A node whose cost improves is inserted again
// under a new number and its old entry is skipped when it comes up. A table
// of tiles maps each cell to its node, open or closed.
#pragma once

#include "ui/editing/astar.h"
#include "zov/utils.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace astar_detail {

// astar_dx and astar_dy, known here so that each move's offsets fold away.
constexpr long move_dx[ASTAR_DIRECTIONS] = {-1, 0, 1, 1, 1, 0, -1, -1};
constexpr long move_dy[ASTAR_DIRECTIONS] = {-1, -1, -1, 0, 1, 1, 1, 0};

// Cell to node, in square tiles of 32 by 32 cells that are made as the
// search reaches them and never move. Each node keeps the tile of its cell,
// and each tile its four neighbours once asked, so a step to a neighbouring
// cell costs no hash; other tiles are found by their key in an
// open-addressed table, grown at half full.
class cell_table {
public:
    static constexpr long tile_shift = 5;
    static constexpr long tile_mask = (1L << tile_shift) - 1;
    struct tile {
        long tx, ty;
        tile *next_to[4]; // above, right, below, left; null until asked
        t_astarnode *cells[1 << (2 * tile_shift)];
    };

    static t_astarnode **cell_of(tile *t, long x, long y)
    {
        return &t->cells[static_cast<size_t>(((y & tile_mask) << tile_shift) | (x & tile_mask))];
    }
    tile *find_tile(long x, long y)
    {
        const long tx = x >> tile_shift, ty = y >> tile_shift;
        if (!last || last->tx != tx || last->ty != ty)
            last = tile_of(tx, ty);
        return last;
    }
    // The tile of (x, y), one axis move D (1, 3, 5 or 7) away from a cell of
    // t: only a cell on t's edge leaves it.
    template <long D>
    [[gnu::always_inline]] tile *step_tile(tile *t, long x, long y)
    {
        static_assert(D & 1, "an axis move");
        const bool leaves = D == 1 ? (y & tile_mask) == tile_mask
                          : D == 3 ? (x & tile_mask) == 0
                          : D == 5 ? (y & tile_mask) == 0
                                   : (x & tile_mask) == tile_mask;
        if (!leaves)
            return t;
        tile *&side = t->next_to[D >> 1];
        if (!side)
            side = find_tile(x, y);
        return side;
    }

private:
    static size_t hash(long tx, long ty)
    {
        std::uint64_t k = (static_cast<std::uint64_t>(ty) << 32) | static_cast<std::uint32_t>(tx);
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdULL;
        k ^= k >> 33;
        return static_cast<size_t>(k);
    }
    [[gnu::noinline]] tile *tile_of(long tx, long ty)
    {
        if (!slots.empty())
            for (size_t i = hash(tx, ty) & (slots.size() - 1);; i = (i + 1) & (slots.size() - 1)) {
                if (!slots[i])
                    break;
                if (slots[i]->tx == tx && slots[i]->ty == ty)
                    return slots[i];
            }
        if (2 * (tiles.size() + 1) > slots.size()) {
            slots.assign(slots.empty() ? 64 : 2 * slots.size(), nullptr);
            for (const auto &t : tiles)
                place(t.get());
        }
        tiles.emplace_back(new tile{tx, ty, {}, {}});
        place(tiles.back().get());
        return tiles.back().get();
    }
    void place(tile *t)
    {
        size_t i = hash(t->tx, t->ty) & (slots.size() - 1);
        while (slots[i])
            i = (i + 1) & (slots.size() - 1);
        slots[i] = t;
    }

    std::vector<std::unique_ptr<tile>> tiles;
    std::vector<tile *> slots;
    tile *last = nullptr;
};

}

struct t_astar_search {
    using tile = astar_detail::cell_table::tile;
    // A node as the router keeps it: with the tile of its cell.
    struct slot {
        t_astarnode node;
        tile *home;
    };
    // An entry of the open set, in its f's stack: entries come in blocks
    // that never move, are kept on a free list once taken off, and each
    // links to the one below it.
    struct entry {
        unsigned long order;
        t_astarnode *node;
        entry *below;
    };
    // One f of the open set and the top of its stack.
    struct level {
        long f;
        entry *top;
    };

    // Nodes in blocks that never move: nodes point at their parents.
    static constexpr size_t block_size = 1024;
    std::vector<std::unique_ptr<slot[]>> blocks;
    slot *block = nullptr;
    size_t used_in_block = block_size;
    astar_detail::cell_table cells;
    // The open set's f, highest first, so the lowest is at the back; within
    // one f the latest insertion is on top of its stack. Entries taken off
    // are kept on a free list for the next insertions.
    std::vector<level> levels;
    std::vector<std::unique_ptr<entry[]>> entry_blocks;
    entry *entry_block = nullptr;
    size_t used_in_entry_block = block_size;
    entry *free_entry = nullptr;
    unsigned long inserted = 0;
    t_astarnode *goal = nullptr;

    [[gnu::always_inline]] t_astarnode *make(tile *home)
    {
        if (used_in_block == block_size) {
            blocks.emplace_back(new slot[block_size]);
            block = blocks.back().get();
            used_in_block = 0;
        }
        slot *n = &block[used_in_block++];
        n->node = t_astarnode{};
        n->home = home;
        return &n->node;
    }
    static tile *home_of(const t_astarnode *n)
    {
        return reinterpret_cast<const slot *>(n)->home;
    }
    [[gnu::always_inline]] void push(t_astarnode *n)
    {
        n->order = ++inserted;
        const long f = n->f;
        // New f lie mostly near the lowest: walk from there.
        size_t i = levels.size();
        while (i > 0 && levels[i - 1].f < f)
            --i;
        if (i == 0 || levels[i - 1].f != f) {
            levels.insert(levels.begin() + static_cast<std::ptrdiff_t>(i), level{f, nullptr});
            ++i;
        }
        entry *e = free_entry;
        if (e) {
            free_entry = e->below;
        } else {
            if (used_in_entry_block == block_size) {
                entry_blocks.emplace_back(new entry[block_size]);
                entry_block = entry_blocks.back().get();
                used_in_entry_block = 0;
            }
            e = &entry_block[used_in_entry_block++];
        }
        level &l = levels[i - 1];
        *e = entry{n->order, n, l.top};
        l.top = e;
    }
    // The first live node of the open set, taken off it; null when empty.
    [[gnu::always_inline]] t_astarnode *pop()
    {
        while (!levels.empty()) {
            level &l = levels.back();
            entry *e = l.top;
            l.top = e->below;
            if (!l.top)
                levels.pop_back();
            e->below = free_entry;
            free_entry = e;
            // A node inserted again since is found under its newer entry.
            if (e->node->order == e->order) {
                e->node->order = 0;
                return e->node;
            }
        }
        return nullptr;
    }
};

namespace astar_detail {

// The search from the router's start to its goal with the moves of
// Directions; step(node, x, y, direction) prices a move from node to (x, y),
// estimate(x, y) the rest of the way from there. 0 when the goal was
// reached, -1 when the open set ran empty or the time limit passed.
template <class Step, class Estimate, long... Directions>
long run(t_astar *x, Step &step, Estimate &estimate)
{
    const double started = steadyclock_gettime();
    const long goalx = x->goalx, goaly = x->goaly;
    // One search a router: a second one starts afresh.
    t_astar_search &s = *x->search;
    s = t_astar_search{};
    cell_table::tile *home = s.cells.find_tile(x->startx, x->starty);
    t_astarnode *start = s.make(home);
    start->x = x->startx;
    start->y = x->starty;
    *cell_table::cell_of(home, start->x, start->y) = start;
    s.push(start);

    unsigned long expanded = 0;
    while (t_astarnode *node = s.pop()) {
        // Measured unrounded: a limit of 0 ends the search once the clock
        // moves. The clock is read at the first node and every 64th after.
        if ((expanded++ & 63) == 0 && steadyclock_gettime() - started > static_cast<double>(x->timelimit))
            return -1;
        node->closed = 1;
        if (node->x == goalx && node->y == goaly) {
            s.goal = node;
            return 0;
        }
        cell_table::tile *const from = t_astar_search::home_of(node);
        const auto reach = [&]<long D>() [[gnu::always_inline]] {
            const long cx = node->x + move_dx[D];
            const long cy = node->y + move_dy[D];
            cell_table::tile *t;
            if constexpr ((D & 1) != 0)
                t = s.cells.template step_tile<D>(from, cx, cy);
            else
                t = s.cells.find_tile(cx, cy);
            t_astarnode **cell = cell_table::cell_of(t, cx, cy);
            t_astarnode *next = *cell;
            if (next && next->closed)
                return;
            long g = node->g;
            if (cx != goalx || cy != goaly)
                g += step(node, cx, cy, D);
            if (next) {
                if (g >= next->g)
                    return;
            } else {
                next = s.make(t);
                *cell = next;
            }
            next->g = g;
            next->h = estimate(cx, cy);
            next->f = next->g + next->h;
            next->parent = node;
            next->direction = D;
            next->x = cx;
            next->y = cy;
            s.push(next);
        };
        (reach.template operator()<Directions>(), ...);
    }
    return -1;
}

}

// The search of astar_process with the prices given: the router's start and
// goal are set, and a path found is read with astar_getpath.
template <class Step, class Estimate>
long astar_search(t_astar *x, long startx, long starty, long goalx, long goaly, Step step, Estimate estimate)
{
    if (!x || !x->search)
        return -1;
    x->startx = startx;
    x->starty = starty;
    x->goalx = goalx;
    x->goaly = goaly;
    return x->orthogonal ? astar_detail::run<Step, Estimate, 1, 3, 5, 7>(x, step, estimate)
                         : astar_detail::run<Step, Estimate, 0, 1, 2, 3, 4, 5, 6, 7>(x, step, estimate);
}
