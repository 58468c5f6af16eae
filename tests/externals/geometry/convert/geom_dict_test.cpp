// Meshes as geometry dictionaries and back: key orders of every record,
// "closed" and "topology", attribute presence, round trips of triangles,
// quads and long polygons, and every refusal of the reader.
#include "externals/geometry/convert/geom_dict.h"

#include "support/console_capture.h"
#include "support/kernel_fixture.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/object.h"
#include "zov/sysmem.h"
#include "zov/symbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using jutil::VdrGeom;

// Keys in order, values as written: numbers, symbols, [lists], {records}.
std::string render(t_dictionary *d);

// Calls itself for list elements and render for nested records, so one string covers a whole tree.
// An object that is not a dictionary is taken to be an atom array; do not pass other object kinds.
std::string renderAtom(const t_atom *a)
{
    char buf[64];
    switch (atom_gettype(a)) {
    case ATOM_LONG: return std::to_string(atom_getlong(a));
    // The trailing f keeps floats apart from integers: a float 1 gives "1f" and a long 1 gives
    // "1", so a value written with the wrong type shows up in the comparison.
    case ATOM_FLOAT: std::snprintf(buf, sizeof buf, "%gf", atom_getfloat(a)); return buf;
    case ATOM_SYMBOL: return atom_getsym(a)->s_name;
    case ATOM_OBJECT: {
        auto *o = static_cast<t_object *>(atom_getobj(a));
        if (object_classname(o) == gensym("dictionary"))
            return render(reinterpret_cast<t_dictionary *>(o));
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(o), &ac, &av);
        std::string s = "[";
        for (long i = 0; i < ac; ++i)
            s += (i ? " " : "") + renderAtom(av + i);
        return s + "]";
    }
    default: return "?";
    }
}

// Walks the keys in their stored order, which is what lets the tests check the order of writing.
// An empty dictionary gives "{}".
std::string render(t_dictionary *d)
{
    long n = 0;
    t_symbol **keys = nullptr;
    dictionary_getkeys_ordered(d, &n, &keys);
    std::string s = "{";
    for (long i = 0; i < n; ++i) {
        t_atom a;
        dictionary_getatom(d, keys[i], &a);
        s += std::string(i ? " " : "") + keys[i]->s_name + ":" + renderAtom(&a);
    }
    // The key array belongs to the caller once it is returned, while the symbols it points to do
    // not.
    if (keys)
        sysmem_freeptr(keys);
    return s + "}";
}

// One open face on vertices 0, 1 and 2. Its inner half-edges come out as 0, 2 and 4, with the
// boundary ones 1, 3 and 5 opposite them; the refusal rows and the two-sided face test rely on
// these numbers.
pmp::SurfaceMesh triangle()
{
    pmp::SurfaceMesh s;
    const auto a = s.add_vertex({0, 0, 0}), b = s.add_vertex({1, 0, 0}), c = s.add_vertex({0, 1, 0});
    s.add_triangle(a, b, c);
    return s;
}

// A closed regular n-gon fan of one polygon.
pmp::SurfaceMesh polygon(int n)
{
    pmp::SurfaceMesh s;
    std::vector<pmp::Vertex> ring;
    // Vertex i sits on the unit circle at i/n of a full turn, so the ring runs counter-clockwise.
    for (int i = 0; i < n; ++i)
        ring.push_back(s.add_vertex({std::cos(6.2831853f * i / n), std::sin(6.2831853f * i / n), 0}));
    s.add_face(ring);
    return s;
}

// Nine vertices numbered j * 3 + i and four quads. The first quad is 0, 1, 4, 3 and the last 4, 5,
// 8, 7. All run the same way round, so two neighbours cross their shared edge in opposite
// directions, as a half-edge mesh requires.
pmp::SurfaceMesh quadGrid()
{
    pmp::SurfaceMesh s;
    std::vector<pmp::Vertex> v;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            v.push_back(s.add_vertex({float(i), float(j), 0}));
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i)
            s.add_face({v[j * 3 + i], v[j * 3 + i + 1], v[(j + 1) * 3 + i + 1], v[(j + 1) * 3 + i]});
    return s;
}

// Fixture for both directions: written() turns a mesh into a dictionary, the setters and record()
// damage or extend it in place, and readError() reads it back. The dictionaries handed out stay
// owned by the fixture.
class GeomDictTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        zov_test::kernel_init();
        vidra_init();
    }
    void TearDown() override
    {
        for (t_dictionary *d : made_)
            object_free(d);
    }
    // The dictionary is put in made_ before it is filled, so TearDown frees it even when an
    // assertion ends the test early. Callers must not free it.
    t_dictionary *written(const pmp::SurfaceMesh &m, bool vertices = true)
    {
        t_dictionary *d = dictionary_new();
        made_.push_back(d);
        jutil::ToDict::buildDictFromMesh(m, d, vertices);
        return d;
    }
    // The first record of a list in d.
    static t_dictionary *record(t_dictionary *d, const char *list, long i)
    {
        // The result is the live record inside d, not a copy, so changing it changes what the
        // reader sees. An index past the end gives null.
        t_object *a = nullptr;
        dictionary_getatomarray(d, gensym(list), &a);
        long ac = 0;
        t_atom *av = nullptr;
        atomarray_getatoms(reinterpret_cast<t_atomarray *>(a), &ac, &av);
        return i < ac ? static_cast<t_dictionary *>(atom_getobj(av + i)) : nullptr;
    }
    // Removes the old entry and appends a new array, so a replaced key moves to the end of its
    // record. Tests also use it to add a key the record never had.
    static void setFloats(t_dictionary *r, const char *key, std::vector<double> values)
    {
        std::vector<t_atom> a(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            atom_setfloat(&a[i], values[i]);
        dictionary_deleteentry(r, gensym(key));
        dictionary_appendatomarray(r, gensym(key), reinterpret_cast<t_object *>(atomarray_new(long(a.size()), a.data())));
    }
    static void setLong(t_dictionary *r, const char *key, long v)
    {
        dictionary_deleteentry(r, gensym(key));
        dictionary_appendlong(r, gensym(key), v);
    }
    // Meant for refusals: the target starts empty and must still be empty afterwards, so a
    // successful read of a real mesh would return "ok" but fail the check on g.
    static std::string readError(t_dictionary *d)
    {
        VdrGeom g(nullptr);
        auto r = jutil::buildMeshFromDict(g, d);
        EXPECT_TRUE(g.isEmpty());
        return r ? std::string("ok") : r.error().message;
    }

    std::vector<t_dictionary *> made_;
};

TEST_F(GeomDictTest, triangle_writes_every_record_in_key_order)
{
    // Half-edges 2k and 2k+1 are opposites and make up edge k. The face cycle is 0, 2, 4 and the
    // boundary cycle 1, 5, 3, whose half-edges carry face -1. Each vertex lists its outgoing
    // half-edges: vertex 0 has 5 (to 2) and 0 (to 1).
    t_dictionary *d = written(triangle());
    const std::string halfedges =
        "[{to:1 from:0 next:2 prev:4 opposite:1 face:0} {to:0 from:1 next:5 prev:3 opposite:0 face:-1} "
        "{to:2 from:1 next:4 prev:0 opposite:3 face:0} {to:1 from:2 next:1 prev:5 opposite:2 face:-1} "
        "{to:0 from:2 next:0 prev:2 opposite:5 face:0} {to:2 from:0 next:3 prev:1 opposite:4 face:-1}]";
    const std::string expected = "{vertices_size:3 faces_size:1 halfedges_size:6 edges_size:3 closed:0 "
                                 "topology:triangles halfedges:" + halfedges +
                                 " edges:[{halfedges:[0 1]} {halfedges:[2 3]} {halfedges:[4 5]}]"
                                 " faces:[{halfedge:4}]"
                                 " vertices:[{halfedges:[5 0] faces:[0] point:[0f 0f 0f]}"
                                 " {halfedges:[1 2] faces:[0] point:[1f 0f 0f]}"
                                 " {halfedges:[3 4] faces:[0] point:[0f 1f 0f]}]}";
    EXPECT_EQ(render(d), expected);
    // The search text ends in a colon, so "vertices_size:" does not match it; what must be gone is
    // the list of vertex records.
    EXPECT_EQ(render(written(triangle(), false)).find("vertices:"), std::string::npos);
}

TEST_F(GeomDictTest, attributes_follow_property_creation_order)
{
    pmp::SurfaceMesh m = triangle();
    // The default value fills every element, so looking at record 0 is enough. The key is the
    // property name without its "h:", "f:" or "v:" prefix, and it follows the fixed keys of the
    // record.
    m.add_halfedge_property<pmp::TexCoord>("h:tex", pmp::TexCoord(0.5f, 0.25f));
    m.add_halfedge_property<pmp::Normal>("h:normal", pmp::Normal(0, 0, 1));
    m.add_face_property<float>("f:area", 0.5f);
    m.add_face_property<pmp::Normal>("f:normal", pmp::Normal(0, 0, 1));
    m.add_face_property<int>("f:centroid", 7); // another element type: not written
    m.add_vertex_property<float>("v:area", 2.0f);
    m.add_vertex_property<pmp::TexCoord>("v:tex", pmp::TexCoord(1, 0));
    t_dictionary *d = written(m);
    EXPECT_EQ(render(record(d, "halfedges", 0)),
              "{to:1 from:0 next:2 prev:4 opposite:1 face:0 tex:[0.5f 0.25f] normal:[0f 0f 1f]}");
    EXPECT_EQ(render(record(d, "faces", 0)), "{halfedge:4 area:0.5f normal:[0f 0f 1f]}");
    EXPECT_EQ(render(record(d, "vertices", 0)), "{halfedges:[5 0] faces:[0] point:[0f 0f 0f] area:2f tex:[1f 0f]}");
}

TEST_F(GeomDictTest, closed_and_topology)
{
    // A lone vertex is enough to make a mesh open, although it has no edge at all. The empty mesh
    // counts as closed, and a mesh without faces reports "triangles".
    pmp::SurfaceMesh isolated;
    isolated.add_vertex({0, 0, 0});
    pmp::SurfaceMesh mixed = quadGrid();
    // These three vertices are new, so the triangle is an island beside the grid and its only
    // effect on topology is to mix face sizes.
    const auto a = mixed.add_vertex({5, 5, 0}), b = mixed.add_vertex({6, 5, 0}), c = mixed.add_vertex({5, 6, 0});
    mixed.add_triangle(a, b, c);
    // A closed tetrahedron.
    pmp::SurfaceMesh tet;
    // The four faces are wound so that each of the six edges is used once in each direction. Edge
    // p-q, for example, runs q to p in the first face and p to q in the second. Turning one face
    // round would break this.
    const auto p = tet.add_vertex({0, 0, 0}), q = tet.add_vertex({1, 0, 0}), r = tet.add_vertex({0, 1, 0}),
               t = tet.add_vertex({0, 0, 1});
    tet.add_triangle(p, r, q);
    tet.add_triangle(p, q, t);
    tet.add_triangle(q, r, t);
    tet.add_triangle(r, p, t);
    struct {
        const char *what;
        pmp::SurfaceMesh mesh;
        long closed;
        const char *topology;
    } rows[] = {
        {"empty", pmp::SurfaceMesh(), 1, "triangles"},
        {"isolated vertex", isolated, 0, "triangles"},
        {"open triangle", triangle(), 0, "triangles"},
        {"tetrahedron", tet, 1, "triangles"},
        {"quads", quadGrid(), 0, "quads"},
        {"quads and a triangle", mixed, 0, "mix"},
    };
    for (auto &r : rows) {
        t_dictionary *d = written(r.mesh);
        // Both start at values no row expects, so a missing key fails the row instead of passing
        // by chance.
        t_atom_long closed = -1;
        t_symbol *topology = nullptr;
        dictionary_getlong(d, gensym("closed"), &closed);
        dictionary_getsym(d, gensym("topology"), &topology);
        EXPECT_EQ(closed, r.closed) << r.what;
        EXPECT_EQ(topology, gensym(r.topology)) << r.what;
    }
}

TEST_F(GeomDictTest, round_trips_keep_faces_and_corner_attributes)
{
    // Faces and sides are stated by hand, so the check does not depend on the source mesh alone.
    // Eleven sides is the longest face read back here.
    struct {
        const char *what;
        pmp::SurfaceMesh mesh;
        size_t faces;
        size_t sides;
    } rows[] = {{"triangle", triangle(), 1, 3}, {"quads", quadGrid(), 4, 4}, {"11-gon", polygon(11), 1, 11}};
    for (auto &r : rows) {
        VdrGeom g(nullptr);
        ASSERT_TRUE(jutil::buildMeshFromDict(g, written(r.mesh))) << r.what;
        const pmp::SurfaceMesh &s = g.tryGetMesh()->pmpMesh();
        EXPECT_EQ(s.n_vertices(), r.mesh.n_vertices()) << r.what;
        ASSERT_EQ(s.n_faces(), r.faces) << r.what;
        for (pmp::Face f : s.faces())
            EXPECT_EQ(s.valence(f), r.sides) << r.what;
        // The sources carry no corner attributes, so the reader must not create empty properties
        // for them.
        EXPECT_FALSE(s.has_halfedge_property("h:tex")) << r.what;
        EXPECT_FALSE(s.has_halfedge_property("h:normal")) << r.what;
    }
    // One side more than the accepted 11-gon. The dictionary itself is well formed; it is the
    // length of the face cycle that the reader refuses.
    EXPECT_EQ(readError(written(polygon(12))), "Invalid halfedge sequence");

    // Corner attributes land on the half-edge they were written from.
    pmp::SurfaceMesh m = quadGrid();
    // Each half-edge stores its own end points as (to, from), so the one from 0 to 1 holds (1, 0)
    // and its opposite (0, 1). The check can then be made on the rebuilt mesh without assuming
    // that half-edges keep their numbers; vertices must keep theirs.
    auto tex = m.add_halfedge_property<pmp::TexCoord>("h:tex");
    for (pmp::Halfedge h : m.halfedges())
        tex[h] = pmp::TexCoord(float(m.to_vertex(h).idx()), float(m.from_vertex(h).idx()));
    VdrGeom g(nullptr);
    ASSERT_TRUE(jutil::buildMeshFromDict(g, written(m)));
    const pmp::SurfaceMesh &s = g.tryGetMesh()->pmpMesh();
    auto back = s.get_halfedge_property<pmp::TexCoord>("h:tex");
    ASSERT_TRUE(back);
    // Visits half-edges through the faces, so boundary half-edges are left out of the comparison.
    for (pmp::Face f : s.faces())
        for (pmp::Halfedge h : s.halfedges(f)) {
            EXPECT_FLOAT_EQ(back[h][0], float(s.to_vertex(h).idx()));
            EXPECT_FLOAT_EQ(back[h][1], float(s.from_vertex(h).idx()));
        }
}

TEST_F(GeomDictTest, first_records_decide_attributes_and_points_use_three_numbers)
{
    t_dictionary *d = written(triangle());
    // Only record 0 gets a normal. That is enough for the property to exist on the whole mesh, and
    // records without the key are no error.
    setFloats(record(d, "halfedges", 0), "normal", {0, 0, 1});
    // Four numbers are accepted and the fourth is ignored: vertex 1 ends at (2, 3, 4), so its z is
    // 4. Fewer than three are refused, as the rows further down show.
    setFloats(record(d, "vertices", 1), "point", {2, 3, 4, 5});
    VdrGeom g(nullptr);
    ASSERT_TRUE(jutil::buildMeshFromDict(g, d));
    const pmp::SurfaceMesh &s = g.tryGetMesh()->pmpMesh();
    EXPECT_TRUE(s.has_halfedge_property("h:normal"));
    EXPECT_FALSE(s.has_halfedge_property("h:tex"));
    EXPECT_FLOAT_EQ(s.position(pmp::Vertex(1))[2], 4.0f);

    // A face normal fills every corner of its face.
    t_dictionary *f = written(triangle());
    // No half-edge record has a normal here, so the corner values checked below can come only from
    // the face record.
    setFloats(record(f, "faces", 0), "normal", {1, 0, 0});
    VdrGeom h(nullptr);
    ASSERT_TRUE(jutil::buildMeshFromDict(h, f));
    auto n = h.tryGetMesh()->pmpMesh().get_halfedge_property<pmp::Normal>("h:normal");
    ASSERT_TRUE(n);
    for (pmp::Halfedge he : h.tryGetMesh()->pmpMesh().halfedges(pmp::Face(0)))
        EXPECT_FLOAT_EQ(n[he][0], 1.0f);
}

TEST_F(GeomDictTest, geomlist_holds_exactly_one_dictionary)
{
    // Wraps count triangle dictionaries in a "geomlist" array. The outer dictionary alone goes
    // into made_; the inner ones are not listed there for freeing.
    auto outer = [&](int count) {
        t_dictionary *o = dictionary_new();
        made_.push_back(o);
        std::vector<t_atom> a(static_cast<size_t>(count));
        for (auto &x : a) {
            t_dictionary *inner = dictionary_new();
            jutil::ToDict::buildDictFromMesh(triangle(), inner, true);
            atom_setobj(&x, inner);
        }
        dictionary_appendatomarray(o, gensym("geomlist"),
                                   reinterpret_cast<t_object *>(atomarray_newflags(long(a.size()), a.data(), 1)));
        return o;
    };
    // Too many and none at all give the same message. With exactly one, the inner dictionary is
    // read as if it had been passed directly.
    EXPECT_EQ(readError(outer(2)), "Expected 1 object in geomlist");
    EXPECT_EQ(readError(outer(0)), "Expected 1 object in geomlist");
    VdrGeom g(nullptr);
    EXPECT_TRUE(jutil::buildMeshFromDict(g, outer(1)));
    EXPECT_EQ(g.kind(), jutil::geom_kind::surface);
}

TEST_F(GeomDictTest, reader_refusals_leave_the_target_unchanged)
{
    // Each row makes one change to a valid triangle dictionary and names the full message it must
    // cause, so rewording a message in the reader breaks its row. The range rows sit right at the
    // limits: with six half-edges, next 6 is the first bad index, and with three vertices, from 3
    // is.
    struct {
        const char *what;
        // A plain function pointer, so the lambdas cannot capture. They can still call record,
        // setFloats and setLong because those are static.
        void (*spoil)(t_dictionary *);
        const char *message;
    } rows[] = {
        {"no half-edges", [](t_dictionary *d) { dictionary_deleteentry(d, gensym("halfedges")); }, "No halfedges structure found"},
        {"no vertices", [](t_dictionary *d) { dictionary_deleteentry(d, gensym("vertices")); }, "No vertices structure found"},
        {"no faces", [](t_dictionary *d) { dictionary_deleteentry(d, gensym("faces")); }, "No faces structure found"},
        {"half-edges a dictionary",
         [](t_dictionary *d) {
             // The key is present but holds the wrong kind of value, which must be told apart from
             // a missing key.
             dictionary_deleteentry(d, gensym("halfedges"));
             dictionary_appenddictionary(d, gensym("halfedges"), reinterpret_cast<t_object *>(dictionary_new()));
         },
         "Expected atomarray, got dictionary"},
        {"face record 0 without halfedge", [](t_dictionary *d) { dictionary_deleteentry(record(d, "faces", 0), gensym("halfedge")); },
         "face[0]: Missing key halfedge"},
        {"face normal of 2", [](t_dictionary *d) { setFloats(record(d, "faces", 0), "normal", {1, 2}); },
         "face[0]: Expected normal to be array with 3 floats"},
        {"texcoord of 3", [](t_dictionary *d) { setFloats(record(d, "halfedges", 2), "tex", {1, 2, 3}); },
         "Expected texcoord to have 2 elements"},
        {"normal of 2", [](t_dictionary *d) { setFloats(record(d, "halfedges", 1), "normal", {1, 2}); },
         "Expected normal to have 3 elements"},
        {"vertex without point", [](t_dictionary *d) { dictionary_deleteentry(record(d, "vertices", 0), gensym("point")); },
         "verticess[0]: Missing key point, expected array"},
        {"vertex without half-edges",
         [](t_dictionary *d) { dictionary_deleteentry(record(d, "vertices", 2), gensym("halfedges")); },
         "verticess[2]: Missing key halfedge"},
        {"half-edge list of symbols",
         [](t_dictionary *d) {
             // The list has an element, so it is the type of that element that is refused.
             t_atom a;
             atom_setsym(&a, gensym("x"));
             t_dictionary *v = record(d, "vertices", 0);
             dictionary_deleteentry(v, gensym("halfedges"));
             dictionary_appendatomarray(v, gensym("halfedges"), reinterpret_cast<t_object *>(atomarray_new(1, &a)));
         },
         "Expected long"},
        {"point of symbols",
         [](t_dictionary *d) {
             // Three atoms, so the length is right and the refusal can come only from their type.
             t_atom a[3];
             for (auto &x : a)
                 atom_setsym(&x, gensym("x"));
             t_dictionary *v = record(d, "vertices", 0);
             dictionary_deleteentry(v, gensym("point"));
             dictionary_appendatomarray(v, gensym("point"), reinterpret_cast<t_object *>(atomarray_new(3, a)));
         },
         "Expected long or float"},
        {"point of two", [](t_dictionary *d) { setFloats(record(d, "vertices", 1), "point", {1, 2}); },
         "verticess[1]: point needs 3 numbers"},
        {"next out of range", [](t_dictionary *d) { setLong(record(d, "halfedges", 4), "next", 6); },
         "halfedges[4]: index out of range"},
        {"from negative", [](t_dictionary *d) { setLong(record(d, "halfedges", 0), "from", -1); },
         "halfedges[0]: index out of range"},
        {"from past the vertices", [](t_dictionary *d) { setLong(record(d, "halfedges", 3), "from", 3); },
         "halfedges[3]: index out of range"},
        {"face half-edge out of range", [](t_dictionary *d) { setLong(record(d, "faces", 0), "halfedge", 99); },
         "face[0]: index out of range"},
        {"empty faces",
         [](t_dictionary *d) {
             // The key exists with zero elements, a different refusal from the missing faces list
             // above.
             dictionary_deleteentry(d, gensym("faces"));
             dictionary_appendatomarray(d, gensym("faces"), reinterpret_cast<t_object *>(atomarray_new(0, nullptr)));
         },
         "Empty halfedges or faces list"},
        {"a list element not a record",
         [](t_dictionary *d) {
             // A number stands where a record is expected, so the reader has to check the
             // element's type before using it as a dictionary.
             t_atom a;
             atom_setlong(&a, 3);
             dictionary_deleteentry(d, gensym("faces"));
             dictionary_appendatomarray(d, gensym("faces"), reinterpret_cast<t_object *>(atomarray_new(1, &a)));
         },
         "face[0]: Expected object"},
    };
    for (const auto &r : rows) {
        // A fresh dictionary per row keeps the damage of one row out of the next.
        t_dictionary *d = written(triangle());
        r.spoil(d);
        EXPECT_EQ(readError(d), r.message) << r.what;
    }
    EXPECT_EQ(readError(nullptr), "Invalid dictionary input");
    // What the writer produces without vertices is therefore output only: it cannot be read back.
    EXPECT_EQ(readError(written(triangle(), false)), "No vertices structure found");
}

// The read as a whole succeeds. With next of half-edge 0 set to 4, the walk from the face's
// half-edge 4 goes 4, 0 and back to 4, which is two sides, so the face is dropped and the mesh
// ends with none.
TEST_F(GeomDictTest, a_two_sided_face_is_skipped_with_a_post)
{
    t_dictionary *d = written(triangle());
    // Face 0's cycle h4 → h0 → h2: short-cut h0 back to h4.
    setLong(record(d, "halfedges", 0), "next", 4);
    zov_test::console_capture console;
    VdrGeom g(nullptr);
    ASSERT_TRUE(jutil::buildMeshFromDict(g, d));
    EXPECT_EQ(g.tryGetMesh()->pmpMesh().n_faces(), 0u);
    // Comparing the whole list also shows that the skipped face is reported once and nothing else
    // is posted.
    EXPECT_EQ(console.texts(), std::vector<std::string>{"invalid face"});
}

} // namespace
