/*
 * Writes a mesh into a dictionary as lists of records: half-edges, edges, faces and, on request,
 * vertices. A list is filled in a RecordList and then handed to the target dictionary together
 * with its records. Records refer to one another by the slot index of the element in the mesh.
 * Half-edge attributes come from two fixed properties, while face and vertex attributes are found
 * by listing the mesh's property names and picking the known ones.
 */
#include "externals/geometry/convert/geom_dict.h"

#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/symbol.h"

#include <string>

namespace jutil {

namespace {

struct DictSyms {
    t_symbol *vertices_size = gensym("vertices_size"), *faces_size = gensym("faces_size"),
             *halfedges_size = gensym("halfedges_size"), *edges_size = gensym("edges_size"),
             *closed = gensym("closed"), *topology = gensym("topology"), *halfedges = gensym("halfedges"),
             *edges = gensym("edges"), *faces = gensym("faces"), *vertices = gensym("vertices"), *to = gensym("to"),
             *from = gensym("from"), *next = gensym("next"), *prev = gensym("prev"), *opposite = gensym("opposite"),
             *face = gensym("face"), *tex = gensym("tex"), *normal = gensym("normal"), *halfedge = gensym("halfedge"),
             *triangles = gensym("triangles"), *quads = gensym("quads"), *mix = gensym("mix");
};

const DictSyms &syms()
{
    // Built on the first call, so gensym does not run while the library is still being loaded, and
    // the loops over records reuse the interned keys.
    static const DictSyms s;
    return s;
}

template <int N> void appendFloats(t_dictionary *d, t_symbol *key, const pmp::Matrix<float, N, 1> &v)
{
    t_atom a[N];
    for (int i = 0; i < N; ++i)
        atom_setfloat(&a[i], v[i]);
    dictionary_appendatomarray(d, key, reinterpret_cast<t_object *>(atomarray_new(N, a)));
}

void appendLongs(t_dictionary *d, t_symbol *key, const std::vector<t_atom> &atoms)
{
    dictionary_appendatomarray(
        d, key, reinterpret_cast<t_object *>(atomarray_new(long(atoms.size()), const_cast<t_atom *>(atoms.data()))));
}

// A list of records owns its dictionaries.
struct RecordList {
    std::vector<t_atom> atoms;
    t_dictionary *add()
    {
        t_dictionary *r = dictionary_new();
        atoms.emplace_back();
        atom_setobj(&atoms.back(), r);
        return r;
    }
    // Ownership passes here, through the owned flag. The vector would drop its atoms without
    // freeing the dictionaries, so a list filled with add() has to end in this call.
    void appendTo(t_dictionary *d, t_symbol *key)
    {
        t_atomarray *a = atomarray_newflags(long(atoms.size()), atoms.data(), ATOMARRAY_FLAG_OWNED);
        dictionary_appendatomarray(d, key, reinterpret_cast<t_object *>(a));
    }
};

// A mesh without faces keeps both flags true and reports triangles, which is tested first. One
// triangle beside one quad clears both flags, as does a lone pentagon, and gives mix.
t_symbol *topologyOf(const pmp::SurfaceMesh &mesh)
{
    bool allTriangles = true, allQuads = true;
    for (pmp::Face f : mesh.faces()) {
        const std::size_t n = mesh.valence(f);
        allTriangles = allTriangles && n == 3;
        allQuads = allQuads && n == 4;
    }
    return allTriangles ? syms().triangles : allQuads ? syms().quads : syms().mix;
}

// Property names without their prefix, in creation order.
template <typename Names> std::vector<std::pair<std::string, t_symbol *>> keyed(const Names &names, char prefix)
{
    // The full name is kept to fetch the property, the short one serves as dictionary key: f:area
    // becomes area. A bare prefix has no key left and is passed over.
    std::vector<std::pair<std::string, t_symbol *>> out;
    for (const std::string &n : names)
        if (n.size() > 2 && n[0] == prefix && n[1] == ':')
            out.emplace_back(n, gensym(n.c_str() + 2));
    return out;
}

} // namespace

// One half-edge per vertex is enough to test, because a border vertex keeps a border half-edge as
// its outgoing one. An isolated vertex has no valid half-edge and makes the mesh open; a mesh
// without vertices counts as closed.
bool ToDict::isClosed(const pmp::SurfaceMesh &mesh)
{
    for (pmp::Vertex v : mesh.vertices()) {
        const pmp::Halfedge h = mesh.halfedge(v);
        if (!h.is_valid() || !mesh.face(h).is_valid())
            return false;
    }
    return true;
}

void ToDict::buildDictFromMesh(const pmp::SurfaceMesh &mesh, t_dictionary *d, bool vertexDict)
{
    const DictSyms &s = syms();
    // These are slot counts, deleted slots included, so they bound the indices used below and may
    // exceed the number of records.
    dictionary_appendlong(d, s.vertices_size, t_atom_long(mesh.vertices_size()));
    dictionary_appendlong(d, s.faces_size, t_atom_long(mesh.faces_size()));
    dictionary_appendlong(d, s.halfedges_size, t_atom_long(mesh.halfedges_size()));
    dictionary_appendlong(d, s.edges_size, t_atom_long(mesh.edges_size()));
    dictionary_appendlong(d, s.closed, isClosed(mesh) ? 1 : 0);
    dictionary_appendsym(d, s.topology, topologyOf(mesh));

    const auto htex = mesh.get_halfedge_property<pmp::TexCoord>("h:tex");
    const auto hnormal = mesh.get_halfedge_property<pmp::Normal>("h:normal");
    RecordList halfedges;
    halfedges.atoms.reserve(mesh.n_halfedges());
    for (pmp::Halfedge h : mesh.halfedges()) {
        t_dictionary *r = halfedges.add();
        const pmp::Face f = mesh.face(h);
        dictionary_appendlong(r, s.to, mesh.to_vertex(h).idx());
        dictionary_appendlong(r, s.from, mesh.from_vertex(h).idx());
        dictionary_appendlong(r, s.next, mesh.next_halfedge(h).idx());
        dictionary_appendlong(r, s.prev, mesh.prev_halfedge(h).idx());
        dictionary_appendlong(r, s.opposite, mesh.opposite_halfedge(h).idx());
        // A border half-edge has no face; -1 cannot clash with a slot index.
        dictionary_appendlong(r, s.face, f.is_valid() ? t_atom_long(f.idx()) : -1);
        if (htex)
            appendFloats<2>(r, s.tex, htex[h]);
        if (hnormal)
            appendFloats<3>(r, s.normal, hnormal[h]);
    }
    halfedges.appendTo(d, s.halfedges);

    RecordList edges;
    for (pmp::Edge e : mesh.edges()) {
        std::vector<t_atom> pair(2);
        // Edge e consists of half-edges 2e and 2e + 1, so edge 3 lists [6, 7].
        atom_setlong(&pair[0], 2 * t_atom_long(e.idx()));
        atom_setlong(&pair[1], 2 * t_atom_long(e.idx()) + 1);
        appendLongs(edges.add(), s.halfedges, pair);
    }
    edges.appendTo(d, s.edges);

    const auto faceKeys = keyed(mesh.face_properties(), 'f');
    // Parallel to faceKeys: entry i is filled in at most one of the two lists. A name alone does
    // not tell the value type, so a property not named below leaves both handles empty and is
    // skipped when the records are written.
    std::vector<pmp::FaceProperty<pmp::Normal>> f3(faceKeys.size());
    std::vector<pmp::FaceProperty<float>> f1(faceKeys.size());
    for (std::size_t i = 0; i < faceKeys.size(); ++i) {
        if (faceKeys[i].first == "f:normal" || faceKeys[i].first == "f:centroid")
            f3[i] = mesh.get_face_property<pmp::Normal>(faceKeys[i].first);
        else if (faceKeys[i].first == "f:area")
            f1[i] = mesh.get_face_property<float>(faceKeys[i].first);
    }
    RecordList faces;
    for (pmp::Face f : mesh.faces()) {
        t_dictionary *r = faces.add();
        dictionary_appendlong(r, s.halfedge, mesh.halfedge(f).idx());
        for (std::size_t i = 0; i < faceKeys.size(); ++i) {
            if (f3[i])
                appendFloats<3>(r, faceKeys[i].second, f3[i][f]);
            else if (f1[i])
                dictionary_appendfloat(r, faceKeys[i].second, f1[i][f]);
        }
    }
    faces.appendTo(d, s.faces);

    // Without the rest the dictionary lacks the vertices key, and buildMeshFromDict refuses it.
    if (!vertexDict)
        return;
    const auto vertexKeys = keyed(mesh.vertex_properties(), 'v');
    // v:point can share this list with the normals since both are vectors of three floats. It is
    // written as point, the key the reader takes positions from.
    std::vector<pmp::VertexProperty<pmp::Normal>> v3(vertexKeys.size());
    std::vector<pmp::VertexProperty<pmp::TexCoord>> v2(vertexKeys.size());
    std::vector<pmp::VertexProperty<float>> v1(vertexKeys.size());
    for (std::size_t i = 0; i < vertexKeys.size(); ++i) {
        const std::string &n = vertexKeys[i].first;
        if (n == "v:normal" || n == "v:point")
            v3[i] = mesh.get_vertex_property<pmp::Normal>(n);
        else if (n == "v:tex")
            v2[i] = mesh.get_vertex_property<pmp::TexCoord>(n);
        else if (n == "v:area")
            v1[i] = mesh.get_vertex_property<float>(n);
    }
    RecordList vertices;
    std::vector<t_atom> around, faceAround;
    for (pmp::Vertex v : mesh.vertices()) {
        t_dictionary *r = vertices.add();
        around.clear();
        faceAround.clear();
        const pmp::Halfedge start = mesh.halfedge(v);
        if (start.is_valid()) {
            pmp::Halfedge h = start;
            do {
                around.emplace_back();
                atom_setlong(&around.back(), h.idx());
                if (mesh.face(h).is_valid()) {
                    faceAround.emplace_back();
                    atom_setlong(&faceAround.back(), mesh.face(h).idx());
                }
                // The previous half-edge ends in v, so its opposite is the next one leaving v. A
                // vertex with four outgoing half-edges, one of them on the border, gets four
                // entries in halfedges and three in faces. The size test stops the walk after
                // halfedges_size + 1 entries if the links do not lead back to start.
                h = mesh.opposite_halfedge(mesh.prev_halfedge(h));
            } while (h != start && around.size() <= mesh.halfedges_size());
        }
        appendLongs(r, s.halfedges, around);
        appendLongs(r, s.faces, faceAround);
        for (std::size_t i = 0; i < vertexKeys.size(); ++i) {
            if (v3[i])
                appendFloats<3>(r, vertexKeys[i].second, v3[i][v]);
            else if (v2[i])
                appendFloats<2>(r, vertexKeys[i].second, v2[i][v]);
            else if (v1[i])
                dictionary_appendfloat(r, vertexKeys[i].second, v1[i][v]);
        }
    }
    vertices.appendTo(d, s.vertices);
}

} // namespace jutil
