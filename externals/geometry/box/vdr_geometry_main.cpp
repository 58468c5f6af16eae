// The bundle's entry point: the engine classes, then the boxes.
#include "externals/geometry/box/vdr_geometry_box.h"
#include "externals/geometry/convert/geom_io_ops.h"
#include "externals/geometry/convert/to_matrix.h"
#include "externals/geometry/convert/to_mesh.h"
#include "externals/geometry/interface/geom_interface.h"
#include "externals/geometry/ops/attribute_ops.h"
#include "externals/geometry/ops/deformer_ops.h"
#include "externals/geometry/ops/displace_op.h"
#include "externals/geometry/ops/edit_ops.h"
#include "externals/geometry/ops/generation_ops.h"
#include "externals/geometry/ops/mesh_algo_ops.h"
#include "externals/geometry/value/geom_syms.h"

extern "C" ZOV_API void ext_main(void *)
{
    jutil::geomSyms();
    vidra_init();
    jutil::vdr_geom_interface_init();
    // The operators' engine classes, in registration order.
    jutil::geom_shape_init();
    jutil::vdr_geom_normgen_init();
    jutil::vdr_geom_texgen_init();
    jutil::vdr_geom_todict_init();
    jutil::vdr_geom_mesh_algorithms_init();
    jutil::vdr_geom_prop_init();
    jutil::vdr_geom_deformers_init();
    jutil::vdr_geom_xform_init();
    jutil::vdr_geom_thru_init();
    jutil::vdr_geom_displace_init();
    jutil::vdr_geom_crop_close_init();
    jutil::geom_multiple_init();
    jutil::vdr_geom_distribute_init();
    jutil::geom_join_init();
    jutil::vdr_geom_togeom_init();
    jutil::vdr_geom_tomatrix_init();
    jutil::to_mesh_init();
    // The boxes last: each subclass wraps the engine class named after it.
    jutil::zov_vdr_geometry_initclass();
}
