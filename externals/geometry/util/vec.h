// Vector and matrix types of the geometry code: the mesh library's own
// column-major float matrices, so positions pass between the two unconverted.
#pragma once

#include "externals/geometry/pmp/matrix.h"

namespace jc {

using Vec2 = pmp::Matrix<float, 2, 1>;
using Vec3 = pmp::Matrix<float, 3, 1>;
using Vec4 = pmp::Matrix<float, 4, 1>;
using Mat4 = pmp::Matrix<float, 4, 4>;

} // namespace jc
