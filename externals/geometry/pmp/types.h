// Element handles and the value types of the mesh library.
#pragma once

#include "externals/geometry/pmp/matrix.h"

#include <cstdint>

namespace pmp {

using Scalar = float;
using Point = Matrix<Scalar, 3, 1>;
using Normal = Matrix<Scalar, 3, 1>;
using TexCoord = Matrix<Scalar, 2, 1>;

using IndexType = std::uint32_t;
// Reserved as the invalid mark, so the highest usable index is 4294967294.
constexpr IndexType PMP_MAX_INDEX = 0xFFFFFFFF;

// One element index; the all-ones index is the invalid handle.
class Handle {
public:
    // Explicit, so a plain integer does not silently become a handle; without an argument the
    // handle is invalid.
    explicit constexpr Handle(IndexType idx = PMP_MAX_INDEX) : idx_(idx) {}

    constexpr IndexType idx() const { return idx_; }
    constexpr void reset() { idx_ = PMP_MAX_INDEX; }
    constexpr bool is_valid() const { return idx_ != PMP_MAX_INDEX; }

    constexpr bool operator==(const Handle &rhs) const { return idx_ == rhs.idx_; }
    constexpr bool operator!=(const Handle &rhs) const { return idx_ != rhs.idx_; }
    // Orders by index alone; an invalid handle sorts after every valid one.
    constexpr bool operator<(const Handle &rhs) const { return idx_ < rhs.idx_; }

private:
    friend class SurfaceMesh;
    IndexType idx_;
};

// A class of its own, so a Face cannot be passed where a Vertex is expected. Comparisons are
// inherited from Handle and look only at the index.
class Vertex : public Handle {
public:
    using Handle::Handle;
};
class Halfedge : public Handle {
public:
    using Handle::Handle;
};
class Edge : public Handle {
public:
    using Handle::Handle;
};
class Face : public Handle {
public:
    using Handle::Handle;
};

} // namespace pmp
