// Geometry operators: the base classes, the engine class they become and
// the method adapters the engine calls. Operators report failure as error
// results; nothing thrown crosses an engine method call.
#pragma once

#include "externals/geometry/mesh/mesh_checks.h"
#include "externals/geometry/util/result.h"
#include "externals/geometry/value/geom_kind.h"
#include "externals/geometry/value/vdr_geom.h"
#include "externals/geometry/value/vdr_geometry_class.h"
#include "externals/geometry/value/vdr_object_wrapper.h"
#include "zov/symbol.h"

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

namespace jutil {

struct NoGeomOpAttrs {};

class BasicGeomOp {
public:
    virtual ~BasicGeomOp() = default;
    // Works on the geometry in place.
    virtual jc::Result<void> compute(VdrGeom &) { return {}; }
    virtual GeomKind acceptedKinds() const = 0;
};

// Made by an operator's engine class; the interface is made with it and
// freed by the operator's destructor.
void *geomInterfaceNew(void *owner);
// The filter operators put on their own attributes: any set marks dirty.
t_zov_err vdr_geom_interface_attr_filter(void *x, void *attr, long ac, t_atom *av);

template <typename OpT, typename Attr> class GeomOp : public BasicGeomOp {
public:
    using Wrapper = VdrObjectWrapper<OpT, Attr>;

    explicit GeomOp(Wrapper *w) : wrapper_(w), iface_(w->iface), snapshot_(w->attrs) {}
    ~GeomOp() override
    {
        if (wrapper_->iface)
            vdr_object_free(wrapper_->iface);
        wrapper_->iface = nullptr;
    }

    // Main thread only: compute may run elsewhere and reads only this copy.
    void cacheAttrState()
    {
        iface_ = wrapper_->iface;
        snapshot_ = wrapper_->attrs;
    }
    const Attr &attrs() const noexcept { return snapshot_; }
    Wrapper *wrapper() const noexcept { return wrapper_; }
    void *iface() const noexcept { return iface_; }

protected:
    Wrapper *wrapper_;
    void *iface_;
    Attr snapshot_;
};

namespace detail {

template <typename Wrapper> t_class *&classOf()
{
    static t_class *c = nullptr;
    return c;
}

// The constructor: (engine class name, argument count, atoms) when the
// operator's init takes them, else nothing.
template <typename Wrapper> void *newImpl(t_symbol *name, void *ac, t_atom *av)
{
    using OpT = std::remove_pointer_t<decltype(Wrapper::op)>;
    auto *x = static_cast<Wrapper *>(vdr_object_alloc(classOf<Wrapper>()));
    if (!x)
        return nullptr;
    x->iface = nullptr;
    new (&x->attrs) decltype(Wrapper::attrs)();
    x->op = new OpT(x);
    x->iface = geomInterfaceNew(x);
    x->op->cacheAttrState();
    jc::Result<void> r;
    if constexpr (requires(OpT &o) { o.init(name, 0L, av); })
        r = x->op->init(name, long(reinterpret_cast<std::intptr_t>(ac)), av);
    else if constexpr (requires(OpT &o) { o.init(); })
        r = x->op->init();
    if (!r)
        vdr_object_error(x, "%s", r.error().message.c_str());
    return x;
}

template <typename Wrapper> void vdrObjectWrapperFreeImpl(Wrapper *x)
{
    delete std::exchange(x->op, nullptr);
    using A = decltype(Wrapper::attrs);
    x->attrs.~A();
}

template <typename Wrapper> void vdrGeomOpWrapperCacheAttrStateImpl(Wrapper *x) { x->op->cacheAttrState(); }

template <typename Wrapper> void vdrGeomOpWrapperComputeImpl(Wrapper *x, t_symbol *name)
{
    VdrGeom *g = geometryOf(name);
    if (!g)
        return;
    jc::Result<void> r = x->op->compute(*g);
    // The message is text, never a format.
    if (!r)
        vdr_object_error(x, "%s", r.error().message.c_str());
}

template <typename Wrapper> void *vdrGeomOpWrapperAcceptedKindsImpl(Wrapper *x)
{
    return reinterpret_cast<void *>(std::intptr_t(x->op->acceptedKinds()));
}

template <typename Wrapper> void *vdrGeomOpWrapperAcceptsImpl(Wrapper *x, void *kind)
{
    const auto k = GeomKind(reinterpret_cast<std::intptr_t>(kind));
    return reinterpret_cast<void *>(std::intptr_t((k & ~x->op->acceptedKinds()) == 0));
}

} // namespace detail

// The engine class of an operator, not yet registered: the interface
// attached, the adapters added (compute unless withCompute is false). The
// caller adds its own attributes and methods, then vdr_class_register.
template <typename OpT, typename Attr> void *geomOpClassNew(const char *name, bool withCompute = true)
{
    using W = VdrObjectWrapper<OpT, Attr>;
    void *c = vdr_class_new(name, toMethod(detail::newImpl<W>), toMethod(detail::vdrObjectWrapperFreeImpl<W>),
                            sizeof(W), VDR_METHOD_PRIVATE, 0);
    detail::classOf<W>() = static_cast<t_class *>(c);
    vdr_class_addinterface(c, vdr_class_findbyname(gensym("vdr_geom_interface")), long(offsetof(W, iface)), 0);
    vdr_class_addmethod(c, toMethod(detail::vdrGeomOpWrapperCacheAttrStateImpl<W>), "cache_attr_state",
                        VDR_METHOD_PRIVATE, 0);
    if (withCompute)
        vdr_class_addmethod(c, toMethod(detail::vdrGeomOpWrapperComputeImpl<W>), "compute", VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, toMethod(detail::vdrGeomOpWrapperAcceptedKindsImpl<W>), "accepted_kinds",
                        VDR_METHOD_PRIVATE, 0);
    vdr_class_addmethod(c, toMethod(detail::vdrGeomOpWrapperAcceptsImpl<W>), "accepts", VDR_METHOD_PRIVATE, 0);
    return c;
}

} // namespace jutil
