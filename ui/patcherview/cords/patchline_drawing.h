// The drawing side of patch cords: the paint methods by cord type, the
// cord's cached path and bounds, the painters, and the curved-cords setting
// with its animated change-over. The cord class gets them when it registers.
#pragma once

#include "patcher/cords/jpatchline.h"
#include "zov/jpatchline.h"
#include "zov/types.h"

// One paint method of the table: its painter and the two numbers given at
// registration (kept, read by nobody).
struct t_jpatchline_paintmethod {
    t_jpatchline_paintfn paint;
    double a;
    double b;
};

extern "C" {

/** Adds the drawing attributes and methods to the cord class (its registration hook). */
void jpatchline_register_gui(t_class *c);

void jpatchline_initpaintmethod_gui(t_jpatchline *x);
void jpatchline_getbounds(t_jpatchline *x, t_rect *r);
/** The cached path, built when needed; the cord owns it. Null when no path can be built. */
t_jpath *jpatchline_getpath(t_jpatchline *x);
/** The cached outline of the path (mitered joins, round caps, the body width). */
t_jpath *jpatchline_getstrokedpath(t_jpatchline *x);
void jpatchline_updatepath(t_jpatchline *x);
void jpatchline_curveto(t_jgraphics *g, double curvature, double progress, double x0, double y0, double x1,
                        double y1);
void jpatchline_paint(t_jpatchline *x, t_object *view, long selected, long hover);
void jpatchline_paint_signal(t_jpatchline *x, t_object *view, long selected, long hover);
void jpatchline_paint_multichannelsignal(t_jpatchline *x, t_object *view, long selected, long hover);
void jpatchline_paint_vdr_matrix(t_jpatchline *x, t_object *view, long selected, long hover);
void jpatchline_paint_vdr_gl_texture(t_jpatchline *x, t_object *view, long selected, long hover);
void jpatchline_paint_vdr_geometry(t_jpatchline *x, t_object *view, long selected, long hover);
t_symbol *jpatchline_gettype(t_jpatchline *x);
long jpatchline_istype(t_jpatchline *x, t_symbol *type);
long jpatchline_issignaltype(t_jpatchline *x);
long jpatchline_ismultichannelsignal(t_jpatchline *x);

}

/** Frees the paths built on a cord, and with `all` its drawing context. */
void jpatchline_freedrawing(t_jpatchline *x, bool all);
/** The paint-method entry of a type, or null. */
t_jpatchline_paintmethod *jpatchline_paintmethod_lookup(t_symbol *type);
/** The curved-cords setting. */
bool jpatchline_curved();
/** Sets it as the preference "patchline_curved" does: animated, but not during start-up. */
void jpatchline_set_curved(long v);
/** The change-over's progress while it runs (start time above 0, progress in [0, 1)). */
bool jpatchline_changeover_running(double *progress);
/** The cord's body width B and the nominal width W of its patcher. */
double jpatchline_bodywidth(t_jpatchline *x);
/** The dash pattern of a signal cord for a probe phase: 4 on 4 off, or the 32 entries of a probe. */
std::vector<double> jpatchline_signal_dashes(int phase);
