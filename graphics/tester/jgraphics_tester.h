// The drawing tester box "jgraphics_tester": one of 32 test drawings, an
// image or SVG file, or a full-box pattern, through a user transform.
#pragma once

#include "zov/jbox.h"
#include "zov/jgraphics.h"

#include <array>
#include <vector>

extern "C" {

// Registers the box class (once).
ZOV_API void jgraphics_tester_initclass(void);

}

namespace zov_tester {

// A test drawing: a context, its width and height (1 and 1 when autoscaled).
using drawing = void (*)(t_jgraphics *g, double width, double height);

constexpr int drawing_count = 32;

// The table of test drawings, 0 to 31.
drawing drawing_at(long index);

// The drawings of a file read with "read".
void draw_image(t_jgraphics *g, double width, double height);
void draw_svg(t_jgraphics *g, double width, double height);

}

struct t_jgraphics_tester {
    t_jbox box;
    t_atom_long cursor;
    zov_tester::drawing paintmethod;
    double params[4];
    t_jmatrix matrix;
    t_jpattern *pattern;
    t_jmatrix patternmatrix;
    t_jsurface *image;
    t_jsvg *svg;
    double gradient[6]; // x0, y0, r0, x1, y1, r1
    long radial;
    std::vector<std::array<double, 5>> *stops; // offset, red, green, blue, alpha
    long autoscale;
    t_symbol *text;
};

namespace zov_tester {

// The box whose test drawing is running, for the drawings that read its
// image, SVG or text; null between paints.
t_jgraphics_tester *running();

}
