#include "externals/geometry/value/geom_syms.h"

#include "zov/symbol.h"

namespace jutil {

const GeomSyms &geomSyms()
{
    // A function-local static: its initialisation runs once, whichever
    // thread asks first.
    static const GeomSyms syms{
        gensym("vdr_geometry"), gensym("geomoptype"),   gensym("compute"),    gensym("cache_attr_state"),
        gensym("output"),       gensym("notify_output"), gensym("notify_reset"), gensym("dirtygeom"),
        gensym("iterations"),   gensym("geomlist"),     gensym("inlet_count"), gensym("getinputlist"),
        gensym("crease_angle"), gensym("vertex"),       gensym("accepts"),
    };
    return syms;
}

} // namespace jutil
