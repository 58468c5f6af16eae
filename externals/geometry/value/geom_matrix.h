// Holders of one matrix object of the matrix engine, owned: none or one.
#pragma once

#include "externals/geometry/util/result.h"
#include "externals/geometry/util/vec.h"
#include "zov/vidra.h"

#include <span>
#include <utility>

namespace jutil {

class GeomMatrix {
public:
    GeomMatrix() noexcept = default;
    virtual ~GeomMatrix();
    GeomMatrix(const GeomMatrix &other);
    GeomMatrix &operator=(const GeomMatrix &other);
    GeomMatrix(GeomMatrix &&other) noexcept : matrix_(std::exchange(other.matrix_, nullptr)) {}
    GeomMatrix &operator=(GeomMatrix &&other) noexcept;

    static GeomMatrix fromVdrMatrix(void *matrix);

    // The matrix an object found by name stands for: the object itself when
    // it answers "getinfo", a wrapper's matrix, else none.
    static void *matrixOf(void *object);

    // Frees the own matrix, then keeps a new "vdr_matrix" with the source's
    // info and a copy of its cells; stays empty when the source answers no
    // "getinfo" or the copy fails.
    void copyToInternalMatrix(void *source);
    void clear();
    // The caller owns the returned object; the holder is left empty.
    void *releaseOwnership() noexcept { return std::exchange(matrix_, nullptr); }
    bool isEmpty() const noexcept { return matrix_ == nullptr; }
    void *vdrMatrix() const noexcept { return matrix_; }
    t_vdr_matrix_info info() const;

protected:
    void *matrix_ = nullptr;
};

// A one-dimensional, 3-plane float32 matrix: one cell per point (x, y, z).
class GeomPoints : public GeomMatrix {
public:
    GeomPoints() noexcept = default;

    // Takes the source's matrix over when its shape is that of points; on
    // an error the source is untouched.
    static jc::Result<GeomPoints> fromMatrix(GeomMatrix &source);
    // Empty when the matrix engine makes no matrix.
    static GeomPoints fromPoints(std::span<const jc::Vec3> points);

    // (first point, count), or (none, 0) without a matrix.
    std::pair<jc::Vec3 *, long> data();
    std::pair<const jc::Vec3 *, long> data() const;
};

} // namespace jutil
