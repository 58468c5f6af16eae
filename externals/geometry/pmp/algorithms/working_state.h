// Library-private helpers of the long algorithms: the cancel poll, the
// check that an algorithm's working property names are still free, the
// refusal of meshes whose vertex indices have holes and the bounded passes
// of the remeshing edits.
#pragma once

#include "externals/geometry/pmp/surface_mesh.h"

#include <string>

namespace pmp {

// Another thread may set the flag at any time; it is read, never cleared.
inline void poll_cancel(const SurfaceMesh &mesh)
{
    if (mesh.cancel_requested.load(std::memory_order_relaxed))
        throw MeshOperationInterrupted();
}

// Adding a name the mesh already holds yields an invalid handle, which the
// algorithm would then index: refuse the call before anything changes.
inline void refuse_taken_name(const char *operation, bool taken, const char *name)
{
    if (taken)
        throw InvalidInputException(std::string(operation) + ": Property " + name + " already exists.");
}

// The matrices index rows by vertex index and have n_vertices rows, so a
// deleted vertex would shift every later row: collecting garbage is left to
// the caller, who may hold handles.
inline void refuse_deleted_vertices(const char *operation, const SurfaceMesh &mesh)
{
    if (mesh.n_vertices() != mesh.vertices_size())
        throw InvalidInputException(std::string(operation) + ": Mesh has deleted vertices.");
}

// Up to max_passes walks over the edges below the count at each walk's
// start, in index order, skipping deleted ones (also those deleted during
// the walk); stops after a walk in which visit changed nothing.
template <typename Visit> void edge_passes(const SurfaceMesh &mesh, int max_passes, Visit visit)
{
    for (int pass = 0; pass < max_passes; ++pass) {
        bool changed = false;
        const size_t n = mesh.edges_size();
        for (size_t i = 0; i < n; ++i) {
            const Edge e(static_cast<IndexType>(i));
            if (!mesh.is_deleted(e) && visit(e))
                changed = true;
        }
        if (!changed)
            break;
    }
}

} // namespace pmp
