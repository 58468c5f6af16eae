// Small helpers the operators share around the mesh library.
#pragma once

#include "externals/geometry/mesh/mesh.h"
#include "externals/geometry/pmp/exceptions.h"
#include "externals/geometry/util/result.h"

#include <algorithm>
#include <string>
#include <vector>

namespace jutil {

// True when the mesh has "h:normal", else "v:normal", else "f:normal",
// whatever their element types.
inline bool vdr_geometry_pmpmesh_hasnormals(const jgeom::Mesh &mesh)
{
    const pmp::SurfaceMesh &m = mesh.pmpMesh();
    auto has = [](const std::vector<std::string> &names, const char *name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    return has(m.halfedge_properties(), "h:normal") || has(m.vertex_properties(), "v:normal")
        || has(m.face_properties(), "f:normal");
}

// Runs a modifier, turning the mesh library's exceptions into error results:
// no exception crosses an engine method call.
template <typename F> auto protectModifier(F &&modifier) -> decltype(modifier())
{
    const jc::source_location where{0, 0, "geometry/Util/GeomOp", "protectModifier"};
    try {
        return modifier();
    } catch (const pmp::InvalidInputException &e) {
        return jc::makeError(where, "{}", e.what());
    } catch (...) {
        return jc::makeError(where, "Unknown geometry exception");
    }
}

} // namespace jutil
