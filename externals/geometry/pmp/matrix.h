// Small fixed-size matrices for positions, normals and texture coordinates.
// Column-major; sums run from 0 in index order so that float results are the
// same on every build (the library is compiled without contraction).
#pragma once

#include <cmath>
#include <cstddef>
#include <limits>

namespace pmp {

template <typename Scalar, int M, int N> class Matrix {
public:
    static constexpr int rows = M;
    static constexpr int cols = N;
    static constexpr int size = M * N;

    constexpr Matrix() = default;

    // Vector forms: Matrix<float, 3, 1>(x, y, z).
    constexpr Matrix(Scalar x, Scalar y) requires(size == 2) : data_{x, y} {}
    constexpr Matrix(Scalar x, Scalar y, Scalar z) requires(size == 3) : data_{x, y, z} {}
    constexpr Matrix(Scalar x, Scalar y, Scalar z, Scalar w) requires(size == 4) : data_{x, y, z, w} {}

    // Widening or narrowing of every entry.
    template <typename Other> explicit constexpr Matrix(const Matrix<Other, M, N> &m)
    {
        for (int i = 0; i < size; ++i)
            data_[i] = static_cast<Scalar>(m[i]);
    }

    static constexpr Matrix constant(Scalar s)
    {
        Matrix m;
        for (int i = 0; i < size; ++i)
            m.data_[i] = s;
        return m;
    }

    constexpr Scalar &operator[](int i) { return data_[i]; }
    constexpr const Scalar &operator[](int i) const { return data_[i]; }
    constexpr Scalar &operator()(int r, int c) { return data_[c * M + r]; }
    constexpr const Scalar &operator()(int r, int c) const { return data_[c * M + r]; }

    Scalar *data() { return data_; }
    const Scalar *data() const { return data_; }

    constexpr Matrix &operator+=(const Matrix &b)
    {
        for (int i = 0; i < size; ++i)
            data_[i] += b.data_[i];
        return *this;
    }
    constexpr Matrix &operator-=(const Matrix &b)
    {
        for (int i = 0; i < size; ++i)
            data_[i] -= b.data_[i];
        return *this;
    }
    constexpr Matrix &operator*=(Scalar s)
    {
        for (int i = 0; i < size; ++i)
            data_[i] *= s;
        return *this;
    }
    constexpr Matrix &operator/=(Scalar s)
    {
        for (int i = 0; i < size; ++i)
            data_[i] /= s;
        return *this;
    }

    friend constexpr Matrix operator+(Matrix a, const Matrix &b) { return a += b; }
    friend constexpr Matrix operator-(Matrix a, const Matrix &b) { return a -= b; }
    friend constexpr Matrix operator-(Matrix a)
    {
        for (int i = 0; i < size; ++i)
            a.data_[i] = -a.data_[i];
        return a;
    }
    friend constexpr Matrix operator*(Matrix a, Scalar s) { return a *= s; }
    friend constexpr Matrix operator*(Scalar s, Matrix a) { return a *= s; }
    friend constexpr Matrix operator/(Matrix a, Scalar s) { return a /= s; }
    friend constexpr bool operator==(const Matrix &a, const Matrix &b)
    {
        for (int i = 0; i < size; ++i)
            if (!(a.data_[i] == b.data_[i]))
                return false;
        return true;
    }

private:
    Scalar data_[M * N]{};
};

template <typename Scalar, int M> using Vector = Matrix<Scalar, M, 1>;

// Sum of the entry products, from 0 in index order.
template <typename Scalar, int M> constexpr Scalar dot(const Vector<Scalar, M> &a, const Vector<Scalar, M> &b)
{
    Scalar s = 0;
    for (int i = 0; i < M; ++i)
        s += a[i] * b[i];
    return s;
}

template <typename Scalar> constexpr Vector<Scalar, 3> cross(const Vector<Scalar, 3> &a, const Vector<Scalar, 3> &b)
{
    return Vector<Scalar, 3>(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}

template <typename Scalar, int M> constexpr Scalar sqrnorm(const Vector<Scalar, M> &a) { return dot(a, a); }

template <typename Scalar, int M> Scalar norm(const Vector<Scalar, M> &a) { return std::sqrt(sqrnorm(a)); }

// Unit vector, or zero when the length is not above the smallest normal
// value (so a degenerate vector never turns into NaN).
template <typename Scalar, int M> Vector<Scalar, M> normalize(const Vector<Scalar, M> &a)
{
    const Scalar n = norm(a);
    if (n > std::numeric_limits<Scalar>::min())
        return a * (Scalar(1) / n);
    return Vector<Scalar, M>();
}

} // namespace pmp
