// In-place deformers and the smoothing-free subdivision. All but
// simpleSubdivide mark the mesh's caches dirty; simpleSubdivide moves no
// vertex and marks only the hierarchy (when it did anything).
#pragma once

#include "externals/geometry/mesh/mesh.h"

#include <cstdint>
#include <optional>

namespace jgeom {

// Each level splits every edge at its middle, then cuts every former
// triangle into four and every other face into quads around its centroid.
// Throws pmp::MeshOperationInterrupted when the cancel flag is raised.
void simpleSubdivide(Mesh &mesh, std::uint32_t levels);

// Splits every face at its centroid and moves the centre along the face normal.
void dimples(Mesh &mesh, float offset);

// Moves vertices along d (not normalised: its length scales the wave) by a
// sine of the x coordinate, or of the coordinate along a row turned by
// rotation (radians) about d, or of the distance from the axis when radial.
void waves(Mesh &mesh, const jc::Vec3 &direction, float frequency, float amplitude, float phase, float falloff,
    bool radial, std::optional<jc::Vec3> center, float rotation);

// Turns vertices between start and end about that line by an angle (degrees)
// growing from 0 at start to the full angle at end.
void twist(Mesh &mesh, const jc::Vec3 &start, const jc::Vec3 &end, float angle);
// The same along a unit axis through the bounding box's centre.
void twist(Mesh &mesh, const jc::Vec3 &axis, float angle);
void twistX(Mesh &mesh, float angle);
void twistY(Mesh &mesh, float angle);
// From the box's +z face to its -z face.
void twistZ(Mesh &mesh, float angle);

// Centres the mesh on the origin, its largest extent spanning -1 to 1.
void normalize(Mesh &mesh);

} // namespace jgeom
