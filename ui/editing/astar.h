// A small A* path finder on an unbounded integer grid, used to route patch
// cords around boxes. The owner (the object being routed) may price the
// steps and the estimate itself through its "movementcost" and
// "heuristiccost" methods; the built-in costs stand in for those it lacks.
#pragma once

#include "zov/types.h"

// One cell reached by the search. The router owns every node.
struct t_astarnode {
    t_astarnode *parent; // null for the start
    long direction;      // the move that reached it, 0-7
    long x, y;
    long f; // g + h
    long g; // cost from the start
    long h; // estimate to the goal
    unsigned long order; // insertion number while listed as open, else 0
    char closed;
};

struct t_astar_search;

struct t_astar {
    t_object ob;
    t_object *owner; // may be null
    long startx, starty;
    long goalx, goaly;
    long orthogonal; // nonzero: the four axis moves only
    long timelimit;  // milliseconds one search may take
    t_astar_search *search;
};

// Moves as (dx, dy), y growing downward, in the order they are tried; the
// odd ones are the axis moves (up, right, down, left).
enum { ASTAR_DIRECTIONS = 8 };
extern const long astar_dx[ASTAR_DIRECTIONS];
extern const long astar_dy[ASTAR_DIRECTIONS];

// The owner's methods, called as (router, current node, x, y, direction)
// and (router, x, y).
typedef long (*t_astar_movementcost_fn)(t_astar *x, t_astarnode *node, long cx, long cy, long direction);
typedef long (*t_astar_heuristiccost_fn)(t_astar *x, long cx, long cy);

extern "C" {

void astar_initclass(void);
t_astar *astar_new(t_object *owner, long timelimit);
void astar_free(t_astar *x);
// 0 when the goal was reached, -1 when the open set ran empty or the time
// limit passed.
long astar_process(t_astar *x, long startx, long starty, long goalx, long goaly);
// After a search that reached the goal: the cells from start to goal as
// count (x, y) pairs in a new block the caller frees with sysmem_freeptr.
// Count 0 and no block otherwise.
void astar_getpath(t_astar *x, long *count, long **points);
// Built-in costs: 10 a straight unit step, 14 a diagonal one; 10 times the
// Manhattan distance to the goal.
long astar_movementcost(t_astar *x, t_astarnode *node, long cx, long cy);
long astar_heuristiccost(t_astar *x, long cx, long cy);
// A zeroed node owned by the router.
t_astarnode *astarnode_new(t_astar *x);
// The open set's order: the new node goes before the first listed node
// whose f is not below its own.
long astarnode_cmpfun(t_astarnode *a, t_astarnode *b);

}

// The built-in prices, inline for owners that build on them in their own
// "movementcost" and for the search itself.
inline long astar_stepcost(const t_astarnode *node, long cx, long cy)
{
    const long dx = node->x > cx ? node->x - cx : cx - node->x;
    const long dy = node->y > cy ? node->y - cy : cy - node->y;
    return dx == dy ? 14 * dx : 10 * (dx + dy);
}

inline long astar_estimate(long cx, long cy, long goalx, long goaly)
{
    return 10 * ((cx > goalx ? cx - goalx : goalx - cx) + (cy > goaly ? cy - goaly : goaly - cy));
}
