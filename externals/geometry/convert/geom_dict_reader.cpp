/*
 * Rebuilds a half-edge mesh from nested dictionaries. buildMeshFromDict finds the three record
 * lists, the fromAtomArray readers turn them into plain structs through readRecords, checkIndices
 * bounds the indices, and only then are the faces walked and added to a new mesh. Failures travel
 * as jc::Result values with a source location, and the first one ends the whole read. Connectivity
 * is not copied from the records: a face's loop of corners goes to add_face, which links the
 * half-edges anew.
 */
#include "externals/geometry/convert/geom_dict.h"

#include "externals/geometry/pmp/exceptions.h"
#include "zov/atom.h"
#include "zov/atomarray.h"
#include "zov/class.h"
#include "zov/post.h"
#include "zov/symbol.h"

namespace jutil {

namespace {

jc::source_location here(const char *function, std::uint32_t line)
{
    return {line, 0, "geometry/vdr.geom.togeom", function};
}
// A macro, because __func__ and __LINE__ have to expand at the failing check; inside a function
// they would name that function instead.
#define DICT_ERROR(...) jc::makeError(here(__func__, __LINE__), __VA_ARGS__)

// Class names are interned symbols, so comparing pointers is enough. A null object has no class,
// so callers can pass in a failed lookup.
bool isClass(t_object *o, const char *name) { return o && object_classname(o) == gensym(name); }

// The atoms of an array object, or none.
std::pair<long, t_atom *> atomsOf(t_object *array)
{
    long ac = 0;
    t_atom *av = nullptr;
    atomarray_getatoms(reinterpret_cast<t_atomarray *>(array), &ac, &av);
    return {ac, av};
}

// The atom array under key, or null when the key holds anything else.
t_object *arrayAt(t_dictionary *d, const char *key)
{
    t_object *o = nullptr;
    // Callers see no difference between a missing key and one of the wrong type: a tex entry
    // holding a symbol reads as no texture coordinate, not as an error.
    if (dictionary_getatomarray(d, gensym(key), &o) != ERR_NONE || !isClass(o, "atomarray"))
        return nullptr;
    return o;
}

// The lookup's status is dropped, so a missing key raises no error here. Where the key is
// required, as halfedge is, the caller tests dictionary_hasentry first.
std::int64_t longAt(t_dictionary *d, const char *key)
{
    t_atom_long v = 0;
    dictionary_getlong(d, gensym(key), &v);
    return v;
}

// Precondition: the array holds at least N atoms. The loop runs to N without looking at the count,
// so callers compare it with 2 or 3 first.
template <std::size_t N> jc::Result<std::optional<std::array<float, N>>> floatsAt(t_object *array)
{
    std::array<float, N> out{};
    auto [ac, av] = atomsOf(array);
    for (std::size_t i = 0; i < N; ++i) {
        auto f = safeAtomToFloat(av + i);
        if (!f)
            return f.error();
        out[i] = f.value();
    }
    return std::optional<std::array<float, N>>(out);
}

// Element i of a record list as a dictionary.
template <typename Record, typename ReadOne>
jc::Result<std::vector<Record>> readRecords(t_object *array, const char *label, ReadOne readOne)
{
    auto [ac, av] = atomsOf(array);
    std::vector<Record> out;
    out.reserve(std::size_t(ac));
    for (long i = 0; i < ac; ++i) {
        // The type is tested before the object is fetched, and the class before the cast below, so
        // a number in the list ends as an error with its index.
        t_object *o = atom_gettype(av + i) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(av + i)) : nullptr;
        if (!isClass(o, "dictionary"))
            return DICT_ERROR("{}[{}]: Expected object", label, i);
        auto r = readOne(reinterpret_cast<t_dictionary *>(o), label, i);
        if (!r)
            return r.error();
        out.push_back(std::move(r.value()));
    }
    return out;
}

} // namespace

jc::Result<t_object *> safeCastToAtomArray(t_object *o)
{
    if (!isClass(o, "atomarray"))
        return DICT_ERROR("Expected atomarray, got {}", o ? object_classname(o)->s_name : "nothing");
    return o;
}

// Floats are refused, not truncated, because the result is a half-edge index: 3 passes, 3.0 is an
// error.
jc::Result<std::int64_t> safeAtomToLong(const t_atom *a)
{
    if (atom_gettype(a) != ATOM_LONG)
        return DICT_ERROR("Expected long");
    return std::int64_t(atom_getlong(a));
}

jc::Result<float> safeAtomToFloat(const t_atom *a)
{
    if (atom_gettype(a) == ATOM_FLOAT)
        return float(atom_getfloat(a));
    if (atom_gettype(a) == ATOM_LONG)
        return float(atom_getlong(a));
    return DICT_ERROR("Expected long or float");
}

jc::Result<std::vector<HalfEdgeJSON>> HalfEdgeJSON::fromAtomArray(t_object *array)
{
    return readRecords<HalfEdgeJSON>(array, "halfedges", [](t_dictionary *d, const char *, long) -> jc::Result<HalfEdgeJSON> {
        HalfEdgeJSON r;
        r.face = longAt(d, "face");
        r.to = longAt(d, "to");
        r.from = longAt(d, "from");
        r.next = longAt(d, "next");
        longAt(d, "prev");
        r.opposite = longAt(d, "opposite");
        if (t_object *tex = arrayAt(d, "tex")) {
            if (atomsOf(tex).first != 2)
                return DICT_ERROR("Expected texcoord to have 2 elements");
            auto v = floatsAt<2>(tex);
            if (!v)
                return v.error();
            r.tex = v.value();
        }
        if (t_object *normal = arrayAt(d, "normal")) {
            if (atomsOf(normal).first != 3)
                return DICT_ERROR("Expected normal to have 3 elements");
            auto v = floatsAt<3>(normal);
            if (!v)
                return v.error();
            r.normal = v.value();
        }
        return r;
    });
}

jc::Result<std::vector<FaceJSON>> FaceJSON::fromAtomArray(t_object *array)
{
    return readRecords<FaceJSON>(array, "face", [](t_dictionary *d, const char *label, long i) -> jc::Result<FaceJSON> {
        FaceJSON r;
        if (!dictionary_hasentry(d, gensym("halfedge")))
            return DICT_ERROR("{}[{}]: Missing key halfedge", label, i);
        r.halfedge = longAt(d, "halfedge");
        if (t_object *normal = arrayAt(d, "normal")) {
            if (atomsOf(normal).first != 3)
                return DICT_ERROR("{}[{}]: Expected normal to be array with 3 floats", label, i);
            auto v = floatsAt<3>(normal);
            if (!v)
                return v.error();
            r.normal = v.value();
        }
        return r;
    });
}

jc::Result<std::vector<VertexJSON>> VertexJSON::fromAtomArray(t_object *array)
{
    return readRecords<VertexJSON>(array, "verticess", [](t_dictionary *d, const char *label, long i) -> jc::Result<VertexJSON> {
        VertexJSON r;
        // Two spellings are accepted: a list such as halfedges [4, 9], or a single halfedge 4,
        // which becomes the list [4]. The list wins when both are there, and it may be empty.
        if (t_object *hs = arrayAt(d, "halfedges")) {
            auto [ac, av] = atomsOf(hs);
            if (ac > 0 && !av)
                return DICT_ERROR("{}[{}]: Expected key halfedges to be array", label, i);
            for (long k = 0; k < ac; ++k) {
                auto h = safeAtomToLong(av + k);
                if (!h)
                    return h.error();
                r.halfedges.push_back(h.value());
            }
        } else {
            if (!dictionary_hasentry(d, gensym("halfedge")))
                return DICT_ERROR("{}[{}]: Missing key halfedge", label, i);
            r.halfedges.push_back(longAt(d, "halfedge"));
        }
        t_object *point = arrayAt(d, "point");
        if (!point)
            return DICT_ERROR("{}[{}]: Missing key point, expected array", label, i);
        auto [ac, av] = atomsOf(point);
        if (ac > 0 && !av)
            return DICT_ERROR("{}[{}]: Expected key atoms to be array", label, i);
        for (long k = 0; k < ac; ++k) {
            auto f = safeAtomToFloat(av + k);
            if (!f)
                return f.error();
            r.point.push_back(f.value());
        }
        // Fewer numbers would leave the position undefined.
        if (r.point.size() < 3)
            return DICT_ERROR("{}[{}]: point needs 3 numbers", label, i);
        return r;
    });
}

namespace {

// Every index the build follows must name a record.
jc::Result<void> checkIndices(const std::vector<HalfEdgeJSON> &hs, const std::vector<FaceJSON> &fs, std::size_t nv)
{
    // With no records n is 0 and no index passes, so an empty vertex list is refused at the first
    // half-edge. The fields to, opposite and face go unchecked because the build does not read
    // them; face may well be -1, which the writer stores for a border half-edge.
    const auto inside = [](std::int64_t i, std::size_t n) { return i >= 0 && std::uint64_t(i) < n; };
    for (std::size_t i = 0; i < fs.size(); ++i)
        if (!inside(fs[i].halfedge, hs.size()))
            return DICT_ERROR("{}[{}]: index out of range", "face", i);
    for (std::size_t i = 0; i < hs.size(); ++i)
        if (!inside(hs[i].from, nv) || !inside(hs[i].next, hs.size()))
            return DICT_ERROR("{}[{}]: index out of range", "halfedges", i);
    return {};
}

} // namespace

jc::Result<void> buildMeshFromDict(VdrGeom &target, t_dictionary *d)
{
    if (!d)
        return DICT_ERROR("Invalid dictionary input");
    // An output dictionary, as ToDictOp publishes, is unwrapped to its single entry. Without a
    // geomlist array, d is taken as the geometry dictionary itself.
    if (t_object *list = arrayAt(d, "geomlist")) {
        auto [ac, av] = atomsOf(list);
        t_object *o = ac == 1 && atom_gettype(av) == ATOM_OBJECT ? static_cast<t_object *>(atom_getobj(av)) : nullptr;
        if (!isClass(o, "dictionary"))
            return DICT_ERROR("Expected 1 object in geomlist");
        d = reinterpret_cast<t_dictionary *>(o);
    }
    t_object *hobj = nullptr, *fobj = nullptr, *vobj = nullptr;
    if (dictionary_getobject(d, gensym("halfedges"), &hobj) != ERR_NONE || !hobj)
        return DICT_ERROR("No halfedges structure found");
    if (dictionary_getobject(d, gensym("vertices"), &vobj) != ERR_NONE || !vobj)
        return DICT_ERROR("No vertices structure found");
    if (dictionary_getobject(d, gensym("faces"), &fobj) != ERR_NONE || !fobj)
        return DICT_ERROR("No faces structure found");
    auto harray = safeCastToAtomArray(hobj);
    if (!harray)
        return harray.error();
    for (t_object *o : {fobj, vobj}) {
        auto a = safeCastToAtomArray(o);
        if (!a)
            return a.error();
    }
    auto hs = HalfEdgeJSON::fromAtomArray(harray.value());
    if (!hs)
        return hs.error();
    auto fs = FaceJSON::fromAtomArray(fobj);
    if (!fs)
        return fs.error();
    auto vs = VertexJSON::fromAtomArray(vobj);
    if (!vs)
        return vs.error();
    const std::vector<HalfEdgeJSON> &H = hs.value();
    const std::vector<FaceJSON> &F = fs.value();
    const std::vector<VertexJSON> &V = vs.value();
    // The first records decide which attributes exist.
    if (H.empty() || F.empty())
        return DICT_ERROR("Empty halfedges or faces list");
    if (auto r = checkIndices(H, F, V.size()); !r)
        return r;

    try {
        jgeom::Mesh result;
        pmp::SurfaceMesh &mesh = result.pmpMesh();
        // Both properties are created up front, since the face loop writes through these handles;
        // one that turns out unused is removed after the loop.
        auto htex = mesh.halfedge_property<pmp::TexCoord>("h:tex");
        auto hnormal = mesh.halfedge_property<pmp::Normal>("h:normal");
        mesh.reserve(V.size(), H.size() / 2, F.size());
        // If the first record lacks an attribute, later records that carry it have it ignored. If
        // the first has it, later ones without it get zeros.
        const bool hasTex = H.front().tex.has_value(), hasHNormal = H.front().normal.has_value();
        const bool hasFNormal = F.front().normal.has_value();
        // Vertices go in by list order, so vertex i of the new mesh is record i and the from
        // indices can be used as they stand.
        for (const VertexJSON &v : V)
            mesh.add_vertex(pmp::Point(v.point[0], v.point[1], v.point[2]));
        std::vector<pmp::Vertex> ring;
        std::vector<std::int64_t> corners;
        for (const FaceJSON &f : F) {
            ring.clear();
            corners.clear();
            // Follows next from the face's half-edge and collects the start vertex of each corner.
            // If next leads from 0 to 1 to 2 and back to 0, with from 5, 6 and 7, ring becomes [5,
            // 6, 7] and corners [0, 1, 2].
            std::int64_t h = f.halfedge;
            int steps = 0;
            do {
                ring.push_back(pmp::Vertex(pmp::IndexType(H[std::size_t(h)].from)));
                if (hasTex || hasHNormal)
                    corners.push_back(h);
                // checkIndices proves that next is in range, not that the chain returns: 0, 1, 2,
                // 1, 2 and so on would never end. The count is tested before the loop condition,
                // so 11 corners pass and a twelfth is an error even if it would close the face.
                if (++steps == 12)
                    return DICT_ERROR("Invalid halfedge sequence");
                h = H[std::size_t(h)].next;
            } while (h != f.halfedge);
            // One or two corners cannot form a face. Such a record is skipped with a post, and the
            // rest of the dictionary is still built.
            if (ring.size() < 3) {
                post("invalid face");
                continue;
            }
            const pmp::Face nf = mesh.add_face(ring);
            if (!nf.is_valid())
                return DICT_ERROR("Invalid face in dictionary");
            if (!hasTex && !hasHNormal && !hasFNormal)
                continue;
            // add_face leaves the face on the half-edge that ends in ring[0]. Its successor starts
            // there, so he and corners[i] stay on the same corner throughout the loop.
            pmp::Halfedge he = mesh.next_halfedge(mesh.halfedge(nf));
            for (std::size_t i = 0; i < ring.size(); ++i, he = mesh.next_halfedge(he)) {
                if (hasTex) {
                    const auto &t = H[std::size_t(corners[i])].tex;
                    htex[he] = t ? pmp::TexCoord((*t)[0], (*t)[1]) : pmp::TexCoord(0, 0);
                }
                if (hasHNormal) {
                    const auto &n = H[std::size_t(corners[i])].normal;
                    hnormal[he] = n ? pmp::Normal((*n)[0], (*n)[1], (*n)[2]) : pmp::Normal(0, 0, 0);
                } else if (hasFNormal) {
                    // A face normal is spread over the corners, but only when the half-edges carry
                    // none. A triangle with normal (0, 0, 1) gives that value to its three
                    // half-edges.
                    hnormal[he] = f.normal ? pmp::Normal((*f.normal)[0], (*f.normal)[1], (*f.normal)[2])
                                           : pmp::Normal(0, 0, 0);
                }
            }
        }
        if (!hasTex)
            mesh.remove_halfedge_property(htex);
        if (!hasHNormal && !hasFNormal)
            mesh.remove_halfedge_property(hnormal);
        target.setMesh(result);
    } catch (const pmp::TopologyException &e) {
        // add_face throws when a face would make the surface non-manifold; the message becomes the
        // error text.
        return DICT_ERROR("{}", e.what());
    } catch (...) {
        return DICT_ERROR("Unknown exception");
    }
    return {};
}

} // namespace jutil
