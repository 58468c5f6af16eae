// A test operator: moves every vertex of a surface along x by its attribute
// `by`, counting its computes and noting each `by` it computed with. A
// negative `by` fails with a text holding a percent sign; an init whose
// first argument is "fail" fails likewise. Kinds picks what it accepts.
#pragma once

#include "externals/geometry/interface/geom_interface.h"
#include "externals/geometry/value/geom_op.h"
#include "zov/atom.h"
#include "zov/symbol.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zov_test {

inline std::atomic<int> shift_computes{0};
inline std::vector<std::string> shift_order;

struct ShiftAttrs {
    double by = 1.0;
};

template <jutil::GeomKind Kinds = jutil::geom_kind::surface>
class ShiftOp : public jutil::GeomOp<ShiftOp<Kinds>, ShiftAttrs> {
public:
    using jutil::GeomOp<ShiftOp<Kinds>, ShiftAttrs>::GeomOp;
    jc::Result<void> init(t_symbol *, long ac, t_atom *av)
    {
        if (ac > 0 && atom_getsym(av) == gensym("fail"))
            return jc::makeError({__LINE__, 0, "test", "init"}, std::string_view("init went 50% wrong"));
        return {};
    }
    jc::Result<void> compute(jutil::VdrGeom &g) override
    {
        ++shift_computes;
        const double by = this->attrs().by;
        shift_order.push_back(std::to_string(by));
        if (by < 0)
            return jc::makeError({__LINE__, 0, "test", "compute"}, std::string_view("100% bad"));
        if (jgeom::Mesh *m = g.tryGetMesh())
            for (auto v : m->pmpMesh().vertices())
                m->pmpMesh().position(v)[0] += float(by);
        return {};
    }
    jutil::GeomKind acceptedKinds() const override { return Kinds; }
};

// The operator's engine class under name, with `by` marking it dirty on
// every set; the caller adds what else it needs and registers it.
template <jutil::GeomKind Kinds = jutil::geom_kind::surface> void *shiftOpClassNew(const char *name)
{
    using Op = ShiftOp<Kinds>;
    void *c = jutil::geomOpClassNew<Op, ShiftAttrs>(name);
    void *by = jutil::offsetAttr("by", "float64", jutil::kGeomAttrFlags, nullptr, nullptr,
                                 jutil::attrOffset<typename Op::Wrapper>(offsetof(ShiftAttrs, by)));
    vdr_attr_addfilterset_proc(by, jutil::toMethod(jutil::vdr_geom_interface_attr_filter));
    vdr_class_addattr(c, by);
    return c;
}

} // namespace zov_test
