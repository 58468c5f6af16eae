// Working properties of the mesh functions. Adding a name the mesh already
// holds gives an invalid handle, which would then be written through: a
// "tmp:" name of the right type is taken over, anything else is refused
// before the caller changes the mesh. A guard removes each one on every
// way out, cancellation included.
#pragma once

#include "externals/geometry/pmp/algorithms/working_state.h"
#include "externals/geometry/pmp/surface_mesh.h"

#include <string>

namespace jgeom::detail {

enum class Element { Vertex, Halfedge, Edge, Face };

template <Element K, typename T> struct PropertyOf;
template <typename T> struct PropertyOf<Element::Vertex, T> { using type = pmp::VertexProperty<T>; };
template <typename T> struct PropertyOf<Element::Halfedge, T> { using type = pmp::HalfedgeProperty<T>; };
template <typename T> struct PropertyOf<Element::Edge, T> { using type = pmp::EdgeProperty<T>; };
template <typename T> struct PropertyOf<Element::Face, T> { using type = pmp::FaceProperty<T>; };
template <Element K, typename T> using PropertyType = typename PropertyOf<K, T>::type;

template <Element K> bool hasProperty(const pmp::SurfaceMesh &m, const std::string &name)
{
    if constexpr (K == Element::Vertex) return m.has_vertex_property(name);
    else if constexpr (K == Element::Halfedge) return m.has_halfedge_property(name);
    else if constexpr (K == Element::Edge) return m.has_edge_property(name);
    else return m.has_face_property(name);
}

template <Element K, typename T> PropertyType<K, T> getProperty(const pmp::SurfaceMesh &m, const std::string &name)
{
    if constexpr (K == Element::Vertex) return m.get_vertex_property<T>(name);
    else if constexpr (K == Element::Halfedge) return m.get_halfedge_property<T>(name);
    else if constexpr (K == Element::Edge) return m.get_edge_property<T>(name);
    else return m.get_face_property<T>(name);
}

template <Element K, typename T> PropertyType<K, T> addProperty(pmp::SurfaceMesh &m, const std::string &name, const T &t)
{
    if constexpr (K == Element::Vertex) return m.add_vertex_property<T>(name, t);
    else if constexpr (K == Element::Halfedge) return m.add_halfedge_property<T>(name, t);
    else if constexpr (K == Element::Edge) return m.add_edge_property<T>(name, t);
    else return m.add_face_property<T>(name, t);
}

template <typename T> void removeProperty(pmp::SurfaceMesh &m, pmp::VertexProperty<T> &p) { m.remove_vertex_property(p); }
template <typename T> void removeProperty(pmp::SurfaceMesh &m, pmp::HalfedgeProperty<T> &p) { m.remove_halfedge_property(p); }
template <typename T> void removeProperty(pmp::SurfaceMesh &m, pmp::EdgeProperty<T> &p) { m.remove_edge_property(p); }
template <typename T> void removeProperty(pmp::SurfaceMesh &m, pmp::FaceProperty<T> &p) { m.remove_face_property(p); }

// Throws unless the name is free, or (when reusable) held with type T.
template <Element K, typename T> void checkName(const pmp::SurfaceMesh &m, const char *function, const std::string &name, bool reusable)
{
    if (!hasProperty<K>(m, name))
        return;
    pmp::refuse_taken_name(function, !reusable || !getProperty<K, T>(m, name), name.c_str());
}

// The property under that name, added when missing; call checkName first.
template <Element K, typename T> PropertyType<K, T> takeProperty(pmp::SurfaceMesh &m, const std::string &name, const T &t = T())
{
    auto p = getProperty<K, T>(m, name);
    return p ? p : addProperty<K, T>(m, name, t);
}

// Removes the held property when it goes out of scope.
template <typename P> class PropertyGuard {
public:
    PropertyGuard(pmp::SurfaceMesh &mesh, P property) : mesh_(mesh), property_(property) {}
    PropertyGuard(const PropertyGuard &) = delete;
    PropertyGuard &operator=(const PropertyGuard &) = delete;
    ~PropertyGuard() { release(); }

    P &operator*() noexcept { return property_; }
    P *operator->() noexcept { return &property_; }
    void release()
    {
        if (property_)
            removeProperty(mesh_, property_);
    }

private:
    pmp::SurfaceMesh &mesh_;
    P property_;
};

} // namespace jgeom::detail
