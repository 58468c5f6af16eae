/*
 * Checks how normals are detected on a mesh and how exceptions thrown by a modifier become error
 * results. Both tests run small tables of lambdas through the function under test.
 */
#include "externals/geometry/mesh/mesh_checks.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

TEST(MeshChecks, normals_are_found_by_name_on_any_element_kind)
{
    struct {
        const char *what;
        // A plain function pointer is enough since no row's lambda captures anything.
        void (*add)(pmp::SurfaceMesh &);
        bool has;
    } rows[] = {
        {"none", [](pmp::SurfaceMesh &) {}, false},
        {"corner", [](pmp::SurfaceMesh &m) { m.add_halfedge_property<pmp::Normal>("h:normal"); }, true},
        {"vertex", [](pmp::SurfaceMesh &m) { m.add_vertex_property<pmp::Normal>("v:normal"); }, true},
        {"face, other type", [](pmp::SurfaceMesh &m) { m.add_face_property<int>("f:normal"); }, true},
        {"wrong kind", [](pmp::SurfaceMesh &m) { m.add_edge_property<pmp::Normal>("e:normal"); }, false},
        {"other name", [](pmp::SurfaceMesh &m) { m.add_vertex_property<pmp::Normal>("v:normals"); }, false},
    };
    // The name and element kind decide, not the value type: an int "f:normal" counts, an edge
    // "e:normal" does not.
    for (const auto &r : rows) {
        jgeom::Mesh mesh;
        r.add(mesh.pmpMesh());
        EXPECT_EQ(jutil::vdr_geometry_pmpmesh_hasnormals(mesh), r.has) << r.what;
    }
}

TEST(MeshChecks, protect_modifier_turns_exceptions_into_errors)
{
    const jc::Result<void> ok = jutil::protectModifier([]() -> jc::Result<void> { return {}; });
    EXPECT_TRUE(ok.ok());
    // The text ends in "5%" to show that the message is passed on literally and not read as a
    // format string.
    const jc::Result<void> invalid = jutil::protectModifier(
        []() -> jc::Result<void> { throw pmp::InvalidInputException("dual: Vertex with fewer than three faces. 5%"); });
    ASSERT_FALSE(invalid.ok());
    EXPECT_EQ(invalid.error().message, "dual: Vertex with fewer than three faces. 5%");
    EXPECT_EQ(invalid.error().location.function, "protectModifier");
    // The unary plus turns each lambda into a function pointer, giving the list one common type.
    // Even a thrown int must be caught.
    for (auto thrower : {+[]() -> jc::Result<void> { throw std::runtime_error("x"); },
                         +[]() -> jc::Result<void> { throw pmp::TopologyException("SurfaceMesh::add_face: Complex edge."); },
                         +[]() -> jc::Result<void> { throw 3; }}) {
        const jc::Result<void> r = jutil::protectModifier(thrower);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message, "Unknown geometry exception");
    }
}

} // namespace
