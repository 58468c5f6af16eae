// The A* router. The open set is ordered by f, and among equal f the node
// inserted last first: a stack for each f. A node whose cost improves is
// inserted again under a new number and its old entry is skipped when it
// comes up. A table of tiles maps each cell to its node, open or closed.
#include "ui/editing/astar.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

#include <cstdint>
#include <cstdlib>
#include <cstddef>
#include <memory>
#include <vector>

const long astar_dx[ASTAR_DIRECTIONS] = {-1, 0, 1, 1, 1, 0, -1, -1};
const long astar_dy[ASTAR_DIRECTIONS] = {-1, -1, -1, 0, 1, 1, 1, 0};

namespace {

// Cell to node, in square tiles of 32 by 32 cells that are made as the
// search reaches them and never move. A step mostly stays in the tile of
// the step before, which is kept at hand; other tiles are found by their
// key in an open-addressed table, grown at half full.
class cell_table {
public:
    [[gnu::always_inline]] t_astarnode **find(long x, long y)
    {
        const long tx = x >> tile_shift, ty = y >> tile_shift;
        if (!last || last->tx != tx || last->ty != ty)
            last = tile_of(tx, ty);
        return &last->cells[static_cast<size_t>(((y & tile_mask) << tile_shift) | (x & tile_mask))];
    }

private:
    static constexpr long tile_shift = 5;
    static constexpr long tile_mask = (1L << tile_shift) - 1;
    struct tile {
        long tx, ty;
        t_astarnode *cells[1 << (2 * tile_shift)];
    };
    static size_t hash(long tx, long ty)
    {
        std::uint64_t k = (static_cast<std::uint64_t>(ty) << 32) | static_cast<std::uint32_t>(tx);
        k ^= k >> 33;
        k *= 0xff51afd7ed558ccdULL;
        k ^= k >> 33;
        return static_cast<size_t>(k);
    }
    tile *tile_of(long tx, long ty)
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
        tiles.emplace_back(new tile{tx, ty, {}});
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
    struct entry {
        unsigned long order;
        t_astarnode *node;
    };
    // One f of the open set and the stack of its entries.
    struct level {
        long f;
        size_t stack;
    };

    // Nodes in blocks that never move: nodes point at their parents.
    static constexpr size_t block_size = 1024;
    std::vector<std::unique_ptr<t_astarnode[]>> blocks;
    size_t used_in_block = block_size;
    cell_table cells;
    // The open set's f, highest first, so the lowest is at the back; within
    // one f the latest insertion is on top of its stack. Emptied stacks are
    // kept with their room for the next new f.
    std::vector<level> levels;
    std::vector<std::vector<entry>> stacks;
    std::vector<size_t> spare;
    unsigned long inserted = 0;
    t_astarnode *goal = nullptr;

    [[gnu::always_inline]] t_astarnode *make()
    {
        if (used_in_block == block_size) {
            blocks.emplace_back(new t_astarnode[block_size]);
            used_in_block = 0;
        }
        t_astarnode *n = &blocks.back()[used_in_block++];
        *n = t_astarnode{};
        return n;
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
            size_t stack;
            if (spare.empty()) {
                stack = stacks.size();
                stacks.emplace_back();
            } else {
                stack = spare.back();
                spare.pop_back();
            }
            levels.insert(levels.begin() + static_cast<std::ptrdiff_t>(i), level{f, stack});
            ++i;
        }
        stacks[levels[i - 1].stack].push_back({n->order, n});
    }
    // The first live node of the open set, taken off it; null when empty.
    t_astarnode *pop()
    {
        while (!levels.empty()) {
            const size_t stack = levels.back().stack;
            std::vector<entry> &entries = stacks[stack];
            const entry e = entries.back();
            entries.pop_back();
            if (entries.empty()) {
                spare.push_back(stack);
                levels.pop_back();
            }
            // A node inserted again since is found under its newer entry.
            if (e.node->order == e.order) {
                e.node->order = 0;
                return e.node;
            }
        }
        return nullptr;
    }
};

namespace {

t_class *s_astar_class = nullptr;


void astar_freemethod(t_astar *x)
{
    delete x->search;
    x->search = nullptr;
}

}

extern "C" {

void astar_initclass(void)
{
    if (s_astar_class)
        return;
    s_astar_class = class_new("astar", nullptr, fn_cast<method>(astar_freemethod), sizeof(t_astar), nullptr, 0);
    class_register(_sym_nobox, s_astar_class);
}

t_astar *astar_new(t_object *owner, long timelimit)
{
    astar_initclass();
    auto *x = static_cast<t_astar *>(object_alloc(s_astar_class));
    if (!x)
        return nullptr;
    x->owner = owner;
    x->startx = x->starty = x->goalx = x->goaly = 0;
    x->orthogonal = 0;
    x->timelimit = timelimit;
    x->search = new t_astar_search;
    return x;
}

void astar_free(t_astar *x)
{
    if (x)
        object_free(&x->ob);
}

t_astarnode *astarnode_new(t_astar *x)
{
    if (!x || !x->search)
        return nullptr;
    return x->search->make();
}

long astarnode_cmpfun(t_astarnode *a, t_astarnode *b)
{
    return a && b && a->f <= b->f ? 1 : 0;
}

long astar_movementcost(t_astar *, t_astarnode *node, long cx, long cy)
{
    return astar_stepcost(node, cx, cy);
}

long astar_heuristiccost(t_astar *x, long cx, long cy)
{
    return astar_estimate(cx, cy, x->goalx, x->goaly);
}

long astar_process(t_astar *x, long startx, long starty, long goalx, long goaly)
{
    if (!x || !x->search)
        return -1;
    const double started = steadyclock_gettime();
    t_astar_movementcost_fn movement = nullptr;
    t_astar_heuristiccost_fn heuristic = nullptr;
    if (x->owner) {
        static t_symbol *const movementcost = gensym("movementcost");
        static t_symbol *const heuristiccost = gensym("heuristiccost");
        movement = fn_cast<t_astar_movementcost_fn>(zgetfn(x->owner, movementcost));
        heuristic = fn_cast<t_astar_heuristiccost_fn>(zgetfn(x->owner, heuristiccost));
    }
    x->startx = startx;
    x->starty = starty;
    x->goalx = goalx;
    x->goaly = goaly;

    // One search a router: a second one starts afresh.
    t_astar_search &s = *x->search;
    s = t_astar_search{};
    t_astarnode *start = astarnode_new(x);
    start->x = startx;
    start->y = starty;
    *s.cells.find(startx, starty) = start;
    s.push(start);

    static const long all[] = {0, 1, 2, 3, 4, 5, 6, 7};
    static const long axes[] = {1, 3, 5, 7};
    const long *dirs = x->orthogonal ? axes : all;
    const long ndirs = x->orthogonal ? 4 : 8;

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
        for (long i = 0; i < ndirs; ++i) {
            const long d = dirs[i];
            const long cx = node->x + astar_dx[d];
            const long cy = node->y + astar_dy[d];
            t_astarnode **slot = s.cells.find(cx, cy);
            t_astarnode *next = *slot;
            if (next && next->closed)
                continue;
            long g = node->g;
            if (cx != goalx || cy != goaly)
                g += movement ? movement(x, node, cx, cy, d) : astar_stepcost(node, cx, cy);
            if (next) {
                if (g >= next->g)
                    continue;
            } else {
                next = s.make();
                *slot = next;
            }
            next->g = g;
            next->h = heuristic ? heuristic(x, cx, cy) : astar_estimate(cx, cy, goalx, goaly);
            next->f = next->g + next->h;
            next->parent = node;
            next->direction = d;
            next->x = cx;
            next->y = cy;
            s.push(next);
        }
    }
    return -1;
}

void astar_getpath(t_astar *x, long *count, long **points)
{
    if (!count || !points)
        return;
    *count = 0;
    *points = nullptr;
    t_astarnode *goal = x && x->search ? x->search->goal : nullptr;
    if (!goal)
        return;
    long n = 0;
    for (t_astarnode *p = goal; p; p = p->parent)
        ++n;
    auto *out = static_cast<long *>(sysmem_newptr(static_cast<t_ptr_size>(2 * n * sizeof(long))));
    if (!out)
        return;
    long i = n;
    for (t_astarnode *p = goal; p; p = p->parent) {
        --i;
        out[2 * i] = p->x;
        out[2 * i + 1] = p->y;
    }
    *count = n;
    *points = out;
}

}
