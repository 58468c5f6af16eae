// The engine class "vdr_geometry": a named object holding one geometry
// value. Values travel between operators by that name.
#pragma once

#include "externals/geometry/value/vdr_geom.h"
#include "externals/geometry/value/vdr_object_wrapper.h"

namespace jutil {

struct VdrGeomAttr {
    t_symbol *name;
    t_atom_long enable;
};

using GeomObject = VdrObjectWrapper<VdrGeom, VdrGeomAttr>;

// Reads deferred to, and sets usurped on, the low-priority queue.
constexpr long kGeomAttrFlags = VDR_ATTR_SET_USURP_LOW | VDR_ATTR_GET_DEFER_LOW;

bool isGeomObject(void *x);
// The geometry object bound to name (an operator registers itself under its
// first output's name, which stays bound to that output), or null.
GeomObject *geomObjectOf(t_symbol *name);
VdrGeom *geometryOf(t_symbol *name);

t_zov_err vdr_geometry_setattr_name(GeomObject *x, void *attr, long ac, t_atom *av);
t_zov_err vdr_geometry_setattr_enable(GeomObject *x, void *attr, long ac, t_atom *av);
void vdr_geometry_vdr_geometry(GeomObject *x, t_symbol *s, long ac, t_atom *av);
void vdr_geometry_output(GeomObject *x, t_symbol *s, long ac, t_atom *av);

} // namespace jutil
