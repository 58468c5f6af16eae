// The symbols the geometry objects send and answer, interned once.
#pragma once

#include "zov/types.h"

namespace jutil {

struct GeomSyms {
    t_symbol *vdr_geometry;
    t_symbol *geomoptype;
    t_symbol *compute;
    t_symbol *cache_attr_state;
    t_symbol *output;
    t_symbol *notify_output;
    t_symbol *notify_reset;
    t_symbol *dirtygeom;
    t_symbol *iterations;
    t_symbol *geomlist;
    t_symbol *inlet_count;
    t_symbol *getinputlist;
    t_symbol *crease_angle;
    t_symbol *vertex;
    t_symbol *accepts;
};

// Safe to call first from any thread.
const GeomSyms &geomSyms();

} // namespace jutil
