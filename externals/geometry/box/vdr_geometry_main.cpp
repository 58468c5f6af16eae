// The bundle's entry point: the engine classes, then the boxes.
#include "externals/geometry/box/vdr_geometry_box.h"
#include "externals/geometry/convert/to_mesh.h"
#include "externals/geometry/interface/geom_interface.h"
#include "externals/geometry/ops/generation_ops.h"
#include "externals/geometry/value/geom_syms.h"

extern "C" ZOV_API void ext_main(void *)
{
    jutil::geomSyms();
    vidra_init();
    jutil::vdr_geom_interface_init();
    // The operators' engine classes, in registration order.
    jutil::geom_shape_init();
    jutil::geom_multiple_init();
    jutil::geom_join_init();
    jutil::to_mesh_init();
    jutil::zov_vdr_geometry_initclass();
}
