// What lies under a point of a patcher view: a box's body, an inlet, an
// outlet, the box as a whole for editing, or a patch cord. Points are in
// the view's canvas coordinates (presentation rectangles in a presentation
// view).
#pragma once

#include "zov/types.h"

enum _HitTestResult {
    HITTEST_NONE = 0,
    HITTEST_BOX = 1,
    HITTEST_INLET = 2,
    HITTEST_OUTLET = 3,
    HITTEST_SIZING = 4,
    HITTEST_LINE = 5,
    HITTEST_LINE_LOCKED = 6,
    HITTEST_FRAME = 7
};

// The record jpatcher_hittest_line hands its comparison: the point in, the
// segment out.
struct t_hittestline_search {
    double x, y;
    long segment;
};

extern "C" {

/* One box. Only the Option bit (8) of the modifiers is read; the index is
   written for inlets and outlets alone. */
void jbox_hittest(t_object *box, t_object *view, long modifiers, _HitTestResult *code, long *index, double x,
                  double y);
/* The box of the view under the point, frontmost first. -1 for a null
   patcher or view (the outputs untouched), else 0; null outputs are
   skipped, the others cleared first. */
long jpatcher_hittest(t_object *patcher, t_object *view, _HitTestResult *code, t_object **box, long *index, double x,
                      double y);
/* Inside a box that shows a contained view for the view: x, y relative to
   the box's top left corner. */
void jboxview_hittest(t_object *box, t_object *view, _HitTestResult *code, t_object **innerbox, long *index,
                      double x, double y);
/* The first cord of the patcher's list that meets the 5 by 5 square around
   the point. 0. */
long jpatcher_hittest_line(t_object *patcher, t_object *view, t_object **cord, long *segment, double x, double y);
long jpatcher_hittestline_cmpfun(t_object *cord, t_hittestline_search *search);

}
