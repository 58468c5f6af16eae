// Topology edits that keep the per-corner texture coordinates ("h:tex")
// consistent, and the plane cut built on them. Only bisect marks the mesh's
// caches dirty; callers of the split functions do it after their edits.
#pragma once

#include "externals/geometry/mesh/mesh.h"

#include <utility>

namespace jgeom {

// The halfedges of f ending at va and at vb; invalid where that vertex is
// not a corner of f.
std::pair<pmp::Halfedge, pmp::Halfedge> findHalfedges(const Mesh &mesh, pmp::Face f, pmp::Vertex va, pmp::Vertex vb);

// A new vertex on e at t from vertex(e, 0) towards vertex(e, 1); returns the
// halfedge ending at it on the side of halfedge 2e + 1.
pmp::Halfedge splitEdge(Mesh &mesh, pmp::Edge e, float t);

// Fans f around a new vertex at its centroid, which it returns.
pmp::Vertex splitFaceAtCentroid(Mesh &mesh, pmp::Face f);

// Cuts f by a new edge from va to vb; returns the face beyond that edge, or
// the invalid face (and changes nothing) when either is not a corner of f.
pmp::Face splitFace(Mesh &mesh, pmp::Face f, pmp::Vertex va, pmp::Vertex vb);

// Cuts the mesh with the plane n · x = n · p and deletes what lies strictly
// on the side n points to. n is not normalised: its length scales the
// on-plane tolerance.
void bisect(Mesh &mesh, const jc::Vec3 &p, const jc::Vec3 &n);

} // namespace jgeom
