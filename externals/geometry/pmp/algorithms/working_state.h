// Library-private helpers of the long algorithms: the cancel poll and the
// check that an algorithm's working property names are still free.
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

} // namespace pmp
