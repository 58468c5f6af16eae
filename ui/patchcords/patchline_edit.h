// What the cord class gets from the editor: hit testing a cord's segments,
// routing it around boxes, completing a cord being drawn with its wiggle,
// probing the signal or message it carries, and the per-patcher animator
// that runs the wiggles and retractions.
#pragma once

#include "patcher/cords/jpatchline.h"
#include "ui/editing/astar.h"
#include "zov/types.h"

// A cord's animation, owned by the cord while it runs.
struct t_jpatchline_animation {
    double phase; // 0 ... 1, written by each tick
    double split; // part of the animation spent moving the free end
    double x, y;  // where the moving end was when the animation began
    char animatestart;
    char animateend;
    char retract; // the cord is freed when the animation ends
};
static_assert(sizeof(t_jpatchline_animation) == 40, "the animation record is 40 bytes");

extern "C" {

/* Segments. */
long jpatchline_lineintersectsrect(t_pt start, t_pt end, t_rect r);
long juce_lineIntersection(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4);
// "hittest" x y width height: the first segment meeting the rectangle, or -1,
// in the result; -1 itself with fewer than four values or no cached path.
t_zov_err jpatchline_hittest(t_jpatchline *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);
// "movesegment" index dx dy [free]: corners index - 1 and index move; 0, or
// -1 with fewer than three values or an index outside 1 ... corners - 1.
t_zov_err jpatchline_movesegment(t_jpatchline *x, t_symbol *s, long ac, t_atom *av, t_atom *rv);

/* Routing. */
void jpatchline_route_init(t_jpatchline *x);
void jpatchline_route_uninit(t_jpatchline *x);
long jpatchline_route(t_jpatchline *x);
long jpatchline_movementcost(t_astar *search, t_astarnode *node, long cx, long cy, long direction);

/* Completion. */
long jpatchline_completeconnection_animated(t_jpatchline *x, t_object *box, long port, long wiggletime);

/* The animator. */
t_object *jpatcheranimator_get(t_object *patcher);
long jpatcheranimator_addtask(t_object *animator, t_object *object, void *data, double duration);
// True when the task animates the object: the test that removes its tasks.
long jpatcheranimator_prune_animatee(const void *task, const t_object *object);
void jpatchline_animate(t_jpatchline *x, t_jpatchline_animation *a, long done, double fraction);
void jpatchline_free_animated(t_jpatchline *x, long duration);

/* Probes. */
long jpatchline_probemessage(t_jpatchline *x, const char *name, long *result);

}

// The cord's animation record, or null.
t_jpatchline_animation *jpatchline_animation(t_jpatchline *x);
// Starts the cord's animation afresh for duration ms on the patcher's
// animator: the new record, or null without an animator.
t_jpatchline_animation *jpatchline_animation_start(t_jpatchline *x, double duration);
// Stops the cord's animation and frees its record.
void jpatchline_animation_cancel(t_jpatchline *x);

// Registration on the cord class, from its view hook.
void jpatchline_edit_register(t_class *c);
void jpatchline_animation_register(t_class *c);
void jpatchline_probe_register(t_class *c);
