// The A* router object; its search is in astar_search.h.
#include "ui/editing/astar.h"

#include "ui/editing/astar_search.h"

#include "core/object/messages/dispatch.h"
#include "zov/class.h"
#include "zov/common_symbols.h"
#include "zov/dispatch.h"
#include "zov/object.h"
#include "zov/symbol.h"
#include "zov/sysmem.h"
#include "zov/utils.h"

// Wraps the grid search in an object that an owner can steer with its own cost methods. A caller
// makes a router with astar_new, runs astar_process and then reads the route with astar_getpath,
// which follows the parent links back from the goal node kept in the search. The step tables pair
// up by index: entry 0 is (-1, -1), even entries are diagonal, and the opposite of entry d is (d +
// 4) % 8.
const long astar_dx[ASTAR_DIRECTIONS] = {-1, 0, 1, 1, 1, 0, -1, -1};
const long astar_dy[ASTAR_DIRECTIONS] = {-1, -1, -1, 0, 1, 1, 1, 0};

namespace {

t_class *s_astar_class = nullptr;


// Runs through object_free and releases the search made in astar_new.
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
    return x->search->make(nullptr);
}

// Answers 1 when a costs no more than b, so equal costs give 1; a null node gives 0.
long astarnode_cmpfun(t_astarnode *a, t_astarnode *b)
{
    return a && b && a->f <= b->f ? 1 : 0;
}

long astar_movementcost(t_astar *, t_astarnode *node, long cx, long cy)
{
    return astar_stepcost(node, cx, cy);
}

// Measures to the goal stored in the object, whereas the built-in estimate in astar_process uses
// that call's arguments.
long astar_heuristiccost(t_astar *x, long cx, long cy)
{
    return astar_estimate(cx, cy, x->goalx, x->goaly);
}

long astar_process(t_astar *x, long startx, long starty, long goalx, long goaly)
{
    if (!x || !x->search)
        return -1;
    t_astar_movementcost_fn movement = nullptr;
    t_astar_heuristiccost_fn heuristic = nullptr;
    if (x->owner) {
        static t_symbol *const movementcost = gensym("movementcost");
        static t_symbol *const heuristiccost = gensym("heuristiccost");
        // Each method is looked up on its own, so an owner may supply one and leave the other
        // built in.
        movement = fn_cast<t_astar_movementcost_fn>(zgetfn(x->owner, movementcost));
        heuristic = fn_cast<t_astar_heuristiccost_fn>(zgetfn(x->owner, heuristiccost));
    }
    const auto owner_step = [x, movement](t_astarnode *node, long cx, long cy, long d) {
        return movement(x, node, cx, cy, d);
    };
    const auto built_in_step = [](t_astarnode *node, long cx, long cy, long) { return astar_stepcost(node, cx, cy); };
    const auto owner_estimate = [x, heuristic](long cx, long cy) { return heuristic(x, cx, cy); };
    const auto built_in_estimate = [goalx, goaly](long cx, long cy) { return astar_estimate(cx, cy, goalx, goaly); };
    // The choice is made once per search and not at each node, with a separate call for each of
    // the four pairings.
    if (movement)
        return heuristic ? astar_search(x, startx, starty, goalx, goaly, owner_step, owner_estimate)
                         : astar_search(x, startx, starty, goalx, goaly, owner_step, built_in_estimate);
    return heuristic ? astar_search(x, startx, starty, goalx, goaly, built_in_step, owner_estimate)
                     : astar_search(x, startx, starty, goalx, goaly, built_in_step, built_in_estimate);
}

// Gives the caller a block of x, y pairs, start first, to be freed with sysmem_freeptr. The count
// is in points, so the block holds twice as many longs. Without a route or memory the results are
// 0 and null.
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
    // The links run from goal to start, so the block is filled from the back: with three points
    // the goal goes to out[4] and out[5] and the start to out[0] and out[1].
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
