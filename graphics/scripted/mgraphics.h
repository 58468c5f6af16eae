// The scriptable drawing object "mgraphics": drawing operations as
// messages, into its owner box's paint or into an image of its own, and
// its companions for patterns, paths and SVG drawings.
#pragma once

#include "zov/atom.h"
#include "zov/class.h"
#include "zov/jgraphics.h"
#include "zov/types.h"

#include <cmath>
#include <utility>
#include <vector>

struct t_mgraphics {
    t_object ob;
    void *obex;
    t_atom_long autosketch;
    t_atom_long autopaint;
    t_atom_long autofill;
    t_atom_long relative;
    t_jgraphics *g;       // the context every drawing message uses; owned only offscreen
    t_jsurface *surface;  // the image made offscreen; null in box mode
    t_object *owner;      // the box in box mode, else null
    t_atom_long width;
    t_atom_long height;
    t_object *view;
};

struct t_mgraphics_pattern {
    t_object ob;
    t_jpattern *pattern;
};

struct t_mgraphics_path {
    t_object ob;
    t_jpath *path;
};

struct t_mgraphics_svg {
    t_object ob;
    t_jsvg *svg;
    t_atom_long loaded;
    void *remap;
    // The colour pairs given so far: the remapper is made again from them for
    // each drawing loaded, as it keeps a pointer to the drawing it was made for.
    std::vector<std::pair<t_jrgba, t_jrgba>> *mappings;
};

extern "C" {

// Registers "mgraphics" and its companion classes in "nobox"; once.
ZOV_API void mgraphics_initclass(void);
// The table-driven messages' entry: posts the error of an unknown selector,
// too few arguments or a missing context; otherwise draws.
ZOV_API void mgraphics_call_jgraphics_method(t_mgraphics *x, t_symbol *s, long ac, t_atom *av);

}

namespace zov_scripted {

// The relative-coordinate mappings (used only while "relative_coords" is on).
void map_point(const t_mgraphics *x, double *px, double *py);
void map_length(const t_mgraphics *x, double *v);
void unmap_point(const t_mgraphics *x, double *px, double *py);

// The atom's number, 0 when it is not finite. Numbers are read in place;
// anything else (a symbol spelling one) through atom_getfloat.
inline double finite_number(const t_atom *a)
{
    const double v = a->a_type == ATOM_FLOAT  ? a->a_w.w_float
                     : a->a_type == ATOM_LONG ? static_cast<double>(a->a_w.w_long)
                                              : atom_getfloat(a);
    return std::isfinite(v) ? v : 0;
}

// Companion objects holding what they are given (null: none could be made).
t_object *pattern_object_new(t_jpattern *pattern);
t_object *path_object_new(t_jpath *path);
// The pattern of an "mgraphics_pattern" object, else null.
t_jpattern *pattern_of(const t_atom *a);
// The path of an "mgraphics_path" object, else null.
t_jpath *path_of(const t_atom *a);

// The companion classes and the drawing object's image, pattern and SVG messages.
void companions_initclasses();
void add_image_messages(t_class *c);
void set_source_surface(t_mgraphics *x, t_symbol *s, long ac, t_atom *av);

}
