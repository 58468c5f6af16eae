// "vdr_geom_join": every mesh gathered on the inlet, joined into output 0.
#include "externals/geometry/ops/generation_ops.h"

#include "externals/geometry/interface/geom_interface.h"
#include "externals/geometry/mesh/join.h"
#include "externals/geometry/value/geom_syms.h"
#include "zov/symbol.h"

#include <cstdint>

namespace jutil {

namespace {

using W = GeomJoin::Wrapper;

// Message handlers are plain functions, so this one passes the call on to the operator held by the
// wrapper.
void joinCompute(W *x) { x->op->computeJoin(); }
const char *joinInletAssist(W *, void *) { return "geometry list to join"; }

} // namespace

// Gives null when the object has no interface or no outputs, so callers must test the result.
VdrGeom *geomOutput0(void *op)
{
    GeomInterface *i = geomInterfaceOf(op);
    return i && !i->st->outputs.empty() ? i->st->outputs[0]->op : nullptr;
}

GeomList *geomInputList(void *op, long inlet)
{
    return static_cast<GeomList *>(
        vdr_object_method(op, geomSyms().getinputlist, reinterpret_cast<void *>(std::intptr_t(inlet))));
}

jc::Result<void> GeomJoin::init(t_symbol *, long, t_atom *)
{
    if (GeomInterface *i = geomInterfaceOf(wrapper_))
        i->geomoptype = 4;
    return {};
}

// Inputs that are not surfaces are skipped. With no usable mesh the output receives an empty one,
// but a missing list or a failed join leaves the output as it was.
void GeomJoin::computeJoin()
{
    GeomList *inputs = geomInputList(wrapper_, 0);
    if (!inputs)
        return;
    jgeom::Mesh running;
    for (GeomObject *g : *inputs) {
        jgeom::Mesh *m = g->op->kind() == geom_kind::surface ? g->op->tryGetMesh() : nullptr;
        if (!m)
            continue;
        // The first mesh is copied instead of joined, so the inputs stay unchanged. Testing for
        // vertices also lets a later mesh replace an empty first one.
        if (running.pmpMesh().n_vertices() == 0) {
            running = *m;
            continue;
        }
        jc::Result<void> r = jgeom::joinMeshes(running, *m);
        if (!r) {
            // This method returns nothing, so the error is posted on the object instead.
            vdr_object_error(wrapper_, "%s", r.error().message.c_str());
            return;
        }
    }
    if (VdrGeom *out = geomOutput0(wrapper_))
        out->setMesh(running);
}

void geom_join_init()
{
    void *c = geomOpClassNew<GeomJoin, NoGeomOpAttrs>("vdr_geom_join", false);
    vdr_class_addmethod(c, toMethod(joinCompute), "computejoin", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, toMethod(joinInletAssist), "getinletassist", VDR_METHOD_PRIVATE, 0);
    vdr_class_register(c);
}

} // namespace jutil
