// The "vdr.geometry" box and its "vdr.geom." subclasses: each wraps one
// engine object (a plain geometry or an operator) and turns cords between
// operators into source connections.
#pragma once

#include "zov/class.h"
#include "zov/types.h"
#include "zov/vidra.h"

struct hashtab;

namespace jutil {

struct GeometryBox {
    t_object ob;
    t_zov_vdr_obex obex;
    void *outlet;
    char plain;
    char unplugging;
};

constexpr int kGeometrySubclassCount = 25;
extern const char *const SUBCLASS_NAMES[kGeometrySubclassCount];

extern t_class *zov_vdr_geometry_class;
extern struct hashtab *zov_vdr_geometry_subclasses;

// Registers the box class "vdr.geometry", then the subclasses.
void zov_vdr_geometry_initclass();
void zov_vdr_geometry_init_subclass();

} // namespace jutil
