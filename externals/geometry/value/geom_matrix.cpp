/*
 * Owns one engine matrix per holder and moves cells in and out of it. Copies go through
 * copyToInternalMatrix, which builds a new "vdr_matrix", while moves hand the pointer on and null
 * the source, so two holders do not free the same object. GeomPoints is the same holder with a
 * checked shape: it either takes over a fitting matrix or fills a new one from a list of vectors.
 */
#include "externals/geometry/value/geom_matrix.h"

#include "zov/symbol.h"

#include <cstring>

namespace jutil {

namespace {

jc::source_location here(const char *function, std::uint32_t line)
{
    return {line, 0, "geometry/Util/GeomMatrix", function};
}

} // namespace

GeomMatrix::~GeomMatrix() { clear(); }

GeomMatrix::GeomMatrix(const GeomMatrix &other)
{
    if (other.matrix_)
        copyToInternalMatrix(other.matrix_);
}

GeomMatrix &GeomMatrix::operator=(const GeomMatrix &other)
{
    // copyToInternalMatrix frees the own matrix first, so a self-assignment would destroy the
    // source before it is read.
    if (this == &other)
        return *this;
    if (other.matrix_)
        copyToInternalMatrix(other.matrix_);
    else
        clear();
    return *this;
}

GeomMatrix &GeomMatrix::operator=(GeomMatrix &&other) noexcept
{
    // Without this test a self-move would free the matrix and leave the holder empty.
    if (this != &other) {
        clear();
        matrix_ = std::exchange(other.matrix_, nullptr);
    }
    return *this;
}

GeomMatrix GeomMatrix::fromVdrMatrix(void *matrix)
{
    GeomMatrix m;
    m.copyToInternalMatrix(matrix);
    return m;
}

void *GeomMatrix::matrixOf(void *object)
{
    if (!object)
        return nullptr;
    if (vdr_object_getmethod(object, gensym("getinfo")))
        return object;
    // A matrix wrapper answers for the matrix it holds.
    if (vdr_object_getmethod(object, gensym("getmatrix"))) {
        void *inner = vdr_object_method(object, gensym("getmatrix"));
        if (inner && vdr_object_getmethod(inner, gensym("getinfo")))
            return inner;
    }
    return nullptr;
}

void GeomMatrix::copyToInternalMatrix(void *source)
{
    clear();
    // An object that does not answer the query would leave the record unread.
    if (!source || !vdr_object_getmethod(source, gensym("getinfo")))
        return;
    t_vdr_matrix_info info{};
    // A non-null answer is an error code; the holder was cleared above and stays empty.
    if (vdr_object_method(source, gensym("getinfo"), &info) != nullptr)
        return;
    // The record filled by the query doubles as the creation argument, so the copy gets the
    // source's type, plane count and dimensions.
    void *copy = vdr_object_new(gensym("vdr_matrix"), &info);
    if (!copy)
        return;
    if (vdr_object_method(copy, gensym("frommatrix"), source, nullptr) != nullptr) {
        vdr_object_free(copy);
        return;
    }
    // Stored only once the cells have arrived, so a half-made copy is never kept.
    matrix_ = copy;
}

void GeomMatrix::clear()
{
    // The member is null before the free runs, so a second clear does nothing.
    if (matrix_)
        vdr_object_free(std::exchange(matrix_, nullptr));
}

t_vdr_matrix_info GeomMatrix::info() const
{
    // Zeroed first: an empty holder reports dimcount 0, which fromMatrix then refuses as not 1D.
    t_vdr_matrix_info info{};
    if (matrix_)
        vdr_object_method(matrix_, gensym("getinfo"), &info);
    return info;
}

jc::Result<GeomPoints> GeomPoints::fromMatrix(GeomMatrix &source)
{
    const t_vdr_matrix_info info = source.info();
    if (info.dimcount != 1)
        return jc::makeError(here("fromMatrix", __LINE__), "GeomPoints::fromMatrix: matrix must be 1D");
    if (info.planecount != 3)
        return jc::makeError(here("fromMatrix", __LINE__), "GeomPoints::fromMatrix: matrix must have 3 planes");
    if (info.type != gensym("float32"))
        return jc::makeError(here("fromMatrix", __LINE__), "GeomPoints::fromMatrix: matrix must be of type float32");
    GeomPoints points;
    // Ownership moves only after all three checks have passed.
    points.matrix_ = source.releaseOwnership();
    return points;
}

GeomPoints GeomPoints::fromPoints(std::span<const jc::Vec3> list)
{
    t_vdr_matrix_info info;
    vdr_matrix_info_default(&info);
    info.type = gensym("float32");
    info.flags = 8;
    info.dimcount = 1;
    info.dim[0] = long(list.size());
    info.planecount = 3;
    GeomPoints points;
    points.matrix_ = vdr_object_new(gensym("vdr_matrix"), &info);
    auto [first, count] = points.data();
    // Written only when there is cell memory for exactly the listed points. A point is three
    // floats, 12 bytes, so 100 points copy 1200 bytes.
    if (first && count == long(list.size()))
        std::memcpy(static_cast<void *>(first), list.data(), list.size() * 12);
    return points;
}

std::pair<jc::Vec3 *, long> GeomPoints::data()
{
    if (!matrix_)
        return {nullptr, 0};
    void *cells = nullptr;
    vdr_object_method(matrix_, gensym("getdata"), &cells);
    // A matrix without cell memory also gives a count of 0.
    return {static_cast<jc::Vec3 *>(cells), cells ? info().dim[0] : 0};
}

std::pair<const jc::Vec3 *, long> GeomPoints::data() const
{
    return const_cast<GeomPoints *>(this)->data();
}

} // namespace jutil
