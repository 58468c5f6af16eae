// Areas, volume, centroids, the dual mesh, cotangent weights, the Laplace
// vector and point distances. Single precision unless noted.
#pragma once

#include "externals/geometry/pmp/surface_mesh.h"

namespace pmp {

Scalar triangle_area(const Point &p0, const Point &p1, const Point &p2);
Scalar face_area(const SurfaceMesh &mesh, Face f);
Scalar surface_area(const SurfaceMesh &mesh);
// The share of the two faces beside the edge: one n-th of each n-gon.
Scalar edge_area(const SurfaceMesh &mesh, Edge e);
// Despite the name, the barycentric share: one n-th of each incident n-gon.
Scalar voronoi_area(const SurfaceMesh &mesh, Vertex v);
// The mixed Voronoi area of a vertex of a triangle mesh.
Scalar voronoi_area_mixed(const SurfaceMesh &mesh, Vertex v);
// Throws InvalidInputException unless every face is a triangle.
Scalar volume(const SurfaceMesh &mesh);

Point centroid(const SurfaceMesh &mesh, Face f);
// Area-weighted mean of the face centroids (NaN without faces).
Point centroid(const SurfaceMesh &mesh);

// Replaces the mesh by its dual, only once every dual face was added.
void dual(SurfaceMesh &mesh);

// Sum of the two cotangents opposite the edge, in double, not halved.
double cotan_weight(const SurfaceMesh &mesh, Edge e);
Point laplace(const SurfaceMesh &mesh, Vertex v);

Scalar dist_point_line_segment(const Point &p, const Point &v0, const Point &v1, Point &nearest_point);
Scalar dist_point_triangle(const Point &p, const Point &v0, const Point &v1, const Point &v2, Point &nearest_point);

} // namespace pmp
