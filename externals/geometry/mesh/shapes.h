// The primitive meshes. Vertex, face and corner orders are part of each
// result: the operators downstream receive the meshes exactly as built.
// With the flag, texture coordinates go per corner into "h:tex" and nothing
// else is added. Arguments below a shape's least values are raised to them.
#pragma once

#include "externals/geometry/mesh/mesh.h"

#include <cstdint>

namespace jgeom {

// w segments around the y axis (at least 3), b rings from pole to pole (at least 2).
Mesh uvSphere(std::uint32_t w, std::uint32_t b, bool texCoords);
Mesh icosahedron(bool texCoords);
// The icosahedron subdivided level - 1 times, on the unit sphere.
Mesh icosphere(std::uint32_t level, bool texCoords);
// From (-1, -1, -1) to (1, 1, 1).
Mesh cube(bool texCoords);
// n × n quads from (-1, 0, -1) to (1, 0, 1), facing +y.
Mesh plane(std::uint32_t n, bool texCoords);
// Axis y, centred on the origin; n at least 3.
Mesh cylinder(std::uint64_t n, float radius, float height, bool texCoords);
Mesh cone(std::uint64_t n, float radius, float height, bool texCoords);
// Axis y; b tube segments and m ring segments, each at least 3.
Mesh torus(std::uint32_t b, std::uint32_t m, float radius, float thickness, bool texCoords);
// Half a ring (b at least 3, m at least 2 vertices along it) closed by two end faces.
Mesh halfTorus(std::uint32_t b, std::uint32_t m, float radius, float thickness, bool texCoords);

} // namespace jgeom
